// The push service's JSON replies as the client reads them: the
// registration answer and a poll's batch of notifications. Pure functions,
// fed straight from the network, so every input is untrusted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::push {

struct Button {
    std::string id;
    std::string text;
};

struct Notification {
    uint64_t seq = 0;
    std::string id;
    std::string title;
    std::string body;
    std::vector<Button> buttons;
    std::string dataJson; // the "data" object as JSON text, "{}" when absent
};

struct Registration {
    std::string playerId;
    std::string pushToken;
};

struct Batch {
    std::vector<Notification> notifications; // in seq order, each after the cursor asked with
    uint64_t cursor = 0;
};

// The answer to POST api/v1/players; nothing when it is not a success with
// both ids (a player id of 1..64 bytes, a token of 1..256 bytes).
std::optional<Registration> parseRegistration(const std::string& body);

// The answer to a poll made with `after`. Entries whose seq is not above
// `after` (already processed) or not above the one before are dropped;
// malformed entries are skipped. Nothing when the reply is not an object
// with a numeric cursor at or above `after`.
std::optional<Batch> parseBatch(const std::string& body, uint64_t after);

} // namespace platform::push
