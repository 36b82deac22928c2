// The HTTP client against real servers on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine.h"
#include "platform/http/http_client.h"

using namespace platform::http;
using namespace std::chrono_literals;

namespace {

class TestServer {
public:
    TestServer() {
        port_ = srv.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv.listen_after_bind(); });
        while (!srv.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~TestServer() {
        srv.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    httplib::Server srv;

private:
    int port_ = 0;
    std::thread thread_;
};

// Drives the client the way the frame loop does until the reply is there.
Reply pump(HttpClient& c, PendingReply& p) {
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!p.done() && std::chrono::steady_clock::now() < deadline) {
        c.waitForProgress(0.05);
        c.poll();
    }
    EXPECT_TRUE(p.done());
    return p.peek();
}

// A port on loopback with nothing listening.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

} // namespace

TEST(FormEncoding, OrderedFieldsAndEscaping) {
    EXPECT_EQ(encodeForm({{"username", "dXNlcg=="}, {"a", "x y&z"}, {"hash", "ab-._~"}}),
              "username=dXNlcg%3D%3D&a=x%20y%26z&hash=ab-._~");
    EXPECT_EQ(encodeForm({{"b", "+/"}, {"a", "\xC3\xA9"}, {"e", ""}}), "b=%2B%2F&a=%C3%A9&e=");
    EXPECT_EQ(encodeForm({}), "");
    // The buffer forms write the same text; a writer starts its buffer afresh.
    std::string body = "left over";
    FormWriter(body).add("username", "dXNlcg==").add("a", "x y&z").add("e", "");
    EXPECT_EQ(body, "username=dXNlcg%3D%3D&a=x%20y%26z&e=");
    std::string appended = "k=v&";
    appendEncodedForm(appended, {{"b", "+/"}, {"a", "\xC3\xA9"}});
    EXPECT_EQ(appended, "k=v&b=%2B%2F&a=%C3%A9");
}

TEST(HttpClient, PostSendsTheFormAndCompletesWithStatusAndBody) {
    TestServer s;
    std::string seenType, seenBody;
    s.srv.Post("/app_db/vornet/x.php", [&](const httplib::Request& req, httplib::Response& res) {
        seenType = req.get_header_value("Content-Type");
        seenBody = req.body;
        res.set_content("<r>POSTSCORE</r>", "text/html");
    });
    s.srv.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("404 Not Found", "text/plain");
    });
    HttpClient c;
    auto p = c.post(s.url("/app_db/vornet/x.php"), {{"GID", "12"}, {"last", "-99"}, {"hash", "ff"}});
    EXPECT_TRUE(c.inFlight());
    Reply r = pump(c, p);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "<r>POSTSCORE</r>");
    EXPECT_EQ(seenType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seenBody, "GID=12&last=-99&hash=ff");

    auto g = c.get(s.url("/missing.png"));
    r = pump(c, g);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "404 Not Found");
    EXPECT_EQ(c.pending(), 0u);
    EXPECT_FALSE(c.inFlight());
}

TEST(HttpClient, MultipartUploadCarriesOneFilePart) {
    TestServer s;
    std::string name, file, content;
    s.srv.Post("/up", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.has_file("file")) {
            auto f = req.get_file_value("file");
            name = f.name;
            file = f.filename;
            content = f.content;
        }
        res.set_content("ok", "text/plain");
    });
    HttpClient c;
    auto p =
        c.postMultipart(s.url("/up"), {}, {"file", "12.png", "image/png", std::string("\x89PNG\0\1", 6)});
    Reply r = pump(c, p);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(name, "file");
    EXPECT_EQ(file, "12.png");
    EXPECT_EQ(content, std::string("\x89PNG\0\1", 6));
}

