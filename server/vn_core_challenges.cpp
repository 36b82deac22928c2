// The challenge and ladder endpoints: form fields and hash as the protocol
// names them, the session token for the player's own account, and the
// replies' effects on vn_core's shared fields.
#include "app/achievements/achievement_screens.h"
#include "platform/crypto/base64.h"
#include "server/challenge_requests.h"

#include "server/challenge_rows.h"
#include "server/picture_transfers.h"
#include "server/request_hash.h"
#include "server/server_calls.h"

using namespace server_calls;

// Registers the requests that need no arguments. Post_Offline_End and Get_OtherPlayerAC take
// parameters, so they are not in this list and are called directly.
void ChallengeRequests::RegisterOperations(engine::Commands& ops) {
    // Wraps a maker so that a new coroutine is created each time the operation runs, not once at
    // registration. The wrapper holds a bare `this`, so this object must outlive the registered
    // operations.
    auto start = [this](auto make) { return [this, make] { core_.engine().StartCoroutine(make(*this)); }; };
    ops.addOperation("vn_core.Post_Offline_Start",
                     start([](ChallengeRequests& r) { return r.Post_Offline_Start(); }));
    ops.addOperation("vn_core.Get_OfflineWin",
                     start([](ChallengeRequests& r) { return r.Get_OfflineWin(); }));
    ops.addOperation("vn_core.Get_OfflineWin_Data",
                     start([](ChallengeRequests& r) { return r.Get_OfflineWin_Data(); }));
    ops.addOperation("vn_core.Get_Challenge_Info",
                     start([](ChallengeRequests& r) { return r.Get_Challenge_Info(); }));
    ops.addOperation("vn_core.Post_LDAC_AC", start([](ChallengeRequests& r) { return r.Post_LDAC_AC(); }));
    ops.addOperation("vn_core.Post_LDSB_AC", start([](ChallengeRequests& r) { return r.Post_LDSB_AC(); }));
    ops.addOperation("vn_core.Post_LDAC_AC_ChallengeTo",
                     start([](ChallengeRequests& r) { return r.Post_LDAC_AC_ChallengeTo(); }));
    ops.addOperation("vn_core.Post_LDSB_ChallengeTo",
                     start([](ChallengeRequests& r) { return r.Post_LDSB_ChallengeTo(); }));
    ops.addOperation("vn_core.Post_CheckLadderDone",
                     start([](ChallengeRequests& r) { return r.Post_CheckLadderDone(); }));
}

namespace {

// The digest covers the player id followed directly by the key; swapping the two would give a
// different hash. OfflineWin passes the same pair in the same order to requestHashInto.
std::string hashOfPlayer(const vn_core& c) { return ServerClient::Md5Sum(c.g_str_GID + c.g_str_Key); }

// Appends one row to the shared world list and leaves clearing it to the caller. The time text
// comes in ready-made because the two callers turn lastSeen into text in different ways.
void addPerson(vn_core& c, const server::PersonRow& p, std::string shownTime) {
    clsDat_Person row;
    row.sName = p.sName;
    row.sID = p.sID;
    row.sFBID = p.sFBID;
    row.sTTID = p.sTTID;
    row.nImagePicked = p.nImagePicked;
    row.nAC_High = p.nAC_High;
    row.sBestAC = p.sBestAC;
    row.sBestACTime = std::move(shownTime);
    row.sRef_0 = p.sRef_0;
    row.sRef_1 = p.sRef_1;
    row.sRef_2 = p.sRef_2;
    row.sRef_3 = p.sRef_3;
    row.sRef_4 = p.sRef_4;
    c.g_lis_DatPerson_World.push_back(std::move(row));
}

} // namespace

// Sends the current score and play process as side A, with the chosen opponent as side B.
engine::Routine ChallengeRequests::Post_Offline_Start() {
    auto& c = core_;
    const std::string script = "post_challenge_start.php";
    Form form{{"nGID", c.g_str_GID},
              {"OT_nGID", c.g_str_OfflineChallenge_B_GID},
              {"ScoreA", std::to_string(c.g_n_Score_Cur)},
              {"NameA", c.g_str_Username},
              {"NameB", c.g_str_OfflineChallenge_B_Name},
              {"InfoA", c.g_str_OfflineChallenge_A_Info},
              {"InfoB", c.g_str_OfflineChallenge_B_Info},
              {"RegionA", c.g_str_Region},
              {"PlayProcess", c.g_str_BestACProcess},
              {"hash", hashOfPlayer(c)}};
    addSession(c, form);
    (void)co_await post(c, script, form); // not examined
}

