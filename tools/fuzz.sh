#!/usr/bin/env bash
# Coverage-guided fuzzing. Builds every fuzz target with clang-14, libFuzzer
# and the address and undefined-behaviour sanitizers (CMake preset `fuzz`, in
# build/fuzz), then runs each for SECONDS on a scratch copy of its seed corpus
# and regression inputs (the committed seeds are never written). Every input
# that crashes a target, leaks, runs out of memory or time is stored in the
# target's regression folder (fuzz/<area>/regressions/<target>/), which the
# ordinary test run replays, and the script fails.
#
# Usage: tools/fuzz.sh [-j JOBS] [SECONDS] [TARGET...]
#   SECONDS  time per target (default 60)
#   -j JOBS  targets run at once (default 1)
#   TARGET   only these targets (default all)
# Ends with one line per target: executions, coverage (cov), features (ft).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=1
if [ "${1:-}" = "-j" ]; then
  jobs="${2:?-j needs a number}"
  shift 2
fi
seconds="${1:-60}"
[ $# -gt 0 ] && shift
case "$seconds$jobs" in
  *[!0-9]*) echo "usage: tools/fuzz.sh [-j JOBS] [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac

tools/setup.sh
command -v clang++-14 >/dev/null || { echo "fuzz: clang++-14 is not installed" >&2; exit 1; }
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

build="$PWD/build/fuzz"
runs="$build/runs"
if command -v llvm-symbolizer-14 >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer-14)"
fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# One target: a fresh scratch corpus, the run, then any finding moved into
# the regression folder. Writes runs/<target>/result: status, execs, cov, ft.
fuzz_one() {
  local name="$1" bin="$2" corpus="$3" regressions="$4"
  local run="$runs/$name"
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/findings"
  cp -r "$corpus"/. "$run/corpus/"
  [ -d "$regressions" ] && cp -r "$regressions"/. "$run/corpus/"
  local rc=0
  (cd "$run" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$run/findings/" corpus) \
      >"$run/log.txt" 2>&1 || rc=$?
  local status="clean"
  local found
  for found in "$run"/findings/*; do
    [ -f "$found" ] || continue
    status="FOUND"
    mkdir -p "$regressions"
    local known=""
    local old
    for old in "$regressions"/*; do
      [ -f "$old" ] && cmp -s "$found" "$old" && known="$old"
    done
    if [ -z "$known" ]; then
      cp "$found" "$regressions/"
      echo "fuzz: $name: new input kept in $regressions/$(basename "$found")" >&2
    else
      echo "fuzz: $name: still fails on $known" >&2
    fi
  done
  [ "$rc" -ne 0 ] && [ "$status" = "clean" ] && status="FAILED"
  local execs cov ft line
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log.txt" | tail -1)"
  line="$(grep -E '^#[0-9]+' "$run/log.txt" | tail -1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")"
  echo "$status ${execs:--} ${cov:--} ${ft:--}" >"$run/result"
  if [ "$status" != "clean" ]; then
    echo "fuzz: $name: $status (exit $rc); its log, $run/log.txt, ends:" >&2
    tail -n 40 "$run/log.txt" >&2
  fi
}

targets=()
while IFS=$'\t' read -r name bin corpus regressions; do
  if [ $# -gt 0 ]; then
    case " $* " in *" $name "*) ;; *) continue ;; esac
  fi
  targets+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz: $name for ${seconds}s"
  fuzz_one "$name" "$bin" "$corpus" "$regressions" &
done <"$build/fuzz_targets.tsv"
wait

failed=0
printf '%-24s %-7s %12s %7s %7s\n' target result execs cov ft
for name in "${targets[@]}"; do
  read -r status execs cov ft <"$runs/$name/result" || status="FAILED"
  printf '%-24s %-7s %12s %7s %7s\n' "$name" "$status" "$execs" "$cov" "$ft"
  [ "$status" = "clean" ] || failed=1
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no target matched" >&2
  exit 2
fi
exit "$failed"
