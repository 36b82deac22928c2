// Logon latency of one client (from 127.0.0.2) while 500 connections from
// another address (127.0.0.1) trickle the head of a request, one byte each
// every 100 ms, beside the same logon on an idle server. Each iteration is
// one logon on a fresh connection, timed from connect to the last byte of
// the reply; the counters give the median and 90th percentile in
// milliseconds and the logons that got no reply within 5 s. The server runs
// in process with its default settings (PBKDF2 with 100000 rounds included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "peers/webserver/web_server.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/sha256.h"
#include "tests/peers/common/loopback.h"

namespace {

using namespace std::chrono_literals;
constexpr const char* kKey = "vN7hq2Ks9";

int connectFrom(const char* from, int port) { return peertest::connectLoopback(port, from); }

std::string post(const std::string& path, const std::string& body) {
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends the request and reads until the server closes; the reply text, or
// empty after `limit`.
std::string exchange(const char* from, int port, const std::string& request,
                     std::chrono::milliseconds limit) {
    const int fd = connectFrom(from, port);
    if (fd < 0) return {};
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                reply.clear();
                break;
            }
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            reply.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return reply;
}

// The trickling connections: their own thread sends one more byte of a
// request head on each connection every 100 ms until destroyed.
class Tricklers {
public:
    Tricklers(int count, int port) {
        for (int i = 0; i < count; ++i) {
            const int fd = connectFrom("127.0.0.1", port);
            if (fd >= 0) fds_.push_back(fd);
        }
        thread_ = std::thread([this] {
            const std::string head =
                "POST /app_db/vornet/getrecord_T3.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
            for (std::size_t i = 0; !stop_; ++i) {
                const char c = i < head.size() ? head[i] : 'a';
                for (int fd : fds_)
                    (void)::send(fd, &c, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(100ms);
            }
        });
    }
    ~Tricklers() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_)
            ::close(fd);
    }
    std::size_t connected() const { return fds_.size(); }

private:
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_Logon(benchmark::State& state) {
    const int slowCount = static_cast<int>(state.range(0));
    webserver::Options options;
    options.key = kKey;
    webserver::WebServer server(options);
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const std::string country = "Japan";
    const std::string reg = post("/app_db/vornet/createrecord_T3.php",
                                 "username=bench&password=secret1&email=b%40x.io&country=Japan&gender=F"
                                 "&birthday=01%2F01%2F90&imagepicked=0&hash=" +
                                     platform::crypto::sha256Hex(country + kKey));
    if (exchange("127.0.0.2", server.port(), reg, 5s).find("Done0") == std::string::npos) {
        state.SkipWithError("registration failed");
        return;
    }
    const std::string user = platform::crypto::base64Encode("bench");
    const std::string pass = platform::crypto::base64Encode("secret1");
    auto escape = [](std::string s) {
        std::string out;
        for (char c : s)
            out += c == '=' ? std::string("%3D") : c == '+' ? std::string("%2B") : std::string(1, c);
        return out;
    };
    const std::string logon = post("/app_db/vornet/getrecord_T3.php",
                                   "username=" + escape(user) + "&password=" + escape(pass) +
                                       "&hash=" + platform::crypto::sha256Hex(user + pass + kKey));

    Tricklers slow(slowCount, server.port());
    std::this_thread::sleep_for(500ms); // all connected and trickling
    std::vector<double> ms;
    int failures = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string reply = exchange("127.0.0.2", server.port(), logon, 5s);
        const auto t1 = std::chrono::steady_clock::now();
        if (reply.find("GETRECORD_OK") == std::string::npos) ++failures;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["no_reply"] = failures;
    state.counters["tricklers"] = static_cast<double>(slow.connected());
}

BENCHMARK(BM_Logon)->Arg(0)->Arg(500)->Iterations(31)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
