// The challenge and ladder requests against a scripted server: their forms,
// the rows their replies give the challenge list, the won count's
// achievements, the ladder state, and replies that change nothing.
#include <gtest/gtest.h>

#include "platform/http/http_client.h"
#include "server/challenge_requests.h"
#include "server/challenge_rows.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"
#include "server_fixture.h"

namespace {

// Each test gets a fresh folder and scripted server. The app is built inside the test because the
// work mode is a constructor argument.
struct ChallengeRequestsTest : ::testing::Test {
    TempDir dir;
    ScriptedServer server;
};

// Builds one challenge record as the server lists it. Tests change fields by position: 8 and 9 are
// the two sides' info texts, 13 the opening time and 14 the answering time. The order must stay as
// it is, since the rows are read by position.
std::vector<std::string> challengeRecord(const std::string& dir, const std::string& status) {
    return {"17",
            dir,
            "b0b",
            status,
            "30",
            "25",
            "alice",
            "bob",
            "1_a11ce_na_4455",
            "0_b0b_7788_na",
            "1_10.5_2@",
            "",
            "",
            "300000000",
            "300003600"};
}

TEST_F(ChallengeRequestsTest, OpeningAChallengeSendsTheRecordAndTheLadderPostsGoToProduction) {
    ServerApp t(dir.path(), server.root(), "Dev");
    auto& c = t.core();
    c.g_str_GID = "a11ce";
    c.g_str_Username = "alice";
    c.g_str_OfflineChallenge_B_GID = "b0b";
    c.g_str_OfflineChallenge_B_Name = "bob";
    c.g_str_OfflineChallenge_A_Info = "0_a11ce_na_na";
    c.g_str_OfflineChallenge_B_Info = "0_b0b_na_na";
    c.g_n_Score_Cur = 42;
    c.g_str_BestACProcess = "1_10.5_2@";
    c.g_str_LadderChallengeProcess = "1_3_3@";
    server.reply("post_challenge_start.php", replyDoc("POSTCHALLSTART", {{"Done0", "1"}}));
    ASSERT_TRUE(t.run(c.challengeRequests().Post_Offline_Start()));
    auto sent = server.posted("/dev/Vornet2020/API/php_aws/post_challenge_start.php");
    ASSERT_EQ(sent.size(), 1u) << "the challenge posts follow the work mode";
    // The hash covers the player's id followed by the app's key, in that order; both posts in this
    // test carry the same one.
    const std::string hash = ServerClient::Md5Sum("a11ce" + c.g_str_Key);
    // The whole body is compared as one string, so the order of the fields is fixed along with
    // their values.
    EXPECT_EQ(sent[0], platform::http::encodeForm({{"nGID", "a11ce"},
                                                   {"OT_nGID", "b0b"},
                                                   {"ScoreA", "42"},
                                                   {"NameA", "alice"},
                                                   {"NameB", "bob"},
                                                   {"InfoA", "0_a11ce_na_na"},
                                                   {"InfoB", "0_b0b_na_na"},
                                                   {"RegionA", ""},
                                                   {"PlayProcess", "1_10.5_2@"},
                                                   {"hash", hash}}));

    // Reuses the state set up above: the same score and opponent, but g_str_LadderChallengeProcess
    // goes out as LDAC where the challenge post sent g_str_BestACProcess.
    ASSERT_TRUE(t.run(c.challengeRequests().Post_LDAC_AC_ChallengeTo()));
    auto ladder = server.posted("/app_db/vornet/post_ladder_arcade_chall.php");
    ASSERT_EQ(ladder.size(), 1u);
    EXPECT_TRUE(server.posted("/dev/Vornet2020/API/php_aws/post_ladder_arcade_chall.php").empty())
        << "production always";
    EXPECT_EQ(
        ladder[0],
        platform::http::encodeForm(
            {{"GID", "a11ce"}, {"Score", "42"}, {"LDAC", "1_3_3@"}, {"GIDTarget", "b0b"}, {"hash", hash}}));
    EXPECT_EQ(c.g_nLDAC_Score, 42);
}

TEST_F(ChallengeRequestsTest, OwnChallengesBecomeRowsByDirectionAndStatus) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "a11ce";
    // A direction that is neither To nor From still takes up a row, but its name and id stay
    // empty, as the last checks on the three rows show.
    auto other = challengeRecord("Sideways", "fin");
    auto shortInfo = challengeRecord("From", "Wait");
    // Field 8 is side A's info text, the one a From row reads. Cut to "1", it leaves a flag and no
    // ids.
    shortInfo[8] = "1";
    server.reply("get_challenge_info.php",
                 replyDoc("GETCINFO_OK", {challengeRecord("To", "fin"), shortInfo, other}));
    // Five rows are put in beforehand to show that a good reply replaces the list: three records
    // give three rows, not eight.
    c.g_lis_DatPerson_World.resize(5);
    ASSERT_TRUE(t.run(c.challengeRequests().Get_Challenge_Info()));
    ASSERT_EQ(c.g_lis_DatPerson_World.size(), 3u);
    // A To row describes side B: the name comes from field 7, and "0_b0b_7788_na" splits at the
    // underscores into flag 0, id b0b, sFBID 7788 and sTTID na.
    const auto& to = c.g_lis_DatPerson_World[0];
    EXPECT_EQ(to.sName, "bob");
    EXPECT_EQ(to.sID, "b0b");
    EXPECT_EQ(to.sFBID, "7788");
    EXPECT_EQ(to.sTTID, "na");
    EXPECT_EQ(to.sRef_0, "fin");
    EXPECT_EQ(to.sRef_1, "To");
    EXPECT_EQ(to.sRef_2, "30");
    EXPECT_EQ(to.sRef_3, "25");
    EXPECT_EQ(to.sRef_4, "17");
    EXPECT_EQ(to.sBestAC, "1_10.5_2@");
    EXPECT_EQ(to.sBestACTime, c.server().serverTime2Local_Hours(300003600)) << "answered: the answering time";
    // A From row describes side A instead, hence alice and the flag from the shortened info text.
    const auto& from = c.g_lis_DatPerson_World[1];
    EXPECT_EQ(from.sName, "alice");
    EXPECT_EQ(from.nImagePicked, 1);
    EXPECT_EQ(from.sFBID, "") << "an info text of one part gives the flag alone";
    EXPECT_EQ(from.sBestACTime, c.server().serverTime2Local_Hours(300000000)) << "open: the opening time";
    EXPECT_EQ(c.g_lis_DatPerson_World[2].sName, "");
    EXPECT_EQ(c.g_lis_DatPerson_World[2].sID, "");

