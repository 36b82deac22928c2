/*
 * Finds the device's IPv4 address and keeps a copy of it current from a helper thread. The thread,
 * in run(), sleeps on the change descriptor or a timeout, reads again and hands the result to
 * publish(), which stores it under mutex_ and then raises version_. On the main thread, poll()
 * compares that counter with seen_ and copies the string only when it has moved. The destructor
 * signals stop_ and joins, so the members the thread uses outlive it.
 */
#include "app/local_ip.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// How often the address is re-read when changes cannot be watched.
constexpr int kFallbackPeriodMs = 1000;

std::string errorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

std::string localIPv4Address() {
    char buf[INET_ADDRSTRLEN] = {};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        std::string found;
        for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
            // ifa_addr is null for an interface without an address, so it is tested before the
            // family is read.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
            auto* a = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
            if (inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf)) found = buf;
        }
        freeifaddrs(list);
        if (!found.empty()) return found;
    }
    // One zeroed byte is held back, so a host name cut off at 255 characters still ends in a null.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* res = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &res) == 0 && res) {
            auto* a = reinterpret_cast<sockaddr_in*>(res->ai_addr);
            std::string out = inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf) ? buf : "0.0.0.0";
            freeaddrinfo(res);
            return out;
        }
    }
    return "0.0.0.0";
}

platform::Result<int> openAddressChangeSocket() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return platform::Failure{errorText("netlink socket")};
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_LINK;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        // The text is built before close(), which may overwrite errno.
        auto failure = platform::Failure{errorText("netlink bind")};
        ::close(fd);
        return failure;
    }
    return fd;
}

LocalAddressWatcher::LocalAddressWatcher()
    // The socket is open before the first read, so no change between the two
    // is missed.
    : LocalAddressWatcher(localIPv4Address, openAddressChangeSocket()) {}

LocalAddressWatcher::LocalAddressWatcher(Reader read, platform::Result<int> changes)
    : LocalAddressWatcher(std::move(read), changes.value_or(-1)) {
    // The helper thread may already be running; it does not touch problem_, so this write needs no
    // lock.
    problem_ = changes.error();
}

LocalAddressWatcher::LocalAddressWatcher(Reader read, int changes)
    : read_(std::move(read)), changes_(changes), stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // drainChanges() reads until EAGAIN. On a blocking descriptor its last read would hang the
    // thread, and the destructor's join with it.
    if (changes_.valid()) ::fcntl(changes_.get(), F_SETFL, ::fcntl(changes_.get(), F_GETFL) | O_NONBLOCK);
    watching_.store(changes_.valid(), std::memory_order_relaxed);
    address_ = read_();
    // Both copies start equal, as do version_ and seen_, so poll() does nothing until a different
    // address is published.
    published_ = address_;
    // Without a way to wake the helper thread it could not be stopped: the
    // first address then stays, as a fixed --device-ip would.
    if (stop_.valid()) thread_ = std::thread([this] { run(); });
}

LocalAddressWatcher::~LocalAddressWatcher() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // An interrupted write is repeated: without the wake-up, join() would wait for a thread
        // that never returns.
        while (::write(stop_.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
}

void LocalAddressWatcher::poll() {
    const unsigned version = version_.load(std::memory_order_acquire);
    if (version == seen_) return;
    std::lock_guard lock(mutex_);
    // published_ may be newer than the version loaded above; the next poll then sees the higher
    // counter and copies once more.
    address_ = published_;
    seen_ = version;
}

void LocalAddressWatcher::run() {
    for (;;) {
        const bool watching = watching_.load(std::memory_order_relaxed);
        pollfd fds[2] = {{stop_.get(), POLLIN, 0}, {changes_.get(), POLLIN, 0}};
        const int n = ::poll(fds, watching ? 2 : 1, watching ? -1 : kFallbackPeriodMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        // The queue is emptied before the read, so a change arriving during read_() leaves the
        // descriptor readable and brings another round.
        if (watching && !drainChanges()) watching_.store(false, std::memory_order_relaxed);
        publish(read_());
    }
}

bool LocalAddressWatcher::drainChanges() {
    // The contents do not matter: any message means "read the list again".
    // A full receive queue (ENOBUFS) means changes were lost, which asks for
    // the same.
    alignas(nlmsghdr) char buf[8192];
    for (;;) {
        const ssize_t got = ::read(changes_.get(), buf, sizeof buf);
        if (got > 0) continue;
        // A descriptor at its end stays readable, so watching it further would make run() spin.
        if (got == 0) return false;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        if (errno == EINTR || errno == ENOBUFS) continue;
        return false;
    }
}

void LocalAddressWatcher::publish(std::string address) {
    {
        std::lock_guard lock(mutex_);
        if (address == published_) return;
        published_ = std::move(address);
    }
    version_.fetch_add(1, std::memory_order_release);
}
