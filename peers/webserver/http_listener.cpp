/*
 * Serves HTTP with one epoll loop thread and a pool of workers that run the handler. The loop owns
 * the sockets and connections: it accepts, reads a request into a buffer, queues it for a worker
 * and later writes the answer. Requests reach the workers through jobs and come back through done,
 * both under the mutex, with an eventfd to wake the loop. Connections are named by id across that
 * gap, because one may close while its request runs. start binds the socket and launches the
 * threads; stop joins the loop first, then the workers.
 */
#include "peers/webserver/http_listener.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "peers/webserver/http_head.h"

namespace webserver {
namespace {

using Clock = std::chrono::steady_clock;

// The answer to the 100th request carries "Connection: close", which bounds how often one
// connection is reused.
constexpr int kMaxRequestsPerConnection = 100;
constexpr std::size_t kReadChunk = 16 * 1024;
// Tag of the wake-up descriptor and the listening socket in epoll events
// (connections carry their id, which starts above these).
constexpr std::uint64_t kWakeTag = 0;
constexpr std::uint64_t kListenTag = 1;

// A status missing here still gets a complete status line, with the neutral phrase "Status".
const char* reason(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

// Content-Length is taken from the body itself, since on a kept connection the client needs it to
// tell where this answer ends.
std::string renderAnswer(const HttpAnswer& a, bool keepAlive) {
    std::string out = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) + "\r\n";
    out += "Content-Type: " + a.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += a.body;
    return out;
}

HttpAnswer errorAnswer(int status) {
    if (status == 413) return {413, "ERROR request too large\n"};
    if (status == 415) return {415, "ERROR unsupported content type\n"};
    if (status == 503) return {503, "ERROR too many connections\n"};
    return {status, "ERROR " + std::to_string(status) + "\n"};
}

// The client's address without the port: connections are counted by it.
std::string peerAddress(const sockaddr_storage& sa) {
    // An address family other than the two below leaves the text empty, so such peers would share
    // one count.
    char text[INET6_ADDRSTRLEN] = {};
    if (sa.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(sa).sin_addr, text, sizeof text);
    else if (sa.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(sa).sin6_addr, text, sizeof text);
    return text;
}

bool isMultipart(const std::string& contentType) {
    std::string lower;
    // 19 is the length of "multipart/form-data", so a parameter after it, such as "; boundary=x",
    // does not affect the comparison.
    for (char c : contentType.substr(0, 19))
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == "multipart/form-data";
}

} // namespace

struct HttpListener::Impl {
    // A connection goes from Idle to Reading (first bytes of a request seen), Working (request
    // waiting or at a worker) and Writing, then back to Idle or closed. An error answer goes from
    // Reading straight to Writing.
    enum class State { Idle, Reading, Working, Writing };

    struct Connection {
        int fd = -1;
        std::string address;
        State state = State::Idle;
        Clock::time_point deadline;
        std::string in;
        // Set once the head is parsed and kept until the whole body is in; headBytes has a meaning
        // only while this is set.
        std::optional<peers::HttpRequestHead> head;
        std::size_t headBytes = 0;
        std::string out;
        std::size_t written = 0;
        bool closeAfterWrite = false;
        int served = 0;
    };

    struct Job {
        std::uint64_t connection;
        std::string address;
        HttpExchange exchange;
    };
    // The address travels with the answer because the busy count must go down even when the
    // connection has gone by then.
    struct Done {
        std::uint64_t connection;
        std::string address;
        HttpAnswer answer;
    };

    HttpHandler handler;
    ListenerConfig config;
    int port = 0;
    std::atomic<bool> running{false};

    // Owned by the event loop thread while it runs.
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    // Ids are not reused, even after a stop and a new start, so a late event or answer cannot
    // reach a newer connection. Descriptor numbers would not do, as the system hands them out
    // again.
    std::uint64_t nextId = kListenTag + 1;
    std::unordered_map<std::uint64_t, Connection> connections;
    std::map<std::string, int> perAddress;     // open connections
    std::map<std::string, int> busyPerAddress; // requests at the workers
    std::deque<Job> waiting;                   // complete requests no worker has taken yet
    // Workers the loop may still hand a job to: dispatch lowers it and collectAnswers raises it,
    // both on the loop thread.
    int idleWorkers = 0;
    Clock::time_point acceptPausedUntil{};
    bool acceptPaused = false;

