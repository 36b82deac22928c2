// Shot records come from the server (another player's recorded game): any
// text parses without crashing, gives only entries that write back to a
// record reading back the same stages and points and the same times to 7
// significant digits (the written form), and a replay adds each entry at
// most once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "modes/shot_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<cls_BestACProcess> list;
    int n = modes::ParseShotRecord(text, list);
    if (n != static_cast<int>(list.size()) || (n > 0 && text.find('@') == std::string::npos)) std::abort();
    std::string again;
    for (const auto& e : list)
        modes::AppendShotEntry(again, e.nStage, e.fTime, e.nScore);
    std::vector<cls_BestACProcess> back;
    if (modes::ParseShotRecord(again, back) != n) std::abort();
    for (int i = 0; i < n; ++i) {
        if (back[i].nStage != list[i].nStage || back[i].nScore != list[i].nScore) std::abort();
        const double a = back[i].fTime, b = list[i].fTime;
        if (std::fabs(a - b) > 1e-6 * std::max(std::fabs(a), std::fabs(b))) std::abort();
    }
    int entries = 0;
    for (int stage = 0; stage < 4; ++stage)
        entries +=
            modes::ReplayArcade(list, stage, 1e30f).entries + modes::ReplaySingleBall(list, 1e30f).entries;
    if (entries > n) std::abort();
    return 0;
}
