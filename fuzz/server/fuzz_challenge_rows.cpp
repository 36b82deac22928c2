// Challenge and opponent rows come from the server: any reply is read into
// rows without crashing, a row's direction decides whose name it carries,
// and the shown time is the opening time exactly while the status is open.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/challenge_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& r : server::readRecords(text, server::kChallengeIntegerChildren).records) {
        auto p = server::ChallengeRow(r);
        if (p.sRef_1 != "To" && p.sRef_1 != "From" && (!p.sName.empty() || !p.sID.empty())) std::abort();
        if (p.sRef_1 == "To" && p.sName != r.text(7)) std::abort();
        bool open = p.sRef_0 == "wait" || p.sRef_0 == "Wait";
        if (p.lastSeen != r.integer64(open ? 13 : 14).value_or(0)) std::abort();
    }
    for (const auto& r : server::readRecords(text, server::kOpponentIntegerChildren).records) {
        auto p = server::OpponentRow(r);
        if (p.sID != r.text(0) || p.sBestAC != r.text(5)) std::abort();
    }
    return 0;
}
