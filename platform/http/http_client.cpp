#include "platform/http/http_client.h"

#include "platform/text/hex.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/http/curl_library.h"

namespace platform::http {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

void appendPercentEncoded(std::string& out, std::string_view text) {
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            platform::text::appendHexByte(out, c, platform::text::HexCase::Upper);
        }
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
    // One request with its handle and buffers. Once delivered it waits among
    // the spares and serves a later request: its easy handle, body buffers
    // and (when no awaitable holds it any more) its state are reused, so a
    // steady stream of requests allocates little.
    struct Transfer {
        std::shared_ptr<RequestState> state;
        MimePtr mime;     // freed after the request that sends it
        SlistPtr headers; // the same
        EasyPtr easy;
        std::string body;
        std::string postData;
        char error[CURL_ERROR_SIZE] = {};
        bool tooLarge = false;
        size_t maxBody = 0;
    };
    // Spare transfers kept for reuse; more are freed.
    static constexpr size_t kSpares = 8;

    const CurlApi* curl = nullptr; // set with the multi handle, at the first request
    MultiPtr multi;
    Limits limits;
    // Started and not delivered yet (a handful at most: found by a scan).
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::vector<std::unique_ptr<Transfer>> spares;
    // Transfers curl has finished but the frame has not delivered yet.
    std::vector<std::pair<CURL*, CURLcode>> finished;

    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->body.size() + n > t->maxBody) {
            t->tooLarge = true;
            return 0; // aborts the transfer with a write error
        }
        t->body.append(data, n);
        return n;
    }

    PendingReply fail(const std::string& why) {
        auto s = std::make_shared<RequestState>();
        s->done = true;
        s->reply.error = why;
        return PendingReply(s);
    }

    // Loads libcurl and creates the multi handle on the first request.
    bool ensureMulti(std::string* why) {
        if (multi) return true;
        if (!curl) curl = curlApi(why);
        if (!curl) return false;
        multi.reset(curl->multi_init());
        if (!multi) *why = "cannot create the transfer set";
        return multi != nullptr;
    }

    // A spare transfer made ready for a new request, or a new one.
    std::unique_ptr<Transfer> acquire() {
        std::unique_ptr<Transfer> t;
        if (!spares.empty()) {
            t = std::move(spares.back());
            spares.pop_back();
            curl->easy_reset(t->easy.get());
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
        t->tooLarge = false;
        t->maxBody = limits.maxBodyBytes;
        return t;
    }

    template <class Setup> PendingReply begin(const std::string& url, const Setup& setup) {
        std::string why;
        if (!ensureMulti(&why)) return fail("http client not available: " + why);
        auto t = acquire();
        if (!t) return fail("cannot create a request");
        CURL* easy = t->easy.get();
        curl->easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onData);
        curl->easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
        if (!setup(easy, *t) || curl->multi_add_handle(multi.get(), easy) != CURLM_OK) {
            recycle(std::move(t));
            return fail("cannot start the request");
        }
        PendingReply reply(t->state);
        transfers.push_back(std::move(t));
        // Start connecting and sending now rather than at the next frame.
        perform();
        return reply;
    }

    // Lets curl move every transfer on and collects the finished ones.
    void perform() {
        if (!multi || transfers.empty()) return;
        int running = 0;
        curl->multi_perform(multi.get(), &running);
        int left = 0;
        while (CURLMsg* m = curl->multi_info_read(multi.get(), &left))
            if (m->msg == CURLMSG_DONE) finished.emplace_back(m->easy_handle, m->data.result);
    }

    // Keeps a transfer taken out of the set for a later request.
    void recycle(std::unique_ptr<Transfer> t) {
        t->mime.reset();
        t->headers.reset();
        if (spares.size() < kSpares) spares.push_back(std::move(t));
    }

    // Takes a transfer out of the set.
    void remove(size_t index) {
        std::unique_ptr<Transfer> t = std::move(transfers[index]);
        transfers.erase(transfers.begin() + static_cast<std::ptrdiff_t>(index));
        curl->multi_remove_handle(multi.get(), t->easy.get());
        recycle(std::move(t));
    }

    void deliver() {
        for (size_t f = 0; f < finished.size(); ++f) {
            auto [easy, code] = finished[f];
            size_t i = 0;
            while (i < transfers.size() && transfers[i]->easy.get() != easy)
                ++i;
            if (i == transfers.size()) continue;
            Transfer& t = *transfers[i];
            Reply& r = t.state->reply;
            if (code == CURLE_OK) {
                long status = 0;
                curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                r.ok = true;
                r.status = static_cast<int>(status);
                // Handed over without a copy; the buffer the reply had goes
                // back to the transfer for its next body.
                r.body.swap(t.body);
            } else if (t.tooLarge) {
                r.error = "response body too large";
            } else {
                r.error = t.error[0] ? std::string(t.error) : std::string(curl->easy_strerror(code));
            }
            t.state->done = true;
            remove(i);
        }
        finished.clear();
    }

    void poll(int timeoutMs) {
        if (multi) curl->multi_poll(multi.get(), nullptr, 0, timeoutMs, nullptr);
    }
};

