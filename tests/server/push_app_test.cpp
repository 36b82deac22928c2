// The push glue in a whole app: the id it posts after logon, before and
// after the push service answers, and notifications sent through the
// service's REST call.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/commands.h"
#include "peers/push/push_server.h"
#include "platform/push/push_client.h"
#include "server/server_client.h"
#include "server/vn_push_onesignal.h"
#include "server_fixture.h"

namespace {

// The record has no field names, only positions: 23 strings in a fixed order, so adding or
// dropping one shifts everything after it. Fields left blank must stay as empty strings.
std::vector<std::string> logonRecord() {
    return {"1042",       "a@b.c", "SG", "11", "12", "13",        "14", "7",  "0",  "300000000", "",    "",
            "01-02-1990", "5",     "6",  "",   "1",  "299999000", "In", "21", "22", "Singapore", "Male"};
}

// Runs a command by name and returns its normal output followed by its error output. An unknown
// name gives a marker text, so the caller's comparison fails instead of a null command being
// called.
std::string command(ServerApp& t, const std::string& name, std::vector<std::string> args = {}) {
    std::ostringstream out, err;
    auto* cmd = t.eng().commands().find(name);
    if (!cmd) return "<no command>";
    engine::CommandContext ctx{out, err, args, ""};
    (*cmd)(ctx);
    return out.str() + err.str();
}

// Runs frames, letting real time pass, until `done` holds (at most 5 s).
bool framesUntil(ServerApp& t, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        // Checked before the frame, so a condition that already holds costs no frame.
        if (done()) return true;
        t.eng().waitForIo(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        t.frames(1);
    }
    // The last frame may have met the condition just as the time ran out, so it is checked once
    // more.
    return done();
}

struct PushAppTest : ::testing::Test {
    void SetUp() override {
        push::Options o;
        // Must match the key in the Authorization header that send() builds.
        o.restKey = "rest-k";
        push = std::make_unique<push::PushServer>(o);
        ASSERT_TRUE(push->start());
        server.reply("getrecord_T3.php", replyDoc("GETRECORD_OK", {logonRecord()}));
        server.reply("postospid_T2.php", replyDoc("POSTOSPID", {{"Done0"}}));
    }
    // Built on demand and not in SetUp, so that a test can stop the push service before the app
    // starts.
    std::unique_ptr<ServerApp> app() {
        return std::make_unique<ServerApp>(dir.path(), server.root(), "Prod",
                                           [&](HoopAppOptions& o) { o.config.pushBase = push->base(); });
    }
    // The OSPID field of every postospid_T2.php posted so far.
    std::vector<std::string> postedIds() {
        std::vector<std::string> out;
        for (auto& body : server.posted("postospid_T2.php")) {
            auto at = body.find("OSPID=");
            // The 6 is the length of "OSPID=". In "a=1&OSPID=none&b=2" the name is at 4 and the
            // next "&" at 14, so 14 - 4 - 6 = 4 characters, "none", are taken. With no "&" after
            // it the count is huge and substr stops at the end of the body.
            out.push_back(body.substr(at + 6, body.find('&', at) - at - 6));
        }
        return out;
    }
    // Posts add up over a test, so the caller passes how many came before: 0 for a first logon, 1
    // for a second.
    void logon(ServerApp& t, size_t postsBefore) {
        t.core().g_str_Username = "player1";
        t.core().g_str_Password = "pw";
        ASSERT_TRUE(t.run(t.core().server().Post_Login()));
        ASSERT_TRUE(framesUntil(t, [&] { return postedIds().size() > postsBefore; })) << t.logText();
    }
    // Sends `body` to `ids` with the REST call.
    int send(const std::vector<std::string>& ids, const std::string& body) {
        // The JSON is joined by hand without escaping, so ids and text must hold no quotes or
        // backslashes. Ids x and y give ["x","y"].
        std::string json = "{\"app_id\":\"5e1f0b7a-3c2d-4e8f-9a61-2b7c4d9e0f13\",\"player_ids\":[";
        for (size_t i = 0; i < ids.size(); ++i)
            json += (i ? ",\"" : "\"") + ids[i] + "\"";
        json += "],\"body\":\"" + body + "\"}";
        httplib::Client c("127.0.0.1", push->port());
        auto r = c.Post("/api/v1/notifications", {{"Authorization", "Key rest-k"}}, json, "application/json");
        // -1 stands for no HTTP answer at all.
        return r ? r->status : -1;
    }

