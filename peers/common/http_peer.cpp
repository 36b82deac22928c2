/*
 * Runs an HTTP server on a background thread and hands GET and POST requests of any path to one
 * handler. start() configures, binds, launches the accept loop and waits for it to run; stop()
 * ends the loop, joins the thread and drops the server. The handler runs on pool threads, so its
 * calls can overlap.
 */
#include "peers/common/http_peer.h"

#include <algorithm>
#include <chrono>
#include <httplib.h>
#include <sys/socket.h>
#include <thread>

namespace peers {

struct HttpPeer::Impl {
    HttpPeerRules rules;
    Handler handler;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    void serve(const httplib::Request& req, httplib::Response& res) const {
        // The query is cut from the raw target and stays percent-encoded: "/a?x=%20" gives
        // "x=%20".
        const size_t q = req.target.find('?');
        const PeerReply reply =
            handler({req.method, req.path, q == std::string::npos ? "" : req.target.substr(q + 1),
                     req.get_header_value("Authorization"), req.get_header_value("Content-Type"), req.body});
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
        // A prefix match, so "text/html; charset=utf-8" gets the policy too; it blocks scripts and
        // keeps form posts on the same origin.
        if (reply.contentType.rfind("text/html", 0) == 0)
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
        res.set_header("Cache-Control", "no-store");
    }
};

HttpPeer::HttpPeer(HttpPeerRules rules, Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->rules = std::move(rules);
    impl_->handler = std::move(handler);
}

// The thread and the routes hold references into impl_, so they must end before it is destroyed.
HttpPeer::~HttpPeer() { stop(); }

bool HttpPeer::start(const std::string& host, int port, std::string* error,
                     const std::function<void(int port)>& bound) {
    if (running()) return true;
    Impl& im = *impl_;
    im.server = std::make_unique<httplib::Server>();
    httplib::Server& s = *im.server;
    s.new_task_queue = [n = std::max(1, im.rules.threads)] { return new httplib::ThreadPool(n); };
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // A body one byte over maxBodyBytes still reaches the handler; from two bytes over, the
    // library refuses it.
    s.set_payload_max_length(im.rules.maxBodyBytes + 1);
    s.set_read_timeout(5, 0);
    s.set_keep_alive_timeout(2); // an idle browser connection holds a pool thread
    s.set_exception_handler([body = im.rules.serverProblemBody](const httplib::Request&,
                                                                httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(body, "application/json");
    });
    if (!im.rules.badRequestBody.empty())
        s.set_error_handler(httplib::Server::HandlerWithResponse(
            [body = im.rules.badRequestBody](const httplib::Request&, httplib::Response& res) {
                // The library also calls this for error statuses the handler set itself; a reply
                // that has a body keeps it, and only empty ones get the rule's body.
                if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
                res.set_content(body, "application/json");
                return httplib::Server::HandlerResponse::Handled;
            }));
    auto handler = [&im](const httplib::Request& req, httplib::Response& res) { im.serve(req, res); };
    s.Get(".*", handler);
    s.Post(".*", handler);

    const int at = port == 0 ? s.bind_to_any_port(host) : (s.bind_to_port(host, port) ? port : -1);
    if (at <= 0) {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port);
        im.server.reset();
        return false;
    }
    im.port = at;
    // Runs on the caller's thread, with the real port known even when 0 was asked for, before any
    // request is served.
    if (bound) bound(at);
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

void HttpPeer::stop() {
    Impl& im = *impl_;
    if (!im.server) return;
    im.server->stop();
    // The thread uses the server until its listen call returns, so the join must come before the
    // reset.
    if (im.thread.joinable()) im.thread.join();
    im.server.reset();
}

bool HttpPeer::running() const { return impl_->server && impl_->server->is_running(); }

int HttpPeer::port() const { return impl_->port; }

std::string baseUrl(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

} // namespace peers
