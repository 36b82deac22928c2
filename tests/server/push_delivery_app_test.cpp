// Player messages between two whole apps on one stand-in web server that
// delivers them through a push stand-in: a challenge reaches the running app
// of the player challenged, a message sent while that app was closed (and
// the push service off) arrives when it starts again, and one for a player
// whose logon posted "none" arrives after the next logon posts the id; each
// exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/challenges/challenge_games.h"
#include "device/vn_ble_core.h"
#include "engine/commands.h"
#include "peers/push/push_server.h"
#include "platform/http/http_client.h"
#include "server/notice_requests.h"
#include "server/server_client.h"
#include "server/vn_push_onesignal.h"
#include "server_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr const char* kRestKey = "two-phones-rest-key";

struct Phone {
    TempDir dir;
    std::unique_ptr<ServerApp> app;
    Strings got; // every notification text received so far

    Vn_push_onesignal& glue() { return *app->eng().component<Vn_push_onesignal>(); }
    vn_core& core() { return app->core(); }
    // One frame, letting real time pass for the app's exchanges; what the
    // "notifications" command prints is collected.
    void frame() {
        app->eng().waitForIo(0.02);
        app->frames(1);
        std::ostringstream out, err;
        engine::CommandContext ctx{out, err, {}, ""};
        (*app->eng().commands().find("notifications"))(ctx);
        std::istringstream lines(out.str());
        std::string line;
        std::getline(lines, line); // "notifications=N"
        while (std::getline(lines, line))
            got.push_back(line.substr(2));
    }
};

struct TwoPhones : ::testing::Test {
    void SetUp() override {
        push::Options p;
        p.restKey = kRestKey;
        push = std::make_unique<push::PushServer>(p);
        ASSERT_TRUE(push->start());
        webserver::Options o;
        o.key = AppConfig{}.requestKey;
        o.pushBase = push->base();
        o.pushRestKey = kRestKey;
        webserver::Settings s;
        s.passwordIterations = 1000;
        s.deliveryRetryFirst = 20ms;
        s.deliveryRetryLongest = 200ms;
        web = std::make_unique<webserver::WebServer>(o, s);
        ASSERT_TRUE(web->start());
    }
    void TearDown() override {
        a.app.reset();
        b.app.reset();
        web.reset();
    }
    void open(Phone& p) {
        p.app = std::make_unique<ServerApp>(p.dir.path(), web->root(), "Prod",
                                            [&](HoopAppOptions& o) { o.config.pushBase = push->base(); });
    }
    // Frames on the phones, real time passing, until `done` (at most 10 s).
    bool until(std::vector<Phone*> phones, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < end)
            for (Phone* p : phones)
                p->frame();
        return done();
    }
    // Frames for a while, real time passing, for anything that is still to come.
    void settle(std::vector<Phone*> phones) {
        const auto end = std::chrono::steady_clock::now() + 400ms;
        while (std::chrono::steady_clock::now() < end)
            for (Phone* p : phones) {
                p->frame();
                std::this_thread::sleep_for(2ms);
            }
    }
    bool hasPushId(Phone& p) { return p.glue().g_str_OSPID != "none"; }
    void registerPlayer(Phone& p, const std::string& name) {
        auto& c = p.core();
        c.g_str_Username = name;
        c.g_str_Password = name + "-pw";
        c.g_str_Email = name + "@example.com";
        c.g_str_Country = "Singapore";
        c.g_str_Gender = "Male";
        c.g_str_Birthday = "1-1-1990";
        ASSERT_TRUE(p.app->run(c.server().Post_Register()));
        ASSERT_GT(c.g_str_GID.size(), 3u) << p.app->logText();
    }
    // A logon; its queued requests (the push id among them) are sent and answered.
    void logon(Phone& p, const std::string& name) {
        auto& c = p.core();
        c.g_str_Username = name;
        c.g_str_Password = name + "-pw";
        // The logon's report, after any still queued (a registration's).
        const auto queued = std::count_if(c.g_lis_SData.begin(), c.g_lis_SData.end(),
                                          [](auto& slot) { return slot.bReq && slot.sType == "Post_OSPID"; });
        const int posts = pushIdPosts(p) + static_cast<int>(queued) + 1;
        ASSERT_TRUE(p.app->run(c.server().Post_Login()));
        ASSERT_EQ(c.g_str_Menu_Cur, "3") << p.app->logText();
        pushIdPosted(p, posts);
    }
    int pushIdPosts(Phone& p) {
        const std::string log = p.app->logText();
        int n = 0;
        for (auto at = log.find("send2server Post_OSPID"); at != std::string::npos;
             at = log.find("send2server Post_OSPID", at + 1))
            ++n;
        return n;
    }
    // Runs frames until the queue has sent the push id `posts` times in all
    // (a logon and a registration queue it) and nothing is left under way.
    void pushIdPosted(Phone& p, int posts) {
        auto& c = p.core();
        int quiet = 0;
        ASSERT_TRUE(until({&p}, [&] {
            const bool posted = pushIdPosts(p) >= posts;
            const bool queued =
                std::any_of(c.g_lis_SData.begin(), c.g_lis_SData.end(), [](auto& s) { return s.bReq; });
            quiet = c.server().Http().pending() == 0 && !queued ? quiet + 1 : 0;
            return quiet > 5 && posted;
        }));
    }

    std::unique_ptr<push::PushServer> push;
    std::unique_ptr<webserver::WebServer> web;
    Phone a, b;
};

