/*
 * Joins the request logic in Service to the HTTP listener: HttpPeer passes a request to
 * Service::handle and sends back the reply. Starting the listener tells the service its public
 * address, which it needs for the links it hands out. Stopping touches the listener alone, so the
 * service's state survives a restart.
 */
#include "peers/social/social_server.h"

#include "peers/common/http_peer.h"

namespace social {

struct SocialServer::Impl {
    Options options;
    Service service;
    peers::HttpPeer http;

    // Members initialise in declaration order, so options must stay first: service and http read
    // their limits from it after o is moved away.
    Impl(Options o, AccountBook book, std::shared_ptr<const peers::Clock> clock)
        : options(std::move(o)), service(std::move(book), std::move(clock), options.limits),
          http({4, options.limits.maxBodyBytes, "{\"errors\":[{\"message\":\"server problem\"}]}", ""},
               [this](const Request& r) { return service.handle(r); }) {}
};

SocialServer::SocialServer(Options options, AccountBook book, std::shared_ptr<const peers::Clock> clock)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(book), std::move(clock))) {}

SocialServer::~SocialServer() { stop(); }

bool SocialServer::start(std::string* error) {
    Impl& im = *impl_;
    return im.http.start(im.options.host, im.options.port, error, [&im](int port) {
        im.options.port = port; // a later start() comes back on the same port
        im.service.setPublicBase(peers::baseUrl(im.options.host, port));
    });
}

void SocialServer::stop() { impl_->http.stop(); }

bool SocialServer::running() const { return impl_->http.running(); }
int SocialServer::port() const { return impl_->http.port(); }
std::string SocialServer::base() const { return peers::baseUrl(impl_->options.host, impl_->http.port()); }
Service& SocialServer::service() { return impl_->service; }

} // namespace social
