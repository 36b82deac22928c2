// The endpoint routines against a scripted server: the forms they post and
// what each reply changes.
#include <gtest/gtest.h>

#include "platform/http/http_client.h"
#include "platform/image/image_codec.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"
#include "server_fixture.h"

namespace {

using platform::http::encodeForm;

// The field names of a posted form, in order.
std::vector<std::string> names(const std::string& body) {
    // Splits the body at each '&' and keeps what stands before the '='. For "a=1&b=2" the first
    // pass takes "a" with amp at 3, and the second starts at 4 and takes "b". The loop condition
    // is <= so that an empty body, or one ending in '&', gives a last empty name instead of losing
    // it; substr at exactly size() is valid and returns "".
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t amp = body.find('&', pos);
        std::string pair = body.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        out.push_back(pair.substr(0, pair.find('=')));
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return out;
}

// A logon record: the account values of the reply, with the presence values
// given.
std::vector<std::string> account(int64_t now, int64_t lastBeat, const std::string& presence, int picked = 0) {
    // The children are told apart by position, so the order here is part of the reply format: 0 is
    // the GID, 3 the first score, 8 the picture flag, 9 the server's time, 17 the last heartbeat
    // and 18 the presence. The scores and counters differ from each other (11, 12, 13, 14, 7, 5,
    // 6, 21, 22) so that a value stored in the wrong field shows up in the test.
    return {"1042",
            "a@b.c",
            "SG",
            "11",
            "12",
            "13",
            "14",
            "7",
            std::to_string(picked),
            std::to_string(now),
            "",
            "",
            "01-02-1990",
            "5",
            "6",
            "",
            "1",
            std::to_string(lastBeat),
            presence,
            "21",
            "22",
            "Singapore",
            "Male"};
}

// Each test gets a new fixture, so the scripted server starts with no replies and no recorded
// requests. Apps are locals of the test bodies and are destroyed before these members, so the
// server and the folder outlive them.
struct ReplyTest : ::testing::Test {
    TempDir dir;
    ScriptedServer server;
};

TEST_F(ReplyTest, LogonPostsBase64NamesWithTheirHashAndReportsWrongPasswordOrServerError) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_Username = "player1";
    // Holds a UTF-8 two-byte letter and a space, so base64 has to work on the raw bytes. The 's'
    // after \xA4 is no hex digit and therefore ends the escape.
    c.g_str_Password = "p\xC3\xA4ss word";
    server.reply("getrecord_T3.php", "<r>GETRECORD_EMPTY</r>");
    ASSERT_TRUE(t.run(c.server().Post_Login()));
    const std::string u = ServerClient::Convert_String2base64("player1");
    const std::string p = ServerClient::Convert_String2base64("p\xC3\xA4ss word");
    // posted() compares the end of the path, so the longer name here also checks the production
    // folder. The count of one guards the [0] below and shows that the logon was sent once.
    ASSERT_EQ(server.posted("app_db/vornet/getrecord_T3.php").size(), 1u);
    // The hash covers the two base64 texts followed by the key, not the plain name and password.
    // The comparison takes the whole body, so field order and form encoding count too.
    EXPECT_EQ(
        server.posted("getrecord_T3.php")[0],
        encodeForm({{"username", u}, {"password", p}, {"hash", ServerClient::Md5Sum(u + p + c.g_str_Key)}}));
    EXPECT_EQ(t.text("logpage_tex_msg"), "Username or password isn't correct");
    EXPECT_EQ(c.g_str_GID, "");

    // The marker is plain text here, with no tags around it, and is still recognised.
    server.reply("getrecord_T3.php", "GETRECORD_ERR");
    ASSERT_TRUE(t.run(c.server().Post_Login()));
    EXPECT_EQ(t.text("logpage_tex_msg"), "Server has problem. Please try again later!");

    // An unknown reply changes nothing.
    t.widget<engine::Text>("logpage_tex_msg")->text = "";
    // The label was emptied first because it still held the server error text; a routine that
    // wrote the same message again would otherwise go unnoticed.
    server.reply("getrecord_T3.php", "<html>Bad gateway</html>");
    ASSERT_TRUE(t.run(c.server().Post_Login()));
    EXPECT_EQ(t.text("logpage_tex_msg"), "");
    EXPECT_EQ(c.g_str_GID, "");
}

