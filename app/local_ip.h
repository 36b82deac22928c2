// The device's own IPv4 address.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/io_source.h"
#include "platform/posix/unique_fd.h"
#include "platform/result.h"

// The first IPv4 address of an interface that is up and not loopback; else
// the host name's first IPv4 address; else "0.0.0.0". A host name mapped to
// loopback would otherwise make a connected machine look offline.
std::string localIPv4Address();

// A socket that becomes readable whenever the kernel adds or removes an IPv4
// address or an interface changes state (a NETLINK_ROUTE socket subscribed to
// address and link changes).
platform::Result<int> openAddressChangeSocket();

// Keeps the device's address current without reading the interface list on
// the frame path (about a dozen system calls, and a host-name look-up when no
// interface has an address). A helper thread sleeps on the change socket and
// re-reads the address once after each burst of changes; the main thread
// takes the new value over when the engine polls the watcher at the start of
// a frame, so address() is a field read. Where the change socket cannot be
// opened, the helper thread re-reads once a second instead.
class LocalAddressWatcher final : public engine::IoSource {
public:
    using Reader = std::function<std::string()>;

    // Watches the kernel's changes and reads with localIPv4Address.
    LocalAddressWatcher();
    // Reads with `read` now, and again whenever `changes` (a descriptor the
    // watcher takes over; -1 for none) has something to read, or once a
    // second when there is no descriptor or it reaches its end.
    LocalAddressWatcher(Reader read, int changes);
    // As above, with the socket or the reason it could not be opened.
    LocalAddressWatcher(Reader read, platform::Result<int> changes);
    ~LocalAddressWatcher() override;
    LocalAddressWatcher(const LocalAddressWatcher&) = delete;
    LocalAddressWatcher& operator=(const LocalAddressWatcher&) = delete;

    // The address as of the last poll (the first read before any).
    const std::string& address() const { return address_; }
    // True while changes are learnt from the change descriptor rather than
    // by re-reading once a second.
    bool watchesChanges() const { return watching_.load(std::memory_order_relaxed); }
    // Why the kernel's changes are not watched ("" when they are, or when
    // the descriptor was given).
    const std::string& watchProblem() const { return problem_; }

    void poll() override;
    bool inFlight() const override { return false; }

private:
    void run();
    // Reads every pending message; false once the descriptor is at its end
    // or broken, when the watcher falls back to re-reading once a second.
    bool drainChanges();
    void publish(std::string address);

    Reader read_;
    platform::UniqueFd changes_;
    platform::UniqueFd stop_; // an eventfd the destructor signals
    std::atomic<bool> watching_{false};
    std::string problem_;

    std::string address_; // main thread only
    unsigned seen_ = 0;   // main thread only: the version address_ is of
    std::atomic<unsigned> version_{0};
    std::mutex mutex_;
    std::string published_; // guarded by mutex_
    std::thread thread_;
};
