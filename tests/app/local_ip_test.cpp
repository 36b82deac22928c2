// The device-address watcher: one read at the start, a re-read after each
// burst of change messages picked up at the next poll, the once-a-second
// fall-back, and the real kernel socket.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "app/local_ip.h"

namespace {

// An interface list whose answer the test sets; counts its reads.
struct FakeInterfaces {
    std::mutex mutex;
    std::string address = "192.168.1.20";
    int reads = 0;

    LocalAddressWatcher::Reader reader() {
        return [this] {
            std::lock_guard lock(mutex);
            ++reads;
            return address;
        };
    }
    void set(std::string a) {
        std::lock_guard lock(mutex);
        address = std::move(a);
    }
    int readCount() {
        std::lock_guard lock(mutex);
        return reads;
    }
};

// Polls as the frame loop would until the watcher shows `expected` (at most
// `seconds` of real time).
bool pollUntil(LocalAddressWatcher& w, const std::string& expected, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        w.poll();
        if (w.address() == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct SocketPair {
    int fds[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
    ~SocketPair() {
        if (fds[1] >= 0) ::close(fds[1]);
    }
    void send(int messages = 1) {
        for (int i = 0; i < messages; ++i)
            ASSERT_EQ(::write(fds[1], "m", 1), 1);
    }
    void closeWriter() {
        ::close(fds[1]);
        fds[1] = -1;
    }
};

TEST(LocalAddressWatcher, ReadsOnceThenAgainOnlyAfterAChangeMessage) {
    FakeInterfaces nics;
    SocketPair changes;
    LocalAddressWatcher w(nics.reader(), changes.fds[0]);
    EXPECT_TRUE(w.watchesChanges());
    EXPECT_EQ(w.address(), "192.168.1.20");
    EXPECT_EQ(nics.readCount(), 1);

    // A change the kernel has not announced is not seen, and nothing is read.
    nics.set("10.0.0.7");
    for (int i = 0; i < 50; ++i) {
        w.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(w.address(), "192.168.1.20");
    EXPECT_EQ(nics.readCount(), 1);

    // Announced, it shows from the next poll on.
    changes.send();
    EXPECT_TRUE(pollUntil(w, "10.0.0.7", 5.0));
    // Losing the last address reads as no network.
    nics.set("0.0.0.0");
    changes.send(3);
    EXPECT_TRUE(pollUntil(w, "0.0.0.0", 5.0));
    EXPECT_LE(nics.readCount(), 5);
}

TEST(LocalAddressWatcher, WithoutChangeMessagesRereadsOnceASecond) {
    {
        // The kernel's socket could not be opened.
        FakeInterfaces nics;
        LocalAddressWatcher w(nics.reader(),
                              platform::Result<int>(platform::Failure{"netlink socket: denied"}));
        EXPECT_FALSE(w.watchesChanges());
        EXPECT_EQ(w.watchProblem(), "netlink socket: denied");
        nics.set("10.0.0.7");
        EXPECT_TRUE(pollUntil(w, "10.0.0.7", 3.0));
    }
    {
        // A change source that ends: the watcher falls back to the timer.
        FakeInterfaces nics;
        SocketPair changes;
        LocalAddressWatcher w(nics.reader(), changes.fds[0]);
        changes.closeWriter();
        nics.set("10.0.0.8");
        EXPECT_TRUE(pollUntil(w, "10.0.0.8", 3.0));
        EXPECT_FALSE(w.watchesChanges());
        nics.set("10.0.0.9");
        EXPECT_TRUE(pollUntil(w, "10.0.0.9", 3.0));
    }
}

TEST(LocalAddressWatcher, WatchesTheKernelsAddressChanges) {
    auto socket = openAddressChangeSocket();
    ASSERT_TRUE(socket) << socket.error();
    ::close(*socket);

    LocalAddressWatcher w;
    EXPECT_TRUE(w.watchesChanges());
    EXPECT_EQ(w.watchProblem(), "");
    EXPECT_EQ(w.address(), localIPv4Address());
    w.poll();
    EXPECT_EQ(w.address(), localIPv4Address());
}

} // namespace
