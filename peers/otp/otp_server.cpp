#include "peers/otp/otp_server.h"

#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <sys/socket.h>
#include <thread>

#include "peers/otp/otp_service.h"

namespace otp {

struct OtpServer::Impl {
    Options options;
    std::shared_ptr<const peers::Clock> clock;
    SessionBook sessions;
    Service service;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    Impl(Options o, std::shared_ptr<const peers::Clock> c)
        : options(std::move(o)), clock(c ? std::move(c) : std::make_shared<peers::SteadyClock>()),
          sessions(*clock, options.hashPrefix, options.rules),
          service(sessions, {options.appId, options.secretKey, options.hashPrefix, options.checkSecret}) {}

    void serve(const httplib::Request& req, httplib::Response& res) {
        const Reply reply =
            service.handle({req.method, req.path, req.get_header_value("Content-Type"), req.body});
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
        if (reply.contentType.rfind("text/html", 0) == 0)
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
        res.set_header("Cache-Control", "no-store");
    }
};

OtpServer::OtpServer(Options options, std::shared_ptr<const peers::Clock> clock)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(clock))) {}

OtpServer::~OtpServer() { stop(); }

bool OtpServer::start(std::string* error) {
    if (running()) return true;
    Impl& im = *impl_;
    im.server = std::make_unique<httplib::Server>();
    httplib::Server& s = *im.server;
    s.new_task_queue = [n = std::max(1, im.options.threads)] { return new httplib::ThreadPool(n); };
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // One byte over the service's own limit, so the service says what is wrong.
    s.set_payload_max_length(kMaxBodyBytes + 1);
    s.set_read_timeout(5, 0);
    s.set_keep_alive_timeout(2); // an idle browser connection holds a pool thread
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("{\"Result\":\"500\",\"Message\":\"server problem\"}", "application/json");
    });
    s.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            res.set_content("{\"Result\":\"400\",\"Message\":\"bad request\"}", "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }));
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
    im.port = bound;
    const bool v6 = im.options.host.find(':') != std::string::npos;
    im.service.setPublicBase("http://" + (v6 ? "[" + im.options.host + "]" : im.options.host) + ":" +
                             std::to_string(bound) + "/");
    im.thread = std::thread([&s] { s.listen_after_bind(); });
    // Until the accept loop runs, a stop() would be lost.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!s.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (!s.is_running()) {
        if (error) *error = "the HTTP server did not start";
        stop();
        return false;
    }
    return true;
}

void OtpServer::stop() {
    Impl& im = *impl_;
    if (!im.server) return;
    im.server->stop();
    if (im.thread.joinable()) im.thread.join();
    im.server.reset();
}

bool OtpServer::running() const { return impl_->server && impl_->server->is_running(); }

int OtpServer::port() const { return impl_->port; }

std::string OtpServer::base() const { return impl_->service.publicBase(); }

SendOutcome OtpServer::send(const std::string& number) { return impl_->sessions.sendLast(number); }

} // namespace otp
