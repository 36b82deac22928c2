#include "platform/http/http_client.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "platform/http/curl_library.h"
#include "platform/http/transfer_thread.h"

namespace platform::http {

namespace {

// Letters, digits and "-._~" go out as they are.
constexpr std::array<bool, 256> kUnreserved = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                    (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    return t;
}();

} // namespace

void appendPercentEncoded(std::string& out, std::string_view text) {
    // Runs of unreserved bytes are appended whole (the heartbeat's values
    // are mostly digits), each other byte as %XX.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    size_t i = 0;
    while (i < text.size()) {
        size_t run = i;
        while (run < text.size() && kUnreserved[static_cast<unsigned char>(text[run])])
            ++run;
        out.append(text.data() + i, run - i);
        if (run == text.size()) break;
        const auto c = static_cast<unsigned char>(text[run]);
        const char escaped[3] = {'%', kDigits[c >> 4], kDigits[c & 15]};
        out.append(escaped, 3);
        i = run + 1;
    }
}

std::string percentEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    appendPercentEncoded(out, text);
    return out;
}

FormWriter& FormWriter::add(std::string_view name, std::string_view value) {
    if (!out_.empty()) out_ += '&';
    appendPercentEncoded(out_, name);
    out_ += '=';
    appendPercentEncoded(out_, value);
    return *this;
}

void appendEncodedForm(std::string& out, const Form& form) {
    const size_t start = out.size();
    for (const auto& f : form) {
        if (out.size() != start) out += '&';
        appendPercentEncoded(out, f.name);
        out += '=';
        appendPercentEncoded(out, f.value);
    }
}

std::string encodeForm(const Form& form) {
    std::string out;
    appendEncodedForm(out, form);
    return out;
}

struct HttpClient::Impl {
    // Spare transfers kept for reuse; more are freed.
    static constexpr size_t kSpares = 8;

    Limits limits;
    const CurlApi* curl = nullptr; // loaded at the first request
    // Started at the first request (and again after closeIdleConnections).
    std::unique_ptr<TransferThread> thread;
    // Finished transfers, kept with their easy handles and buffers (and
    // their states, once no awaitable holds them) for later requests.
    std::vector<std::unique_ptr<Transfer>> spares;
    // Taken from the thread and being delivered (storage traded with it).
    std::vector<std::unique_ptr<Transfer>> delivering;
    // Handed to the thread and not delivered yet.
    size_t outstanding = 0;

    Impl() { delivering.reserve(16); }

    PendingReply fail(const std::string& why) {
        auto s = std::make_shared<RequestState>();
        s->done = true;
        s->reply.error = why;
        return PendingReply(s);
    }

    // Loads libcurl and starts the transfer thread on the first request.
    bool ensureThread(std::string* why) {
        if (thread) return true;
        if (!curl) curl = curlApi(why);
        if (!curl) return false;
        thread = TransferThread::start(*curl, why);
        return thread != nullptr;
    }

    // A spare transfer made ready for a new request, or a new one.
    std::unique_ptr<Transfer> acquire() {
        std::unique_ptr<Transfer> t;
        if (!spares.empty()) {
            t = std::move(spares.back());
            spares.pop_back();
        } else {
            t = std::make_unique<Transfer>();
            t->easy.reset(curl->easy_init());
            if (!t->easy) return nullptr;
        }
        if (t->state && t->state.use_count() == 1) {
            RequestState& s = *t->state;
            s.done = false;
            s.reply.ok = false;
            s.reply.status = 0;
            s.reply.body.clear(); // keeps its storage for the next reply
            s.reply.error.clear();
        } else {
            t->state = std::make_shared<RequestState>();
        }
        t->body.clear();
        t->error[0] = '\0';
        t->started = false;
        t->result = CURLE_OK;
        t->status = 0;
        t->tooLarge = false;
        t->connectTimeoutMs = limits.connectTimeoutMs;
        t->totalTimeoutMs = limits.totalTimeoutMs;
        t->maxBody = limits.maxBodyBytes;
        return t;
    }

    // `describe` fills in the kind and body of the request.
    template <class Describe> PendingReply begin(const std::string& url, const Describe& describe) {
        std::string why;
        if (!ensureThread(&why)) return fail("http client not available: " + why);
        auto t = acquire();
        if (!t) return fail("cannot create a request");
        t->url.assign(url);
        describe(*t);
        PendingReply reply(t->state);
        ++outstanding;
        thread->submit(std::move(t));
        return reply;
    }

