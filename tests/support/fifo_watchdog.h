// Makes FIFOs for tests of code that must never wait on one, with a
// watchdog: should the code under test block opening a FIFO, the watchdog
// opens the other end after a while (which lets the blocked open, and any
// later one, return) and records that it had to, so the test fails instead
// of hanging. It holds the FIFOs open until it is destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hoop_test {

class FifoWatchdog {
public:
    explicit FifoWatchdog(std::chrono::milliseconds patience = std::chrono::seconds(3))
        : patience_(patience) {}
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    ~FifoWatchdog() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        for (int fd : held_)
            ::close(fd);
    }

    // Creates a FIFO at `path`; false when mkfifo fails.
    bool make(const std::filesystem::path& path) {
        if (::mkfifo(path.c_str(), 0600) != 0) return false;
        fifos_.push_back(path);
        return true;
    }
    // Starts watching; the watchdog fires once `patience` passes before it is destroyed.
    void start() {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, patience_, [this] { return stopped_; })) return;
            fired_ = true;
            // O_RDWR never blocks on Linux and counts as a writer and a reader.
            for (const auto& p : fifos_) {
                const int fd = ::open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) held_.push_back(fd);
            }
        });
    }
    // True once the code under test had to be freed from a wait.
    bool fired() const { return fired_; }

private:
    std::chrono::milliseconds patience_;
    std::vector<std::filesystem::path> fifos_;
    std::vector<int> held_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::atomic<bool> fired_{false};
};

} // namespace hoop_test