// The session id is taken by value: the coroutine's frame keeps its own copy, so the caller's
// string may be gone by the time the body runs.
engine::Routine ChallengeRequests::Post_Offline_End(std::string sSessionID, int nScoreB) {
    auto& c = core_;
    const std::string script = "post_challenge_end.php";
    Form form{{"nGID", c.g_str_GID},
              {"SessionID", sSessionID},
              {"ScoreB", std::to_string(nScoreB)},
              {"RegionB", c.g_str_Region},
              {"hash", hashOfPlayer(c)}};
    addSession(c, form);
    (void)co_await post(c, script, form); // not examined
}

engine::Routine ChallengeRequests::Get_OfflineWin() { return OfflineWin(true); }
engine::Routine ChallengeRequests::Get_OfflineWin_Data() { return OfflineWin(false); }

// Both public variants send the same request. The flag matters only after the reply: the profile
// variant updates the profile page, the other may trigger achievement (1, 4), and the win-count
// milestones apply to both.
engine::Routine ChallengeRequests::OfflineWin(bool profileTab) {
    auto& c = core_;
    // Sent with every heartbeat: built in the request buffers, the reply
    // read in place.
    static constexpr std::string_view script = "getofflinewin.php";
    auto& b = c.server().buffers();
    server::requestHashInto({c.g_str_GID, c.g_str_Key}, b.hashText, b.hash);
    platform::http::FormWriter form(b.body);
    form.add("GID", c.g_str_GID).add("hash", b.hash);
    addSession(c, form);
    auto sent = postBody(c, script);
    const std::string_view text = co_await sent;
    // An empty reply keeps the previous win count. Any other reply first sets it to 0, so one
    // without the marker or without records leaves 0 behind.
    if (text.empty()) co_return; // no reply
    c.g_n_OfflineWin_To = 0;
    if (!marked(c, script, text, "OFFLINEWIN")) co_return;
    for (const auto& r : records(c, script, text, {0}))
        c.g_n_OfflineWin_To = *r.integer(0);
    // Wins reported by the server plus those counted in g_ACH_Challenge_nWinCount: 30 and 25 give
    // 55, which reaches the first milestone below.
    const int total = c.g_n_OfflineWin_To + c.g_ACH_Challenge_nWinCount;
    auto& ach = c.achievements();
    if (profileTab) {
        // The play count is only ever raised here, so that it is not less than the wins: with a
        // total of 55, 40 becomes 55 and 60 stays 60.
        if (c.g_ACH_Challenge_nPlayCount < total) c.g_ACH_Challenge_nPlayCount = total;
        ach.ACH_Profile_Update();
    } else if (total > 0) {
        ach.ACH_Trigger(1, 4, 1);
    }
    // The milestones are cumulative, not exclusive: a total of 120 triggers the first two, 500
    // triggers all three.
    if (total >= 50) ach.ACH_Trigger(8, 0, 1);
    if (total >= 100) ach.ACH_Trigger(8, 1, 1);
    if (total >= 500) ach.ACH_Trigger(8, 2, 1);
}

// Replaces the shared world list with the opponents of a region or of a friends selection. The
// picture rule runs in a second pass, after the last row has been appended, because it works on
// the list by index.
engine::Routine ChallengeRequests::Get_OtherPlayerAC(std::string strRegion) {
    auto& c = core_;
    const std::string script = "getplayerac_test.php";
    // The friends list sends the friends-only filter of its platform.
    const bool friends = strRegion == "FBSel" || strRegion == "TTSel";
    // The filter is base64 text for "FBSel" and "TTSel"; any other region sends the plain word
    // "none".
    const std::string selWhat =
        friends ? ServerClient::Convert_String2base64(c.server().FriendsFilterOf(strRegion, false)) : "none";
    Form form{{"GID", c.g_str_GID}, {"Region", strRegion}, {"hash", hashOfPlayer(c)}, {"SelWhat", selWhat}};
    addSession(c, form);
    const std::string text = co_await post(c, script, form);
    if (!marked(c, script, text, "GETOTHER_OK")) co_return;
    // Cleared only once the marker has been found, so a failed request leaves the rows already
    // there.
    c.g_lis_DatPerson_World.clear();
    for (const auto& r : records(c, script, text, server::kOpponentIntegerChildren)) {
        auto p = server::OpponentRow(r);
        addPerson(c, p, c.server().Cal_Other_LastOnlineTime(static_cast<int>(p.lastSeen)));
    }
    // Each opponent's picture: the opponent-row rule.
    for (std::size_t i = 0; i < c.g_lis_DatPerson_World.size(); ++i)
        c.pictures().ApplyOpponentRowRule(c.g_lis_DatPerson_World, i);
}

