// Tips, announcements and player messages in a whole app against a scripted
// server: the forms, what each reply changes (and what it must not), the
// logon's two fetches, and the list screens built from the fetched lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/account/account_screens.h"
#include "app/lists/shop_list_adapter.h"
#include "app/lists/tips_ann_list_adapter.h"
#include "app/tips/tips_screens.h"
#include "peers/webserver/store.h"
#include "platform/http/http_client.h"
#include "server/notice_requests.h"
#include "server/server_client.h"
#include "server_fixture.h"

namespace {

using platform::http::encodeForm;

// One account record as the logon reply carries it, read by position: the player id is first, the
// picture flag is the ninth field and the session token the last. A field added or removed in the
// middle shifts the meaning of all that follow.
std::vector<std::string> account(int picked) {
    return {"1042",      "a@b.c", "SG", "11",         "12",   "13", "14", "7", std::to_string(picked),
            "300000000", "",      "",   "01-02-1990", "5",    "6",  "",   "1", "0",
            "Out",       "21",    "22", "Singapore",  "Male", "tok"};
}

// The folder and the scripted server are members while each app is a local of its test, so the app
// is destroyed before the server it talks to and the folder it writes in.
struct NoticesApp : ::testing::Test {
    TempDir dir;
    ScriptedServer server;

    static bool shown(ServerApp& t, const char* name) { return t.widget<engine::Widget>(name)->activeSelf(); }
    // Collects the titles of the rows that exist. RowFor can give null for an index that has no
    // row widget, and such rows are skipped, so the result may be shorter than count().
    static std::vector<std::string> rowTitles(ServerApp& t, const char* list) {
        auto* l = t.widget<engine::ListView>(list);
        std::vector<std::string> out;
        for (int i = 0; i < l->count(); ++i)
            if (auto* row = l->RowFor(i)) out.push_back(row->childAs<engine::Text>("TitleText")->text);
        return out;
    }
};

TEST_F(NoticesApp, TipsReplyFillsTheListShowsTheSpotAndMovesTheMarker) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "1042";
    // With the marker at 250, the items at 400 and 300 are new and the one at 200 is not. That
    // gives the badge "2", and the marker goes to 400, the largest time, though it stands in the
    // middle of the reply.
    c.g_n_Tips_Sec = 250;
    server.reply("get_notice.php", replyDoc("GETNOTICE_OK", {{"200", "old"}, {"400", "b"}, {"300", "c"}}));
    ASSERT_TRUE(t.run(c.notices().Get_Notice()));
    // The hash is taken over the player id followed by the request key, so the server can
    // recompute it from the GID field.
    EXPECT_EQ(server.posted("app_db/vornet/get_notice.php").back(),
              encodeForm({{"GID", "1042"}, {"hash", ServerClient::Md5Sum("1042" + c.g_str_Key)}}));
    ASSERT_EQ(c.g_lis_DatTips.size(), 3u);
    // The list keeps reply order and is not sorted by time: index 1 is the item at 400. The date
    // is stored as text already converted to local time.
    EXPECT_EQ(c.g_lis_DatTips[1].sDate, c.server().serverTime2Local_Hours(400));
    EXPECT_EQ(c.g_lis_DatTips[1].sContent, "b");
    EXPECT_TRUE(shown(t, "mainpage_img_tips_redspot"));
    EXPECT_TRUE(shown(t, "mainpage_tex_tips_no"));
    EXPECT_EQ(t.text("mainpage_tex_tips_no"), "2");
    EXPECT_EQ(c.g_n_Tips_Sec, 400);

    // Replies that are not recognised or not readable change nothing.
    for (const std::string& bad :
         {std::string("<html>502</html>"), replyDoc("GETANN_OK", {{"900", "x"}}),
          replyDoc("GETNOTICE_OK", {{"900", "x"}, {"9a", "y"}}), replyDoc("GETNOTICE_OK", {{"900"}})}) {
        // The four bodies are an error page, the OK word of the other request, a reply with one
        // bad time among good ones, and a record without text. In each, a 900 taken by mistake
        // would show up as a moved marker.
        server.reply("get_notice.php", bad);
        ASSERT_TRUE(t.run(c.notices().Get_Notice()));
        EXPECT_EQ(c.g_lis_DatTips.size(), 3u) << bad;
        EXPECT_EQ(c.g_n_Tips_Sec, 400) << bad;
        EXPECT_EQ(t.text("mainpage_tex_tips_no"), "2") << bad;
        EXPECT_TRUE(shown(t, "mainpage_img_tips_redspot")) << bad;
    }

