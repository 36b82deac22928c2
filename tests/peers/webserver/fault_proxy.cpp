#include "tests/peers/webserver/fault_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

namespace webtest {
namespace {

// One HTTP message (head and Content-Length body) from `fd`, or null when
// the peer closed or nothing came within a few seconds.
std::optional<std::string> readMessage(int fd, std::string& buffer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t need = std::string::npos;
    while (true) {
        if (need == std::string::npos) {
            const auto end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::string head = buffer.substr(0, end);
                std::transform(head.begin(), head.end(), head.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                std::size_t length = 0;
                if (auto at = head.find("content-length:"); at != std::string::npos)
                    length = std::stoul(head.substr(at + 15));
                need = end + 4 + length;
            }
        }
        if (need != std::string::npos && buffer.size() >= need) {
            std::string message = buffer.substr(0, need);
            buffer.erase(0, need);
            return message;
        }
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, std::min(left, 100)) < 0) return std::nullopt;
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char chunk[16384];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FaultProxy::FaultProxy(int targetPort) : targetPort_(targetPort) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd_, 16);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FaultProxy::~FaultProxy() {
    stopping_ = true;
    acceptor_.join();
    {
        std::lock_guard lock(m_);
        for (int fd : clients_)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : workers_)
        t.join();
    ::close(listenFd_);
}

void FaultProxy::misbehave(Fault fault, int count, int holdMs) {
    holdMs_ = holdMs;
    fault_ = static_cast<int>(fault);
    faultsLeft_ = count;
}

void FaultProxy::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(m_);
        clients_.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void FaultProxy::serve(int client) {
    std::string fromClient;
    while (!stopping_) {
        const auto request = readMessage(client, fromClient);
        if (!request) break;
        const int upstream = connectTo(targetPort_);
        if (upstream < 0) break;
        sendAll(upstream, *request);
        std::string fromService;
        const auto reply = readMessage(upstream, fromService);
        ::close(upstream);
        if (!reply) break;
        ++exchanges_;
        const auto fault = faultsLeft_.fetch_sub(1) > 0 ? static_cast<Fault>(fault_.load()) : Fault::None;
        if (fault == Fault::HoldReply) {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs_.load()));
            ++faultsDone_;
            sendAll(client, *reply); // too late: the client has given up
            break;
        }
        if (fault == Fault::CutReply) {
            sendAll(client, reply->substr(0, reply->size() - 10));
            ++faultsDone_;
            break;
        }
        sendAll(client, *reply);
    }
    ::shutdown(client, SHUT_RDWR);
    std::lock_guard lock(m_);
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
    ::close(client);
}

} // namespace webtest