// Fills the same list as Get_OtherPlayerAC, so whichever reply is handled later replaces the
// other's rows. The rows here show lastSeen converted by serverTime2Local_Hours instead of a
// last-online text.
engine::Routine ChallengeRequests::Get_Challenge_Info() {
    auto& c = core_;
    const std::string script = "get_challenge_info.php";
    Form form{{"GID", c.g_str_GID}, {"hash", hashOfPlayer(c)}};
    addSession(c, form);
    const std::string text = co_await post(c, script, form);
    if (!marked(c, script, text, "GETCINFO_OK")) co_return;
    c.g_lis_DatPerson_World.clear();
    for (const auto& r : records(c, script, text, server::kChallengeIntegerChildren)) {
        auto p = server::ChallengeRow(r);
        addPerson(c, p, c.server().serverTime2Local_Hours(p.lastSeen));
    }
    // The own challenges' rows take the ranking-row rule.
    for (std::size_t i = 0; i < c.g_lis_DatPerson_World.size(); ++i)
        c.pictures().ApplyRankingRowRule(c.g_lis_DatPerson_World, i);
}

engine::Routine ChallengeRequests::Post_LDAC_AC() { return LadderEntry(true); }
engine::Routine ChallengeRequests::Post_LDSB_AC() { return LadderEntry(false); }

// The flag picks the script, the score field and the reply marker together; keep the three in step
// when changing one. The local ladder score is set before sending, so it stays even if the post
// fails, until Post_CheckLadderDone overwrites it.
engine::Routine ChallengeRequests::LadderEntry(bool arcade) {
    auto& c = core_;
    const std::string script = arcade ? "post_ladder_arcade.php" : "post_ladder_singleball.php";
    (arcade ? c.g_nLDAC_Score : c.g_nLDSB_Score) = c.g_n_LD_Score;
    // The play process travels under "LDAC" for both ladders, single ball included.
    Form form{{"GID", c.g_str_GID},
              {"Score", std::to_string(c.g_n_LD_Score)},
              {"LDAC", c.g_str_BestACProcess},
              {"hash", hashOfPlayer(c)}};
    addSession(c, form);
    const std::string text = co_await productionPost(c, script, form);
    if (text.empty()) co_return;
    // Any non-empty reply closes the arcade panel, even one without the marker; with no reply at
    // all it stays open.
    if (arcade && c.pgLadder_Arcade) c.pgLadder_Arcade->SetActive(false);
    if (!marked(c, script, text, arcade ? "POSTLDAC" : "POSTLDSB")) co_return;
    // Child 1 is the rank and is listed as an integer because it is dereferenced below without a
    // check. With several records the last one's rank stays on screen.
    for (const auto& r : records(c, script, text, {1}))
        if (auto* t = widget<engine::Text>(c, "pgRes_tex_ladderRank")) {
            t->SetActive(true);
            t->text = "Your Rank: " + std::to_string(*r.integer(1));
        }
}

engine::Routine ChallengeRequests::Post_LDAC_AC_ChallengeTo() { return LadderChallenge(true); }
engine::Routine ChallengeRequests::Post_LDSB_ChallengeTo() { return LadderChallenge(false); }

// Unlike LadderEntry, this takes the score from g_n_Score_Cur and the process from
// g_str_LadderChallengeProcess, and names a target player. That target is the same field
// Post_Offline_Start sends as its opponent, so it must be set beforehand.
engine::Routine ChallengeRequests::LadderChallenge(bool arcade) {
    auto& c = core_;
    const std::string script = arcade ? "post_ladder_arcade_chall.php" : "post_ladder_singleball_chall.php";
    (arcade ? c.g_nLDAC_Score : c.g_nLDSB_Score) = c.g_n_Score_Cur;
    Form form{{"GID", c.g_str_GID},
              {"Score", std::to_string(c.g_n_Score_Cur)},
              {"LDAC", c.g_str_LadderChallengeProcess},
              {"GIDTarget", c.g_str_OfflineChallenge_B_GID},
              {"hash", hashOfPlayer(c)}};
    addSession(c, form);
    (void)co_await productionPost(c, script, form); // no effect
}

// Brings both local ladder scores in line with the server, replacing what LadderEntry or
// LadderChallenge stored. A reply without the marker leaves them untouched.
engine::Routine ChallengeRequests::Post_CheckLadderDone() {
    auto& c = core_;
    const std::string script = "post_ladderdone.php";
    Form form{{"GID", c.g_str_GID}, {"hash", hashOfPlayer(c)}};
    addSession(c, form);
    const std::string text = co_await productionPost(c, script, form);
    if (!marked(c, script, text, "POSTLDDONE")) co_return;
    // Child 0 is the arcade score and child 1 the single-ball score: a record holding 120 and 45
    // sets g_nLDAC_Score to 120 and g_nLDSB_Score to 45.
    for (const auto& r : records(c, script, text, {0, 1})) {
        c.g_nLDAC_Score = *r.integer(0);
        c.g_nLDSB_Score = *r.integer(1);
    }
}