// An account counts as in use until 15 seconds have passed between its last heartbeat and the
// server's time, both taken from the reply. Presence "Out" frees it at once, and an app with
// g_b_AI_RUN set gets in regardless.
TEST_F(ReplyTest, LogonPresenceCheck) {
    struct Case {
        int64_t sinceBeat;
        const char* presence;
        bool aiHost;
        bool accepted;
    };
    // The cases sit on the limit: 14 s is refused, 15 s accepted. The last one puts the heartbeat
    // at 300000005, five seconds after the server's time, with an empty presence: it is refused,
    // so a negative age is not "long ago" and the presence need not be "In" to block.
    for (auto k : {Case{14, "In", false, false}, Case{15, "In", false, true}, Case{0, "Out", false, true},
                   Case{3, "In", true, true}, Case{-5, "", false, false}}) {
        SCOPED_TRACE(std::to_string(k.sinceBeat) + " " + k.presence + (k.aiHost ? " ai" : ""));
        // A new app for each case keeps the GID of an accepted logon from leaking into the next
        // one. The server is shared, and its reply is replaced below before each logon.
        TempDir d;
        ServerApp t(d.path(), server.root());
        auto& c = t.core();
        c.g_b_AI_RUN = k.aiHost;
        server.reply("getrecord_T3.php",
                     replyDoc("GETRECORD_OK", {account(300000000, 300000000 - k.sinceBeat, k.presence)}));
        ASSERT_TRUE(t.run(c.server().Post_Login()));
        EXPECT_EQ(c.g_str_GID, k.accepted ? "1042" : "");
        if (!k.accepted) {
            EXPECT_EQ(t.text("logpage_tex_msg"), "The account is still in use. Please wait for 15 seconds.");
        }
        if (k.aiHost) {
            EXPECT_EQ(c.g_n_AI_Stage, 5);
        }
    }
}

TEST_F(ReplyTest, LogonStoresTheAccountQueuesFollowUpsAndLoadsTheOwnPicture) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_Username = "player1";
    // Four pixels of four bytes each make the 16 bytes. Only a picture that really decodes can
    // become a texture, so the reply has to be a valid PNG.
    platform::image::Texture tex{2, 2, std::vector<uint8_t>(16, 200)};
    auto png = platform::image::encodePng(tex);
    server.reply("1042.png", std::string(png.begin(), png.end()));
    // The last heartbeat is 1000 s old, so presence "In" does not block the logon. The final 1
    // sets the picture flag, which makes the logon fetch 1042.png.
    server.reply("getrecord_T3.php", replyDoc("GETRECORD_OK", {account(300000000, 299999000, "In", 1)}));
    ASSERT_TRUE(t.run(c.server().Post_Login()));

    EXPECT_EQ(c.g_str_GID, "1042");
    EXPECT_EQ(c.g_str_Email, "a@b.c");
    EXPECT_EQ(c.g_str_Region, "SG");
    EXPECT_EQ(c.g_n_Score_Last, 11);
    EXPECT_EQ(c.g_n_Score_Highest_A, 14);
    EXPECT_EQ(c.g_n_WorldRank, 7);
    EXPECT_EQ(c.g_str_Birthday, "01-02-1990");
    EXPECT_EQ(c.g_n_Tips_Sec, 5);
    EXPECT_EQ(c.g_n_Ann_Sec, 6);
    EXPECT_EQ(c.g_n_ShowHardwareNeed, 0);
    EXPECT_EQ(c.g_n_Score_Challenge_Last, 21);
    EXPECT_EQ(c.g_n_Score_Challenge_Highest, 22);
    EXPECT_EQ(c.g_str_Country, "Singapore");
    EXPECT_EQ(c.g_str_Gender, "Male");
    EXPECT_EQ(c.g_str_UsernameLogin, "player1");
    // The clock is read again here, a little after the reply was handled, hence the tolerance of 2
    // s.
    EXPECT_NEAR(static_cast<double>(c.g_l_Time2ServerDelta),
                static_cast<double>(c.server().LocalSecondsSinceYear1() - 300000000), 2);

    // The follow-ups leave the queue in the late work, in this order.
    t.frames(1);
    std::string log = t.logText();
    size_t at = 0;
    // Each search starts where the previous name was found, so a name logged too early fails as
    // missing. A missing name leaves the position alone, and the names after it are still checked.
    for (const char* name : {"Get_Training", "Get_Achieve", "Get_Player_Rank", "Get_Notice", "Get_Announce",
                             "Post_OSPID", "Post_CheckLadderDone"}) {
        size_t found = log.find(std::string("send2server ") + name, at);
        EXPECT_NE(found, std::string::npos) << name;
        at = found == std::string::npos ? at : found;
    }

    // The own picture comes from the production picture folder.
    for (int i = 0; i < 60 && !c.plpicrank_img_pic->texture; ++i) {
        t.eng().waitForIo(0.05);
        t.frames(1);
    }
    // The one download fills both pictures, the one by the rank line and the one on the mode page.
    // The loop above waits for the first only, so both have to be set in the same step.
    EXPECT_TRUE(c.plpicrank_img_pic->texture);
    EXPECT_TRUE(c.plmode_img_userpic->texture);
    bool got = false;
    for (auto& r : server.seen())
        got |= r.method == "GET" && r.path == "/app_db/vornet/userphoto/1042.png";
    EXPECT_TRUE(got);
}

