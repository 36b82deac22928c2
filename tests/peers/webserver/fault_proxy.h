// A loopback HTTP/1.1 relay between the web server and the push service that
// misbehaves on request, as a bad network or a struggling service would:
// the first N replies held back longer than the client waits, or cut off
// part way and the connection dropped. Requests always reach the service.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

class FaultProxy {
public:
    enum class Fault { None, HoldReply, CutReply };

    explicit FaultProxy(int targetPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    // The next `count` replies get `fault` (held for `holdMs`); later ones pass.
    void misbehave(Fault fault, int count, int holdMs = 0);
    int faultsDone() const { return faultsDone_.load(); }
    int exchanges() const { return exchanges_.load(); }

private:
    void acceptLoop();
    void serve(int client);

    int targetPort_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> fault_{0}, faultsLeft_{0}, holdMs_{0}, faultsDone_{0}, exchanges_{0};
    std::thread acceptor_;
    std::mutex m_;
    std::vector<std::thread> workers_;
    std::vector<int> clients_;
};

} // namespace webtest
