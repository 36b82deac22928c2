/*
 * Moves bytes between sockets and the push API. Bytes read from a connection go through its
 * parser, each complete request goes to the API, and the outcome is either written back or parked
 * as a held poll until a notification, its deadline or a newer poll for the same device ends it.
 * Connection state belongs to the loop thread while that runs, so it needs no lock: start()
 * prepares the sockets before the thread exists, and stop() joins it before they are closed. A
 * finished connection is only marked dead; a sweep at the end of the loop's round closes it.
 */
#include "peers/push/push_server.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "platform/posix/unique_fd.h"

namespace push {
namespace {

using Steady = std::chrono::steady_clock;

using platform::UniqueFd;

const char* reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

// Content-Length counts the body's bytes, which is how a client on a kept-alive connection knows
// where this answer ends. Without `close` no Connection header is needed, since HTTP/1.1 keeps
// connections open by default.
std::string response(const ApiReply& r, bool close) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) +
                      "\r\nContent-Type: application/json\r\nCache-Control: no-store\r\nContent-Length: " +
                      std::to_string(r.body.size()) + "\r\n";
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    out += r.body;
    return out;
}

// Above this much unsent output a connection's further requests wait.
constexpr std::size_t kOutputHighWater = 1 << 20;
// While there are connections the loop wakes about this often, so a held poll that times out is
// answered up to roughly 50 ms after its deadline.
constexpr auto kScanInterval = std::chrono::milliseconds(50);

} // namespace

struct PushServer::Impl {
    struct Connection {
        UniqueFd fd;
        HttpRequestParser parser;
        std::string out;
        // Bytes of `out` before this offset are already with the kernel. The string is cleared
        // only once all of it is sent, so the unsent amount is out.size() - sent.
        std::size_t sent = 0;
        bool writing = false; // EPOLLOUT is asked for
        bool closeAfterWrite = false;
        // Marked instead of erased, because callers may still hold a reference to the connection
        // or be iterating over conns.
        bool dead = false;
        // While set, no further request of this connection is served, so pipelined answers keep
        // the order of their requests.
        std::optional<PollWait> parked;
        bool parkedKeepAlive = true;
        Steady::time_point deadline;
        Steady::time_point lastActivity;
        explicit Connection(int f, ParserLimits limits)
            : fd(f), parser(limits), lastActivity(Steady::now()) {}
    };

    // Members are initialised in this order: book is built from clock and options, and api keeps a
    // reference to book, so none of them may move above what it uses.
    Options options;
    std::shared_ptr<const peers::Clock> clock;
    DeviceBook book;
    PushApi api;
    UniqueFd listenFd, epollFd, wakeFd;
    std::thread thread;
    std::atomic<bool> running{false};
    int port = 0;
    std::string base;
    std::unordered_map<int, std::unique_ptr<Connection>> conns;
    std::unordered_map<std::string, int> parkedBy; // player id -> its held poll's connection
    std::vector<int> ready;                        // connections with requests left to serve
    Steady::time_point lastScan;

    Impl(Options o, std::shared_ptr<const peers::Clock> c)
        : options(std::move(o)), clock(c ? std::move(c) : std::make_shared<peers::SteadyClock>()),
          book(*clock, options.book),
          api(book, ApiConfig{options.appId, options.restKey, options.maxWait, 100, options.limits}) {}

    bool listen(std::string* error);
    void loop();
    void acceptAll();
    void onReadable(Connection& c);
    void serveBuffered(Connection& c);
    void reply(Connection& c, const ApiReply& r, bool close);
    void flush(Connection& c);
    void watchWrite(Connection& c, bool on);
    void park(Connection& c, PollWait wait, bool keepAlive);
    void unpark(Connection& c);
    void wake(const std::string& playerId);
    void scan(Steady::time_point now);
    void sweep();
    void closeAll();
};

