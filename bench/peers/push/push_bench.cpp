// One notification to 1,000 devices that each hold a long poll on loopback:
// the time from the start of the REST call to the last device's complete
// reply. The devices are one epoll loop of non-blocking sockets in this
// thread; the service is its own epoll thread. Each iteration re-arms every
// poll (untimed) and sends the next notification; the counters give the
// median and the worst iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "peers/push/push_server.h"
#include "tests/peers/common/loopback.h"

namespace {

// Runs a push server in the process, registers 1,000 devices over one control connection and opens
// one more socket for each, all watched by one epoll set. An iteration writes a poll to every
// device socket, posts one notification on the control connection, counts device replies until it
// has 1,000, and only then reads the REST reply. The sequence number ties the rounds together:
// each poll asks for what comes after the last notification, and each reply must carry the next
// number.
constexpr int kDevices = 1000;
constexpr const char* kRestKey = "bench-key";
using Clock = std::chrono::steady_clock;

int connectTo(int port) {
    const int fd = peertest::connectLoopback(port);
    if (fd < 0) throw std::runtime_error("cannot connect");
    // Without this, Nagle's algorithm could hold a small request back until earlier data is
    // acknowledged, and that wait would be measured too.
    int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that ends the process. The kernel may take only part of the bytes, so the next
        // pass goes on from sent.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("write failed");
        sent += static_cast<std::size_t>(n);
    }
}

// Takes one whole response off the front of `buffer`; its body, or nothing yet.
bool takeResponse(std::string& buffer, std::string* body = nullptr) {
    const std::size_t headEnd = buffer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    const std::size_t cl = buffer.find("Content-Length: ");
    if (cl == std::string::npos || cl > headEnd) throw std::runtime_error("response without length");
    // 16 is the length of the header name with its colon and space; stoul stops at the carriage
    // return.
    const std::size_t length = std::stoul(buffer.substr(cl + 16));
    // Until the body is complete the buffer stays untouched, so the caller can append more bytes
    // and ask again.
    if (buffer.size() < headEnd + 4 + length) return false;
    if (body) *body = buffer.substr(headEnd + 4, length);
    buffer.erase(0, headEnd + 4 + length);
    return true;
}

// The next reply's body on a blocking keep-alive connection.
std::string readResponse(int fd) {
    // This buffer is dropped on return with any bytes past the first response, so a connection may
    // have only one request outstanding here.
    std::string buffer, body;
    char chunk[64 * 1024];
    while (!takeResponse(buffer, &body)) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) throw std::runtime_error("connection lost");
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    return body;
}

std::string request(int fd, const std::string& bytes) {
    writeAll(fd, bytes);
    return readResponse(fd);
}

std::string post(const std::string& path, const std::string& body, const std::string& auth = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           (auth.empty() ? "" : "Authorization: " + auth + "\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct DeviceSocket {
    int fd = -1;
    std::string id, token, buffer;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With an even count this is the upper middle value: for 30 samples index 15, the sixteenth
    // smallest.
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_PushToThousandHeldPolls(benchmark::State& state) {
    push::Options options;
    options.restKey = kRestKey;
    push::PushServer server(options);
    if (!server.start()) {
        state.SkipWithError("the push service did not start");
        return;
    }
    const int port = server.port();
    const int control = connectTo(port);
    std::vector<DeviceSocket> devices(kDevices);
    nlohmann::json ids = nlohmann::json::array();
    for (auto& d : devices) {
        const auto reg = nlohmann::json::parse(
            request(control, post("/api/v1/players", "{\"app_id\":\"" + options.appId + "\"}")));
        d.id = reg.at("id");
        d.token = reg.at("push_token");
        ids.push_back(d.id);
        d.fd = connectTo(port);
    }
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    for (int i = 0; i < kDevices; ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        // The event carries the index into devices, so that vector must keep its order while the
        // epoll set is in use.
        ev.data.u32 = static_cast<std::uint32_t>(i);
        ::epoll_ctl(ep, EPOLL_CTL_ADD, devices[i].fd, &ev);
    }
    auto arm = [&](std::uint64_t after) {
        for (auto& d : devices)
            writeAll(d.fd, "GET /api/v1/players/" + d.id + "/notifications?after=" + std::to_string(after) +
                               "&wait=60 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + d.token +
                               "\r\n\r\n");
        // Until the service holds every poll; what arrives later is answered at once anyway.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };

    std::vector<double> samplesMs;
    std::uint64_t seq = 0;
    std::vector<epoll_event> events(kDevices);
    char chunk[16 * 1024];
    for (auto _ : state) {
        arm(seq);
        ++seq;
        const std::string send =
            post("/api/v1/notifications",
                 nlohmann::json{{"app_id", options.appId},
                                {"player_ids", ids},
                                {"title", "Challenge"},
                                {"body", "Player B is challenging you (" + std::to_string(seq) + ")."}}
                     .dump(),
                 std::string("Key ") + kRestKey);
        // The request text with its 1,000 ids is already built, so the time starts at the write.
        const auto t0 = Clock::now();
        writeAll(control, send);
        int received = 0;
        auto last = t0;
        while (received < kDevices) {
            const int n = ::epoll_wait(ep, events.data(), kDevices, 5000);
            if (n <= 0) {
                state.SkipWithError("devices did not all receive the notification");
                break;
            }
            for (int i = 0; i < n; ++i) {
                DeviceSocket& d = devices[events[i].data.u32];
                // One read per event is enough: epoll is level-triggered here, so bytes left in
                // the socket are reported again by the next wait.
                const ssize_t got = ::recv(d.fd, chunk, sizeof chunk, 0);
                if (got <= 0) throw std::runtime_error("device connection lost");
                d.buffer.append(chunk, static_cast<std::size_t>(got));
                std::string body;
                while (takeResponse(d.buffer, &body)) {
                    // The closing brace keeps 1 from matching 10: in the first round a reply must
                    // hold "cursor":1} exactly.
                    if (body.find("\"cursor\":" + std::to_string(seq) + "}") == std::string::npos)
                        throw std::runtime_error("unexpected reply: " + body);
                    ++received;
                    last = Clock::now();
                }
            }
        }
        const double seconds = std::chrono::duration<double>(last - t0).count();
        state.SetIterationTime(seconds);
        samplesMs.push_back(seconds * 1000);
        // The clock has stopped by now, but the reply must still be taken off the connection, or
        // the next round would read it as its own.
        const std::string reply = readResponse(control);
        // The 1000 repeats kDevices and has to change with it.
        if (reply.find("\"recipients\":1000") == std::string::npos)
            state.SkipWithError(("REST reply: " + reply).c_str());
    }
    state.counters["median_ms"] = median(samplesMs);
    state.counters["max_ms"] = samplesMs.empty() ? 0 : *std::max_element(samplesMs.begin(), samplesMs.end());
    state.counters["devices"] = kDevices;
    for (auto& d : devices)
        ::close(d.fd);
    ::close(ep);
    ::close(control);
}

// The fixed count also bounds the untimed work: the pauses in arm add up to about 0.9 seconds over
// 30 rounds.
BENCHMARK(BM_PushToThousandHeldPolls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
