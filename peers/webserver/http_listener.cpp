#include "peers/webserver/http_listener.h"

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <sys/socket.h>
#include <thread>

namespace webserver {
namespace {

// httplib's listening socket is created with a backlog of 5; many clients
// connecting at once would see refused or retried connections. The socket is
// reachable from a subclass only.
class Server : public httplib::Server {
public:
    void raiseBacklog() {
        const auto fd = svr_sock_.load();
        if (fd != INVALID_SOCKET) ::listen(fd, SOMAXCONN);
    }
};

constexpr const char* kTooLarge = "ERROR request too large\n";

} // namespace

struct HttpListener::Impl {
    HttpHandler handler;
    ListenerConfig config;
    std::unique_ptr<Server> server;
    std::thread thread;
    int port = 0;

    void answer(httplib::Response& res, const HttpAnswer& a) {
        res.status = a.status;
        res.set_content(a.body, a.contentType);
    }

    void post(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        HttpExchange ex{"POST", req.path, req.get_header_value("Content-Type"), {}};
        bool tooLarge = false;
        std::size_t received = 0;
        auto within = [&](std::size_t n) {
            received += n;
            if (received > config.maxBodyBytes) tooLarge = true;
            return !tooLarge;
        };
        bool ok;
        if (req.is_multipart_form_data()) {
            // No script takes a multipart body yet: read it to keep the
            // connection in step, then refuse it.
            ok = reader([](const httplib::MultipartFormData&) { return true; },
                        [&](const char*, std::size_t n) { return within(n); });
            if (ok && !tooLarge) {
                answer(res, {415, "ERROR unsupported content type\n"});
                return;
            }
        } else {
            ok = reader([&](const char* data, std::size_t n) {
                if (!within(n)) return false;
                ex.body.append(data, n);
                return true;
            });
        }
        if (tooLarge || res.status == 413) {
            answer(res, {413, kTooLarge});
            res.set_header("Connection", "close");
            return;
        }
        if (!ok) {
            answer(res, {400, "ERROR bad request\n"});
            return;
        }
        answer(res, handler(ex));
    }
};

HttpListener::HttpListener(HttpHandler handler, ListenerConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    impl_->config = config;
}

HttpListener::~HttpListener() { stop(); }

bool HttpListener::start(const std::string& host, int port, std::string* error) {
    if (running()) return true;
    Impl& im = *impl_;
    im.server = std::make_unique<Server>();
    Server& s = *im.server;
    const int threads = im.config.threads > 0 ? im.config.threads : 1;
    // httplib takes ownership of the queue it is given.
    s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(100);
    s.set_payload_max_length(im.config.maxBodyBytes);
    s.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            res.set_content("ERROR " + std::to_string(res.status) + "\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("ERROR server problem\n", "text/plain; charset=utf-8");
    });
    s.Post(".*", [&im](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { im.post(req, res, reader); });
    s.Get(".*", [&im](const httplib::Request& req, httplib::Response& res) {
        im.answer(res, im.handler(HttpExchange{"GET", req.path, {}, {}}));
    });

    const int bound = port == 0 ? s.bind_to_any_port(host) : (s.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port);
        im.server.reset();
        return false;
    }
    s.raiseBacklog();
    im.port = bound;
    im.thread = std::thread([&s] { s.listen_after_bind(); });
    // Until the accept loop runs, a stop() would be lost.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!s.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!s.is_running()) {
        if (error) *error = "the HTTP server did not start";
        stop();
        return false;
    }
    return true;
}

void HttpListener::stop() {
    Impl& im = *impl_;
    if (!im.server) return;
    im.server->stop();
    if (im.thread.joinable()) im.thread.join();
    im.server.reset();
}

bool HttpListener::running() const { return impl_->server && impl_->server->is_running(); }

int HttpListener::port() const { return impl_->port; }

} // namespace webserver