TEST_F(ReplyTest, TheOwnPictureNameFromTheServerStaysInThePictureFolder) {
    ServerApp t(dir.path(), server.root());
    auto rec = account(300000000, 299999000, "In", 1);
    // The GID becomes the file name of the picture. Sent unescaped and resolved,
    // "userphoto/../../x y.png" would become "/app_db/x y.png"; the test expects the separators
    // and the space to travel encoded, as one name. No reply is set for it, so the server answers
    // 404, which does not matter because only the requested path is checked.
    rec[0] = "../../x y";
    server.reply("getrecord_T3.php", replyDoc("GETRECORD_OK", {rec}));
    ASSERT_TRUE(t.run(t.core().server().Post_Login()));
    std::string got;
    for (int i = 0; i < 60 && got.empty(); ++i) {
        t.eng().waitForIo(0.05);
        t.frames(1);
        // The logon and its follow-ups are recorded as well, so the picture request is picked out
        // by its method.
        for (auto& r : server.seen())
            if (r.method == "GET") got = r.path;
    }
    // The server sees the name whole (decoded) under the folder, not a
    // path that climbs out of it.
    EXPECT_EQ(got, "/app_db/vornet/userphoto/../../x y.png");
}

TEST_F(ReplyTest, ANonIntegerChildDropsTheRestOfTheReply) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    auto bad = account(300000000, 299999000, "In");
    // Child 3 must be an integer, and "11x" is not accepted as 11. The good record behind it must
    // not be used either: with it the logon would have succeeded and set the GID to 1042.
    bad[3] = "11x";
    server.reply("getrecord_T3.php", replyDoc("GETRECORD_OK", {bad, account(300000000, 299999000, "In")}));
    ASSERT_TRUE(t.run(c.server().Post_Login()));
    EXPECT_EQ(c.g_str_GID, "");
    EXPECT_EQ(c.g_str_Menu_Cur, "0");
    EXPECT_NE(t.logText().find("getrecord_T3.php reply dropped"), std::string::npos);

    // Here the fault is the empty fifth child, where a number is expected. The time in child 1 is
    // fine but must stay unstored, and so must the 9 after the gap: a record takes effect as a
    // whole or not at all.
    server.reply("postupdatetime_T5.php",
                 replyDoc("POSTUPDATETIME", {{"", "300000000", "4000", "3000", "", "9"}}));
    c.g_str_GID = "1042";
    ASSERT_TRUE(t.run(c.server().Post_UpdateTime()));
    EXPECT_EQ(c.g_l_sec_TimeInServerFrom2016, 0);
    // 20 is the value the app starts with.
    EXPECT_EQ(c.g_n_Rank_ShowQty, 20);
}