    // Members are destroyed in reverse order, so the folder outlives both servers. The app is a
    // local of the test body and is gone before any of them.
    TempDir dir;
    ScriptedServer server;
    std::unique_ptr<push::PushServer> push;
};

TEST_F(PushAppTest, LogonPostsNoneUntilTheServiceAnswersThenTheId) {
    push->stop();
    auto t = app();
    auto* glue = t->eng().component<Vn_push_onesignal>();
    ASSERT_NE(glue, nullptr);
    logon(*t, 0);
    EXPECT_EQ(postedIds(), std::vector<std::string>{"none"});
    EXPECT_EQ(t->core().g_str_OSPID, "none");

    // The app took the push address when it was built, so this relies on the restarted service
    // answering at that same address.
    ASSERT_TRUE(push->start());
    ASSERT_TRUE(framesUntil(*t, [&] { return glue->g_str_OSPID != "none"; }));
    t->frames(1);
    EXPECT_EQ(t->core().g_str_OSPID, glue->g_str_OSPID); // copied every frame
    EXPECT_EQ(glue->extraMessage,
              "UserID:\n" + glue->g_str_OSPID + "\n\nPushToken:\n" + glue->g_str_PuskToken);
    logon(*t, 1);
    EXPECT_EQ(postedIds(), (std::vector<std::string>{"none", glue->g_str_OSPID}));
}

TEST_F(PushAppTest, ANotificationReachesTheAppAndIsListedOnce) {
    auto t = app();
    auto* glue = t->eng().component<Vn_push_onesignal>();
    ASSERT_TRUE(framesUntil(*t, [&] { return glue->g_str_OSPID != "none"; }));
    EXPECT_EQ(command(*t, "notifications"), "notifications=0\n");
    EXPECT_EQ(send({glue->g_str_OSPID}, "Bob is challenging you (Arcade)."), 200);
    // The same field can already hold the id text written on registration, so being non-empty is
    // not enough. rfind with position 0 tests for the prefix only.
    ASSERT_TRUE(framesUntil(*t, [&] {
        return !glue->extraMessage.empty() && glue->extraMessage.rfind("Notification received", 0) == 0;
    }));
    EXPECT_EQ(glue->extraMessage, "Notification received with text: Bob is challenging you (Arcade).");
    EXPECT_EQ(command(*t, "notifications"), "notifications=1\n  Bob is challenging you (Arcade).\n");
    // Shown over the screen for a few seconds.
    EXPECT_TRUE(t->widget<engine::Panel>("push_panel_toast")->shown());
    EXPECT_EQ(t->text("push_tex_toastBody"), "Bob is challenging you (Arcade).");
    t->frames(10);
    EXPECT_EQ(command(*t, "notifications"), "notifications=0\n");
    // With the 10 frames above, this makes 130 since the toast was seen.
    t->frames(30 * 4);
    EXPECT_FALSE(t->widget<engine::Panel>("push_panel_toast")->shown());
    // The start-up sequence's answers are in the log.
    const std::string log = t->logText();
    for (const char* line : {"normal_2 outcome answered: normal_2", "unique_2 outcome answered: unique_2",
                             "value_2 outcome answered: value_2", "PERMISSION stateChanges"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(PushAppTest, OpenedTextsFollowTheActionButtonRule) {
    auto t = app();
    auto* glue = t->eng().component<Vn_push_onesignal>();
    ASSERT_TRUE(framesUntil(*t, [&] { return glue->g_str_OSPID != "none"; }));
    EXPECT_EQ(send({glue->g_str_OSPID}, "tap me"), 200);
    ASSERT_TRUE(framesUntil(*t, [&] { return t->widget<engine::Panel>("push_panel_toast")->shown(); }));
    auto* toast = t->eng().scene().find("push_btn_toast");
    ASSERT_NE(toast, nullptr);
    // The handler runs inside fire, so the results are checked without another frame.
    t->eng().fire(*toast, {});
    EXPECT_EQ(glue->extraMessage, "Notification opened with text: tap me");
    EXPECT_FALSE(t->widget<engine::Panel>("push_panel_toast")->shown());

    platform::push::Notification n;
    n.body = "the body";
    n.buttons = {{"accept", "Accept"}};
    // An empty button id means the notification itself was opened. The body text is reported even
    // though this notification has a button.
    glue->client()->open(n, "");
    EXPECT_EQ(glue->extraMessage, "Notification opened with text: the body");
    // The button's id is reported, not its label "Accept".
    glue->client()->open(n, "accept");
    EXPECT_EQ(glue->extraMessage, "Pressed ButtonId: accept");
    glue->client()->clickInApp({"promo", "http://x/", true, false});
    EXPECT_EQ(glue->extraMessage, "In-App Message Clicked: \nClick Name: promo\nClick Url: http://x/\nFirst "
                                  "Click: True\nCloses Message: False");
}

} // namespace