    // Keeps a transfer that came back for a later request.
    void recycle(std::unique_ptr<Transfer> t) {
        t->mime.reset();
        t->headers.reset();
        if (spares.size() < kSpares) spares.push_back(std::move(t));
    }

    // Completes the requests the thread finished, in the order it finished them.
    void deliver() {
        if (!thread || thread->finishedCount() == 0) return;
        thread->takeFinished(delivering);
        for (auto& t : delivering) {
            Reply& r = t->state->reply;
            if (!t->started) {
                r.error = "cannot start the request";
            } else if (t->result == CURLE_OK) {
                r.ok = true;
                r.status = static_cast<int>(t->status);
                // Handed over without a copy; the buffer the reply had goes
                // back to the transfer for its next body.
                r.body.swap(t->body);
            } else if (t->tooLarge) {
                r.error = "response body too large";
            } else {
                r.error = t->error[0] ? std::string(t->error) : std::string(curl->easy_strerror(t->result));
            }
            t->state->done = true;
            --outstanding;
            recycle(std::move(t));
        }
        delivering.clear();
    }

    size_t inFlight() const {
        return thread ? outstanding - std::min(outstanding, thread->finishedCount()) : 0;
    }

    // Stops the thread; requests not delivered yet complete with `why`.
    void stopThread(const char* why) {
        if (!thread) return;
        std::vector<std::unique_ptr<Transfer>> left;
        thread->stop(left);
        for (auto& t : left) {
            t->state->reply.error = why;
            t->state->done = true;
        }
        outstanding = 0;
        left.clear();
        spares.clear(); // the easy handles before the multi handle they were used with
        thread.reset();
    }
};

HttpClient::HttpClient(Limits limits) : impl_(std::make_unique<Impl>()) { impl_->limits = limits; }

HttpClient::~HttpClient() {
    // Give requests still in flight (the logout at quit) a brief chance to
    // reach the server; nothing waits for their replies.
    if (impl_->thread && impl_->outstanding > 0)
        impl_->thread->waitForFinished(impl_->outstanding,
                                       std::chrono::steady_clock::now() + std::chrono::milliseconds(250));
    impl_->stopThread("client closed");
}

PendingReply HttpClient::post(const std::string& url, const Form& form) {
    return impl_->begin(url, [&](Transfer& t) {
        t.kind = Transfer::Kind::Post;
        t.postData.clear();
        appendEncodedForm(t.postData, form);
    });
}

PendingReply HttpClient::postEncoded(const std::string& url, std::string_view body) {
    return impl_->begin(url, [&](Transfer& t) {
        t.kind = Transfer::Kind::Post;
        t.postData.assign(body);
    });
}

PendingReply HttpClient::postMultipart(const std::string& url, const Form& fields, FilePart file) {
    return impl_->begin(url, [&](Transfer& t) {
        t.kind = Transfer::Kind::Multipart;
        t.fields = fields;
        t.file = std::move(file);
    });
}

PendingReply HttpClient::get(const std::string& url) {
    return impl_->begin(url, [](Transfer& t) {
        t.kind = Transfer::Kind::Get;
        t.headerLines.clear();
    });
}

PendingReply HttpClient::get(const std::string& url, const std::vector<std::string>& headers) {
    return impl_->begin(url, [&](Transfer& t) {
        t.kind = Transfer::Kind::Get;
        t.headerLines = headers;
    });
}

size_t HttpClient::pending() const { return impl_->outstanding; }

void HttpClient::closeIdleConnections(double waitSeconds) {
    if (waitSeconds > 0) waitForProgress(waitSeconds);
    poll();
    // The next request starts a fresh thread with a fresh multi handle (and
    // fresh easy handles).
    if (impl_->outstanding == 0) impl_->stopThread("client closed");
}

void HttpClient::poll() { impl_->deliver(); }

bool HttpClient::inFlight() const {
    // Finished transfers wait only for the next frame's delivery.
    return impl_->inFlight() > 0;
}

void HttpClient::waitForProgress(double seconds) {
    if (!inFlight()) return;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(std::max(0.0, seconds)));
    impl_->thread->waitForFinished(impl_->outstanding, deadline);
}

} // namespace platform::http
