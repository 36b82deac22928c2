// hoop-social: the stand-in for the social platform's sign-in and API,
// embeddable in process. peers::HttpPeer serves it on its own threads (and
// keeps cpp-httplib inside it); the requests are the Service's.
#pragma once

#include <memory>
#include <string>

#include "peers/common/clock.h"
#include "peers/social/accounts.h"
#include "peers/social/social_service.h"

namespace social {

struct Options {
    std::string host = "127.0.0.1";
    int port = 0; // 0: an ephemeral port, kept for a later start()
    ServiceLimits limits;
};

class SocialServer {
public:
    SocialServer(Options options, AccountBook book, std::shared_ptr<const peers::Clock> clock = nullptr);
    ~SocialServer(); // stops
    SocialServer(const SocialServer&) = delete;
    SocialServer& operator=(const SocialServer&) = delete;

    bool start(std::string* error = nullptr);
    void stop(); // sign-ins and tokens stay
    bool running() const;
    int port() const;
    std::string base() const; // "http://HOST:PORT/"

    Service& service();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace social
