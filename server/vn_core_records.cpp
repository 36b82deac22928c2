// The score and record endpoints: challenge scores, the best arcade record,
// training progress and achievements.
#include "modes/vn_mode_singleplayer.h"
#include "platform/text/invariant_number.h"
#include "server/server_calls.h"

using namespace server_calls;

namespace {
// Compares the whole status text, so both "Done0" and "Done1" count while "Done" alone does not.
bool done(const std::string& status) { return status == "Done0" || status == "Done1"; }

// Starts with one empty part, so n separators always give n + 1 parts: "1_0_" becomes "1", "0" and
// an empty part, and an empty text gives a single empty part.
std::vector<std::string> splitAll(const std::string& text, char sep) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == sep)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}
} // namespace

// The reply changes no score here. For type "AC" a finished status queues a Get_Player_Rank
// request, which Send2Server starts later; other types end with the post.
engine::Routine ServerClient::Post_Score(std::string stype, int nLast, int nHigh) {
    const std::string script = "postscore_T3.php";
    Form form{{"username", core_.g_str_Username},
              {"GID", core_.g_str_GID},
              {"Type", stype},
              {"last", std::to_string(nLast)},
              {"high", std::to_string(nHigh)},
              {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    const std::string text = co_await post(core_, script, form);
    if (!marked(core_, script, text, "POSTSCORE")) co_return;
    // The queued request carries g_n_Score_Highest_A as it stands after the wait, not the nHigh
    // that was posted.
    for (const auto& r : records(core_, script, text))
        if (done(r.text(0)) && stype == "AC")
            core_.SData_addChild(false, "Get_Player_Rank", core_.g_n_Score_Highest_A, 0, 0, "AC_High",
                                 "AC_HighTime", "");
}

engine::Routine ServerClient::Post_BestAC() {
    const std::string script = "postbestac_T2.php";
    Form form{{"username", core_.g_str_Username},
              {"GID", core_.g_str_GID},
              {"BestAC", core_.g_str_BestACProcess},
              {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    (void)co_await post(core_, script, form); // "POSTBESTAC": the status has no effect
}

engine::Routine ServerClient::Post_Training() {
    const std::string script = "posttraining.php";
    // The component can be absent, in which case an empty training text is still posted.
    auto* mode = core_.engine().component<vn_mode_singleplayer>();
    const std::string t = mode ? mode->Get_Training_Pass() : std::string();
    // The training text comes first in the hash input: for "1_0" it is "1_0", then the GID, then
    // the key. The other requests here begin with the GID, so this order must not be aligned with
    // theirs.
    Form form{
        {"Training", t}, {"GID", core_.g_str_GID}, {"hash", Md5Sum(t + core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    (void)co_await post(core_, script, form); // "POSTTRAINING": no effect
}

// Reads each accepted record in two passes, parsing into values and then writing the levels.
engine::Routine ServerClient::Get_Training() {
    const std::string script = "gettraining.php";
    Form form{{"GID", core_.g_str_GID}, {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    const std::string text = co_await post(core_, script, form);
    if (!marked(core_, script, text, "GETTRAINING_OK")) co_return;
    for (const auto& r : records(core_, script, text)) {
        const std::string& pass = r.text(0);
        // A text without a separator, including an empty one, is skipped and leaves the levels
        // alone.
        if (pass.find('_') == std::string::npos) continue;
        auto parts = splitAll(pass, '_');
        // Check every part first, so that a bad text changes no level.
        std::vector<int> values;
        // Stops at the shorter of parts and levels. With three levels, "1_0_1_" gives four parts
        // and the empty fourth is never parsed.
        for (size_t i = 0; i < parts.size() && i < core_.g_lis_DAT_Training.size(); ++i) {
            auto v = platform::text::parseIntStrict(parts[i]);
            if (!v) {
                core_.log("server " + script + " reply dropped: training part " + std::to_string(i) +
                          " is not an integer");
                // Ends the whole routine, so later records are not read either; records handled
                // before this one stay applied.
                co_return;
            }
            values.push_back(*v);
        }
        // When the text has fewer parts than there are levels, the remaining levels keep their
        // state.
        for (size_t i = 0; i < values.size(); ++i) {
            auto& level = core_.g_lis_DAT_Training[i];
            level.nPass = values[i];
            // A level may have no button. Any nonzero value, not just 1, makes an existing one
            // clickable.
            if (level.btn_trigger) level.btn_trigger->interactable = level.nPass != 0;
        }
    }
}

// Shares its form with Post_Achieve_Update; the two differ only in the script they call.
engine::Routine ServerClient::Post_Achieve(int nType0, int nType1, int nPass) {
    return PostAchieveEvent("postachieve.php", nType0, nType1, nPass);
}

engine::Routine ServerClient::Post_Achieve_Update(int nType0, int nType1, int nPass) {
    return PostAchieveEvent("postachieve_update.php", nType0, nType1, nPass);
}

engine::Routine ServerClient::PostAchieveEvent(std::string script, int nType0, int nType1, int nPass) {
    Form form{{"GID", core_.g_str_GID},
              {"Name", core_.g_str_Username},
              {"Region", core_.g_str_Region},
              {"Type0", std::to_string(nType0)},
              {"Type1", std::to_string(nType1)},
              {"Pass", std::to_string(nPass)},
              {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    (void)co_await post(core_, script, form); // not examined
}

// sID may name another player, so the hash is built from sID and not from the own GID.
engine::Routine ServerClient::Get_Achieve(bool bOnlyData, int nSelType, std::string sID) {
    const std::string script = "getachieve.php";
    Form form{{"GID", sID}, {"Type", std::to_string(nSelType)}, {"hash", Md5Sum(sID + core_.g_str_Key)}};
    // Session fields go along only when the player asks about himself.
    if (sID == core_.g_str_GID) addSession(core_, form);
    const std::string text = co_await post(core_, script, form);
    // A rejected reply skips only this block. The rows of the last accepted reply remain and the
    // steps below still run.
    if (marked(core_, script, text, "GETACHIEVE_OK")) {
        core_.g_lis_AchieveDoneUser.clear();
        for (const auto& r : records(core_, script, text, {1, 2, 3}))
            core_.g_lis_AchieveDoneUser.push_back({*r.integer(1), *r.integer(2), *r.integer(3)});
    }
    // Matches done rows to the source list by both types. A done row (1, 2, 5) sets source (1, 2)
    // to 5, while a source (1, 3) without a row keeps the -1 given here. If a pair occurs twice,
    // the later row wins.
    if (!bOnlyData) {
        for (auto& src : core_.g_lis_AchieveSource)
            src.nPass = -1;
        for (const auto& row : core_.g_lis_AchieveDoneUser)
            for (auto& src : core_.g_lis_AchieveSource)
                if (src.nType0 == row.nType0 && src.nType1 == row.nType1) src.nPass = row.nPass;
        // Rebuilt in source order with one row for each source, so achievements not yet done are
        // listed too, with -1.
        core_.g_lis_AchieveDone.clear();
        for (const auto& src : core_.g_lis_AchieveSource)
            core_.g_lis_AchieveDone.push_back({src.nType0, src.nType1, src.nPass});
    }
    // Set last and on both outcomes, so code watching this flag is released after a failure as
    // well.
    core_.g_n_GetAchieveDone = 1;
}