TEST_F(ReplyTest, TwitterCheckLogsOnTheBoundAccount) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    auto* tt = t.eng().component<qel_tt_work>();
    ASSERT_NE(tt, nullptr);
    tt->g_str_User_Name = "tweeter";
    tt->g_str_User_ID = "998877";
    tt->g_str_email = "t@x.y";
    tt->g_str_location = "Japan";
    tt->g_str_gender = "Female";
    tt->g_str_AccTokenKey = "1001-k";
    tt->g_str_AccTokenSecKey = "s3cr";
    // This record has its own order, unlike the one of the password logon: the result word comes
    // first, the last heartbeat is child 14, the presence child 15, the server's time child 16 and
    // the session token the last child.
    auto record = [](int64_t sinceBeat, const char* presence) {
        return std::vector<std::string>{
            "Done0",  "3003",      "1", "2",  "3",
            "4",      "9",         "",  "JP", "",
            "",       "8",         "9", "1",  std::to_string(300000000 - sinceBeat),
            presence, "300000000", "5", "6",  "0123456789abcdef0123456789abcdef"};
    };
    // Three seconds since the heartbeat: the same 15 second rule as for the password logon, but
    // the message goes to another label.
    server.reply("ttcheck_T2.php", replyDoc("TTCHECK", {record(3, "In")}));
    ASSERT_TRUE(t.run(c.server().Post_TT()));
    EXPECT_EQ(c.g_str_GID, "");
    EXPECT_EQ(t.text("tex_logon_msg"), "The account is still in use. Please wait for 15 seconds.");
    // The values go out as plain form fields, without the base64 of the password logon, and the
    // hash covers only the TTID and the key.
    EXPECT_EQ(server.posted("ttcheck_T2.php")[0],
              encodeForm({{"username", "tweeter"},
                          {"TTID", "998877"},
                          {"email", "t@x.y"},
                          {"country", "Japan"},
                          {"gender", "Female"},
                          {"hash", ServerClient::Md5Sum("998877" + c.g_str_Key)},
                          {"acc_key", "1001-k"},
                          {"acc_seckey", "s3cr"}}));

    server.reply("ttcheck_T2.php", replyDoc("TTCHECK", {record(15, "In")}));
    ASSERT_TRUE(t.run(c.server().Post_TT()));
    // A successful logon also clears the message left by the refused one.
    EXPECT_EQ(t.text("tex_logon_msg"), "");
    EXPECT_EQ(c.g_str_GID, "3003");
    EXPECT_EQ(c.g_n_Score_Highest_A, 4);
    EXPECT_EQ(c.g_n_WorldRank, 9);
    EXPECT_EQ(c.g_str_Region, "JP");
    EXPECT_EQ(c.g_n_Score_Challenge_Highest, 6);
    // Name and country are not in the reply; they are taken over from the qel_tt_work component
    // filled above.
    EXPECT_EQ(c.g_str_Username, "tweeter");
    EXPECT_EQ(c.g_str_Country, "Japan");
    EXPECT_EQ(c.g_str_Menu_Cur, "3.9");
    EXPECT_EQ(c.server().sessionToken, "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(tt->g_b_FollowerRequest);
    EXPECT_FALSE(c.pgSet_btn_AccSetting->activeSelf());
}

TEST_F(ReplyTest, WorkModeDevExactlySelectsTheDevelopmentScripts) {
    struct Case {
        const char* mode;
        const char* path;
    };
    // The comparison is case-sensitive: "dev" is not "Dev" and falls to the production folder like
    // any other mode.
    for (auto k :
         {Case{"Dev", "/dev/Vornet2020/API/php_aws/postlogout.php"},
          Case{"dev", "/app_db/vornet/postlogout.php"}, Case{"Prod", "/app_db/vornet/postlogout.php"}}) {
        TempDir d;
        ServerApp t(d.path(), server.root(), k.mode);
        // The shared server still holds the requests of the earlier cases, so the count is taken
        // just before the logout. A larger count afterwards shows that back() belongs to this
        // case.
        size_t before = server.seen().size();
        ASSERT_TRUE(t.run(t.core().server().Post_Logout()));
        auto seen = server.seen();
        ASSERT_GT(seen.size(), before);
        EXPECT_EQ(seen.back().path, k.path) << k.mode;
        // The player message script is the one name that differs.
        EXPECT_EQ(t.core().server().ServerUrl("pushmsg2other_T3.php"),
                  server.root() + (std::string(k.mode) == "Dev"
                                       ? "dev/Vornet2020/API/php_aws/pushmsg2other_T2.php"
                                       : "app_db/vornet/pushmsg2other_T3.php"));
        // Production-only requests ignore the work mode.
        EXPECT_EQ(t.core().server().ServerUrl("getrank_ladder.php", true),
                  server.root() + "app_db/vornet/getrank_ladder.php");
    }
}

