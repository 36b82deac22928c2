/*
 * Turns the service's JSON replies into a Registration or a Batch. A wrong outer shape yields
 * nothing, which the caller treats as a failed exchange; a bad entry within a batch is skipped, so
 * it cannot hold up the others.
 */
#include "platform/push/push_wire.h"

#include <nlohmann/json.hpp>

namespace platform::push {

namespace {

// A missing key and a value that is not a string both give empty text.
std::string textOf(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::optional<Registration> parseRegistration(const std::string& body) {
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto ok = j.find("success");
    if (ok == j.end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
    Registration r{textOf(j, "id"), textOf(j, "push_token")};
    // The empty tests also catch absent fields, through textOf().
    if (r.playerId.empty() || r.playerId.size() > 64 || r.pushToken.empty() || r.pushToken.size() > 256)
        return std::nullopt;
    return r;
}

std::optional<Batch> parseBatch(const std::string& body, uint64_t after) {
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto cursor = j.find("cursor");
    if (cursor == j.end() || !cursor->is_number_unsigned()) return std::nullopt;
    Batch b;
    b.cursor = cursor->get<uint64_t>();
    // Accepting a lower cursor would move the client back.
    if (b.cursor < after) return std::nullopt;
    auto list = j.find("notifications");
    // No list still counts as a batch, so its cursor is used.
    if (list == j.end() || !list->is_array()) return b;
    uint64_t last = after;
    for (const auto& e : *list) {
        if (!e.is_object()) continue;
        auto seq = e.find("seq");
        if (seq == e.end() || !seq->is_number_unsigned()) continue;
        Notification n;
        n.seq = seq->get<uint64_t>();
        // Keeps numbers strictly rising and within the cursor: after 5 with cursor 8, the sequence
        // 6, 6, 9, 8 leaves 6 and 8.
        if (n.seq <= last || n.seq > b.cursor) continue;
        n.id = textOf(e, "id");
        n.title = textOf(e, "title");
        n.body = textOf(e, "body");
        if (auto buttons = e.find("buttons"); buttons != e.end() && buttons->is_array())
            for (const auto& btn : *buttons)
                if (btn.is_object()) n.buttons.push_back({textOf(btn, "id"), textOf(btn, "text")});
        auto data = e.find("data");
        // Anything but an object becomes "{}", so dataJson is always an object's text.
        n.dataJson = data != e.end() && data->is_object() ? data->dump() : "{}";
        last = n.seq;
        b.notifications.push_back(std::move(n));
    }
    return b;
}

} // namespace platform::push
