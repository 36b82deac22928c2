#include "peers/social/social_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <thread>

namespace social {

struct SocialServer::Impl {
    Options options;
    Service service;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    Impl(Options o, AccountBook book, std::shared_ptr<const peers::Clock> clock)
        : options(std::move(o)), service(std::move(book), std::move(clock), options.limits) {}

    void serve(const httplib::Request& req, httplib::Response& res) {
        const std::string target = req.target;
        const size_t q = target.find('?');
        Request r{req.method,
                  req.path,
                  q == std::string::npos ? "" : target.substr(q + 1),
                  req.get_header_value("Authorization"),
                  req.get_header_value("Content-Type"),
                  req.body};
        const Reply reply = service.handle(r);
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
        if (reply.contentType.rfind("text/html", 0) == 0)
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
        res.set_header("Cache-Control", "no-store");
    }
};

SocialServer::SocialServer(Options options, AccountBook book, std::shared_ptr<const peers::Clock> clock)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(book), std::move(clock))) {}

SocialServer::~SocialServer() { stop(); }

bool SocialServer::start(std::string* error) {
    if (running()) return true;
    Impl& im = *impl_;
    im.server = std::make_unique<httplib::Server>();
    httplib::Server& s = *im.server;
    s.new_task_queue = [] { return new httplib::ThreadPool(4); };
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.set_payload_max_length(im.options.limits.maxBodyBytes + 1);
    s.set_read_timeout(5, 0);
    s.set_keep_alive_timeout(2);
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("{\"errors\":[{\"message\":\"server problem\"}]}", "application/json");
    });
    auto handler = [&im](const httplib::Request& req, httplib::Response& res) { im.serve(req, res); };
    s.Get(".*", handler);
    s.Post(".*", handler);
    const int bound = im.options.port == 0
                          ? s.bind_to_any_port(im.options.host)
                          : (s.bind_to_port(im.options.host, im.options.port) ? im.options.port : -1);
    if (bound <= 0) {
        if (error) *error = "cannot listen on " + im.options.host + ":" + std::to_string(im.options.port);
        im.server.reset();
        return false;
    }
    im.port = im.options.port = bound;
    const bool v6 = im.options.host.find(':') != std::string::npos;
    im.service.setPublicBase("http://" + (v6 ? "[" + im.options.host + "]" : im.options.host) + ":" +
                             std::to_string(bound) + "/");
    im.thread = std::thread([&s] { s.listen_after_bind(); });
    while (!s.is_running() && im.thread.joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void SocialServer::stop() {
    Impl& im = *impl_;
    if (!im.server) return;
    im.server->stop();
    if (im.thread.joinable()) im.thread.join();
    im.server.reset();
}

bool SocialServer::running() const { return impl_->server && impl_->server->is_running(); }
int SocialServer::port() const { return impl_->port; }
std::string SocialServer::base() const {
    const bool v6 = impl_->options.host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + impl_->options.host + "]" : impl_->options.host) + ":" +
           std::to_string(impl_->port) + "/";
}
Service& SocialServer::service() { return impl_->service; }

} // namespace social