TEST_F(ReplyTest, HeartbeatSendsItsFieldsAndKeepsServerTimeAndConsecutiveDays) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "1042";
    // Starts away from zero so that the check for 0 below can tell that a reply has reset it.
    c.g_f_Time2ReceiveUpdate = 7;
    struct Step {
        int day;
        int count;
    };
    // First reply (stored day 0) sets the day only; the same day keeps the
    // count; the next day adds one; a gap of two days starts over.
    int64_t now = 300000000;
    // The count is of day changes in a row, so it starts at 0, not 1: days 3000, 3001, 3002 give
    // 0, 1, 2. Repeated days make sure that several heartbeats on one day do not add up.
    for (auto s :
         {Step{3000, 0}, Step{3000, 0}, Step{3001, 1}, Step{3002, 2}, Step{3002, 2}, Step{3004, 0}}) {
        server.reply("postupdatetime_T5.php",
                     replyDoc("POSTUPDATETIME",
                              {{"x", std::to_string(now), "4000", std::to_string(s.day), "6", "30"}}));
        ASSERT_TRUE(t.run(c.server().Post_UpdateTime()));
        EXPECT_EQ(c.g_n_LastOnlineDate, s.day);
        EXPECT_EQ(c.g_nYDay, s.day);
        EXPECT_EQ(c.g_n_Acc_OnlineDay, s.count) << "day " << s.day;
    }
    EXPECT_EQ(c.g_n_Rank_ShowQty, 30);
    EXPECT_EQ(c.g_n_VRoomAllow, 6);
    EXPECT_EQ(c.g_l_sec_TimeInServerFrom2016, now);
    EXPECT_FLOAT_EQ(c.g_f_Time2ReceiveUpdate, 0);
    EXPECT_NEAR(static_cast<double>(c.g_l_Time2ServerDelta),
                static_cast<double>(c.server().LocalSecondsSinceYear1() - now), 2);
    // The third child, 4000, is the server's second of the day. The stored delta is the local
    // second of the day minus that, and it is what the time helpers add to show local times.
    EXPECT_NEAR(static_cast<double>(c.g_l_sec_DeltaInDay),
                static_cast<double>(c.server().TimeInSecond_Now() - 4000), 2);

    auto body = server.posted("postupdatetime_T5.php").front();
    EXPECT_EQ(names(body), (std::vector<std::string>{"GID", "ACH_Data", "nSpecType0", "nSpecType1",
                                                     "OL_Server", "OL_RoomID", "OL_Status", "hash"}));
    // The two searches pin values that the list of names cannot show: the first special type is 0,
    // the status is empty, and the hash of GID and key directly follows it as the last field.
    EXPECT_NE(body.find("nSpecType0=0&"), std::string::npos);
    EXPECT_NE(body.find("OL_Status=&hash=" + ServerClient::Md5Sum("1042" + c.g_str_Key)), std::string::npos);
}

TEST_F(ReplyTest, NoHeartbeatWhileTheLogoutIsUnderwayAndNoneCountsAfterIt) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "1042";
    server.reply("postlogout.php", replyDoc("LOGOUT", {{"Done0"}}));
    server.reply("postupdatetime_T5.php",
                 replyDoc("POSTUPDATETIME", {{"", "300000000", "4000", "3000", "6", "30"}}));
    // Counts what reached the server, since a skipped heartbeat still finishes normally and run()
    // returns true for it.
    auto beats = [&] { return server.posted("postupdatetime_T5.php").size(); };

    // A logout waiting in the queue, then one on its way: no heartbeat goes.
    c.SData_addChild(false, "Post_Logout", -99, -99, -99, "", "", "");
    EXPECT_TRUE(t.run(c.server().Post_UpdateTime()));
    // Started directly, beside the queued one, so the next heartbeat meets a logout that has
    // already been started. Both reach the server, hence the count of 2 further down.
    t.eng().StartCoroutine(c.server().Post_Logout());
    EXPECT_TRUE(t.run(c.server().Post_UpdateTime()));
    EXPECT_EQ(beats(), 0u);
    // LogoutUnderway() has to turn false before the next part, or the heartbeat there would be
    // skipped as well.
    for (int i = 0; i < 100 && c.server().LogoutUnderway("1042"); ++i) {
        t.eng().waitForIo(0.05);
        t.frames(1);
    }
    ASSERT_EQ(server.posted("postlogout.php").size(), 2u);

    // Once the logouts are done, a logon of the same account beats again.
    ASSERT_TRUE(t.run(c.server().Post_UpdateTime()));
    EXPECT_EQ(beats(), 1u);
    EXPECT_EQ(c.g_l_sec_TimeInServerFrom2016, 300000000);

    // A reply that comes back after the player logged out changes nothing.
    c.g_l_sec_TimeInServerFrom2016 = 0;
    c.g_n_Rank_ShowQty = 20;
    // The routine sends its request as soon as it is started, so the form still carries 1042. The
    // GID is cleared before a frame can handle the reply, which then belongs to a player who is no
    // longer logged on. Time 0 and quantity 20 differ from the reply's 300000000 and 30, so a
    // stored value would show.
    auto id = t.eng().StartCoroutine(c.server().Post_UpdateTime());
    c.g_str_GID.clear();
    for (int i = 0; i < 100 && t.eng().routines().running(id); ++i) {
        t.eng().waitForIo(0.05);
        t.frames(1);
    }
    EXPECT_EQ(beats(), 2u);
    EXPECT_EQ(c.g_l_sec_TimeInServerFrom2016, 0);
    EXPECT_EQ(c.g_n_Rank_ShowQty, 20);
}

