// The HTTP/1.1 side of the server: listens on a host and port, reads each
// request (head and body) on one event loop and hands method, path, content
// type and body to one handler on a few worker threads.
//
// Slow or idle clients cost no worker: a request reaches a worker only once
// it is complete, it must be complete within a deadline, an idle keep-alive
// connection is closed after a time-out, and one client address may hold
// only so many connections and all workers but one. Pipelined requests are
// answered in order (one request of a connection at a time). Headers other
// than those the framing needs (Range among them) are not looked at.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    // Paths that take a multipart file upload, with their own body cap; it
    // is checked on the head, like the other, before the body is read.
    std::function<bool(std::string_view path)> isUploadPath;
    std::size_t maxUploadBytes = 2 * 1024 * 1024;
    int threads = 4; // workers running the handler
    // From the first byte of a request to its last, and again for writing
    // its reply; a connection that misses it is closed.
    std::chrono::milliseconds requestDeadline{5000};
    std::chrono::milliseconds idleTimeout{5000}; // a kept-alive connection without a request
    int maxPerAddress = 16;                      // open connections of one client address
    int maxConnections = 512;                    // open connections in all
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
