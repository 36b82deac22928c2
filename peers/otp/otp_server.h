// hoop-otp: the stand-in for the sFactr one-time-password service,
// embeddable in process. It serves the app's two scripts, the page the
// WhatsApp link opens and the server-to-server check over HTTP on its own
// threads (peers::HttpPeer; cpp-httplib stays inside it).
#pragma once

#include <memory>
#include <string>

#include "peers/common/clock.h"
#include "peers/otp/session_book.h"

namespace otp {

struct Options {
    std::string host = "127.0.0.1";
    int port = 0; // 0: an ephemeral port
    // The values agreed with the app; these are the app's defaults for the
    // embedded stand-in.
    std::string appId = "7-5186-0342-8817-465";
    std::string secretKey = "Lq7HmV2cTe9NwB4s";
    std::string hashPrefix = "Rk4MvcHn8WyE";
    std::string checkSecret; // empty: no server-to-server check
    int threads = 8;         // requests served at the same time (an idle browser connection holds one)
    SessionRules rules;
};

class OtpServer {
public:
    // `clock`: null for the steady clock.
    explicit OtpServer(Options options, std::shared_ptr<const peers::Clock> clock = nullptr);
    ~OtpServer(); // stops
    OtpServer(const OtpServer&) = delete;
    OtpServer& operator=(const OtpServer&) = delete;

    bool start(std::string* error = nullptr); // binds and serves; returns once listening
    void stop();                              // sessions stay; start() again serves them again
    bool running() const;
    int port() const;
    std::string base() const; // "http://HOST:PORT/", under which "v1.7/auth_smart.php" lives

    // What a headless script does instead of the page: the session opened
    // last is sent from `number`; the outcome carries its password.
    SendOutcome send(const std::string& number);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace otp