TEST_F(ReplyTest, RegistrationAndUpdateReplies) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_Username = "newbie";
    c.g_str_Password = "secret1";
    c.g_str_Country = "Singapore";
    c.g_str_Gender = "Female";
    // Leftovers of an earlier player: a new account must start from zero, so these values, and the
    // passed levels below, have to be reset by the registration.
    c.g_n_Score_Highest_A = 90;
    c.g_n_Tips_Sec = 4;
    for (auto& l : c.g_lis_DAT_Training)
        l.nPass = 1;
    c.gobj_panel_create_account->SetActive(true);

    server.reply("createrecord_T3.php", replyDoc("CREATERECORD", {{"Done1", "2001", "SG"}}));
    ASSERT_TRUE(t.run(c.server().Post_Register()));
    auto body = server.posted("createrecord_T3.php").front();
    EXPECT_EQ(names(body), (std::vector<std::string>{"username", "password", "email", "country", "gender",
                                                     "birthday", "imagepicked", "hash"}));
    // Registration hashes the country and the key, while the update below hashes country, gender
    // and the key ("SingaporeFemale" + key). The two must not be mixed up when a form changes.
    EXPECT_NE(body.find("hash=" + ServerClient::Md5Sum("Singapore" + c.g_str_Key)), std::string::npos);
    EXPECT_EQ(c.g_str_GID, "2001");
    EXPECT_EQ(c.g_str_Region, "SG");
    EXPECT_EQ(c.g_str_Menu_Cur, "3");
    EXPECT_EQ(c.g_n_Score_Highest_A, 0);
    EXPECT_EQ(c.g_n_Tips_Sec, 0);
    EXPECT_FALSE(c.gobj_panel_create_account->activeSelf());
    EXPECT_EQ(c.plpicrank_tex_rank->text, "newbie\n World Ranking: 0");
    // The first level stays open for a new account; the reset covers the levels from index 1 on.
    EXPECT_EQ(c.g_lis_DAT_Training[0].nPass, 1);
    for (size_t i = 1; i < c.g_lis_DAT_Training.size(); ++i)
        EXPECT_EQ(c.g_lis_DAT_Training[i].nPass, 0);

    // A taken name on update: the label in yellow, nothing else.
    server.reply("updaterecord_T2.php", replyDoc("UPDATERECORD", {{"Existing", "", ""}}));
    c.g_str_Menu_Cur = "3.6";
    ASSERT_TRUE(t.run(c.server().Post_Register_Update()));
    body = server.posted("updaterecord_T2.php").front();
    EXPECT_EQ(names(body).front(), "GID");
    EXPECT_NE(body.find("hash=" + ServerClient::Md5Sum("SingaporeFemale" + c.g_str_Key)), std::string::npos);
    EXPECT_EQ(c.g_str_Menu_Cur, "3.6");
    // The lookup gives null when the scene has no such label, and then only the menu check above
    // applies.
    if (auto* label = t.widget<engine::Text>("pgAcc_tex_username")) {
        EXPECT_EQ(label->text, " Username is existing.");
        EXPECT_EQ(label->color, engine::Color::yellow());
    }
}

TEST_F(ReplyTest, TrainingReplySetsTheLevelsItNames) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "1042";
    auto& levels = c.g_lis_DAT_Training;
    ASSERT_GE(levels.size(), 5u);
    auto passes = [&] {
        std::vector<int> v;
        for (auto& l : levels)
            v.push_back(l.nPass);
        return v;
    };
    // 7 is a value that none of the replies contains, so a level still at 7 was not touched.
    for (auto& l : levels)
        l.nPass = 7;

    // "5" has no separator and "1_x_0" has a part that is no number. In the second the leading 1
    // is valid, yet level 0 keeps its 7: the parts are all checked before the first is stored.
    for (const char* unchanged : {"5", "1_x_0"}) {
        server.reply("gettraining.php", replyDoc("GETTRAINING_OK", {{unchanged}}));
        ASSERT_TRUE(t.run(c.server().Get_Training()));
        EXPECT_EQ(passes(), std::vector<int>(levels.size(), 7)) << unchanged;
    }

    // Three parts set levels 0 to 2. Level 3 and those after it are not named and keep their
    // value; a short reply does not reset them.
    server.reply("gettraining.php", replyDoc("GETTRAINING_OK", {{"1_1_0"}}));
    ASSERT_TRUE(t.run(c.server().Get_Training()));
    EXPECT_EQ(levels[0].nPass, 1);
    EXPECT_EQ(levels[1].nPass, 1);
    EXPECT_EQ(levels[2].nPass, 0);
    EXPECT_EQ(levels[3].nPass, 7);
    // A button follows the level's own value: level 2 stays locked with 0 although level 1 before
    // it has 1.
    if (levels[0].btn_trigger) {
        EXPECT_TRUE(levels[1].btn_trigger->interactable);
        EXPECT_FALSE(levels[2].btn_trigger->interactable);
    }
    EXPECT_EQ(server.posted("gettraining.php").back(),
              encodeForm({{"GID", "1042"}, {"hash", ServerClient::Md5Sum("1042" + c.g_str_Key)}}));
}

