/*
 * Turns one parsed request into an outcome: a reply, a wait for a poll that found nothing, or a
 * reply plus the ids of the devices that just got something. Registering yields the id and token
 * that polling needs; sending queues one shared payload text for many devices, and polling
 * acknowledges, then reads. Each send is checked in full before the first device is touched.
 * Replies to sends with an idempotency key are kept for a while, so a repeat gets the earlier
 * reply and queues nothing.
 */
#include "peers/push/push_api.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <set>

#include "platform/text/utf8.h"

namespace push {
namespace {

using nlohmann::json;

constexpr std::string_view kPlayers = "/api/v1/players";
constexpr std::string_view kNotifications = "/notifications";

ApiOutcome fail(int status, const std::string& message) { return {{status, errorBody(message)}, {}, {}}; }

// An empty expected value matches nothing, so a key left unset in the configuration locks the call
// instead of opening it. That also covers the empty text credential() returns for a missing
// header.
bool sameSecret(const std::string& given, const std::string& expected) {
    return !expected.empty() && given.size() == expected.size() &&
           CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

// The credential after `scheme` ("Bearer", "Key") in the Authorization header.
std::string credential(const HttpRequest& request, std::string_view scheme) {
    const std::string* auth = request.header("authorization");
    // The length test comes first: it makes the index of the space valid and leaves at least one
    // character after it. The scheme is matched with exact case, followed by one space.
    if (!auth || auth->size() <= scheme.size() + 1 || auth->compare(0, scheme.size(), scheme) != 0 ||
        (*auth)[scheme.size()] != ' ')
        return {};
    return auth->substr(scheme.size() + 1);
}

// An absent parameter gives the fallback; null means it was there but malformed.
std::optional<std::uint64_t> unsignedParam(const HttpRequest& request, const char* name,
                                           std::uint64_t fallback) {
    const auto it = request.query.find(name);
    if (it == request.query.end()) return fallback;
    const std::string& v = it->second;
    // The largest 19-digit number, 9999999999999999999, is below the 64-bit limit of
    // 18446744073709551615, so stoull below can't overflow and throw.
    if (v.empty() || v.size() > 19) return std::nullopt;
    for (char c : v)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoull(v);
}

// A JSON object body, or the reason it is not one.
std::optional<json> jsonObject(const HttpRequest& request, std::string& why) {
    // Texts from the body are written out again with dump(), which throws on invalid UTF-8, so it
    // must be refused here.
    if (!platform::text::isValidUtf8(request.body)) {
        why = "the body is not valid UTF-8";
        return std::nullopt;
    }
    // With exceptions off, a syntax error gives a discarded value, which is_object() below rejects
    // along with arrays and plain values.
    json body = json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        why = "the body must be a JSON object";
        return std::nullopt;
    }
    return body;
}

// Null means absent. A member whose value is JSON null is still found, so "title": null fails the
// text check rather than counting as left out. The pointer goes into `object`.
const json* member(const json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::string newNotificationId() {
    unsigned char raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

} // namespace

// The message is wrapped in a list: {"errors":["use GET to poll"]}.
std::string errorBody(const std::string& message) { return json{{"errors", {message}}}.dump(); }

PushApi::PushApi(DeviceBook& book, ApiConfig config) : book_(book), config_(std::move(config)) {}

ApiOutcome PushApi::handle(const HttpRequest& request) {
    const std::string& path = request.path;
    if (path == kPlayers) {
        if (request.method != "POST") return fail(405, "use POST to register a device");
        return registerDevice(request);
    }
    if (path == "/api/v1/notifications") {
        if (request.method != "POST") return fail(405, "use POST to send a notification");
        return send(request);
    }
    // "/api/v1/players/ID/notifications"
    if (path.size() > kPlayers.size() + 1 + kNotifications.size() &&
        path.compare(0, kPlayers.size(), kPlayers) == 0 && path[kPlayers.size()] == '/' &&
        path.compare(path.size() - kNotifications.size(), kNotifications.size(), kNotifications) == 0) {
        const std::string id =
            path.substr(kPlayers.size() + 1, path.size() - kPlayers.size() - 1 - kNotifications.size());
        if (request.method != "GET") return fail(405, "use GET to poll");
        return poll(request, id);
    }
    return fail(404, "no such endpoint");
}

ApiOutcome PushApi::registerDevice(const HttpRequest& request) {
    std::string why;
    const auto body = jsonObject(request, why);
    if (!body) return fail(400, why);
    const json* appId = member(*body, "app_id");
    if (!appId || !appId->is_string()) return fail(400, "\"app_id\" (text) is required");
    if (!sameSecret(appId->get<std::string>(), config_.appId)) return fail(403, "unknown app_id");
    const auto reg = book_.add();
    if (!reg) return fail(503, "no room for more devices");
    return {
        {200, json{{"success", true}, {"id", reg->playerId}, {"push_token", reg->pushToken}}.dump()}, {}, {}};
}

ApiOutcome PushApi::poll(const HttpRequest& request, const std::string& playerId) {
    if (!book_.known(playerId)) return fail(404, "unknown player id");
    // Must come before acknowledge(), which drops notifications: only the holder of the token may
    // move the cursor.
    if (!book_.tokenMatches(playerId, credential(request, "Bearer")))
        return fail(401, "the device's push token is required (Authorization: Bearer TOKEN)");
    const auto after = unsignedParam(request, "after", 0);
    const auto waitSeconds = unsignedParam(request, "wait", 0);
    // Both numbers are checked before acknowledging, so a bad "wait" costs the device nothing.
    if (!after || !waitSeconds) return fail(400, "\"after\" and \"wait\" are whole numbers");
    if (book_.acknowledge(playerId, *after) == AckResult::AheadOfLast)
        return fail(400, "\"after\" is ahead of the last notification (" +
                             std::to_string(book_.lastSeq(playerId)) + ")");
    // Cut to a day while still a plain number: a 19-digit count of seconds would overflow when
    // converted to milliseconds. The configured maximum then applies.
    const auto wait = std::min<std::chrono::milliseconds>(
        std::chrono::seconds(std::min<std::uint64_t>(*waitSeconds, 86400)), config_.maxWait);
    // One entry is enough to tell whether there is anything to give. The wait carries the id and
    // cursor that pollReply() needs once it ends.
    if (wait.count() > 0 && book_.pendingAfter(playerId, *after, 1).empty())
        return {{}, PollWait{playerId, *after, wait}, {}};
    return {pollReply(playerId, *after), {}, {}};
}

// Nothing is dropped here: what is sent stays queued until a later poll acknowledges it, so a lost
// reply can be asked for again.
ApiReply PushApi::pollReply(const std::string& playerId, std::uint64_t after) const {
    const auto pending = book_.pendingAfter(playerId, after, config_.maxPerReply);
    std::string out = "{\"notifications\":[";
    std::uint64_t cursor = after;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // The payload is an object with members: splice the number in front.
        out += (i ? ",{\"seq\":" : "{\"seq\":") + std::to_string(pending[i].seq) + "," +
               pending[i].payload->substr(1);
        // The cursor follows the last entry included, not the last one queued. When the reply is
        // cut at maxPerReply, polling again from it fetches the rest; with no entries it stays at
        // `after`.
        cursor = pending[i].seq;
    }
    out += "],\"cursor\":" + std::to_string(cursor) + "}";
    return {200, std::move(out)};
}

ApiOutcome PushApi::send(const HttpRequest& request) {
    // The key is checked before the body is parsed, so a caller without it learns nothing about
    // the body's faults.
    if (!sameSecret(credential(request, "Key"), config_.restKey))
        return fail(401, "the REST key is required (Authorization: Key KEY)");
    std::string why;
    const auto body = jsonObject(request, why);
    if (!body) return fail(400, why);
    const NotificationLimits& lim = config_.limits;
    const json* appId = member(*body, "app_id");
    if (!appId || !appId->is_string() || !sameSecret(appId->get<std::string>(), config_.appId))
        return fail(403, "unknown app_id");

    const json* ids = member(*body, "player_ids");
    if (!ids || !ids->is_array() || ids->empty()) return fail(400, "\"player_ids\" must be a list of texts");
    // Counts the list as sent, repeated ids included.
    if (ids->size() > lim.maxPlayerIds)
        return fail(400, "at most " + std::to_string(lim.maxPlayerIds) + " player ids per notification");
    for (const json& id : *ids)
        if (!id.is_string()) return fail(400, "\"player_ids\" must be a list of texts");

    json payload = json::object();
    payload["id"] = newNotificationId();
    const json* text = member(*body, "body");
    if (!text || !text->is_string() || text->get_ref<const std::string&>().empty())
        return fail(400, "\"body\" (text) is required");
    // This and the other text limits count UTF-8 bytes, not characters.
    if (text->get_ref<const std::string&>().size() > lim.maxBodyBytes)
        return fail(400, "\"body\" is over " + std::to_string(lim.maxBodyBytes) + " bytes");
    if (const json* title = member(*body, "title")) {
        if (!title->is_string()) return fail(400, "\"title\" must be text");
        if (title->get_ref<const std::string&>().size() > lim.maxTitleBytes)
            return fail(400, "\"title\" is over " + std::to_string(lim.maxTitleBytes) + " bytes");
        payload["title"] = *title;
    }
    payload["body"] = *text;
    if (const json* buttons = member(*body, "buttons")) {
        if (!buttons->is_array() || buttons->size() > lim.maxButtons)
            return fail(400, "\"buttons\" must be a list of at most " + std::to_string(lim.maxButtons));
        json list = json::array();
        for (const json& b : *buttons) {
            const json* id = b.is_object() ? member(b, "id") : nullptr;
            const json* label = b.is_object() ? member(b, "text") : nullptr;
            // Takes null as well, which covers both a button that isn't an object and a missing
            // member.
            const auto fits = [&](const json* v) {
                return v && v->is_string() && !v->get_ref<const std::string&>().empty() &&
                       v->get_ref<const std::string&>().size() <= lim.maxButtonFieldBytes;
            };
            if (!fits(id) || !fits(label))
                return fail(400, "each button is {\"id\": text, \"text\": text}, each 1 to " +
                                     std::to_string(lim.maxButtonFieldBytes) + " bytes");
            // Built anew from the two checked members, so extra members of a button don't reach
            // the devices.
            list.push_back({{"id", *id}, {"text", *label}});
        }
        payload["buttons"] = std::move(list);
    }
    if (const json* data = member(*body, "data")) {
        if (!data->is_object()) return fail(400, "\"data\" must be an object");
        // Measured as compact JSON, so spacing in the request doesn't count: {"a": 1} is 7 bytes
        // here, not 8.
        if (data->dump().size() > lim.maxDataBytes)
            return fail(400, "\"data\" is over " + std::to_string(lim.maxDataBytes) + " bytes");
        payload["data"] = *data;
    }
    std::string key;
    if (const json* k = member(*body, "idempotency_key")) {
        if (!k->is_string() || k->get_ref<const std::string&>().empty() ||
            k->get_ref<const std::string&>().size() > lim.maxIdempotencyKeyBytes)
            return fail(400, "\"idempotency_key\" must be text of 1 to " +
                                 std::to_string(lim.maxIdempotencyKeyBytes) + " bytes");
        key = k->get<std::string>();
        // Looked up before anything is queued. The key alone decides: the earlier reply comes back
        // with its original id, whatever this body says, and no device is woken.
        if (const std::string* earlier = rememberedSend(key)) return {{200, *earlier}, {}, {}};
    }

    // Serialised once; the devices share this text, which is why the sequence number is added only
    // when replying.
    const auto shared = std::make_shared<const std::string>(payload.dump());
    ApiOutcome out;
    json invalid = json::array(), full = json::array();
    std::set<std::string> seen;
    for (const json& idValue : *ids) {
        const std::string& id = idValue.get_ref<const std::string&>();
        // A repeated id is queued once: "a", "a", "b" gives at most 2 recipients.
        if (!seen.insert(id).second) continue;
        switch (book_.queue(id, shared)) {
        case QueueResult::Queued: out.woken.push_back(id); break;
        case QueueResult::UnknownDevice: invalid.push_back(id); break;
        case QueueResult::Full: full.push_back(id); break;
        }
    }
    json reply{{"id", payload["id"]}, {"recipients", out.woken.size()}};
    if (!invalid.empty()) reply["invalid_player_ids"] = invalid;
    if (!full.empty()) reply["full_player_ids"] = full;
    // One device that took it is enough for a 200, with the others listed; 400 means none did.
    if (out.woken.empty()) {
        reply["errors"] = {"no notification queued: none of the player ids can take it"};
        out.reply = {400, reply.dump()};
    } else {
        out.reply = {200, reply.dump()};
        // Only a send that queued something is remembered: a refused one may
        // be tried again with the same key once its player ids can take it.
        if (!key.empty()) rememberSend(key, out.reply.body);
    }
    return out;
}

// Expired keys are cleared first, so an old reply is never returned. sentOrder_ runs from oldest
// to newest, so clearing stops at the first fresh one. The pointer is good until that reply is
// erased.
const std::string* PushApi::rememberedSend(const std::string& key) {
    const auto now = book_.clock().now();
    while (!sentOrder_.empty() && now - sentOrder_.front().first >= config_.idempotency.retention) {
        sentReplies_.erase(sentOrder_.front().second);
        sentOrder_.pop_front();
    }
    const auto it = sentReplies_.find(key);
    return it == sentReplies_.end() ? nullptr : &it->second;
}

void PushApi::rememberSend(const std::string& key, const std::string& reply) {
    // Without this return, the loop below would go on with an empty queue, since any size is at
    // least 0.
    if (config_.idempotency.maxKeys == 0) return;
    // Makes room for one more: with a limit of 3 and 3 keys held, the oldest goes.
    while (sentOrder_.size() >= config_.idempotency.maxKeys) {
        sentReplies_.erase(sentOrder_.front().second);
        sentOrder_.pop_front();
    }
    // Queued only if the key was new: a second order entry for one key would break the one-to-one
    // match on which both clean-up loops rely.
    if (sentReplies_.emplace(key, reply).second) sentOrder_.emplace_back(book_.clock().now(), key);
}

} // namespace push
