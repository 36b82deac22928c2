// The ranking screen and the ladder standings in whole apps: against the
// stand-in web server (several accounts), and against a scripted server for
// the forms the requests post and the replies the lists must survive.
#include <gtest/gtest.h>

#include <chrono>

#include "app/lists/rank_list_adapter.h"
#include "app/lists/ranking_ladder_list_adapter.h"
#include "app/rankings/ranking_screens.h"
#include "peers/webserver/store.h"
#include "platform/http/http_client.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"
#include "server_fixture.h"

namespace {

// One shown row of a list: its child texts (a button's label) and whether
// the challenge button shows.
struct ShownRow {
    int index = -1;
    std::map<std::string, std::string> text;
    bool challenge = false;
};

std::vector<ShownRow> shownRows(engine::ListView& list) {
    std::vector<ShownRow> out;
    for (const auto& v : list.visibleRows()) {
        ShownRow r;
        r.index = v.index;
        for (const char* name : {"TitleText", "Tex_Name", "Tex_Last_Online", "Tex_Score", "Tex_Date"})
            if (auto* t = v.row->childAs<engine::Text>(name)) r.text[name] = t->text;
        if (auto* pic = v.row->childAs<engine::Image>("Pic_User")) r.text["Pic_User"] = pic->sprite;
        if (auto* b = v.row->childAs<engine::Button>("ButtonChall")) r.challenge = b->activeSelf();
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<std::string> names(engine::ListView& list) {
    std::vector<std::string> out;
    for (auto& r : shownRows(list))
        out.push_back(r.text["Tex_Name"]);
    return out;
}

using Names = std::vector<std::string>;

struct RankingApp : ServerApp {
    using ServerApp::ServerApp;
    engine::ListView& rankList() { return *widget<engine::ListView>("RankListAdapter"); }
    engine::ListView& ladderList() { return *widget<engine::ListView>("RankingLadderListAdapter"); }
    // Frames (with real time for the exchanges) until the list shows `n` rows
    // and no request is on its way.
    bool settle(engine::ListView& list, int n, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            eng().waitForIo(0.02);
            frames(1);
            if (list.count() == n && core().server().Http().pending() == 0) return true;
        }
        return false;
    }
    // Frames until no request is on its way.
    void drain() {
        for (int i = 0; i < 300; ++i) {
            eng().waitForIo(0.02);
            frames(1);
            if (core().server().Http().pending() == 0 && i > 2) return;
        }
    }
    void registerPlayer(const std::string& name, const std::string& country) {
        auto& c = core();
        c.g_str_Username = name;
        c.g_str_Password = name + "-pw";
        c.g_str_Email = name + "@example.com";
        c.g_str_Country = country;
        c.g_str_Gender = "Male";
        c.g_str_Birthday = "1-1-1990";
        ASSERT_TRUE(run(c.server().Post_Register()));
        ASSERT_GT(c.g_str_GID.size(), 3u) << logText();
    }
    void postBests(int arcade, int singleBall) {
        auto& c = core();
        ASSERT_TRUE(run(c.server().Post_Score("AC", arcade, arcade)));
        if (singleBall > 0) {
            ASSERT_TRUE(run(c.server().Post_Score("SB", singleBall, singleBall)));
        }
        c.g_n_Score_Highest_A = arcade;
        c.g_n_Score_Highest = singleBall;
    }
    void press(const char* button) {
        auto* b = widget<engine::Button>(button);
        ASSERT_TRUE(b && b->shown()) << button;
        eng().fire(*b, {});
    }
    void choose(const char* dropdown, int index) {
        auto* d = widget<engine::Dropdown>(dropdown);
        ASSERT_TRUE(d) << dropdown;
        d->value = index;
        engine::Event ev;
        ev.index = index;
        eng().fire(*d, ev);
    }
};

int countryIndex(vn_core& c, const std::string& iso2) {
    for (size_t i = 0; i < c.g_lis_DAT_countries.size(); ++i)
        if (c.g_lis_DAT_countries[i].iso2 == iso2) return static_cast<int>(i);
    return -1;
}

std::string thisYear() {
    using namespace std::chrono;
    const year_month_day d{floor<days>(system_clock::now())};
    return std::to_string(static_cast<int>(d.year()));
}

// Three accounts of two countries with different bests; each sees the
// world list best first and its own rank, the single-ball list and its own
// country.
TEST(RankingScreen, WorldCountryAndSingleBallListsAsEachPlayerSeesThem) {
    auto web = startWebServer();
    struct Player {
        const char* name;
        const char* country;
        int arcade, singleBall;
        int worldRank;
    };
    const std::vector<Player> players = {
        {"alice", "Japan", 120, 9, 2}, {"bob", "France", 300, 0, 1}, {"carol", "Japan", 40, 21, 3}};
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::unique_ptr<RankingApp>> apps;
    for (const auto& p : players) {
        dirs.push_back(std::make_unique<TempDir>());
        apps.push_back(std::make_unique<RankingApp>(dirs.back()->path(), web->root()));
        apps.back()->registerPlayer(p.name, p.country);
        apps.back()->postBests(p.arcade, p.singleBall);
    }
    for (size_t i = 0; i < players.size(); ++i) {
        RankingApp& t = *apps[i];
        t.press("pgMain_btn_Ranking");
        EXPECT_EQ(t.core().g_str_Menu_Cur, "3.3");
        ASSERT_TRUE(t.settle(t.rankList(), 3)) << t.logText();
        const auto rows = shownRows(t.rankList());
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(names(t.rankList()), (Names{"bob", "alice", "carol"}));
        EXPECT_EQ(rows[0].text.at("TitleText"), "1");
        EXPECT_EQ(rows[2].text.at("TitleText"), "3");
        EXPECT_EQ(rows[0].text.at("Tex_Score"), "300");
        EXPECT_EQ(rows[1].text.at("Tex_Score"), "120");
        EXPECT_NE(rows[0].text.at("Tex_Date").find(thisYear()), std::string::npos)
            << rows[0].text.at("Tex_Date");
        EXPECT_EQ(rows[0].text.at("Tex_Last_Online"), "Online"); // registered a moment ago
        EXPECT_EQ(rows[0].text.at("Pic_User"), "pic/top_userphoto_default");
        EXPECT_EQ(t.text("pgRank_tex_Rank"), "Your ranking: " + std::to_string(players[i].worldRank));
        EXPECT_EQ(t.core().g_n_WorldRank, players[i].worldRank);
        EXPECT_FALSE(t.widget<engine::Button>("pgRank_btn_Invite")->activeSelf());
        EXPECT_FALSE(t.core().pgRank_DP_Country->activeSelf());
    }

    RankingApp& alice = *apps[0];
    alice.choose("pgRank_DP_Mode", 1);
    ASSERT_TRUE(alice.settle(alice.rankList(), 2));
    EXPECT_EQ(names(alice.rankList()), (Names{"carol", "alice"}));
    EXPECT_EQ(alice.text("pgRank_tex_Rank"), "Your ranking: 2");
    EXPECT_EQ(alice.core().g_n_WorldRank_SB, 2);
    EXPECT_EQ(alice.core().g_n_WorldRank, 2); // the arcade rank and its bar stay

    alice.choose("pgRank_DP_Mode", 0);
    alice.press("pgRank_btn_Sel_Country");
    EXPECT_TRUE(alice.core().pgRank_DP_Country->activeSelf());
    alice.choose("pgRank_DP_Country", countryIndex(alice.core(), "JP"));
    ASSERT_TRUE(alice.settle(alice.rankList(), 2));
    EXPECT_EQ(names(alice.rankList()), (Names{"alice", "carol"}));
    EXPECT_EQ(alice.text("pgRank_tex_Rank"), "Your ranking: 1");
    alice.choose("pgRank_DP_Country", countryIndex(alice.core(), "FR"));
    ASSERT_TRUE(alice.settle(alice.rankList(), 1));
    EXPECT_EQ(names(alice.rankList()), (Names{"bob"}));
    // A country nobody plays in: no rows.
    alice.choose("pgRank_DP_Country", countryIndex(alice.core(), "SG"));
    ASSERT_TRUE(alice.settle(alice.rankList(), 0));

    // Friends without a Twitter logon: nothing asked, no rows, no own-rank text.
    const std::string before = alice.logText();
    alice.press("pgRank_btn_Sel_Friend");
    ASSERT_TRUE(alice.settle(alice.rankList(), 0));
    EXPECT_FALSE(alice.widget<engine::Text>("pgRank_tex_Rank")->activeSelf());
    EXPECT_FALSE(alice.core().pgRank_DP_Country->activeSelf());
    EXPECT_EQ(alice.logText().find("getrank_T3", before.size()), std::string::npos);
    EXPECT_EQ(alice.widget<engine::Button>("pgRank_btn_Sel_Friend")->color, (engine::Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(alice.widget<engine::Button>("pgRank_btn_Sel_World")->color, (engine::Color{1, 1, 1, 0.5f}));
}

// Rows from the shared list directly: the last-online texts, the re-bind of
// a same-size list and the rebuild of a new size.
TEST(RankingScreen, SameSizeListsKeepTheirRowsUntilTheNextRebind) {
    TempDir dir;
    ScriptedServer server;
    RankingApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_l_Time2ServerDelta = c.server().LocalSecondsSinceYear1() - 400000000; // server now: 400000000
    t.go("3.3");
    auto fill = [&](const std::string& prefix, std::vector<int> ago) {
        c.g_lis_DatRank.clear();
        for (size_t i = 0; i < ago.size(); ++i) {
            clsDat_Rank r;
            r.sName = prefix + std::to_string(i);
            r.sScore = std::to_string(100 - i);
            r.nLastOnlineTime = ago[i] < 0 ? 0 : 400000000 - ago[i];
            c.g_lis_DatRank.push_back(std::move(r));
        }
    };
    // A few seconds under each boundary: the server clock follows the wall
    // clock, which moves on while the frames run (the exact boundaries are
    // the rule test's).
    fill("a", {30, 70, 3610, 86410, -1});
    ASSERT_TRUE(t.settle(t.rankList(), 5));
    auto rows = shownRows(t.rankList());
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<std::string> online = {"Online", "Last online: 1 mins", "Last online: 1 hours",
                                             "Last online: 1 days", ""};
    for (size_t i = 0; i < online.size(); ++i)
        EXPECT_EQ(rows[i].text["Tex_Last_Online"], online[i]) << i;

    auto* adapter = t.eng().component<RankListAdapter>();
    const engine::Widget* firstRow = t.rankList().visibleRows()[0].row;
    fill("b", {59, 59, 59, 59, 59});
    t.frames(2);
    EXPECT_EQ(names(t.rankList())[0], "a0"); // kept until the re-bind
    for (int i = 0; i < 70 && names(t.rankList())[0] == "a0"; ++i)
        t.frames(1);
    EXPECT_EQ(names(t.rankList()), (Names{"b0", "b1", "b2", "b3", "b4"}));
    EXPECT_EQ(t.rankList().visibleRows()[0].row, firstRow);
    EXPECT_LE(adapter->upkeep().stepCounter(), 90);

    fill("c", {59, 59});
    t.frames(1);
    EXPECT_EQ(names(t.rankList()), (Names{"c0", "c1"}));
    c.g_lis_DatRank.clear();
    t.frames(1);
    EXPECT_EQ(t.rankList().count(), 0);
}

// The forms of the requests and the replies the lists must survive.
TEST(RankingScreen, RequestsPostTheirFieldsAndBadRepliesLeaveTheListAsItWas) {
    TempDir dir;
    ScriptedServer server;
    RankingApp t(dir.path(), server.root(), "Dev");
    auto& c = t.core();
    c.g_str_GID = "g1";
    c.g_n_Score_Highest = 17;
    const std::string h = ServerClient::Md5Sum("g1" + c.g_str_Key);
    server.reply("getrank_T3.php",
                 replyDoc("GETRANK_OK", {{"p1", "na", "na", "0", "50", "1000", "Ann", "0", "JP"},
                                         {"p2", "na", "na", "x", "40", "1000", "Bo", "0", "FR"},
                                         {"p3", "na", "na", "0", "30", "1000", "Cy", "0", "FR"}}));
    server.reply("get_player_rank_country.php", replyDoc("GETPLAYERRANK_OK", {{"4"}}));
    ASSERT_TRUE(t.run(c.server().Get_Rank("SB_High", "SB_HighTime", "FR")));
    t.drain();
    // The record with a non-integer child and every later one are dropped.
    ASSERT_EQ(c.g_lis_DatRank.size(), 1u);
    EXPECT_EQ(c.g_lis_DatRank[0].sName, "Ann");
    EXPECT_EQ(c.g_lis_DatRank[0].sRegion, "JP");
    using platform::http::encodeForm;
    ASSERT_EQ(server.posted("Vornet2020/API/php_aws/getrank_T3.php").size(), 1u);
    EXPECT_EQ(server.posted("getrank_T3.php")[0], encodeForm({{"GID", "g1"},
                                                              {"Region", "FR"},
                                                              {"SelType", "SB_High"},
                                                              {"SelTypeTime", "SB_HighTime"},
                                                              {"ShowQty", "20"},
                                                              {"hash", h},
                                                              {"SelWhat", "none"}}));
    ASSERT_EQ(server.posted("get_player_rank_country.php").size(), 1u);
    EXPECT_EQ(server.posted("get_player_rank_country.php")[0], encodeForm({{"GID", "g1"},
                                                                           {"SelType", "SB_High"},
                                                                           {"TypeValue", "17"},
                                                                           {"Region", "FR"},
                                                                           {"SelTypeTime", "SB_HighTime"},
                                                                           {"hash", h}}));
    EXPECT_EQ(t.text("pgRank_tex_Rank"), "Your ranking: 4");

    // A reply without its marker: the list stays as the screen left it, no own rank asked.
    server.reply("getrank_T3.php",
                 replyDoc("SOMETHING_ELSE", {{"p9", "na", "na", "0", "1", "1", "Zed", "0", ""}}));
    c.g_lis_DatRank.clear();
    ASSERT_TRUE(t.run(c.server().Get_Rank("AC_High", "AC_HighTime", "none")));
    t.drain();
    EXPECT_TRUE(c.g_lis_DatRank.empty());
    EXPECT_TRUE(server.posted("get_player_rank_T2.php").empty());
    // An own-rank reply without its marker.
    server.reply("get_player_rank_T2.php", "nothing");
    ASSERT_TRUE(t.run(c.server().Get_Player_Rank("AC_High", 3, "AC_HighTime")));
    EXPECT_EQ(t.text("pgRank_tex_Rank"), "Your ranking: 0");
    // Marker and no records: the list empties and the own rank is still asked.
    server.reply("getrank_T3.php", replyDoc("GETRANK_OK", {}));
    c.g_lis_DatRank.resize(2);
    ASSERT_TRUE(t.run(c.server().Get_Rank("AC_High", "AC_HighTime", "none")));
    t.drain();
    EXPECT_TRUE(c.g_lis_DatRank.empty());
    EXPECT_EQ(server.posted("get_player_rank_T2.php").size(), 2u);

    // Friends: the list and the own rank both send the friends and the
    // player; Facebook names nobody.
    auto* tt = c.engine().component<qel_tt_work>();
    ASSERT_NE(tt, nullptr);
    tt->g_str_User_ID = "9009";
    tt->FN_Add_Friends("1001", "bob");
    tt->FN_Add_Friends("1002", "cy");
    auto sent = [&](const char* script, const char* field, const char* filter) {
        return server.posted(script).back().find(
                   encodeForm({{field, ServerClient::Convert_String2base64(filter)}})) != std::string::npos;
    };
    server.reply("getrank_T3.php", replyDoc("GETRANK_OK", {}));
    ASSERT_TRUE(t.run(c.server().Get_Rank("AC_High", "AC_HighTime", "TTSel")));
    t.drain();
    EXPECT_TRUE(sent("getrank_T3.php", "SelWhat", "1001,1002,9009"));
    ASSERT_EQ(server.posted("get_player_rank_friends.php").size(), 1u);
    EXPECT_TRUE(sent("get_player_rank_friends.php", "SocialData", "1001,1002,9009"));
    ASSERT_TRUE(t.run(c.server().Get_Rank("AC_High", "AC_HighTime", "FBSel")));
    t.drain();
    EXPECT_TRUE(sent("getrank_T3.php", "SelWhat", "0"));
    EXPECT_TRUE(sent("get_player_rank_friends.php", "SocialData", "0"));

    // The ladder goes to the production base whatever the work mode; its rows
    // carry no region and no last-online time.
    server.reply("getrank_ladder.php", replyDoc("GETRANKLD_OK", {{"p1", "na", "na", "0", "Ann", "1_1_2@",
                                                                  "77", "1", "5 Jan 2026"}}));
    ASSERT_TRUE(t.run(c.server().Get_Rank_Ladder("SINGLEBALL")));
    ASSERT_EQ(server.posted("app_db/vornet/getrank_ladder.php").size(), 1u);
    EXPECT_EQ(server.posted("getrank_ladder.php")[0],
              encodeForm({{"GID", "g1"}, {"SelType", "SINGLEBALL"}, {"hash", h}}));
    ASSERT_EQ(c.g_lis_DatRank.size(), 1u);
    EXPECT_EQ(c.g_lis_DatRank[0].sName, "Ann");
    EXPECT_EQ(c.g_lis_DatRank[0].sScore, "77");
    EXPECT_EQ(c.g_lis_DatRank[0].sRef0, "1_1_2@");
    EXPECT_EQ(c.g_lis_DatRank[0].sScoreTime, "5 Jan 2026");
    EXPECT_EQ(c.g_lis_DatRank[0].sRegion, "");
    EXPECT_EQ(c.g_lis_DatRank[0].nLastOnlineTime, 0);
    // Missing children read as empty text; a missing integer child drops the record.
    server.reply("getrank_ladder.php", replyDoc("GETRANKLD_OK", {{"p1", "na"}}));
    ASSERT_TRUE(t.run(c.server().Get_Rank_Ladder("ARCADE")));
    EXPECT_TRUE(c.g_lis_DatRank.empty());
}

// Two players and a third on the arcade ladder: the challenge buttons show
// only above the viewer's own row, and the tap names the row's player.
TEST(LadderStandings, ChallengeButtonsOnlyAboveTheOwnRow) {
    TempDir serverDir;
    const std::string db = (serverDir.path() / "web.db").string();
    auto web = startWebServer(db);
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::unique_ptr<RankingApp>> apps;
    std::vector<std::string> gids;
    for (const char* name : {"top", "mid", "low", "none"}) {
        dirs.push_back(std::make_unique<TempDir>());
        apps.push_back(std::make_unique<RankingApp>(dirs.back()->path(), web->root()));
        apps.back()->registerPlayer(name, "Japan");
        gids.push_back(apps.back()->core().g_str_GID);
    }
    {
        std::string error;
        auto store = webserver::Store::open(db, &error);
        ASSERT_TRUE(store) << error;
        store->enterLadder(gids[0], "AC", 90, "1_1_3@", 100);
        store->enterLadder(gids[1], "AC", 60, "1_2_3@", 100);
        store->enterLadder(gids[2], "AC", 30, "1_3_3@", 100);
        store->enterLadder(gids[2], "SB", 5, "1_3_1@", 100);
    }
    RankingApp& mid = *apps[1];
    mid.go("3.20");
    mid.press("pgLadder_btn_Ranking");
    EXPECT_EQ(mid.core().g_str_Menu_Cur, "3.20.2");
    ASSERT_TRUE(mid.settle(mid.ladderList(), 3)) << mid.logText();
    auto rows = shownRows(mid.ladderList());
    EXPECT_EQ(names(mid.ladderList()), (Names{"top", "mid", "low"}));
    EXPECT_TRUE(rows[0].challenge);
    EXPECT_FALSE(rows[1].challenge);
    EXPECT_FALSE(rows[2].challenge);
    EXPECT_EQ(rows[0].text["Tex_Score"], "90");
    EXPECT_EQ(rows[0].text["Tex_Last_Online"], "");
    EXPECT_EQ(rows[0].text["Tex_Date"], "1 Jan 2016");

    auto* adapter = mid.eng().component<RankingLadderListAdapter>();
    engine::Widget& row0 = *mid.ladderList().visibleRows()[0].row;
    adapter->OnAddRemoveClickedOnChild(*row0.child("ButtonChall"), 0);
    EXPECT_EQ(mid.core().g_str_OfflineChallenge_B_Name, "top");
    EXPECT_EQ(mid.core().g_str_OfflineChallenge_B_GID, gids[0]);
    EXPECT_EQ(mid.core().g_n_GameMode, 300); // the ladder arcade challenge starts
    // Rows at or below the own row do nothing.
    mid.core().g_str_OfflineChallenge_B_Name = "";
    mid.core().g_n_GameMode = 101;
    adapter->OnAddRemoveClickedOnChild(*row0.child("ButtonChall"), 2);
    EXPECT_EQ(mid.core().g_str_OfflineChallenge_B_Name, "");
    EXPECT_EQ(mid.core().g_n_GameMode, 101);
    // Back to the standings, as the challenge's end brings the player.
    mid.core().g_n_GameMode = -1;
    mid.core().g_nCountDownStage = 0;
    mid.go("3.20.2");

    // The single-ball ladder, where mid has no row: every row may be challenged.
    mid.choose("pgRankLadder_DP_Mode", 1);
    ASSERT_TRUE(mid.settle(mid.ladderList(), 1));
    EXPECT_EQ(names(mid.ladderList()), (Names{"low"}));
    EXPECT_TRUE(shownRows(mid.ladderList())[0].challenge);
    EXPECT_EQ(adapter->ownRow(), rankings::kNoOwnRow);

    // A player on no ladder challenges anyone; the top player no one.
    for (size_t who : {size_t{3}, size_t{0}}) {
        RankingApp& t = *apps[who];
        t.go("3.20");
        t.press("pgLadder_btn_Ranking");
        ASSERT_TRUE(t.settle(t.ladderList(), 3));
        for (auto& r : shownRows(t.ladderList()))
            EXPECT_EQ(r.challenge, who == 3) << who << " row " << r.index;
    }
    // Back from a ladder challenge's screen reloads the standings.
    RankingApp& low = *apps[2];
    low.go("3.20.2.0");
    low.core().g_lis_DatRank.clear();
    low.core().btn_return();
    EXPECT_EQ(low.core().g_str_Menu_Cur, "3.20.2");
    ASSERT_TRUE(low.settle(low.ladderList(), 3));
    EXPECT_TRUE(shownRows(low.ladderList())[1].challenge);
}

} // namespace
