// The service's answers, apart from HTTP: one request (method, path, content
// type, body) in, one reply out. The two scripts the app posts to, the
// WhatsApp page and the server-to-server check; see README.md for the forms.
#pragma once

#include <cstddef>
#include <string>

#include "peers/common/peer_exchange.h"
#include "peers/otp/session_book.h"

namespace otp {

struct Credentials {
    std::string appId;
    std::string secretKey;
    std::string hashPrefix;
    std::string checkSecret; // empty: the check endpoint is off
};

struct Request {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

using Reply = peers::PeerReply;

inline constexpr std::size_t kMaxBodyBytes = 16 * 1024;

class Service {
public:
    Service(SessionBook& sessions, Credentials credentials);

    // "http://HOST:PORT/": the base of the links handed out.
    void setPublicBase(std::string base) { base_ = std::move(base); }
    const std::string& publicBase() const { return base_; }

    Reply handle(const Request& request);

private:
    Reply openSession(const Request& request);
    Reply checkPassword(const Request& request);
    Reply page(const Request& request, const std::string& sessionId);
    Reply checkVerified(const Request& request);

    SessionBook& sessions_;
    Credentials credentials_;
    std::string base_ = "http://127.0.0.1/";
};

} // namespace otp