HttpClient::HttpClient(Limits limits) : impl_(std::make_unique<Impl>()) { impl_->limits = limits; }

HttpClient::~HttpClient() {
    // Give requests still in flight (the logout at quit) a brief chance to
    // reach the server; nothing waits for their replies.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (inFlight() && std::chrono::steady_clock::now() < until) {
        impl_->perform();
        impl_->poll(10);
    }
    while (!impl_->transfers.empty()) {
        Impl::Transfer& t = *impl_->transfers.back();
        t.state->reply.error = "client closed";
        t.state->done = true;
        impl_->remove(impl_->transfers.size() - 1);
    }
    impl_->spares.clear(); // before the multi handle they were used with
}

namespace {
// The body is the transfer's own buffer: curl reads it while the request runs.
void setPostBody(const CurlApi& c, CURL* easy, const std::string& body) {
    c.easy_setopt(easy, CURLOPT_POST, 1L);
    c.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    c.easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
}
} // namespace

PendingReply HttpClient::post(const std::string& url, const Form& form) {
    return impl_->begin(url, [&](CURL* easy, Impl::Transfer& t) {
        t.postData.clear();
        appendEncodedForm(t.postData, form);
        setPostBody(*impl_->curl, easy, t.postData);
        return true;
    });
}

PendingReply HttpClient::postEncoded(const std::string& url, std::string_view body) {
    return impl_->begin(url, [&](CURL* easy, Impl::Transfer& t) {
        t.postData.assign(body);
        setPostBody(*impl_->curl, easy, t.postData);
        return true;
    });
}

PendingReply HttpClient::postMultipart(const std::string& url, const Form& fields, FilePart file) {
    return impl_->begin(url, [&](CURL* easy, Impl::Transfer& t) {
        const CurlApi& c = *impl_->curl;
        t.mime.reset(c.mime_init(easy));
        if (!t.mime) return false;
        for (const auto& f : fields) {
            curl_mimepart* p = c.mime_addpart(t.mime.get());
            c.mime_name(p, f.name.c_str());
            c.mime_data(p, f.value.data(), f.value.size());
        }
        curl_mimepart* p = c.mime_addpart(t.mime.get());
        c.mime_name(p, file.fieldName.c_str());
        c.mime_filename(p, file.fileName.c_str());
        c.mime_type(p, file.contentType.c_str());
        c.mime_data(p, file.bytes.data(), file.bytes.size()); // copied by curl
        c.easy_setopt(easy, CURLOPT_MIMEPOST, t.mime.get());
        return true;
    });
}

PendingReply HttpClient::get(const std::string& url) {
    return impl_->begin(url, [this](CURL* easy, Impl::Transfer&) {
        impl_->curl->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return true;
    });
}

PendingReply HttpClient::get(const std::string& url, const std::vector<std::string>& headers) {
    return impl_->begin(url, [&](CURL* easy, Impl::Transfer& t) {
        const CurlApi& c = *impl_->curl;
        c.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_slist* list = nullptr;
        for (const auto& h : headers) {
            if (h.find_first_of("\r\n") != std::string::npos) continue;
            curl_slist* next = c.slist_append(list, h.c_str());
            if (!next) {
                if (list) c.slist_free_all(list);
                return false;
            }
            list = next;
        }
        t.headers.reset(list);
        if (list) c.easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        return true;
    });
}

size_t HttpClient::pending() const { return impl_->transfers.size(); }

void HttpClient::closeIdleConnections(double waitSeconds) {
    if (waitSeconds > 0) waitForProgress(waitSeconds);
    poll();
    // The next request creates a fresh multi handle (and fresh easy handles).
    if (impl_->transfers.empty()) {
        impl_->spares.clear();
        impl_->multi.reset();
    }
}

void HttpClient::poll() {
    impl_->perform();
    impl_->deliver();
}

bool HttpClient::inFlight() const {
    // Finished transfers wait only for the next frame's delivery.
    return impl_->transfers.size() > impl_->finished.size();
}

void HttpClient::waitForProgress(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, seconds));
    for (;;) {
        impl_->perform();
        if (!inFlight()) return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        impl_->poll(static_cast<int>(std::min<long long>(left.count(), 1000)));
    }
}

} // namespace platform::http
