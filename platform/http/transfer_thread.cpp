/*
 * Runs HTTP transfers on one helper thread around a curl multi handle. A transfer moves from
 * submitted_ to incoming_, then to running_, or straight to done_ when setup fails, and ends in
 * finished_, where the main thread takes it. The mutex guards submitted_, finished_ and the two
 * flags, while the three middle lists belong to the helper until it is joined. A curl wake-up cuts
 * the helper's sleep short, and a condition variable tells waiters that transfers finished.
 */
#include "platform/http/transfer_thread.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>

namespace platform::http {

namespace {
// Room for the usual handful of requests at once, so that handing transfers
// to and fro allocates nothing.
constexpr size_t kQueueRoom = 16;
// How long the thread sleeps in one wait; a handed-over request or a stop
// wakes it at once, and curl shortens the wait for its own timers.
constexpr int kWaitMs = 1000;
} // namespace

std::unique_ptr<TransferThread> TransferThread::start(const CurlApi& curl, std::string* why) {
    MultiPtr multi(curl.multi_init());
    if (!multi) {
        *why = "cannot create the transfer set";
        return nullptr;
    }
    // std::thread throws std::system_error when the system cannot start a thread. That becomes a
    // null result with a reason here, and unwinding frees the multi handle.
    try {
        return std::make_unique<TransferThread>(curl, std::move(multi));
    } catch (const std::system_error& e) {
        *why = std::string("cannot start the transfer thread: ") + e.what();
        return nullptr;
    }
}

TransferThread::TransferThread(const CurlApi& curl, MultiPtr multi) : curl_(curl), multi_(std::move(multi)) {
    submitted_.reserve(kQueueRoom);
    finished_.reserve(kQueueRoom);
    incoming_.reserve(kQueueRoom);
    running_.reserve(kQueueRoom);
    done_.reserve(kQueueRoom);
    // Started in the body, not the initialiser list: run() locks m_ at once, and m_ and the lists
    // are declared after thread_.
    thread_ = std::thread([this] { run(); });
    pthread_setname_np(thread_.native_handle(), "hoop-http"); // named before the first request goes out
}

TransferThread::~TransferThread() {
    std::vector<std::unique_ptr<Transfer>> left;
    stop(left);
    left.clear(); // the easy handles before the multi handle
}

void TransferThread::submit(std::unique_ptr<Transfer> t) {
    bool wake = false;
    {
        std::lock_guard lock(m_);
        submitted_.push_back(std::move(t));
        // A wake-up already sent takes along everything handed over before
        // the thread collects it (the frame's two heartbeat requests).
        wake = !wakeSent_;
        wakeSent_ = true;
    }
    // Sent outside the lock. If the helper collects the transfer before this call, the wake-up
    // merely ends its next sleep early, costing one extra pass.
    if (wake) curl_.multi_wakeup(multi_.get());
}

void TransferThread::takeFinished(std::vector<std::unique_ptr<Transfer>>& out) {
    std::lock_guard lock(m_);
    out.swap(finished_);
    // Cleared while the lock is held, so this zero cannot overwrite the count of a batch published
    // right after the swap.
    finishedCount_.store(0, std::memory_order_release);
}

void TransferThread::waitForFinished(size_t count, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_);
    // With a count of 3, one finished transfer does not end the wait; three must be in finished_
    // together, or the deadline passes.
    finishedCv_.wait_until(lock, deadline, [&] { return finished_.size() >= count || stop_; });
}

void TransferThread::stop(std::vector<std::unique_ptr<Transfer>>& out) {
    // A second call, such as the destructor's after an explicit stop, finds nothing to join and
    // empty lists.
    if (thread_.joinable()) {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        curl_.multi_wakeup(multi_.get());
        thread_.join();
    }
    // No lock is needed once the helper is joined.
    for (auto* list : {&finished_, &done_, &running_, &incoming_, &submitted_}) {
        for (auto& t : *list)
            out.push_back(std::move(t));
        list->clear();
    }
    finishedCount_.store(0, std::memory_order_release);
}

