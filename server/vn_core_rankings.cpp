// The ranking endpoints: world, country and friends lists into the shared
// row list, the player's own rank for the same selection, and the ladder
// standings. Each list reply starts every row's picture and, for rankings,
// chains the own-rank request.
#include "app/pending_operations.h"
#include "app/rankings/rank_rules.h"
#include "server/picture_transfers.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"
#include "server/server_calls.h"

using namespace server_calls;

// Only "FBSel" selects the qel_fb_work component; every other region text falls through to
// qel_tt_work, so a caller must check the region first, as Get_Rank does. A component that is
// absent gives kNoPlayerFilter instead of a null dereference.
std::string ServerClient::FriendsFilterOf(const std::string& region, bool withMe) {
    auto& eng = core_.engine();
    if (region == "FBSel") {
        const auto* fb = eng.component<qel_fb_work>();
        return fb ? (withMe ? fb->Get_FBList_SQL_wMe() : fb->Get_FBList_SQL()) : kNoPlayerFilter;
    }
    const auto* tt = eng.component<qel_tt_work>();
    return tt ? (withMe ? tt->Get_FBList_SQL_wMe() : tt->Get_FBList_SQL()) : kNoPlayerFilter;
}

// Works on whatever g_lis_DatRank holds now and names each row by its index, so call it once the
// list is completely filled. An empty list starts nothing.
void ServerClient::StartRankPictures() {
    // The ranking-row rule of the picture transfers: a download, or the
    // default picture.
    for (std::size_t i = 0; i < core_.g_lis_DatRank.size(); ++i)
        core_.pictures().ApplyRankingRowRule(core_.g_lis_DatRank, i);
}

// The strings are taken by value because a coroutine keeps its own copies across co_await, while
// references could dangle once the caller has gone on. The list is replaced first, then the
// pictures start, and last the own-rank request is chosen by region.
engine::Routine ServerClient::Get_Rank(std::string selType, std::string selTypeTime, std::string strRegion) {
    const std::string script = "getrank_T3.php";
    const bool friends = strRegion == "FBSel" || strRegion == "TTSel";
    // The friends ranking lists the player among the friends, as the own
    // rank beside it counts them.
    const std::string selWhat = friends ? Convert_String2base64(FriendsFilterOf(strRegion, true)) : "none";
    Form form{{"GID", core_.g_str_GID},
              {"Region", strRegion},
              {"SelType", selType},
              {"SelTypeTime", selTypeTime},
              {"ShowQty", std::to_string(core_.g_n_Rank_ShowQty)},
              {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)},
              {"SelWhat", selWhat}};
    addSession(core_, form);
    const std::string text = co_await post(core_, script, form);
    // A rejected reply ends the routine before the clear below, so the previous rows stay and
    // neither pictures nor an own-rank request are started.
    if (!marked(core_, script, text, "GETRANK_OK")) co_return;
    core_.g_lis_DatRank.clear();
    // Fields 3, 5 and 7 are the ones dereferenced as integers in the loop. Keep this list and
    // those reads in step when the reply layout changes.
    for (const auto& r : records(core_, script, text, {3, 5, 7})) {
        clsDat_Rank row;
        row.sID = r.text(0);
        row.sFBID = r.text(1);
        row.sTTID = r.text(2);
        row.nImagePicked = *r.integer(3);
        row.sScore = r.text(4);
        // The score time is stored as finished local text, while the last online time stays the
        // raw server number.
        row.sScoreTime = serverTime2Local(*r.integer(5));
        row.sName = r.text(6);
        row.nLastOnlineTime = *r.integer(7);
        row.sRegion = r.text(8);
        core_.g_lis_DatRank.push_back(std::move(row));
    }
    StartRankPictures();

    // Only the exact text "AC_High" selects the arcade score; any other selType is ranked as
    // "SB_High" with g_n_Score_Highest.
    const bool arcade = selType == "AC_High";
    const int v = arcade ? core_.g_n_Score_Highest_A : core_.g_n_Score_Highest;
    const std::string rankType = arcade ? "AC_High" : "SB_High";
    auto& eng = core_.engine();
    // "none" means the world list, "FBSel" and "TTSel" mean friends, and any other text is passed
    // on as a country. The friends filter is built again here, after the wait, so it follows the
    // components' present state and not the SelWhat sent earlier.
    if (strRegion == "none")
        eng.StartCoroutine(Get_Player_Rank(rankType, v, selTypeTime));
    else if (friends)
        eng.StartCoroutine(Get_Player_Rank_Friends(
            rankType, v, Convert_String2base64(FriendsFilterOf(strRegion, true)), selTypeTime));
    else
        eng.StartCoroutine(Get_Player_Rank_Country(rankType, v, strRegion, selTypeTime));
}

