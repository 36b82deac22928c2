// The HTTP side of the server (cpp-httplib stays inside http_listener.cpp):
// listens on a host and port, reads each request body up to a limit and hands
// method, path, content type and body to one handler on the listener's worker
// threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace webserver {

struct HttpExchange {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

struct HttpAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

using HttpHandler = std::function<HttpAnswer(const HttpExchange&)>;

struct ListenerConfig {
    std::size_t maxBodyBytes = 64 * 1024;
    int threads = 64;
};

class HttpListener {
public:
    HttpListener(HttpHandler handler, ListenerConfig config);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds (port 0: an ephemeral port) and serves on its own threads; returns
    // once connections are accepted.
    bool start(const std::string& host, int port, std::string* error);
    // Stops accepting, ends open connections and waits for running handlers.
    void stop();
    bool running() const;
    int port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace webserver