    // A non-integer time drops that row and the rest; no marker keeps the list.
    auto bad = challengeRecord("To", "fin");
    // Field 13 is the opening time, which a finished challenge does not display, yet it must still
    // be an integer. The good record before it stays and the one after it is lost, so one row
    // remains.
    bad[13] = "soon";
    server.reply("get_challenge_info.php",
                 replyDoc("GETCINFO_OK", {challengeRecord("To", "fin"), bad, other}));
    ASSERT_TRUE(t.run(c.challengeRequests().Get_Challenge_Info()));
    EXPECT_EQ(c.g_lis_DatPerson_World.size(), 1u);
    // Without the GETCINFO_OK marker the reply is ignored and the one row from before stays.
    server.reply("get_challenge_info.php", "ERROR no session\n");
    ASSERT_TRUE(t.run(c.challengeRequests().Get_Challenge_Info()));
    EXPECT_EQ(c.g_lis_DatPerson_World.size(), 1u);
}

TEST_F(ChallengeRequestsTest, OpponentsGetTheirLastOnlineTextAndTheWonCountTriggersByTotal) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "a11ce";
    server.reply("getplayerac_test.php",
                 replyDoc("GETOTHER_OK", {{"b0b", "na", "na", "1", "120", "1_3_2@", "bob", "299990000"}}));
    ASSERT_TRUE(t.run(c.challengeRequests().Get_OtherPlayerAC("none")));
    ASSERT_EQ(c.g_lis_DatPerson_World.size(), 1u);
    EXPECT_EQ(c.g_lis_DatPerson_World[0].sName, "bob");
    EXPECT_EQ(c.g_lis_DatPerson_World[0].nAC_High, 120);
    EXPECT_EQ(c.g_lis_DatPerson_World[0].sBestACTime, c.server().Cal_Other_LastOnlineTime(299990000));
    // The word none goes out as it is, while the friends filters below are sent in base64.
    EXPECT_NE(server.posted("getplayerac_test.php")[0].find("SelWhat=none"), std::string::npos);
    // The friends list sends its platform's friends-only filter: the Twitter
    // friends (not the player), nobody on Facebook.
    auto* tt = c.engine().component<qel_tt_work>();
    ASSERT_NE(tt, nullptr);
    tt->g_str_User_ID = "9009";
    tt->FN_Add_Friends("1001", "carol");
    for (const auto& [region, filter] : {std::pair{"TTSel", "1001"}, std::pair{"FBSel", "0"}}) {
        ASSERT_TRUE(t.run(c.challengeRequests().Get_OtherPlayerAC(region)));
        // The latest post is the one to look at, since earlier calls went to the same address. The
        // expected piece is built with the client's own helpers because base64 can end in "=" ("0"
        // becomes "MA=="), which the form encoding has to escape. It also fixes Region, hash and
        // SelWhat as neighbours in that order.
        EXPECT_NE(
            server.posted("getplayerac_test.php")
                .back()
                .find(platform::http::encodeForm({{"Region", region},
                                                  {"hash", ServerClient::Md5Sum("a11ce" + c.g_str_Key)},
                                                  {"SelWhat", ServerClient::Convert_String2base64(filter)}})),
            std::string::npos)
            << region;
    }

    // Looks for an achievement by its pair of type numbers among those recorded since the list was
    // last cleared.
    auto earned = [&](int t0, int t1) {
        for (auto& d : c.g_lis_AchieveDoneUser)
            if (d.nType0 == t0 && d.nType1 == t1) return true;
        return false;
    };
    // The thresholds apply to the sum of the server's count and the player's own wins. 0 + 1 earns
    // (1, 4) in the periodic form only, and 45 + 5 = 50 just reaches (8, 0) but not (8, 1).
    struct Case {
        int fromServer, ownWins;
        bool periodic;
        bool t14, t80, t81;
    } cases[] = {
        {0, 0, true, false, false, false},
        {0, 1, true, true, false, false},
        {0, 1, false, false, false, false}, // the profile tab triggers no (1, 4)
        {45, 5, false, false, true, false}, // exactly 50
    };
    for (const auto& k : cases) {
        c.g_f_Time2PeriodUpdate = -1e6f; // keep the periodic request out of this
        // Achievements stay in this list between requests, so without clearing it an earlier
        // case's (1, 4) would show up in the later ones.
        c.g_lis_AchieveDoneUser.clear();
        c.g_ACH_Challenge_nWinCount = k.ownWins;
        c.g_ACH_Challenge_nPlayCount = 0;
        server.reply("getofflinewin.php", replyDoc("OFFLINEWIN", {{std::to_string(k.fromServer)}}));
        auto& r = c.challengeRequests();
        ASSERT_TRUE(t.run(k.periodic ? r.Get_OfflineWin_Data() : r.Get_OfflineWin()));
        EXPECT_EQ(c.g_n_OfflineWin_To, k.fromServer);
        EXPECT_EQ(earned(1, 4), k.t14) << k.fromServer << "+" << k.ownWins;
        EXPECT_EQ(earned(8, 0), k.t80) << k.fromServer << "+" << k.ownWins;
        EXPECT_EQ(earned(8, 1), k.t81);
        // The non-periodic form also stores the sum in g_ACH_Challenge_nPlayCount, which was set
        // to 0 above; the last case leaves 50 there.
        if (!k.periodic) {
            EXPECT_EQ(c.g_ACH_Challenge_nPlayCount, k.fromServer + k.ownWins);
        }
    }
    // The last case left a count of 45, so the 0 below shows that a reply without the marker
    // clears the count. The challenge list behaves differently and keeps its rows.
    server.reply("getofflinewin.php", "<html>busy</html>");
    ASSERT_TRUE(t.run(c.challengeRequests().Get_OfflineWin_Data()));
    EXPECT_EQ(c.g_n_OfflineWin_To, 0) << "a reply without the marker";
}