    // The marker and no records: an empty list, no spot, the marker kept.
    server.reply("get_notice.php", replyDoc("GETNOTICE_OK", {}));
    ASSERT_TRUE(t.run(c.notices().Get_Notice()));
    EXPECT_TRUE(c.g_lis_DatTips.empty());
    EXPECT_FALSE(shown(t, "mainpage_img_tips_redspot"));
    EXPECT_FALSE(shown(t, "mainpage_tex_tips_no"));
    EXPECT_EQ(c.g_n_Tips_Sec, 400);
}

TEST_F(NoticesApp, AnnouncementsMoveTheMarkerToTheLastNewItem) {
    // "Dev" selects the other server base, which has its own folder for the scripts, as the posted
    // path below shows.
    ServerApp t(dir.path(), server.root(), "Dev");
    auto& c = t.core();
    c.g_str_GID = "1042";
    server.reply("get_announce.php", replyDoc("GETANN_OK", {{"500", "a"}, {"400", "b"}, {"300", "c"}}));
    ASSERT_TRUE(t.run(c.notices().Get_Announce()));
    EXPECT_EQ(server.posted("dev/Vornet2020/API/php_aws/get_announce.php").size(), 1u);
    EXPECT_EQ(c.g_lis_DatAnnunce.size(), 3u);
    // The items come newest first and all are later than the marker, so the last new one is the
    // oldest, 300. The tips rule would have given 500.
    EXPECT_EQ(c.g_n_Ann_Sec, 300);
    EXPECT_EQ(t.text("mainpage_tex_ann_no"), "3");
    EXPECT_TRUE(shown(t, "mainpage_img_ann_redspot"));
}

// The logon of a player with a picture both queues the fetches and asks for
// them again; the second pair finds nothing newer than the marker the first
// moved, and must not take the first pair's spots away.
TEST_F(NoticesApp, TheLogonsSecondFetchKeepsTheSpotsOfTheFirst) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    // The scripted account has its picture flag set to 1, which is what leads to the second pair
    // of fetches.
    c.g_str_Username = "player1";
    server.reply("getrecord_T3.php", replyDoc("GETRECORD_OK", {account(1)}));
    server.reply("get_notice.php", replyDoc("GETNOTICE_OK", {{"100", "a"}, {"200", "b"}}));
    server.reply("get_announce.php", replyDoc("GETANN_OK", {{"100", "x"}}));
    ASSERT_TRUE(t.run(c.server().Post_Login()));
    // Waits for both the requests and their effects: a request is recorded when it reaches the
    // server, which is before the app has used the answer. The limit of 200 turns makes a missing
    // request fail the checks below instead of hanging.
    for (int i = 0; i < 200 && (server.posted("get_notice.php").size() < 2 ||
                                server.posted("get_announce.php").size() < 2 || c.g_n_Ann_Sec != 100 ||
                                c.g_n_Tips_Sec != 200);
         ++i) {
        t.eng().waitForIo(0.02);
        t.frames(1);
    }
    // The second replies may still be on their way when the loop ends. These frames let them be
    // applied, and would also bring out a third request.
    t.frames(10);
    ASSERT_EQ(server.posted("get_notice.php").size(), 2u);
    ASSERT_EQ(server.posted("get_announce.php").size(), 2u);
    EXPECT_EQ(c.g_str_Menu_Cur, "3");
    // The second tips reply is compared with the moved marker 200: neither 100 nor 200 is later,
    // so its count is 0. The badge must still show the first reply's 2.
    EXPECT_EQ(c.g_n_Tips_Sec, 200);
    EXPECT_TRUE(shown(t, "mainpage_img_tips_redspot"));
    EXPECT_EQ(t.text("mainpage_tex_tips_no"), "2");
    EXPECT_TRUE(shown(t, "mainpage_img_ann_redspot"));
    EXPECT_EQ(t.text("mainpage_tex_ann_no"), "1");
}

