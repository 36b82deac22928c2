// The web server's client of the push service's REST send: one player
// message to one push id, with an idempotency key, and what the answer means
// for the message. cpp-httplib stays in push_sender.cpp.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace webserver {

struct PushTarget {
    std::string base;    // the service's root, "http://HOST:PORT/"
    std::string appId;   // the application id the devices registered with
    std::string restKey; // sent as "Authorization: Key KEY"
};

enum class SendVerdict {
    Delivered,  // 200 and at least one recipient: the service holds it for the device
    IdRefused,  // the service does not know the push id: wait for the player's next one
    DeviceFull, // the device holds too many unread: try again later
    Rejected,   // the notification itself was refused: sending it again will not help
    Retry,      // no answer, a cut or unreadable one, a server error or a refused key
};

// The verdict on the service's answer (status and JSON body) to a send
// addressed to `pushId` alone.
SendVerdict readSendReply(int status, std::string_view body, std::string_view pushId);

struct PushMessage {
    std::string pushId;
    std::string text;
    std::string idempotencyKey; // the same for every attempt of one message
};

class PushSender {
public:
    // `timeout`: the longest wait for the connection and for the answer.
    PushSender(const PushTarget& target, std::chrono::milliseconds timeout);
    ~PushSender();
    PushSender(const PushSender&) = delete;
    PushSender& operator=(const PushSender&) = delete;

    // One REST send; `detail` gets a short text for the log.
    SendVerdict send(const PushMessage& message, std::string* detail = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace webserver