TEST_F(ReplyTest, AchievementListMergesIntoTheCatalog) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    // Entries are found by this pair of numbers. The rows of the reply carry 1 and 1 as their
    // second and third child and so belong to the entry at index 1; the fourth child is the new
    // value.
    c.g_lis_AchieveSource = {{1, 0}, {1, 1}, {2, 0}};
    for (auto& s : c.g_lis_AchieveSource)
        s.nPass = 5;

    // Only data: the rows are kept, the catalog untouched.
    server.reply("getachieve.php",
                 replyDoc("GETACHIEVE_OK", {{"", "1", "1", "3", "", ""}, {"", "1", "1", "4", "", ""}}));
    ASSERT_TRUE(t.run(c.server().Get_Achieve(true, 0, "1042")));
    ASSERT_EQ(c.g_lis_AchieveDoneUser.size(), 2u);
    EXPECT_EQ(c.g_lis_AchieveSource[0].nPass, 5);
    EXPECT_EQ(c.g_n_GetAchieveDone, 1);
    EXPECT_EQ(
        server.posted("getachieve.php").back(),
        encodeForm({{"GID", "1042"}, {"Type", "0"}, {"hash", ServerClient::Md5Sum("1042" + c.g_str_Key)}}));

    // Without the marker the kept rows are merged; the later row wins.
    c.g_n_GetAchieveDone = 0;
    // The first argument is false now, so this call merges. The rows kept from the call before, 3
    // and then 4 for the same entry, are applied in order and leave 4. Entries without a row go
    // from 5 to -1.
    server.reply("getachieve.php", "busy");
    ASSERT_TRUE(t.run(c.server().Get_Achieve(false, 0, "1042")));
    EXPECT_EQ(c.g_lis_AchieveSource[0].nPass, -1);
    EXPECT_EQ(c.g_lis_AchieveSource[1].nPass, 4);
    EXPECT_EQ(c.g_lis_AchieveSource[2].nPass, -1);
    ASSERT_EQ(c.g_lis_AchieveDone.size(), 3u);
    EXPECT_EQ(c.g_lis_AchieveDone[1].nPass, 4);
    EXPECT_EQ(c.g_n_GetAchieveDone, 1);

    // A full reply without records: every entry -1, one row each.
    server.reply("getachieve.php", replyDoc("GETACHIEVE_OK", {}));
    ASSERT_TRUE(t.run(c.server().Get_Achieve(false, 0, "1042")));
    // The marker makes the difference to "busy": an empty list with it replaces the kept rows,
    // while a reply without it leaves them in place.
    EXPECT_TRUE(c.g_lis_AchieveDoneUser.empty());
    ASSERT_EQ(c.g_lis_AchieveDone.size(), 3u);
    for (auto& d : c.g_lis_AchieveDone)
        EXPECT_EQ(d.nPass, -1);
}

TEST_F(ReplyTest, ScoreReplyRefreshesTheArcadeRankOnlyForArcade) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "1042";
    c.g_str_Username = "player1";
    server.reply("postscore_T3.php", replyDoc("POSTSCORE", {{"Done0"}}));
    // The "CH" score comes first because the check after it looks for a missing log line; after
    // the "AC" score that line would be there.
    ASSERT_TRUE(t.run(c.server().Post_Score("CH", 3, 9)));
    // The follow-up is only queued by the reply. One frame lets the late work send and log it, so
    // without it the negative check would pass for the wrong reason.
    t.frames(1);
    EXPECT_EQ(t.logText().find("send2server Get_Player_Rank"), std::string::npos);
    EXPECT_EQ(server.posted("postscore_T3.php").back(),
              encodeForm({{"username", "player1"},
                          {"GID", "1042"},
                          {"Type", "CH"},
                          {"last", "3"},
                          {"high", "9"},
                          {"hash", ServerClient::Md5Sum("1042" + c.g_str_Key)}}));

    ASSERT_TRUE(t.run(c.server().Post_Score("AC", 3, 9)));
    t.frames(1);
    EXPECT_NE(t.logText().find("send2server Get_Player_Rank"), std::string::npos);
}