TEST_F(NoticesApp, TheListShowsTheTypeOpenedByTheRebuildRuleAndSendsTheSeenMarker) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "1042";
    c.server().sessionToken = "tok";
    c.g_str_Menu_Cur = "3";
    t.frames(2);
    // Before any fetch: the placeholders.
    c.tipsScreens().onClick_pgMain_Tips();
    t.frames(3);
    auto titles = rowTitles(t, "pgTipsAnn_list");
    // The count is checked on the list itself because rowTitles returns only the rows that have a
    // widget.
    ASSERT_EQ(t.widget<engine::ListView>("pgTipsAnn_list")->count(), 50);
    EXPECT_EQ(titles[3], "Random item  #3");

    // Fills both lists directly, without a fetch. The sizes matter because the list screen decides
    // by the number of items whether its rows must be built again.
    const auto fill = [&](size_t tips, size_t ann) {
        c.g_lis_DatTips.clear();
        c.g_lis_DatAnnunce.clear();
        for (size_t i = 0; i < tips; ++i)
            c.g_lis_DatTips.push_back({"d" + std::to_string(i), "tip" + std::to_string(i)});
        for (size_t i = 0; i < ann; ++i)
            c.g_lis_DatAnnunce.push_back({"d" + std::to_string(i), "ann" + std::to_string(i)});
    };
    // Goes back to the main menu and lets two frames pass first, so that each opening is a real
    // change of screen. The three frames afterwards give the list time to build its rows.
    const auto open = [&](bool tips) {
        c.g_str_Menu_Cur = "3";
        t.frames(2);
        if (tips)
            c.tipsScreens().onClick_pgMain_Tips();
        else
            c.tipsScreens().onClick_pgMain_Announce();
        t.frames(3);
        return rowTitles(t, "pgTipsAnn_list");
    };
    fill(3, 5);
    c.g_n_tipsannounce_type = 1; // a new type for the list, as after a logout
    t.frames(1);
    // Lit by hand, since nothing was fetched here, so that the check below can see the opening put
    // it out.
    c.mainpage_img_tips_redspot->SetActive(true);
    titles = open(true);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], "d0 : tip0");
    EXPECT_EQ(c.g_str_Menu_Cur, "3.6");
    EXPECT_FALSE(shown(t, "mainpage_img_tips_redspot"));
    // Five announcements against three rows shown: the sizes differ, so the rows are built again.
    titles = open(false);
    ASSERT_EQ(titles.size(), 5u);
    EXPECT_EQ(titles[4], "d4 : ann4");
    EXPECT_EQ(c.g_str_Menu_Cur, "3.7");

    // Now both lists have four items. The tips still replace the five rows left from before, but
    // the announcements that follow find four rows for four items and leave the tips on screen.
    fill(4, 4);
    titles = open(true);
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], "d0 : tip0");
    titles = open(false);
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], "d0 : tip0") << "equal sizes keep the rows of the type shown before";

    // Each opening told the server what was seen.
    for (int i = 0; i < 500 && server.posted("posttipsann.php").size() < 5; ++i) {
        t.eng().waitForIo(0.02);
        t.frames(1);
    }
    const auto posts = server.posted("posttipsann.php");
    // Five openings in all: the tips once with placeholders and twice with filled lists, the
    // announcements twice. The counts below split them 3 and 2.
    ASSERT_EQ(posts.size(), 5u); // the posts travel side by side: in any order
    // Here the hash covers the type name and the key, not the player id. The marker is sent as it
    // stands now, which works for all three tips posts because nothing in this test moves it.
    const std::string tipsSeen = encodeForm({{"GID", "1042"},
                                             {"TYPE", "Tips_Sec"},
                                             {"Sec", std::to_string(c.g_n_Tips_Sec)},
                                             {"hash", ServerClient::Md5Sum("Tips_Sec" + c.g_str_Key)},
                                             {"session", "tok"}});
    EXPECT_EQ(std::count(posts.begin(), posts.end(), tipsSeen), 3);
    EXPECT_EQ(
        std::count_if(posts.begin(), posts.end(),
                      [](const std::string& p) { return p.find("TYPE=Ann_Sec&") != std::string::npos; }),
        2);
}

TEST_F(NoticesApp, ShopShowsTwoItemsAndATapOpensTheShopAddressOnly) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_Menu_Cur = "3";
    t.frames(2);
    c.tipsScreens().onClick_pgMain_Shop();
    t.frames(3);
    auto* list = t.widget<engine::ListView>("pgShop_list");
    ASSERT_EQ(list->count(), 2);
    auto* button = list->RowFor(1)->childAs<engine::Button>("ButtonShops");
    // Rows count from 0 and the pictures from 1, so row 1 shows picture 2.
    EXPECT_EQ(button->sprite, "shop/SHOP PHOTO 2");
    EXPECT_FALSE(list->RowFor(1)->childAs<engine::Text>("TitleText")->activeSelf());
    engine::Event ev;
    // The event carries the row number, because the button of every row leads to the same handler.
    ev.row = 1;
    ASSERT_TRUE(t.eng().fire(*button, ev));
    ASSERT_EQ(t.eng().services().openedUrls().size(), 1u);
    EXPECT_EQ(t.eng().services().openedUrls()[0], c.config().shopUrl);
    // A link that is not a web address must not reach the system: the handler is called directly,
    // and the number of opened addresses stays at 1.
    c.g_lis_Shop[0].sLink = "file:///etc/passwd";
    t.eng().component<ShopListAdapter>()->OnAddRemoveClickedOnChild(0);
    EXPECT_EQ(t.eng().services().openedUrls().size(), 1u);
}