    // Shared with the workers.
    std::mutex mutex;
    std::condition_variable work;
    std::deque<Job> jobs;
    std::deque<Done> done;
    // The workers and the loop test this under the mutex; start clears it before it launches any
    // thread.
    bool stopping = false;

    std::thread loop;
    std::vector<std::thread> workers;

    int workerCount() const { return config.threads > 0 ? config.threads : 1; }

    // Writes to an eventfd add up, so several wakes may reach the loop as one. That is enough,
    // because collectAnswers takes everything in done.
    void wake() {
        const std::uint64_t one = 1;
        (void)!::write(wakeFd, &one, sizeof one);
    }

    // Without EPOLLET the events are level-triggered: unread bytes or free buffer room are
    // reported again on the next wait, so a handler may do one step and return.
    void watch(std::uint64_t id, int fd, std::uint32_t events, int op) {
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = id;
        ::epoll_ctl(epollFd, op, fd, &ev);
    }

    // ---- workers ----

    void workerMain() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Stopping wins over queued jobs: those left are dropped, while a handler already
                // running is allowed to finish.
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            HttpAnswer answer;
            // An exception leaving the thread function would end the whole process, so it becomes
            // a 500 answer.
            try {
                answer = handler(job.exchange);
            } catch (...) {
                answer = {500, "ERROR server problem\n"};
            }
            {
                std::lock_guard lock(mutex);
                done.push_back({job.connection, std::move(job.address), std::move(answer)});
            }
            wake();
        }
    }

    // Hands waiting requests to idle workers; an address gets all workers but
    // one, so a new client always finds one free.
    void dispatch() {
        // With 4 workers one address may hold 3; with a single worker the cap is 1, since 0 would
        // block every request.
        const int perAddressCap = workerCount() > 1 ? workerCount() - 1 : 1;
        for (auto it = waiting.begin(); it != waiting.end() && idleWorkers > 0;) {
            int& busy = busyPerAddress[it->address];
            if (busy >= perAddressCap) {
                // Requests go out oldest first, but one whose address is at its cap is passed over
                // and keeps its place.
                ++it;
                continue;
            }
            ++busy;
            --idleWorkers;
            {
                std::lock_guard lock(mutex);
                jobs.push_back(std::move(*it));
            }
            work.notify_one();
            it = waiting.erase(it);
        }
    }

    void collectAnswers() {
        // Swapping the queue out keeps the lock short; rendering and sending happen without it.
        std::deque<Done> finished;
        {
            std::lock_guard lock(mutex);
            finished.swap(done);
        }
        for (auto& d : finished) {
            ++idleWorkers;
            if (--busyPerAddress[d.address] <= 0) busyPerAddress.erase(d.address);
            auto it = connections.find(d.connection);
            if (it != connections.end()) answer(d.connection, it->second, d.answer, false);
        }
        // A finished request frees a worker and a slot for its address, so a waiting request may
        // be able to go now.
        dispatch();
    }

    // ---- connections ----

    void acceptAll() {
        // Takes pending connections until accept4 fails, which it does with EAGAIN when none is
        // left.
        for (;;) {
            sockaddr_storage sa{};
            socklen_t len = sizeof sa;
            const int fd =
                ::accept4(listenFd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: stop accepting for a moment instead
                    // of waking for the same pending connection again and again.
                    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
                    // loopMain puts the listening socket back once the pause is over; until then
                    // new connections wait in the kernel's backlog.
                    acceptPaused = true;
                    acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
                }
                return;
            }
            const std::string address = peerAddress(sa);
            // At its limit, an address gives up an idle kept-alive connection
            // for the new one; with none idle, the new one is refused.
            if (perAddress[address] >= config.maxPerAddress) closeIdleOf(address);
            if (perAddress[address] >= config.maxPerAddress ||
                static_cast<int>(connections.size()) >= config.maxConnections) {
                // The lookups above create an entry of 0 for an unknown address; it is removed so
                // that refused clients do not grow the map.
                if (perAddress[address] == 0) perAddress.erase(address);
                const std::string busy = renderAnswer(errorAnswer(503), false);
                (void)!::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                ::close(fd);
                continue;
            }
            int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            ++perAddress[address];
            const std::uint64_t id = nextId++;
            Connection& c = connections[id];
            c.fd = fd;
            c.address = address;
            c.deadline = Clock::now() + config.idleTimeout;
            watch(id, fd, EPOLLIN, EPOLL_CTL_ADD);
        }
    }

    // Gives up one connection at most. The empty buffer is required as well as Idle, so that no
    // request already begun in the buffer is lost.
    void closeIdleOf(const std::string& address) {
        for (const auto& [id, c] : connections)
            if (c.address == address && c.state == State::Idle && c.in.empty()) {
                close(id);
                return;
            }
    }

    // Accepted connections end here, which keeps the address count in step with the map. The entry
    // is erased, so references to that connection are dead afterwards; the id is passed by value
    // because it may come from the map itself.
    void close(std::uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        ::epoll_ctl(epollFd, EPOLL_CTL_DEL, it->second.fd, nullptr);
        ::close(it->second.fd);
        if (--perAddress[it->second.address] <= 0) perAddress.erase(it->second.address);
        // A request still at a worker finds its connection gone and is dropped.
        connections.erase(it);
    }

    void readable(std::uint64_t id, Connection& c) {
        char buf[kReadChunk];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        // A result of 0 means the client has closed its side. The three excepted errors only mean
        // that nothing was read this time.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            close(id);
            return;
        }
        if (n > 0) c.in.append(buf, static_cast<std::size_t>(n));
        advance(id, c);
    }

    // Reads as far as the buffered bytes allow: the head, then the body; a
    // complete request goes to the workers.
    void advance(std::uint64_t id, Connection& c) {
        // The next request is taken only when the one before it is answered, which keeps the
        // replies on a connection in request order.
        if (c.state != State::Idle && c.state != State::Reading) return;
        if (c.in.empty()) return;
        if (c.state == State::Idle) {
            c.state = State::Reading;
            // Set at the first bytes of a request and not moved by later ones, so a client that
            // sends one byte at a time still runs out of time.
            c.deadline = Clock::now() + config.requestDeadline;
        }
        if (!c.head) {
            // The head is read against the larger cap; the path then decides
            // which one applies (the upload paths take bigger bodies).
            const std::size_t largest = config.isUploadPath
                                            ? std::max(config.maxBodyBytes, config.maxUploadBytes)
                                            : config.maxBodyBytes;
            peers::HttpHeadRead read = readRequestHead(c.in, largest);
            if (read.outcome == peers::HttpHeadRead::Outcome::Incomplete) return;
            if (read.outcome == peers::HttpHeadRead::Outcome::Refused) {
                answer(id, c, errorAnswer(read.status), true);
                return;
            }
            const bool upload = config.isUploadPath && config.isUploadPath(decodedPath(read.head));
            // With limits of 1000 and 5000 bytes, a body of 3000 passes the reader's cap but is
            // refused here unless the path is an upload path.
            if (read.head.contentLength > (upload ? config.maxUploadBytes : config.maxBodyBytes)) {
                // The connection has to close, because the unread body would otherwise be taken
                // for the next request.
                answer(id, c, errorAnswer(413), true);
                return;
            }
            c.headBytes = read.length;
            c.head = std::move(read.head);
            // Sent once per request, since this block runs only until the head is parsed, and only
            // if some of the body is still to come.
            if (c.head->expectContinue && c.in.size() < c.headBytes + c.head->contentLength) {
                static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                (void)!::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        const std::size_t total = c.headBytes + static_cast<std::size_t>(c.head->contentLength);
        if (c.in.size() < total) return;

        // Moved to a local because contentType points into it and c.head is reset below.
        peers::HttpRequestHead head = std::move(*c.head);
        const std::string* contentType = head.field("content-type");
        HttpExchange ex{std::move(head.method), decodedPath(head), contentType ? *contentType : std::string(),
                        c.in.substr(c.headBytes, total - c.headBytes)};
        // Bytes past this request belong to the next one and stay in the buffer: with a 200-byte
        // head and a 50-byte body, 300 buffered bytes leave 50.
        c.in.erase(0, total);
        c.head.reset();
        ++c.served;
        c.closeAfterWrite = !head.keepAlive || c.served >= kMaxRequestsPerConnection;
        // Only the upload paths take a multipart body: others are refused without a worker.
        const bool upload = config.isUploadPath && config.isUploadPath(ex.path);
        if (ex.method == "POST" && isMultipart(ex.contentType) && !upload) {
            answer(id, c, errorAnswer(415), c.closeAfterWrite);
            return;
        }
        // In this state no deadline applies: closeLate skips the connection however long the
        // handler takes.
        c.state = State::Working;
        // Until the reply is written, further (pipelined) bytes stay unread.
        watch(id, c.fd, 0, EPOLL_CTL_MOD);
        waiting.push_back({id, c.address, std::move(ex)});
        dispatch();
    }

    // Starts the reply for errors and worker answers alike. It tries to send at once, and may
    // close the connection or go on to a buffered request, so callers must not use c after it
    // returns.
    void answer(std::uint64_t id, Connection& c, const HttpAnswer& a, bool close) {
        if (close) c.closeAfterWrite = true;
        c.out = renderAnswer(a, !c.closeAfterWrite);
        c.written = 0;
        c.state = State::Writing;
        c.deadline = Clock::now() + config.requestDeadline;
        // Registered before the first send, so that a reply too large for the socket buffer is
        // continued from event.
        watch(id, c.fd, EPOLLOUT, EPOLL_CTL_MOD);
        writable(id, c);
    }

    void writable(std::uint64_t id, Connection& c) {
        // written keeps the progress between calls, as send may take only part of the data.
        while (c.written < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
                close(id);
                return;
            }
            c.written += static_cast<std::size_t>(n);
        }
        if (c.closeAfterWrite) {
            close(id);
            return;
        }
        c.out.clear();
        c.state = State::Idle;
        c.deadline = Clock::now() + config.idleTimeout;
        watch(id, c.fd, EPOLLIN, EPOLL_CTL_MOD);
        // Epoll reports only bytes still in the socket, so a request that already sits in c.in has
        // to be started from here.
        advance(id, c); // a pipelined request may be buffered already
    }

    void event(const epoll_event& ev) {
        const std::uint64_t id = ev.data.u64;
        // A connection closed earlier in the same batch may still have an event in it; its id is
        // then not found.
        auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = it->second;
        if (c.state == State::Writing && (ev.events & EPOLLOUT)) {
            writable(id, c);
        } else if ((c.state == State::Idle || c.state == State::Reading) &&
                   (ev.events & (EPOLLIN | EPOLLHUP))) {
            // On a hang-up too, recv first returns what is still buffered; a later read gives 0 or
            // an error and closes the connection.
            readable(id, c);
        } else if (ev.events & (EPOLLHUP | EPOLLERR)) {
            // Gone (also while its request runs: nothing will read the reply).
            close(id);
        }
    }

    void closeLate(Clock::time_point now) {
        // Ids are collected first because close erases from the map being walked.
        std::vector<std::uint64_t> late;
        for (const auto& [id, c] : connections)
            if (c.state != State::Working && now >= c.deadline) late.push_back(id);
        for (auto id : late)
            close(id);
    }

    void loopMain(std::promise<void>& started) {
        std::vector<epoll_event> events(256);
        started.set_value();
        auto lastSweep = Clock::now();
        for (;;) {
            // Deadlines are checked every 50 ms while anything could miss one.
            const int timeout = connections.empty() && !acceptPaused ? -1 : 50;
            const int n = ::epoll_wait(epollFd, events.data(), static_cast<int>(events.size()), timeout);
            bool stop = false;
            for (int i = 0; i < n; ++i) {
                const std::uint64_t tag = events[static_cast<std::size_t>(i)].data.u64;
                if (tag == kWakeTag) {
                    std::uint64_t count = 0;
                    (void)!::read(wakeFd, &count, sizeof count);
                    // The flag is looked at only after a wake, so setting it without calling wake
                    // could leave the loop asleep.
                    std::lock_guard lock(mutex);
                    stop = stopping;
                } else if (tag == kListenTag) {
                    acceptAll();
                } else {
                    event(events[static_cast<std::size_t>(i)]);
                }
            }
            // Leaving here skips collectAnswers, so answers finished just before a stop are not
            // sent.
            if (stop) break;
            collectAnswers();
            const auto now = Clock::now();
            if (acceptPaused && now >= acceptPausedUntil) {
                acceptPaused = false;
                watch(kListenTag, listenFd, EPOLLIN, EPOLL_CTL_ADD);
            }
            // A busy loop may come round far more often than every 50 ms; this keeps it from
            // walking all connections each time.
            if (now - lastSweep >= std::chrono::milliseconds(50)) {
                closeLate(now);
                lastSweep = now;
            }
        }
        std::vector<std::uint64_t> all;
        for (const auto& entry : connections)
            all.push_back(entry.first);
        for (auto id : all)
            close(id);
        waiting.clear();
    }

    bool bind(const std::string& host, int wanted, std::string* error) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // AI_PASSIVE matters for an empty host, which is passed as null and then means all local
        // addresses.
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(wanted);
        if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0) {
            if (error) *error = "cannot resolve " + host;
            return false;
        }
        // Takes the first resolved address that both binds and listens, and leaves the others
        // unopened.
        for (addrinfo* ai = found; ai && listenFd < 0; ai = ai->ai_next) {
            const int fd =
                ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
            if (fd < 0) continue;
            int yes = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0)
                listenFd = fd;
            else
                ::close(fd);
        }
        ::freeaddrinfo(found);
        if (listenFd < 0) {
            if (error) *error = "cannot listen on " + host + ":" + std::to_string(wanted);
            return false;
        }
        // Asks the system for the real port: when wanted is 0 the system picks one, and port()
        // then reports it.
        sockaddr_storage sa{};
        socklen_t len = sizeof sa;
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(sa).sin6_port
                                              : reinterpret_cast<sockaddr_in&>(sa).sin_port);
        return true;
    }

    // The reset to -1 makes a second call harmless and lets a later bind work, as its loop goes on
    // only while listenFd is negative.
    void closeDescriptors() {
        for (int* fd : {&listenFd, &epollFd, &wakeFd})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }
};