TEST_F(ReplyTest, TheLogoutStartedAtQuitReachesTheServer) {
    {
        ServerApp t(dir.path(), server.root());
        t.core().g_str_GID = "1042";
        t.app->quit();
    } // the app is gone at once; nothing waited for the reply
    // The scripted server belongs to the fixture and is still running here, so it can tell what
    // arrived. Exactly one logout is expected: ending the app after quit() must not send a second.
    ASSERT_EQ(server.posted("postlogout.php").size(), 1u);
    // The core is gone along with its key, so the hash uses the default key of the configuration,
    // which the app ran with.
    EXPECT_EQ(server.posted("postlogout.php")[0],
              encodeForm({{"GID", "1042"}, {"hash", ServerClient::Md5Sum("1042" + AppConfig{}.requestKey)}}));
}

TEST_F(ReplyTest, TheQueueStartsEveryPendingRequestInOneLateWork) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    // Lets the start-up requests leave the queue, then empties the collected log so that the
    // counts below hold only what this test queues.
    t.frames(2);
    t.logText();
    t.logSoFar.clear();
    // Three equal requests must all go out; the queue neither merges duplicates nor spreads them
    // over several frames.
    for (int i = 0; i < 3; ++i)
        c.SData_addChild(false, "Get_Notice", -99, -99, -99, "", "", "");
    // A name without a routine is logged and leaves the queue like the others, so it cannot hold
    // up the request behind it.
    c.SData_addChild(false, "No_Such_Request", -99, -99, -99, "", "", "");
    c.SData_addChild(false, "Post_Msg2Other", -99, -99, -99, "a", "b", "c", "d");
    t.frames(1);
    std::string log = t.logText();
    size_t n = 0;
    for (size_t p = log.find("send2server Get_Notice"); p != std::string::npos;
         p = log.find("send2server Get_Notice", p + 1))
        ++n;
    EXPECT_EQ(n, 3u);
    EXPECT_NE(log.find("send2server No_Such_Request"), std::string::npos);
    EXPECT_NE(log.find("send2server Post_Msg2Other"), std::string::npos);
    // Entries are not erased after sending but marked as free, with the flag off and the type
    // "none".
    for (auto& s : c.g_lis_SData) {
        EXPECT_FALSE(s.bReq);
        EXPECT_EQ(s.sType, "none");
    }
}

} // namespace

namespace {

TEST(ServerTimeHelpers, UseTheStoredDeltas) {
    TempDir dir;
    // The helpers only calculate, so no server has to answer. The address is given because an
    // empty one would make the app start its own web server.
    ServerApp t(dir.path(), "http://127.0.0.1:9/");
    auto& c = t.core();
    c.g_l_sec_DeltaInDay = 0;
    // The hours helper takes seconds counted from the start of 2016, the date helper a day number,
    // and day 0 is shown as 2 January.
    EXPECT_EQ(c.server().serverTime2Local_Hours(0), "0:00 1-Jan-2016");
    EXPECT_EQ(c.server().serverTime2Local_Date(0), "2-Jan-2016");
    c.g_l_sec_DeltaInDay = 8 * 3600; // the local day runs 8 h ahead of the server's
    // One day and five minutes is 0:05 on 2 January for the server; the 8 hours make it 8:05.
    EXPECT_EQ(c.server().serverTime2Local_Hours(86400 + 5 * 60), "8:05 2-Jan-2016");
    // 366 days lead to 1 January 2017, and 16 h plus the 8 h delta make a full day more. Without
    // the delta the result would be 1 January.
    EXPECT_EQ(c.server().serverTime2Local(86400 * 366 + 16 * 3600), "2 Jan 2017"); // 2016 has 366 days

    // The server's "now" is local seconds minus the delta.
    c.g_l_Time2ServerDelta = c.server().LocalSecondsSinceYear1() - 300000000;
    // With the server's now at about 300000000, the ages are 30 s, 7200 s and 259200 s. The first
    // still counts as online, the second is shown in whole hours (7200 / 3600 = 2) and the third
    // in whole days, so a second passing during the test changes nothing.
    EXPECT_EQ(c.server().Cal_Other_LastOnlineTime(300000000 - 30), "Online");
    EXPECT_EQ(c.server().Cal_Other_LastOnlineTime(300000000 - 7200), "Last online: 2 hours");
    EXPECT_EQ(c.server().Cal_Other_LastOnlineTime(300000000 - 3 * 86400), "Last online: 3 days");
}

} // namespace