// Finished requests lend their handles, buffers and states to later ones:
// nothing of an earlier request may show in a later one, and a reply still
// held keeps its body.
TEST(HttpClient, ReusedRequestsCarryNothingOver) {
    TestServer s;
    std::string lastType, lastMethod;
    auto echo = [&](const httplib::Request& req, httplib::Response& res) {
        lastType = req.get_header_value("Content-Type");
        lastMethod = req.method;
        res.set_content(req.has_param("say") ? req.get_param_value("say") : req.body, "text/plain");
    };
    s.srv.Post("/echo", echo);
    s.srv.Get("/echo", echo);
    HttpClient c;
    auto held = c.post(s.url("/echo"), {{"n", std::string(3000, 'x')}});
    EXPECT_EQ(pump(c, held).body.size(), 3002u);
    // Each request's awaitable is gone before the next one starts, so the
    // next one takes over its state as well.
    auto once = [&](PendingReply p) { return pump(c, p); };
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(once(c.postEncoded(s.url("/echo"), "a=1")).body, "a=1");
        once(c.postMultipart(s.url("/echo"), {{"f", "1"}}, {"pic", "p.png", "image/png", "PNG"}));
        EXPECT_NE(lastType.find("multipart/form-data"), std::string::npos);
        // A GET after posts: no body and no form type left from them.
        EXPECT_EQ(once(c.get(s.url("/echo?say=hi"))).body, "hi");
        EXPECT_EQ(lastMethod, "GET");
        Reply r = once(c.get("http://127.0.0.1:" + std::to_string(closedPort()) + "/x"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(r.error.empty());
        r = once(c.post(s.url("/echo"), {{"b", "2"}}));
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.body, "b=2");
        EXPECT_EQ(lastType, "application/x-www-form-urlencoded");
        r = once(c.post(s.url("/echo"), {{"long", std::string(500, 'y')}}));
        EXPECT_EQ(r.body.size(), 505u);
    }
    EXPECT_EQ(held.peek().body, "n=" + std::string(3000, 'x'));
}

TEST(HttpClient, GetWithHeaderLinesSendsThemOnceAndNoLineBreaks) {
    TestServer s;
    s.srv.Get("/who", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Authorization") + "|" + req.get_header_value("X-Injected"),
                        "text/plain");
    });
    HttpClient c;
    auto p = c.get(s.url("/who"), {"Authorization: Token k:s", "X-Bad: a\r\nX-Injected: 1"});
    EXPECT_EQ(pump(c, p).body, "Token k:s|");
    // The handle goes back to the spares: a plain GET after it sends no header of it.
    auto q = c.get(s.url("/who"));
    EXPECT_EQ(pump(c, q).body, "|");
}

TEST(HttpClient, SeveralRequestsInFlightAtOnce) {
    TestServer s;
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    // Each handler waits until all three requests have reached the server,
    // which only happens when the client runs them side by side.
    s.srv.Post("/slow", [&](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(m);
        ++arrived;
        cv.notify_all();
        bool all = cv.wait_for(lock, 3s, [&] { return arrived >= 3; });
        res.set_content(all ? req.body : "alone", "text/plain");
    });
    HttpClient c;
    auto a = c.post(s.url("/slow"), {{"n", "1"}});
    auto b = c.post(s.url("/slow"), {{"n", "2"}});
    auto d = c.post(s.url("/slow"), {{"n", "3"}});
    EXPECT_EQ(c.pending(), 3u);
    EXPECT_EQ(pump(c, a).body, "n=1");
    EXPECT_EQ(pump(c, b).body, "n=2");
    EXPECT_EQ(pump(c, d).body, "n=3");
}

TEST(HttpClient, FailuresCompleteWithAnError) {
    // Refused.
    {
        HttpClient c;
        auto p = c.post("http://127.0.0.1:" + std::to_string(closedPort()) + "/x", {{"a", "b"}});
        Reply r = pump(c, p);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.body.empty());
    }
    // Reset: the peer accepts and closes without a reply.
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::listen(fd, 1);
        std::thread closer([fd] {
            int cfd = ::accept(fd, nullptr, nullptr);
            if (cfd >= 0) ::close(cfd);
        });
        HttpClient c;
        auto p = c.post("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x", {{"a", "b"}});
        Reply r = pump(c, p);
        closer.join();
        ::close(fd);
        EXPECT_FALSE(r.ok);
    }
    // Time-out and an oversized body.
    {
        TestServer s;
        s.srv.Get("/hang", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(600ms);
            res.set_content("late", "text/plain");
        });
        s.srv.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        Limits limits;
        limits.totalTimeoutMs = 200;
        limits.maxBodyBytes = 1024;
        HttpClient c(limits);
        auto slow = c.get(s.url("/hang"));
        auto big = c.get(s.url("/big"));
        EXPECT_FALSE(pump(c, slow).ok);
        Reply r = pump(c, big);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "response body too large");
    }
    // Only http and https addresses are fetched.
    {
        HttpClient c;
        auto p = c.get("file:///etc/hostname");
        EXPECT_FALSE(pump(c, p).ok);
    }
}

namespace {
engine::Routine fetch(HttpClient& c, std::string url, std::string* out, int* frameSeen, engine::Engine& e) {
    Form form;
    form.push_back({"k", "v"});
    auto reply = co_await c.post(url, form);
    *out = reply.ok ? reply.body : "error: " + reply.error;
    *frameSeen = e.time().frameCount;
}
} // namespace

