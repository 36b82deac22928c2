// hoop-sim's server: serves one simulated hoop to apps over a Unix-domain
// socket, speaking the hoop socket protocol (platform/ble/socket_protocol.h).
// Each app connection is a Session: the hoop as that central sees it (its
// scan, its connection and subscription, its writes waiting for their
// confirmation). Single-threaded and non-blocking; the owner calls step()
// from its loop, whatever clock the hoop runs on.
#pragma once

#include <memory>
#include <poll.h>
#include <string>
#include <vector>

#include "platform/ble/ble_central.h"
#include "platform/ble/simulated_hoop.h"
#include "platform/ble/socket_protocol.h"
#include "platform/ble/unix_socket.h"

namespace hoopsim {

class Session {
public:
    Session(ble::SimulatedHoop& hoop, ble::LogSink log);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Bytes from the app. False once the connection has to close; the
    // reason is in closeReason().
    bool receive(const char* data, size_t size);
    // Timed work: advertisements while scanning, confirmations that came
    // due, the end of a connection the hoop dropped, display changes.
    void tick();
    // Frames waiting to be sent.
    std::string& outbox() { return out_; }
    const std::string& closeReason() const { return closeReason_; }
    bool midFrame() const { return reader_.midFrame(); }
    bool welcomed() const { return welcomed_; }
    bool subscribed() const { return subscribed_ && token_ && hoop_.isLive(*token_); }

private:
    struct Confirm {
        double due;
        uint32_t id;
        uint64_t token;
    };
    bool handle(const ble::wire::Frame& frame);
    void send(ble::wire::MsgType type, const std::string& payload);
    void release();

    ble::SimulatedHoop& hoop_;
    ble::LogSink log_;
    ble::wire::FrameReader reader_;
    std::string out_;
    std::string closeReason_;
    bool welcomed_ = false;
    bool scanning_ = false;
    double nextAdvert_ = 0;
    std::optional<uint64_t> token_;
    bool lossReported_ = false;
    bool subscribed_ = false;
    std::vector<Confirm> confirms_;
    std::optional<ble::HoopState> lastState_;
    int sinkId_ = 0;
};

class Server {
public:
    Server(ble::SimulatedHoop& hoop, ble::LogSink log);
    ~Server(); // closes every connection and removes the socket file

    bool listen(const std::string& path, std::string* error);
    const std::string& path() const { return path_; }
    // Accepts, reads, runs the hoop and the sessions, and writes; never blocks.
    void step();
    // The descriptors to wait on, for the owner's poll().
    void addPollFds(std::vector<pollfd>& fds) const;
    size_t sessionCount() const { return clients_.size(); }

    // At most this many apps at once.
    static constexpr size_t kMaxClients = 8;
    // An app that has not said hello this long after connecting (on the
    // hoop's clock) is closed, so that silent connections cannot hold the
    // table; when the table is full, the one silent longest makes way for a
    // newcomer at once.
    static constexpr double kHelloTimeout = 2.0;

private:
    struct Client {
        ble::UniqueFd fd;
        std::unique_ptr<Session> session;
        int number;
        double connectedAt;
    };
    void accept();
    void drop(Client& c, const std::string& why);
    // The client that has been connected longest without its hello, if any.
    Client* longestSilent();

    ble::SimulatedHoop& hoop_;
    ble::LogSink log_;
    std::string path_;
    ble::UniqueFd listen_;
    std::vector<Client> clients_;
    int nextNumber_ = 1;
    std::string buffer_;
};

} // namespace hoopsim