TEST_F(TwoPhones, AChallengeReachesTheRunningAppOfThePlayerChallengedOnce) {
    open(a);
    open(b);
    ASSERT_TRUE(until({&a, &b}, [&] { return hasPushId(a) && hasPushId(b); }));
    // Both have only registered: the registration reports the push id.
    registerPlayer(a, "alice");
    pushIdPosted(a, 1);
    registerPlayer(b, "bob");
    pushIdPosted(b, 1);

    // bob plays the challenge-to game against alice, who keeps her app open.
    auto& c = b.core();
    ASSERT_TRUE(
        until({&b}, [&] { return b.app->eng().component<vn_ble_core>()->g_n_BluetoothConnect == 2; }));
    c.g_str_OfflineChallenge_B_Name = "alice";
    c.g_str_OfflineChallenge_B_GID = a.core().g_str_GID;
    c.g_str_Menu_Cur = "3.0";
    c.challenges().PlayInit_Offline_Challenge_To();
    for (int i = 0; i < 30 * 150 && c.g_nCountDownStage != 310; ++i) {
        b.frame(); // the heartbeat's answers land, or the network watch would stop the game
        if (i % 30 == 0) a.frame();
    }
    ASSERT_EQ(c.g_nCountDownStage, 310);
    ASSERT_TRUE(until({&a, &b}, [&] { return !a.got.empty() && !b.got.empty(); }));
    settle({&a, &b});
    EXPECT_EQ(a.got, Strings{"bob is challenging you (alice)."});
    EXPECT_EQ(b.got, Strings{"You are challenging (alice)."});
    EXPECT_EQ(a.glue().extraMessage, "Notification received with text: bob is challenging you (alice).");
}

TEST_F(TwoPhones, AMessageSentWhileTheAppWasClosedAndThePushServiceOffArrivesAtTheNextStartOnce) {
    open(a);
    ASSERT_TRUE(until({&a}, [&] { return hasPushId(a); }));
    const std::string phoneId = a.glue().g_str_OSPID;
    registerPlayer(a, "alice");
    logon(a, "alice");
    const std::string alice = a.core().g_str_GID;
    a.app.reset(); // alice closes the app

    open(b);
    registerPlayer(b, "bob");
    push->stop();
    ASSERT_TRUE(b.app->run(
        b.core().notices().Post_Msg2Other(alice, "sent while you were away", b.core().g_str_GID, "sent")));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(push->start());

    open(a);
    ASSERT_TRUE(until({&a}, [&] { return !a.got.empty(); }));
    settle({&a});
    EXPECT_EQ(a.glue().g_str_OSPID, phoneId); // the same device as before
    EXPECT_EQ(a.got, Strings{"sent while you were away"});
    a.app.reset();
    a.got.clear();
    open(a);
    ASSERT_TRUE(until({&a}, [&] { return hasPushId(a); }));
    settle({&a});
    EXPECT_TRUE(a.got.empty()) << a.got.front();
}

TEST_F(TwoPhones, AMessageForAPlayerWhoseLogonPostedNoneArrivesAfterTheNextLogonPostsTheId) {
    push->stop();
    open(a);
    registerPlayer(a, "alice");
    logon(a, "alice"); // before the push service answers: "none"
    ASSERT_FALSE(hasPushId(a));
    open(b);
    registerPlayer(b, "bob");
    ASSERT_TRUE(b.app->run(b.core().notices().Post_Msg2Other(a.core().g_str_GID, "waiting for your phone",
                                                             b.core().g_str_GID, "sent")));
    ASSERT_TRUE(push->start());
    ASSERT_TRUE(until({&a}, [&] { return hasPushId(a); }));
    settle({&a});
    EXPECT_TRUE(a.got.empty()) << "the server has no id for alice yet";
    ASSERT_TRUE(a.app->run(a.core().server().Post_Logout()));
    logon(a, "alice");
    ASSERT_TRUE(until({&a}, [&] { return !a.got.empty(); }));
    settle({&a});
    EXPECT_EQ(a.got, Strings{"waiting for your phone"});
}

} // namespace
