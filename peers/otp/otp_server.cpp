/*
 * Binds the session store, the request handler and the HTTP peer into one object and forwards the
 * public calls to them. A request reaches the peer, passes through serve() to Service::handle, and
 * the reply returns the same way. send() skips HTTP and works on the same sessions directly.
 */
#include "peers/otp/otp_server.h"

#include "peers/common/http_peer.h"
#include "peers/otp/otp_service.h"

namespace otp {

// Member order matters: the constructor builds sessions from *clock and options, service from
// sessions, and http last, since its handler uses service.
struct OtpServer::Impl {
    Options options;
    std::shared_ptr<const peers::Clock> clock;
    SessionBook sessions;
    Service service;
    peers::HttpPeer http;

    Impl(Options o, std::shared_ptr<const peers::Clock> c)
        : options(std::move(o)), clock(c ? std::move(c) : std::make_shared<peers::SteadyClock>()),
          sessions(*clock, options.hashPrefix, options.rules),
          service(sessions, {options.appId, options.secretKey, options.hashPrefix, options.checkSecret}),
          http({options.threads, kMaxBodyBytes, "{\"Result\":\"500\",\"Message\":\"server problem\"}",
                "{\"Result\":\"400\",\"Message\":\"bad request\"}"},
               [this](const peers::PeerRequest& r) { return serve(r); }) {}

    Reply serve(const peers::PeerRequest& r) {
        return service.handle({r.method, r.path, r.contentType, r.body});
    }
};

OtpServer::OtpServer(Options options, std::shared_ptr<const peers::Clock> clock)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(clock))) {}

OtpServer::~OtpServer() { stop(); }

bool OtpServer::start(std::string* error) {
    Impl& im = *impl_;
    // The callback takes the port from the peer, because options.port may be 0; base() and the
    // links depend on it.
    return im.http.start(im.options.host, im.options.port, error, [&im](int port) {
        im.service.setPublicBase(peers::baseUrl(im.options.host, port));
    });
}

void OtpServer::stop() { impl_->http.stop(); }

bool OtpServer::running() const { return impl_->http.running(); }

int OtpServer::port() const { return impl_->http.port(); }

std::string OtpServer::base() const { return impl_->service.publicBase(); }

SendOutcome OtpServer::send(const std::string& number) { return impl_->sessions.sendLast(number); }

} // namespace otp