HttpListener::HttpListener(HttpHandler handler, ListenerConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    impl_->config = config;
}

HttpListener::~HttpListener() { stop(); }

bool HttpListener::start(const std::string& host, int port, std::string* error) {
    Impl& im = *impl_;
    if (im.running) return true;
    if (!im.bind(host, port, error)) return false;
    im.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    im.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (im.epollFd < 0 || im.wakeFd < 0) {
        if (error) *error = std::string("cannot start the event loop: ") + std::strerror(errno);
        im.closeDescriptors();
        return false;
    }
    im.watch(kWakeTag, im.wakeFd, EPOLLIN, EPOLL_CTL_ADD);
    im.watch(kListenTag, im.listenFd, EPOLLIN, EPOLL_CTL_ADD);
    // An earlier stop leaves this true, and new workers would quit at once.
    im.stopping = false;
    im.idleWorkers = im.workerCount();
    for (int i = 0; i < im.workerCount(); ++i)
        im.workers.emplace_back([&im] { im.workerMain(); });
    std::promise<void> started;
    auto ready = started.get_future();
    im.loop = std::thread([&im, &started] { im.loopMain(started); });
    ready.wait();
    im.running = true;
    return true;
}

// Blocks until running handlers return, so it must not be called from a handler: that worker would
// be waiting for itself.
void HttpListener::stop() {
    Impl& im = *impl_;
    // Not started or already stopped means nothing to do, so the destructor may follow an explicit
    // stop.
    if (!im.loop.joinable()) return;
    {
        std::lock_guard lock(im.mutex);
        im.stopping = true;
    }
    im.wake();
    im.loop.join();
    im.work.notify_all();
    for (auto& w : im.workers)
        w.join();
    im.workers.clear();
    im.jobs.clear();
    im.done.clear();
    im.busyPerAddress.clear();
    im.perAddress.clear();
    im.acceptPaused = false;
    // Closed only after the workers have ended, since they still write to wakeFd when a handler
    // finishes.
    im.closeDescriptors();
    im.running = false;
}

bool HttpListener::running() const { return impl_->running; }

int HttpListener::port() const { return impl_->port; }

} // namespace webserver
