#include "platform/http/http_client.h"

#include "platform/text/hex.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace platform::http {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string percentEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            platform::text::appendHexByte(out, c, platform::text::HexCase::Upper);
        }
    }
    return out;
}

std::string encodeForm(const Form& form) {
    std::string out;
    for (const auto& f : form) {
        if (!out.empty()) out += '&';
        out += percentEncode(f.name);
        out += '=';
        out += percentEncode(f.value);
    }
    return out;
}

struct HttpClient::Impl {
    struct Transfer {
        std::shared_ptr<RequestState> state;
        std::string body;
        std::string postData;
        curl_mime* mime = nullptr;
        char error[CURL_ERROR_SIZE] = {};
        bool tooLarge = false;
        size_t maxBody = 0;
    };

    CURLM* multi = nullptr;
    Limits limits;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    // Transfers curl has finished but the frame has not delivered yet.
    std::deque<std::pair<CURL*, CURLcode>> finished;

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

    PendingReply begin(const std::string& url, const std::function<bool(CURL*, Transfer&)>& setup) {
        if (!multi) return fail("http client not available");
        CURL* easy = curl_easy_init();
        if (!easy) return fail("cannot create a request");
        auto t = std::make_unique<Transfer>();
        t->state = std::make_shared<RequestState>();
        t->maxBody = limits.maxBodyBytes;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
        if (!setup(easy, *t) || curl_multi_add_handle(multi, easy) != CURLM_OK) {
            if (t->mime) curl_mime_free(t->mime);
            curl_easy_cleanup(easy);
            return fail("cannot start the request");
        }
        PendingReply reply(t->state);
        transfers.emplace(easy, std::move(t));
        // Start connecting and sending now rather than at the next frame.
        perform();
        return reply;
    }

    // Lets curl move every transfer on and collects the finished ones.
    void perform() {
        if (!multi || transfers.empty()) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left))
            if (m->msg == CURLMSG_DONE) finished.emplace_back(m->easy_handle, m->data.result);
    }

    void deliver() {
        while (!finished.empty()) {
            auto [easy, code] = finished.front();
            finished.pop_front();
            auto it = transfers.find(easy);
            if (it == transfers.end()) continue;
            Transfer& t = *it->second;
            Reply& r = t.state->reply;
            if (code == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                r.ok = true;
                r.status = static_cast<int>(status);
                r.body = std::move(t.body);
            } else if (t.tooLarge) {
                r.error = "response body too large";
            } else {
                r.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
            }
            t.state->done = true;
            curl_multi_remove_handle(multi, easy);
            if (t.mime) curl_mime_free(t.mime);
            curl_easy_cleanup(easy);
            transfers.erase(it);
        }
    }
};

HttpClient::HttpClient(Limits limits) : impl_(std::make_unique<Impl>()) {
    globalInit();
    impl_->limits = limits;
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Give requests still in flight (the logout at quit) a brief chance to
    // reach the server; nothing waits for their replies.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (inFlight() && std::chrono::steady_clock::now() < until) {
        impl_->perform();
        if (impl_->multi) curl_multi_poll(impl_->multi, nullptr, 0, 10, nullptr);
    }
    for (auto& [easy, t] : impl_->transfers) {
        curl_multi_remove_handle(impl_->multi, easy);
        if (t->mime) curl_mime_free(t->mime);
        curl_easy_cleanup(easy);
        t->state->reply.error = "client closed";
        t->state->done = true;
    }
    impl_->transfers.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

PendingReply HttpClient::post(const std::string& url, const Form& form) {
    std::string body = encodeForm(form);
    return impl_->begin(url, [&](CURL* easy, Impl::Transfer& t) {
        t.postData = std::move(body);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postData.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.postData.data());
        return true;
    });
}

PendingReply HttpClient::postMultipart(const std::string& url, const Form& fields, FilePart file) {
    return impl_->begin(url, [&](CURL* easy, Impl::Transfer& t) {
        t.mime = curl_mime_init(easy);
        if (!t.mime) return false;
        for (const auto& f : fields) {
            curl_mimepart* p = curl_mime_addpart(t.mime);
            curl_mime_name(p, f.name.c_str());
            curl_mime_data(p, f.value.data(), f.value.size());
        }
        curl_mimepart* p = curl_mime_addpart(t.mime);
        curl_mime_name(p, file.fieldName.c_str());
        curl_mime_filename(p, file.fileName.c_str());
        curl_mime_type(p, file.contentType.c_str());
        curl_mime_data(p, file.bytes.data(), file.bytes.size()); // copied by curl
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, t.mime);
        return true;
    });
}

PendingReply HttpClient::get(const std::string& url) {
    return impl_->begin(url, [](CURL* easy, Impl::Transfer&) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return true;
    });
}

size_t HttpClient::pending() const { return impl_->transfers.size(); }

void HttpClient::closeIdleConnections(double waitSeconds) {
    if (waitSeconds > 0) waitForProgress(waitSeconds);
    poll();
    if (!impl_->multi || !impl_->transfers.empty()) return;
    curl_multi_cleanup(impl_->multi);
    impl_->multi = curl_multi_init();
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
        curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 1000)),
                        nullptr);
    }
}

} // namespace platform::http