bool PushServer::Impl::listen(std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST prevents a name lookup, so a host name fails here instead of blocking on DNS.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(options.port);
    if (getaddrinfo(options.host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        if (error) *error = "not a numeric address: " + options.host;
        return false;
    }
    UniqueFd fd(::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    int yes = 1;
    const bool ok = fd.valid() && ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
                    ::bind(fd.get(), found->ai_addr, found->ai_addrlen) == 0 &&
                    ::listen(fd.get(), SOMAXCONN) == 0;
    freeaddrinfo(found);
    if (!ok) {
        if (error) *error = "cannot listen on " + options.host + ":" + service + ": " + std::strerror(errno);
        return false;
    }
    // With port 0 the kernel picks the port, so the real one is read back from the bound socket.
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len);
    port = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                      : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    options.port = port; // a start after stop() listens on the same port, so devices find it again
    // An IPv6 host contains colons itself, so the URL needs brackets to keep it apart from the
    // port.
    const bool v6 = options.host.find(':') != std::string::npos;
    base = "http://" + (v6 ? "[" + options.host + "]" : options.host) + ":" + std::to_string(port) + "/";

    epollFd = UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
    wakeFd = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!epollFd.valid() || !wakeFd.valid()) {
        if (error) *error = std::string("cannot set up the event loop: ") + std::strerror(errno);
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd.get();
    ::epoll_ctl(epollFd.get(), EPOLL_CTL_ADD, fd.get(), &ev);
    ev.data.fd = wakeFd.get();
    ::epoll_ctl(epollFd.get(), EPOLL_CTL_ADD, wakeFd.get(), &ev);
    listenFd = std::move(fd);
    return true;
}

void PushServer::Impl::loop() {
    epoll_event events[256];
    lastScan = Steady::now();
    while (true) {
        // With no connection there is no deadline to watch, so the wait may last until a client
        // arrives or stop() writes to wakeFd.
        const int timeout = conns.empty() ? -1 : static_cast<int>(kScanInterval.count());
        const int n = ::epoll_wait(epollFd.get(), events, 256, timeout);
        // An interrupted wait leaves n at -1, which skips the event loop below, and the round goes
        // on to the scan.
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wakeFd.get()) return;
            if (fd == listenFd.get()) {
                acceptAll();
                continue;
            }
            // The connection may have died earlier in this batch through another one's request.
            // Its descriptor stays open until sweep(), so accept4() cannot have given the same
            // number to a new client meanwhile.
            const auto it = conns.find(fd);
            if (it == conns.end() || it->second->dead) continue;
            Connection& c = *it->second;
            if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) onReadable(c);
            if (!c.dead && (events[i].events & EPOLLOUT)) {
                flush(c);
                if (!c.dead && c.out.empty()) ready.push_back(fd);
            }
        }
        // Requests held back behind a long poll or unsent output.
        while (!ready.empty()) {
            // Serving one entry can end other held polls and add their connections here, so the
            // list is popped until empty rather than iterated.
            const int fd = ready.back();
            ready.pop_back();
            const auto it = conns.find(fd);
            if (it != conns.end() && !it->second->dead) serveBuffered(*it->second);
        }
        const auto now = Steady::now();
        if (now - lastScan >= kScanInterval) scan(now);
        sweep();
    }
}

void PushServer::Impl::acceptAll() {
    while (true) {
        const int fd = ::accept4(listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return; // EAGAIN, or out of descriptors: try again at the next event
        // Over the cap the client is accepted and closed at once. Left in the backlog it would
        // keep the level-triggered listening socket readable.
        if (conns.size() >= options.maxConnections) {
            ::close(fd);
            continue;
        }
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (options.sendBufferBytes > 0)
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &options.sendBufferBytes, sizeof options.sendBufferBytes);
        ParserLimits limits;
        limits.maxBodyBytes = options.maxRequestBytes;
        auto c = std::make_unique<Connection>(fd, limits);
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.fd = fd;
        if (::epoll_ctl(epollFd.get(), EPOLL_CTL_ADD, fd, &ev) != 0) continue; // `c` closes it
        conns.emplace(fd, std::move(c));
    }
}