size_t TransferThread::onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // A body of exactly maxBody bytes passes. With a limit of 100 and 90 bytes held, a chunk of 10
    // is kept and one of 11 ends the transfer.
    if (t->body.size() + n > t->maxBody) {
        t->tooLarge = true;
        return 0; // aborts the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// Returns false when the request cannot be started; run() then passes the transfer to done_ with
// started false, so it still reaches the client.
bool TransferThread::setUp(Transfer& t) {
    CURL* easy = t.easy.get();
    if (t.handleUsed) curl_.easy_reset(easy);
    t.handleUsed = true;
    curl_.easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_.easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
    curl_.easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.totalTimeoutMs);
    curl_.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TransferThread::onData);
    // Curl keeps this address and that of t.error. Both hold while the transfer moves between
    // lists, because the lists move only the owning pointer.
    curl_.easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_.easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    switch (t.kind) {
    case Transfer::Kind::Get: {
        curl_.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_slist* list = nullptr;
        for (const auto& h : t.headerLines) {
            if (h.find_first_of("\r\n") != std::string::npos) continue;
            curl_slist* next = curl_.slist_append(list, h.c_str());
            if (!next) {
                // A failed append leaves the old list intact, and t.headers does not own it yet.
                if (list) curl_.slist_free_all(list);
                return false;
            }
            list = next;
        }
        t.headers.reset(list);
        if (list) curl_.easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        break;
    }
    case Transfer::Kind::Post:
        curl_.easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes. Curl does not copy POSTFIELDS, so
        // postData must stay unchanged until the transfer ends.
        curl_.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postData.size()));
        curl_.easy_setopt(easy, CURLOPT_POSTFIELDS, t.postData.data());
        break;
    case Transfer::Kind::Multipart: {
        t.mime.reset(curl_.mime_init(easy));
        if (!t.mime) return false;
        for (const auto& f : t.fields) {
            curl_mimepart* p = curl_.mime_addpart(t.mime.get());
            curl_.mime_name(p, f.name.c_str());
            curl_.mime_data(p, f.value.data(), f.value.size());
        }
        curl_mimepart* p = curl_.mime_addpart(t.mime.get());
        curl_.mime_name(p, t.file.fieldName.c_str());
        curl_.mime_filename(p, t.file.fileName.c_str());
        curl_.mime_type(p, t.file.contentType.c_str());
        curl_.mime_data(p, t.file.bytes.data(), t.file.bytes.size()); // copied by curl
        curl_.easy_setopt(easy, CURLOPT_MIMEPOST, t.mime.get());
        t.file = FilePart{}; // the bytes live on in the mime part
        break;
    }
    }
    return curl_.multi_add_handle(multi_.get(), easy) == CURLM_OK;
}

void TransferThread::collectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_.multi_info_read(multi_.get(), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(running_.begin(), running_.end(),
                               [&](const auto& t) { return t->easy.get() == msg->easy_handle; });
        if (it == running_.end()) continue;
        Transfer& t = **it;
        // Read before the handle is removed, since removal invalidates msg.
        t.result = msg->data.result;
        if (t.result == CURLE_OK) curl_.easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &t.status);
        curl_.multi_remove_handle(multi_.get(), t.easy.get());
        t.mime.reset();
        t.headers.reset();
        done_.push_back(std::move(*it));
        running_.erase(it);
    }
}

void TransferThread::run() {
    for (;;) {
        {
            std::lock_guard lock(m_);
            if (stop_) break;
            // incoming_ is empty here, so the swap empties submitted_ and the two keep trading
            // storage.
            incoming_.swap(submitted_);
            wakeSent_ = false;
        }
        for (auto& t : incoming_) {
            t->started = setUp(*t);
            (t->started ? running_ : done_).push_back(std::move(t));
        }
        incoming_.clear();
        if (!running_.empty()) {
            int running = 0;
            curl_.multi_perform(multi_.get(), &running);
            collectFinished();
        }
        if (!done_.empty()) {
            {
                std::lock_guard lock(m_);
                for (auto& t : done_)
                    finished_.push_back(std::move(t));
                // Counts the whole list, not just this batch: one transfer still untaken plus two
                // new ones gives 3.
                finishedCount_.store(finished_.size(), std::memory_order_release);
            }
            done_.clear();
            finishedCv_.notify_all();
        }
        // Sleeps even with no transfer running. A wake-up sent before this call is not lost; it
        // makes the call return at once.
        curl_.multi_poll(multi_.get(), nullptr, 0, kWaitMs, nullptr);
    }
    // Stopping: the transfers still running leave the set, unfinished.
    for (auto& t : running_) {
        // Detached before the mime parts and headers it points to are freed.
        curl_.multi_remove_handle(multi_.get(), t->easy.get());
        t->mime.reset();
        t->headers.reset();
    }
}

} // namespace platform::http
