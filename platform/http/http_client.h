// The app's HTTP client: form posts (URL-encoded, fields in order), one kind
// of multipart upload and GET downloads. Requests run side by side on a
// helper thread of the client, started at the first request: the main thread
// only hands a described request over, and the engine polls the client once
// at the start of every frame (it is an I/O source), which completes the
// requests that finished, in the order they finished, on the main thread. A
// routine waits for its reply with
//     auto reply = co_await http.post(url, form);
// Nothing here blocks a frame. A refused connection, a reset or a time-out
// completes the request with an error instead of a body.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io_source.h"
#include "engine/routine.h"

namespace platform::http {

struct Field {
    std::string name;
    std::string value;
};
// Form fields in the order they are sent.
using Form = std::vector<Field>;

struct Reply {
    bool ok = false;   // the exchange completed (any HTTP status)
    int status = 0;    // HTTP status code when ok
    std::string body;  // response body when ok
    std::string error; // what went wrong when not ok
};

// One file part of a multipart upload.
struct FilePart {
    std::string fieldName;
    std::string fileName;
    std::string contentType = "application/octet-stream";
    std::string bytes;
};

struct Limits {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    size_t maxBodyBytes = 8u << 20; // a longer body fails the request
};

// The shared state of one request; the awaitable and the client both hold it,
// so either may go away first. Once only the client holds it, the client
// reuses it (and the reply's storage) for a later request.
struct RequestState {
    bool done = false;
    Reply reply;
};

// Awaited inside an engine routine; resumes with the Reply.
class PendingReply {
public:
    explicit PendingReply(std::shared_ptr<RequestState> s) : state_(std::move(s)) {}
    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(engine::Routine::Handle h) noexcept {
        h.promise().wait = engine::WaitKind::Poll;
        h.promise().poll = &isDone;
        h.promise().pollContext = state_.get();
    }
    Reply await_resume() { return std::move(state_->reply); }

    bool done() const { return state_->done; }
    // The reply in place, valid while this object lives (no copy of the body).
    const Reply& peek() const { return state_->reply; }

private:
    static bool isDone(void* s) { return static_cast<RequestState*>(s)->done; }
    std::shared_ptr<RequestState> state_;
};

class HttpClient final : public engine::IoSource {
public:
    explicit HttpClient(Limits limits = {});
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POST with content type application/x-www-form-urlencoded.
    PendingReply post(const std::string& url, const Form& form);
    // The same with the body already encoded (copied into the request's own
    // buffer, which later requests reuse).
    PendingReply postEncoded(const std::string& url, std::string_view body);
    // POST multipart/form-data with the fields and one file part.
    PendingReply postMultipart(const std::string& url, const Form& fields, FilePart file);
    PendingReply get(const std::string& url);
    // GET with extra header lines ("Authorization: ..."); lines holding a
    // line break are not sent.
    PendingReply get(const std::string& url, const std::vector<std::string>& headers);

    // Requests not completed yet.
    size_t pending() const;
    // Lets requests in flight finish (for up to `waitSeconds`; their replies
    // are delivered now), then closes the connections kept open for reuse
    // unless a request is still running. A server that stops waits for the
    // connections its clients keep open.
    void closeIdleConnections(double waitSeconds = 0);

    void poll() override;
    bool inFlight() const override;
    void waitForProgress(double seconds) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The form as a URL-encoded body: name=value pairs joined by "&", every byte
// other than letters, digits and "-._~" written as %XX (a space as %20).
std::string encodeForm(const Form& form);
std::string percentEncode(const std::string& text);
// The same, appended to a buffer the caller keeps (no allocation once it is
// large enough).
void appendEncodedForm(std::string& out, const Form& form);
void appendPercentEncoded(std::string& out, std::string_view text);

// Writes a URL-encoded body field by field into a buffer the caller keeps:
//     FormWriter(body).add("GID", gid).add("hash", hash);
class FormWriter {
public:
    // Starts a new body (the buffer keeps its storage).
    explicit FormWriter(std::string& out) : out_(out) { out_.clear(); }
    FormWriter& add(std::string_view name, std::string_view value);

private:
    std::string& out_;
};

} // namespace platform::http