TEST(HttpClient, RoutineAwaitsTheReplyAcrossFrames) {
    TestServer s;
    s.srv.Post("/e", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "text/plain");
    });
    engine::ManualClock clock;
    engine::Engine e(clock);
    HttpClient c;
    e.addIoSource(&c);
    std::string out;
    int frame = -1;
    e.StartCoroutine(fetch(c, s.url("/e"), &out, &frame, e));
    EXPECT_TRUE(e.ioInFlight());
    for (int i = 0; i < 200 && out.empty(); ++i) {
        e.waitForIo(0.05);
        clock.advance(1.0 / 30);
        e.frame();
    }
    EXPECT_EQ(out, "k=v");
    EXPECT_GE(frame, 1);
    EXPECT_FALSE(e.ioInFlight());
    e.removeIoSource(&c);
}

namespace {
// Threads of this process that run the client's transfers.
size_t transferThreads() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(e.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "hoop-http") ++n;
    }
    return n;
}
bool curlMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libcurl") != std::string::npos) return true;
    return false;
}
} // namespace

// A client that is polled, asked and closed but sends nothing starts no
// thread and, in a process that has not used curl before, loads nothing.
TEST(HttpClient, NoRequestStartsNoThreadAndLoadsNothing) {
    const bool curlBefore = curlMapped();
    {
        HttpClient c;
        c.poll();
        EXPECT_FALSE(c.inFlight());
        c.waitForProgress(0.01);
        c.closeIdleConnections(0.01);
        EXPECT_EQ(transferThreads(), 0u);
    }
    if (!curlBefore) {
        EXPECT_FALSE(curlMapped());
    }
    // The first request starts the thread; closing the idle connections ends it.
    TestServer s;
    s.srv.Get("/x",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    HttpClient c;
    auto p = c.get(s.url("/x"));
    EXPECT_EQ(transferThreads(), 1u);
    EXPECT_EQ(pump(c, p).body, "x");
    c.closeIdleConnections();
    EXPECT_EQ(transferThreads(), 0u);
    auto again = c.get(s.url("/x"));
    EXPECT_EQ(pump(c, again).body, "x");
}

// A reply is handed over in the first poll after it finished, on the
// calling thread, whatever else is still running; never between polls.
TEST(HttpClient, RepliesAreHandedOverInThePollAfterTheyFinishInTheirOrder) {
    TestServer s;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    s.srv.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        cv.wait_for(lock, 3s, [&] { return release; });
        res.set_content("held", "text/plain");
    });
    s.srv.Get("/quick", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("quick", "text/plain");
    });
    HttpClient c;
    auto held = c.get(s.url("/held"));
    auto quick = c.get(s.url("/quick"));
    for (int i = 0; i < 300 && !quick.done(); ++i) {
        std::this_thread::sleep_for(10ms);
        c.poll();
    }
    ASSERT_TRUE(quick.done());
    EXPECT_EQ(quick.peek().body, "quick");
    EXPECT_FALSE(held.done());
    EXPECT_TRUE(c.inFlight());
    EXPECT_EQ(c.pending(), 1u);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // Finished but not polled yet: no longer in flight, not done.
    for (int i = 0; i < 300 && c.inFlight(); ++i)
        c.waitForProgress(0.05);
    EXPECT_FALSE(c.inFlight());
    EXPECT_FALSE(held.done());
    c.poll();
    EXPECT_TRUE(held.done());
    EXPECT_EQ(held.peek().body, "held");
}

// Destroying the client with requests handed over, running and finished
// completes each with an error; awaitables that outlive it stay valid.
TEST(HttpClient, ClosingWithRequestsInFlightCompletesThemWithAnError) {
    TestServer s;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    s.srv.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        cv.wait_for(lock, 3s, [&] { return release; });
        res.set_content("late", "text/plain");
    });
    s.srv.Get("/quick", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("quick", "text/plain");
    });
    for (int round = 0; round < 4; ++round) {
        std::vector<PendingReply> replies;
        {
            HttpClient c;
            replies.push_back(c.get(s.url("/held")));
            replies.push_back(c.get(s.url("/quick")));
            if (round % 2) c.waitForProgress(0.02); // some rounds let the quick one finish first
            replies.push_back(c.post(s.url("/quick"), {{"a", "b"}}));
        }
        for (auto& r : replies) {
            ASSERT_TRUE(r.done());
            EXPECT_FALSE(r.peek().ok);
            EXPECT_EQ(r.peek().error, "client closed");
        }
    }
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
}