void PushServer::Impl::onReadable(Connection& c) {
    char buf[16 * 1024];
    bool closed = false;
    while (true) {
        const ssize_t n = ::recv(c.fd.get(), buf, sizeof buf, 0);
        if (n > 0) {
            c.parser.feed({buf, static_cast<std::size_t>(n)});
            c.lastActivity = Steady::now();
            // Bounds what one call can buffer for a client. With the default 64 KiB limit reading
            // stops above 81,920 bytes; epoll is level-triggered here, so data left in the socket
            // is reported again.
            if (c.parser.buffered() > options.maxRequestBytes + 16 * 1024) break; // serve (or refuse) first
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed = true;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    // A device that goes away mid-poll or mid-reply has acknowledged nothing:
    // what it was sent is sent again on its next poll.
    if (closed) {
        c.dead = true;
        return;
    }
    serveBuffered(c);
    // Nothing is taken from the parser while a poll is held, so a client that keeps sending
    // meanwhile is cut off at the same limit.
    if (!c.dead && c.parked && c.parser.buffered() > options.maxRequestBytes + 16 * 1024) c.dead = true;
}

void PushServer::Impl::serveBuffered(Connection& c) {
    // Checked again before each request, since serving one can park, close or kill the connection
    // or fill its output. Whatever stays in the parser is picked up later through `ready` or the
    // next read.
    while (!c.dead && !c.parked && !c.closeAfterWrite && c.out.size() - c.sent < kOutputHighWater) {
        auto request = c.parser.next();
        if (!request) {
            if (const auto& err = c.parser.error()) reply(c, {err->status, errorBody(err->message)}, true);
            return;
        }
        ApiOutcome outcome = api.handle(*request);
        if (outcome.park) {
            park(c, std::move(*outcome.park), request->keepAlive);
        } else {
            reply(c, outcome.reply, !request->keepAlive);
        }
        // The sender's own answer is written first. A device without a held poll is passed over by
        // wake() and finds the notification when it next polls.
        for (const std::string& id : outcome.woken)
            wake(id);
    }
}

void PushServer::Impl::reply(Connection& c, const ApiReply& r, bool close) {
    c.out += response(r, close);
    // Must be set before flush(), which marks the connection dead once the output is empty. The
    // reference stays valid even then, until sweep().
    if (close) c.closeAfterWrite = true;
    flush(c);
}

void PushServer::Impl::watchWrite(Connection& c, bool on) {
    if (c.writing == on) return;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (on ? EPOLLOUT : 0u);
    ev.data.fd = c.fd.get();
    ::epoll_ctl(epollFd.get(), EPOLL_CTL_MOD, c.fd.get(), &ev);
    c.writing = on;
}

void PushServer::Impl::flush(Connection& c) {
    while (c.sent < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error, where the default
        // SIGPIPE would end the process.
        const ssize_t n = ::send(c.fd.get(), c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket buffer is full: the rest stays in `out`, and EPOLLOUT brings the loop
            // back to flush().
            watchWrite(c, true);
            return;
        }
        c.dead = true;
        return;
    }
    c.out.clear();
    c.sent = 0;
    // An idle socket is normally writable, so leaving EPOLLOUT on would make epoll_wait return at
    // once, round after round.
    watchWrite(c, false);
    if (c.closeAfterWrite) c.dead = true;
}

void PushServer::Impl::park(Connection& c, PollWait wait, bool keepAlive) {
    // One held poll per device: an older one (often a connection the device
    // already left) is answered empty and its device polls again.
    const auto old = parkedBy.find(wait.playerId);
    if (old != parkedBy.end()) {
        const auto it = conns.find(old->second);
        if (it != conns.end() && it->second.get() != &c && it->second->parked) {
            Connection& o = *it->second;
            // Copied first, because unpark() clears the poll that holds it.
            const auto after = o.parked->after;
            const bool oldKeepAlive = o.parkedKeepAlive;
            unpark(o);
            reply(o, api.pollReply(wait.playerId, after), !oldKeepAlive);
            // Requests waiting behind the old poll are queued for the loop, not served here, so
            // serveBuffered() never calls itself through park().
            ready.push_back(o.fd.get());
        }
    }
    c.deadline = Steady::now() + wait.wait;
    c.parkedKeepAlive = keepAlive;
    // Has to come before the move below, which may leave wait.playerId empty.
    parkedBy[wait.playerId] = c.fd.get();
    c.parked = std::move(wait);
}

void PushServer::Impl::unpark(Connection& c) {
    if (!c.parked) return;
    const auto it = parkedBy.find(c.parked->playerId);
    // The entry is removed only if it still names this connection, so another connection's held
    // poll for the device is left in place.
    if (it != parkedBy.end() && it->second == c.fd.get()) parkedBy.erase(it);
    c.parked.reset();
    // Idle time counts from the end of the poll. Otherwise a poll held for 60 seconds would
    // already have used up a 60-second idleTimeout when it is answered.
    c.lastActivity = Steady::now();
}

void PushServer::Impl::wake(const std::string& playerId) {
    const auto held = parkedBy.find(playerId);
    if (held == parkedBy.end()) return;
    const auto it = conns.find(held->second);
    if (it == conns.end() || it->second->dead || !it->second->parked) {
        parkedBy.erase(held);
        return;
    }
    Connection& c = *it->second;
    const auto after = c.parked->after;
    unpark(c);
    reply(c, api.pollReply(playerId, after), !c.parkedKeepAlive);
    ready.push_back(c.fd.get());
}

// Replies only mark connections dead and never erase them, so conns can be iterated while held
// polls are answered. A parked connection is measured against its deadline alone, not against
// idleTimeout.
void PushServer::Impl::scan(Steady::time_point now) {
    lastScan = now;
    for (auto& [fd, conn] : conns) {
        Connection& c = *conn;
        if (c.dead) continue;
        if (c.parked) {
            if (now < c.deadline) continue;
            const std::string player = c.parked->playerId;
            const auto after = c.parked->after;
            unpark(c);
            reply(c, api.pollReply(player, after), !c.parkedKeepAlive);
            ready.push_back(fd);
        } else if (now - c.lastActivity >= options.idleTimeout) {
            c.dead = true; // slow or silent clients do not hold a socket for ever
        }
    }
    while (!ready.empty()) {
        const int fd = ready.back();
        ready.pop_back();
        const auto it = conns.find(fd);
        if (it != conns.end() && !it->second->dead) serveBuffered(*it->second);
    }
}

void PushServer::Impl::sweep() {
    for (auto it = conns.begin(); it != conns.end();) {
        if (it->second->dead) {
            // Drops the parkedBy entry before the descriptor is closed; a stale entry could later
            // name a new client that was given the same number.
            unpark(*it->second);
            ::epoll_ctl(epollFd.get(), EPOLL_CTL_DEL, it->first, nullptr);
            it = conns.erase(it);
        } else {
            ++it;
        }
    }
}

// Called only when no loop thread runs: after the join in stop(), or when listen() failed before
// the thread began. The book is left alone, which is how devices outlive a restart.
void PushServer::Impl::closeAll() {
    conns.clear();
    parkedBy.clear();
    ready.clear();
    listenFd.reset();
    epollFd.reset();
    wakeFd.reset();
}

PushServer::PushServer(Options options, std::shared_ptr<const peers::Clock> clock)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(clock))) {}