TEST_F(ChallengeRequestsTest, LadderStateComesFromTheServerAndGoesAtLogout) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "a11ce";
    // The two fields of the reply fill two scores in order: the first goes to g_nLDAC_Score, the
    // second to g_nLDSB_Score.
    server.reply("post_ladderdone.php", replyDoc("POSTLDDONE", {{"0", "35"}}));
    ASSERT_TRUE(t.run(c.challengeRequests().Post_CheckLadderDone()));
    EXPECT_EQ(c.g_nLDAC_Score, 0);
    EXPECT_EQ(c.g_nLDSB_Score, 35);
    c.Reset_Value();
    EXPECT_EQ(c.g_nLDSB_Score, 0) << "a new account on the device starts outside the ladder";

    // The id is set again so that the next post does not depend on what Reset_Value left in it.
    c.g_str_GID = "a11ce";
    c.g_n_LD_Score = 12;
    server.reply("post_ladder_arcade.php", replyDoc("POSTLDAC", {{"Done0", "4"}}));
    ASSERT_TRUE(t.run(c.challengeRequests().Post_LDAC_AC()));
    // The score kept is the one the player posted, 12; the 4 in the reply is the rank and goes
    // only into the label.
    EXPECT_EQ(c.g_nLDAC_Score, 12);
    EXPECT_EQ(t.text("pgRes_tex_ladderRank"), "Your Rank: 4");
    EXPECT_FALSE(c.pgLadder_Arcade->activeSelf());
}

// The text joins the flag and three ids with underscores, the same layout as the info texts in the
// challenge records, and writes "na" for an id that counts as missing.
TEST(ChallengeRules, IdentityTexts) {
    EXPECT_EQ(server::IdentityText(1, "a11ce", "", "998877"), "1_a11ce_na_998877");
    // Each id is judged by itself: "abc" and "123" have 3 units and become "na", while "abcd" with
    // 4 is kept between them.
    EXPECT_EQ(server::IdentityText(0, "abc", "abcd", "123"), "0_na_abcd_na") << "ids of 3 units are missing";
}

} // namespace
