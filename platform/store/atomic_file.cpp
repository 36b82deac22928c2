/*
 * Replaces a file by writing a uniquely named neighbour and renaming it over the target, and
 * clears away neighbours that killed writers left. Mode, content, flush and close must all succeed
 * before the rename, so a failure up to there never touches the target. The temporary name carries
 * the writer's pid, which the cleanup reads back to judge whether the file is still in use. A
 * write runs that cleanup only when it fails.
 */
#include "platform/store/atomic_file.h"
#include "platform/posix/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::store {
namespace {

// Reads errno, so it has to run before another system call can change it.
std::string errnoText(const char* what, const std::filesystem::path& p) {
    return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// One write may take only part of the bytes: if 60 of 100 are taken, the view shrinks to the
// remaining 40 and the loop goes on. An interrupted call is simply repeated.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
// A temporary file this old belongs to no write still going on.
constexpr auto kAbandonedAfter = std::chrono::minutes(1);

// The pid separates processes and the counter separates calls within one. The pid must come
// straight after the mark and be followed by '-', because writerOf looks for it there.
std::filesystem::path temporaryName(const std::filesystem::path& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = target.filename().string() + std::string(kTemporaryMark) + std::to_string(::getpid()) +
                       "-" + std::to_string(counter.fetch_add(1)) + "-" + std::to_string(ticks % 1000000007) +
                       "-" + std::to_string(attempt);
    return target.parent_path() / name;
}

// The pid in "<name>.tmp-<pid>-...", or 0 when the rest is not of that form.
pid_t writerOf(std::string_view rest) {
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // "412-0-7-0" gives 412, while "412" without a dash and "x-1" give 0.
    if (ec != std::errc{} || end == rest.data() || end == rest.data() + rest.size() || *end != '-') return 0;
    return pid;
}

// Signal 0 delivers nothing and only tests for the process; EPERM means that it exists under
// another user. The pid must be positive, since kill takes zero and negative numbers for groups of
// processes.
bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

} // namespace

std::size_t removeStaleTemporaries(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
    std::size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue; // written only as regular files
        const pid_t pid = writerOf(std::string_view(name).substr(prefix.size()));
        if (pid <= 0) continue; // not a name this writer gives
        bool stale = !processRuns(pid);
        if (!stale) {
            std::error_code timeError;
            // When the time cannot be read, the file of a running pid is kept.
            const auto touched = std::filesystem::last_write_time(it->path(), timeError);
            stale = !timeError && std::filesystem::file_time_type::clock::now() - touched > kAbandonedAfter;
        }
        std::error_code removeError;
        if (stale && std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode,
                         std::string* error) {
    if (target.filename().empty()) {
        setError(error, "no file name in " + target.string());
        return false;
    }
    std::filesystem::path tmp;
    int rawFd = -1;
    // O_EXCL refuses a name that already exists, and only that error is worth another name; after
    // any other the loop stops at once.
    for (unsigned attempt = 0; attempt < 16 && rawFd < 0; ++attempt) {
        tmp = temporaryName(target, attempt);
        rawFd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (rawFd < 0 && errno != EEXIST) break;
    }
    if (rawFd < 0) {
        setError(error, errnoText("cannot create", tmp));
        removeStaleTemporaries(target);
        return false;
    }
    UniqueFd fd(rawFd);
    // The error text is built first, because unlink and the cleanup may overwrite errno.
    const auto fail = [&](const char* what, const std::filesystem::path& p) {
        setError(error, errnoText(what, p));
        ::unlink(tmp.c_str());
        // A full disk may be full of what killed writes left.
        removeStaleTemporaries(target);
        return false;
    };
    // The umask may have taken bits away; it can never have added any.
    if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) return fail("cannot set mode of", tmp);
    if (!writeAll(fd.get(), bytes)) return fail("cannot write", tmp);
    // Without this flush before the rename, a crash could leave the target's name on content that
    // never reached storage.
    if (::fsync(fd.get()) != 0) return fail("cannot flush", tmp);
    // Closed explicitly so that an error reported by close still prevents the rename.
    if (!fd.close()) return fail("cannot close", tmp);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("cannot rename over", target);

    // Make the rename itself durable. Best effort: the new content is already
    // in place, and some file systems cannot flush a folder at all.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

} // namespace platform::store