PushServer::~PushServer() { stop(); }

bool PushServer::start(std::string* error) {
    Impl& im = *impl_;
    if (im.running) return true;
    if (im.options.restKey.empty() || im.options.appId.empty()) {
        if (error) *error = "an application id and a REST key are required";
        return false;
    }
    // Past the descriptor limit accept() fails and the listening socket stays
    // readable: keep the connection cap below it.
    rlimit files{};
    // With a soft limit of 1024 the cap becomes at most 1024 - 64 = 960, which leaves 64
    // descriptors for the rest of the process. The lowered cap stays in options for later starts.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur > 128)
        im.options.maxConnections = std::min<std::size_t>(im.options.maxConnections, files.rlim_cur - 64);
    if (!im.listen(error)) {
        im.closeAll();
        return false;
    }
    im.running = true;
    im.thread = std::thread([&im] { im.loop(); });
    return true;
}

void PushServer::stop() {
    Impl& im = *impl_;
    if (!im.running) return;
    // An eventfd takes an 8-byte integer, and any non-zero value makes it readable and so ends the
    // loop.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(im.wakeFd.get(), &one, sizeof one);
    if (im.thread.joinable()) im.thread.join();
    im.closeAll();
    im.running = false;
}

bool PushServer::running() const { return impl_->running; }

// Is the configured port's replacement only after a bind: 0 before the first one, and the last
// bound port after stop().
int PushServer::port() const { return impl_->port; }

std::string PushServer::base() const { return impl_->base; }

} // namespace push
