// HttpPeer: the HTTP life that hoop-otp and hoop-social share. cpp-httplib
// serves on a pool of its own threads (and stays inside http_peer.cpp): any
// GET or POST goes to the one handler as a plain request, its reply goes
// back uncached, and a page (text/html) with a content policy that allows
// its own inline style and forms only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "peers/common/peer_exchange.h"

namespace peers {

struct HttpPeerRules {
    int threads = 4; // requests served at the same time
    std::size_t maxBodyBytes =
        0; // the service's own limit: one byte more is read, so the service says what is wrong
    std::string serverProblemBody; // the JSON of a 500 when the handler throws
    std::string badRequestBody;    // the JSON of httplib's own refusals; empty: httplib's
};

class HttpPeer {
public:
    using Handler = std::function<PeerReply(const PeerRequest&)>;
    HttpPeer(HttpPeerRules rules, Handler handler);
    ~HttpPeer(); // stops
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    // Binds `host`:`port` (0: an ephemeral port), tells `bound` the port
    // before the first request can come, and serves; returns once the accept
    // loop runs.
    bool start(const std::string& host, int port, std::string* error,
               const std::function<void(int port)>& bound = {});
    void stop();
    bool running() const;
    int port() const; // the port bound last

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "http://HOST:PORT/", an IPv6 host in brackets.
std::string baseUrl(const std::string& host, int port);

} // namespace peers
