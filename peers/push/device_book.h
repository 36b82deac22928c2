// The registered devices and what each has not yet acknowledged. Every
// notification gets the next sequence number of its device; a device's poll
// with "after N" acknowledges everything up to N (and drops it) and gets what
// follows, in order. A notification stays until acknowledged or a day old.
// Single-threaded: the event loop owns it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "peers/common/clock.h"

namespace push {

struct BookLimits {
    std::chrono::milliseconds retention = std::chrono::hours(24);
    std::size_t maxDevices = 100'000;
    std::size_t maxPendingPerDevice = 1'000;
};

struct Registration {
    std::string playerId;  // a UUID
    std::string pushToken; // 64 hex digits; the device's credential for polling
};

// One notification as a JSON object text; shared by every device it goes to.
using Payload = std::shared_ptr<const std::string>;

struct Pending {
    std::uint64_t seq = 0;
    Payload payload;
    std::chrono::milliseconds queuedAt{};
};

enum class AckResult { Ok, UnknownDevice, AheadOfLast };
enum class QueueResult { Queued, UnknownDevice, Full };

class DeviceBook {
public:
    DeviceBook(const peers::Clock& clock, BookLimits limits = {});

    // Null when the book is full.
    std::optional<Registration> add();
    bool known(const std::string& playerId) const;
    bool tokenMatches(const std::string& playerId, const std::string& token) const;
    // Drops everything up to `after`; the cursor may not pass the last
    // sequence number handed out (what would follow it would be skipped).
    AckResult acknowledge(const std::string& playerId, std::uint64_t after);
    // Up to `max` notifications after `after`, oldest first.
    std::vector<Pending> pendingAfter(const std::string& playerId, std::uint64_t after,
                                      std::size_t max) const;
    QueueResult queue(const std::string& playerId, const Payload& payload);
    std::uint64_t lastSeq(const std::string& playerId) const;
    std::size_t devices() const { return devices_.size(); }
    const peers::Clock& clock() const { return clock_; }

private:
    struct Device {
        std::string token;
        std::uint64_t lastSeq = 0;
        std::deque<Pending> pending;
    };
    void dropOld(Device& d) const;

    const peers::Clock& clock_;
    BookLimits limits_;
    std::unordered_map<std::string, Device> devices_;
};

} // namespace push