TEST_F(NoticesApp, AQueuedMessageGoesToTheScriptOfTheBaseWithItsFourTexts) {
    for (const char* mode : {"Prod", "Dev"}) {
        ServerApp t(dir.path(), server.root(), mode);
        auto& c = t.core();
        c.server().sessionToken = "tok";
        // Only puts the request in the queue. The dispatcher sends it during later frames, which
        // is why the loop below runs frames until the script has been posted to.
        c.SData_addChild(false, "Post_Msg2Other", -99, -99, -99, "other7", "You were challenged & beaten",
                         "1042", "You beat other7");
        const std::string script = std::string(mode) == "Dev"
                                       ? "dev/Vornet2020/API/php_aws/pushmsg2other_T2.php"
                                       : "app_db/vornet/pushmsg2other_T3.php";
        for (int i = 0; i < 100 && server.posted(script).empty(); ++i) {
            t.eng().waitForIo(0.02);
            t.frames(1);
        }
        ASSERT_EQ(server.posted(script).size(), 1u) << mode;
        // The ampersand in the message has to be encoded, or the server would read the rest of the
        // text as another field. The hash covers the receiver's id, not the sender's.
        EXPECT_EQ(server.posted(script)[0],
                  encodeForm({{"msg", "You were challenged & beaten"},
                              {"TargetGID", "other7"},
                              {"GIDSender", "1042"},
                              {"ForSenderMsg", "You beat other7"},
                              {"hash", ServerClient::Md5Sum("other7" + c.g_str_Key)},
                              {"session", "tok"}}));
    }
}

TEST_F(NoticesApp, LogoutClearsTheLists) {
    ServerApp t(dir.path(), server.root());
    auto& c = t.core();
    c.g_str_GID = "1042";
    c.g_lis_DatTips = {{"d", "tip"}};
    c.g_lis_DatAnnunce = {{"d", "news"}};
    // Without this the next player to log on could open the previous player's tips and
    // announcements before a fetch had replaced them.
    c.account().Logout();
    EXPECT_TRUE(c.g_lis_DatTips.empty());
    EXPECT_TRUE(c.g_lis_DatAnnunce.empty());
}

// Against the stand-in web server: a challenge's two messages are kept, one
// for each side, with the texts as the app sent them.
TEST_F(NoticesApp, TheStandInKeepsOneMessageForEachSide) {
    const auto db = dir.path() / "web.db";
    webserver::Options o;
    // The server must check hashes with the same key the app makes them with, so both take it from
    // the app's default configuration.
    o.key = AppConfig{}.requestKey;
    o.dbPath = db.string();
    webserver::Settings settings;
    // A low count keeps the password hashing of the two registrations short.
    settings.passwordIterations = 10;
    webserver::WebServer web(o, settings);
    std::string error;
    ASSERT_TRUE(web.start(&error)) << error;

    // Registers a player through the app's own request and returns the id the server gave. It uses
    // EXPECT because ASSERT returns without a value and does not compile in a function that
    // returns one.
    const auto registered = [&](ServerApp& t, const std::string& name) {
        auto& c = t.core();
        c.g_str_Username = name;
        c.g_str_Password = "secret1";
        c.g_str_Email = name + "@example.com";
        c.g_str_Country = "Japan";
        c.g_str_Gender = "Female";
        c.g_str_Birthday = "01/01/90";
        EXPECT_TRUE(t.run(c.server().Post_Register()));
        EXPECT_FALSE(c.g_str_GID.empty());
        return c.g_str_GID;
    };
    // Each app has its own folder below the shared one, so the two players do not overwrite each
    // other's saved state.
    ServerApp bob(dir.path() / "bob", web.root());
    const std::string bobId = registered(bob, "bob");
    ServerApp alice(dir.path() / "alice", web.root());
    const std::string aliceId = registered(alice, "alice");

    const std::string forBob = "alice beat your 42 points with 45!";
    ASSERT_TRUE(
        alice.run(alice.core().notices().Post_Msg2Other(bobId, forBob, aliceId, "You beat bob 45 : 42")));
    // A message to an unknown player stores nothing.
    ASSERT_TRUE(alice.run(alice.core().notices().Post_Msg2Other("0123456789abcdef", "x", aliceId, "y")));

    // Opens the same database file that the running server writes to. The two rows found there are
    // also the proof that the message to the unknown player left nothing, not even the sender's
    // copy.
    auto store = webserver::Store::open(db.string(), &error);
    ASSERT_TRUE(store) << error;
    const auto waiting = store->undeliveredMessages();
    ASSERT_TRUE(waiting);
    ASSERT_EQ(waiting->size(), 2u);
    // The receiver's message is stored before the sender's, and only the flag on the second tells
    // that it is a copy for the one who sent it.
    EXPECT_EQ((*waiting)[0].receiverGid, bobId);
    EXPECT_EQ((*waiting)[0].text, forBob);
    EXPECT_EQ((*waiting)[1].receiverGid, aliceId);
    EXPECT_EQ((*waiting)[1].text, "You beat bob 45 : 42");
    EXPECT_TRUE((*waiting)[1].senderCopy);
}

} // namespace