// Started both by Get_Rank and from the request queue in Send2Server. Unlike OwnRankOf it also
// stores the rank in core_, in a separate field for arcade and for everything else.
engine::Routine ServerClient::Get_Player_Rank(std::string selType, int nValue, std::string selTypeTime) {
    const std::string script = "get_player_rank_T2.php";
    Form form{{"GID", core_.g_str_GID},
              {"SelType", selType},
              {"TypeValue", std::to_string(nValue)},
              {"SelTypeTime", selTypeTime},
              {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    const std::string text = co_await post(core_, script, form);
    // On failure the label shows the text for rank 0, but the stored world ranks keep their last
    // values.
    if (!marked(core_, script, text, "GETPLAYERRANK_OK")) {
        setText(core_, "pgRank_tex_Rank", rankings::ownRankText(0));
        co_return;
    }
    // With several records the last one wins; with none, the label and the stored rank stay as
    // they were.
    for (const auto& r : records(core_, script, text, {0})) {
        const int rank = *r.integer(0);
        if (selType == "AC_High") {
            core_.g_n_WorldRank = rank;
            setText(core_, "plpicrank_tex_rank",
                    core_.g_str_Username + "\n World Ranking: " + std::to_string(rank));
            setText(core_, "pgRank_tex_Rank", rankings::ownRankText(core_.g_n_WorldRank));
        } else {
            core_.g_n_WorldRank_SB = rank;
            setText(core_, "pgRank_tex_Rank", rankings::ownRankText(core_.g_n_WorldRank_SB));
        }
    }
}

// Shared body of the country and friends requests. The form is taken by value because the session
// fields are added to it and it must live through the wait. The rank goes to the label alone and
// is not stored in core_.
engine::Routine ServerClient::OwnRankOf(std::string script, Form form) {
    addSession(core_, form);
    const std::string text = co_await post(core_, script, form);
    if (!marked(core_, script, text, "GETPLAYERRANK_OK")) {
        setText(core_, "pgRank_tex_Rank", rankings::ownRankText(0));
        co_return;
    }
    for (const auto& r : records(core_, script, text, {0}))
        setText(core_, "pgRank_tex_Rank", rankings::ownRankText(*r.integer(0)));
}

// This is a plain function returning OwnRankOf's routine: the form, with its hash, is built at the
// call, and the session fields are added inside OwnRankOf.
engine::Routine ServerClient::Get_Player_Rank_Country(std::string selType, int nValue, std::string szRegion,
                                                      std::string selTypeTime) {
    return OwnRankOf("get_player_rank_country.php", {{"GID", core_.g_str_GID},
                                                     {"SelType", selType},
                                                     {"TypeValue", std::to_string(nValue)},
                                                     {"Region", szRegion},
                                                     {"SelTypeTime", selTypeTime},
                                                     {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}});
}

// szSocialData is sent as it comes, so the caller has to encode it first; Get_Rank passes the
// filter already in Base64.
engine::Routine ServerClient::Get_Player_Rank_Friends(std::string selType, int nValue,
                                                      std::string szSocialData, std::string selTypeTime) {
    return OwnRankOf("get_player_rank_friends.php", {{"GID", core_.g_str_GID},
                                                     {"SelType", selType},
                                                     {"TypeValue", std::to_string(nValue)},
                                                     {"SocialData", szSocialData},
                                                     {"SelTypeTime", selTypeTime},
                                                     {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}});
}

// Fills the same g_lis_DatRank as Get_Rank, so whichever accepted reply comes last decides what
// the list holds. No own-rank request follows.
engine::Routine ServerClient::Get_Rank_Ladder(std::string selType) {
    const std::string script = "getrank_ladder.php";
    Form form{
        {"GID", core_.g_str_GID}, {"SelType", selType}, {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    // The ladder lives on the production base whatever the work mode.
    auto reply = co_await Http().post(ServerUrl(script, true), form);
    // The request goes through Http() directly and not through post, so the transport result has
    // to be tested and logged here before the body is read.
    if (!reply.ok) {
        core_.log("server " + script + " failed: " + reply.error);
        co_return;
    }
    const std::string& text = reply.body;
    if (!marked(core_, script, text, "GETRANKLD_OK")) co_return;
    core_.g_lis_DatRank.clear();
    for (const auto& r : records(core_, script, text, {3, 7})) {
        clsDat_Rank row;
        row.sID = r.text(0);
        row.sFBID = r.text(1);
        row.sTTID = r.text(2);
        row.nImagePicked = *r.integer(3);
        row.sName = r.text(4);
        row.sRef0 = r.text(5);
        row.sScore = r.text(6);
        // This column is already text and is stored unconverted, where Get_Rank runs a number
        // through serverTime2Local.
        row.sScoreTime = r.text(8);
        core_.g_lis_DatRank.push_back(std::move(row));
    }
    StartRankPictures();
}
