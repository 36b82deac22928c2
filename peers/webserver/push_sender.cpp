/*
 * Sends one notification as a JSON POST and sorts the answer into a verdict that tells the caller
 * whether to keep, drop or hold the message. The constructor splits the service's base address and
 * sets up one HTTP client, which later sends reuse. Reading the answer is a separate function
 * without network access, so its rules depend on status, body and push id alone.
 */
#include "peers/webserver/push_sender.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace webserver {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxReplyBytes = 64 * 1024;

// A missing list, or one that is not an array, counts as not holding the id, and entries that are
// not strings are passed over.
bool listHolds(const json& reply, const char* name, std::string_view id) {
    const auto it = reply.find(name);
    if (it == reply.end() || !it->is_array()) return false;
    for (const json& v : *it)
        if (v.is_string() && v.get_ref<const std::string&>() == id) return true;
    return false;
}

} // namespace

SendVerdict readSendReply(int status, std::string_view body, std::string_view pushId) {
    // Only 200 and the refusals of this one notification (400, 413) speak of
    // the message; anything else (a refused key, a wrong address, a server
    // error) is about the service, and the message waits for it.
    if (status != 200 && status != 400 && status != 413) return SendVerdict::Retry;
    // Over 65,536 bytes the body is not parsed, and even a 400 then leads to another try.
    if (body.size() > kMaxReplyBytes) return SendVerdict::Retry;
    const json reply = json::parse(body, nullptr, false);
    // An unreadable 200 leaves it open whether the message was taken, so it is tried again; an
    // unreadable 400 or 413 is still a refusal.
    if (!reply.is_object()) return status == 200 ? SendVerdict::Retry : SendVerdict::Rejected;
    // The id lists are read before the status decides, so a 200 or a 400 that names this push id
    // tells of the id or the device, not of the text.
    if (listHolds(reply, "invalid_player_ids", pushId)) return SendVerdict::IdRefused;
    if (listHolds(reply, "full_player_ids", pushId)) return SendVerdict::DeviceFull;
    if (status == 200) {
        const auto r = reply.find("recipients");
        if (r != reply.end() && r->is_number_integer() && r->get<std::int64_t>() >= 1)
            return SendVerdict::Delivered;
        // A 200 with no recipient count, or with 0, does not prove delivery.
        return SendVerdict::Retry;
    }
    return SendVerdict::Rejected;
}

// Keeps the httplib types out of the header. The key is held only inside the ready-made
// Authorization header.
struct PushSender::Impl {
    httplib::Client client;
    std::string path;
    std::string appId;
    httplib::Headers headers;
    Impl(const std::string& origin, std::string p, std::string app, const std::string& key)
        : client(origin), path(std::move(p)),
          appId(std::move(app)), headers{{"Authorization", "Key " + key}} {}
};

PushSender::PushSender(const PushTarget& target, std::chrono::milliseconds timeout) {
    // "http://HOST:PORT/prefix/" -> the origin and the path of the send.
    const std::string& base = target.base;
    const auto scheme = base.find("://");
    const auto slash = scheme == std::string::npos ? std::string::npos : base.find('/', scheme + 3);
    std::string origin = base.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : base.substr(slash);
    if (path.back() != '/') path += '/';
    impl_ = std::make_unique<Impl>(origin, path + "api/v1/notifications", target.appId, target.restKey);
    impl_->client.set_keep_alive(true);
    impl_->client.set_tcp_nodelay(true);
    impl_->client.set_connection_timeout(timeout);
    impl_->client.set_read_timeout(timeout);
    impl_->client.set_write_timeout(timeout);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
PushSender::~PushSender() = default;

SendVerdict PushSender::send(const PushMessage& m, std::string* detail) {
    // The inner braces around the push id make a JSON array of one element.
    const json body = {{"app_id", impl_->appId},
                       {"player_ids", {m.pushId}},
                       {"body", m.text},
                       {"idempotency_key", m.idempotencyKey}};
    // A stored text is valid UTF-8 (the script checks it); replace anything
    // else rather than fail the whole send.
    const std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    auto res = impl_->client.Post(impl_->path, impl_->headers, text, "application/json");
    if (!res) {
        if (detail) *detail = "no answer (" + httplib::to_string(res.error()) + ")";
        return SendVerdict::Retry;
    }
    const SendVerdict v = readSendReply(res->status, res->body, m.pushId);
    if (detail) *detail = "HTTP " + std::to_string(res->status) + " " + res->body.substr(0, 200);
    return v;
}

} // namespace webserver
