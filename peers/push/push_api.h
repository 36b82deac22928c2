// The push service's endpoints, apart from sockets: one parsed request in,
// an answer out, or the instruction to hold a device's long poll until a
// notification for it arrives. See README.md for the forms.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "peers/push/device_book.h"
#include "peers/push/http_request_parser.h"

namespace push {

struct NotificationLimits {
    std::size_t maxTitleBytes = 256;
    std::size_t maxBodyBytes = 4 * 1024;
    std::size_t maxButtons = 3;
    std::size_t maxButtonFieldBytes = 64;
    std::size_t maxDataBytes = 4 * 1024;
    std::size_t maxPlayerIds = 2'000;
    std::size_t maxIdempotencyKeyBytes = 128;
};

// How long, and how many, sends with an "idempotency_key" are remembered: a
// send repeated with a remembered key answers as the first did and queues
// nothing, so a server that retries after a lost answer sends nothing twice.
struct IdempotencyLimits {
    std::chrono::milliseconds retention = std::chrono::hours(24);
    std::size_t maxKeys = 100'000;
};

struct ApiConfig {
    std::string appId;
    std::string restKey;
    std::chrono::milliseconds maxWait = std::chrono::seconds(60);
    std::size_t maxPerReply = 100;
    NotificationLimits limits;
    IdempotencyLimits idempotency;
};

struct ApiReply {
    int status = 200;
    std::string body; // JSON
};

struct PollWait {
    std::string playerId;
    std::uint64_t after = 0;
    std::chrono::milliseconds wait{};
};

struct ApiOutcome {
    ApiReply reply;                 // the answer now, unless `park` is set
    std::optional<PollWait> park;   // hold the poll; answer with pollReply() later
    std::vector<std::string> woken; // devices that got a notification
};

// The body of an error answer: {"errors":["message"]}.
std::string errorBody(const std::string& message);

class PushApi {
public:
    PushApi(DeviceBook& book, ApiConfig config);

    ApiOutcome handle(const HttpRequest& request);
    // What a held poll answers: the notifications after its cursor (none
    // when it timed out or was replaced).
    ApiReply pollReply(const std::string& playerId, std::uint64_t after) const;

private:
    ApiOutcome registerDevice(const HttpRequest& request);
    ApiOutcome poll(const HttpRequest& request, const std::string& playerId);
    ApiOutcome send(const HttpRequest& request);

    // The reply of an earlier successful send with `key`, if remembered.
    const std::string* rememberedSend(const std::string& key);
    void rememberSend(const std::string& key, const std::string& reply);

    DeviceBook& book_;
    ApiConfig config_;
    std::unordered_map<std::string, std::string> sentReplies_;                // key -> reply body
    std::deque<std::pair<std::chrono::milliseconds, std::string>> sentOrder_; // oldest first
};

} // namespace push
