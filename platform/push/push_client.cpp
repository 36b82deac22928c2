/*
 * Keeps a push device registered and polled on a helper thread, and hands what arrives to the app
 * from the main thread. The helper leaves log lines, ids and one batch of notifications in Worker;
 * poll() takes them out under the mutex and calls the app with the mutex released. endInit() and
 * any required consent arm the start, and the next poll() launches the thread. After a batch the
 * helper blocks until poll() has run the handlers, and only then moves its cursor. The destructor
 * sets the stop flag, wakes the helper wherever it waits, and joins it.
 */
#include "platform/push/push_client.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/http/curl_library.h"
#include "platform/http/http_client.h"
#include "platform/store/atomic_file.h"

namespace platform::push {

namespace {

// Cap on one reply's body, 1,048,576 bytes; request() aborts the transfer beyond it, so a runaway
// reply cannot fill memory.
constexpr size_t kMaxReplyBytes = 1u << 20;

// A 404 still arrives with ok true, so callers test the status themselves. When ok is false, error
// holds the reason and body is empty.
struct Exchange {
    bool ok = false; // a complete HTTP exchange (any status)
    long status = 0;
    std::string body;
    std::string error;
};

// The cursor is sent as "after" in the next poll. It moves forward only once a batch has been
// handed over, and goes back to 0 when the service refuses it.
struct Device {
    std::string playerId;
    std::string pushToken;
    uint64_t cursor = 0;
};

// Gives nothing for an empty path, an unreadable file, broken JSON or a missing or mistyped field.
// run() then registers afresh, so a damaged file costs a new registration, not a failed start.
std::optional<Device> readState(const std::filesystem::path& file) {
    if (file.empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, malformed text parses to a discarded value, which the
    // is_object() test below rejects.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || !j.contains("token") ||
        !j["token"].is_string() || !j.contains("cursor") || !j["cursor"].is_number_unsigned())
        return std::nullopt;
    Device d{j["id"].get<std::string>(), j["token"].get<std::string>(), j["cursor"].get<uint64_t>()};
    if (d.playerId.empty() || d.pushToken.empty()) return std::nullopt;
    return d;
}

} // namespace

// The helper thread and what it shares with the main thread.
struct PushClient::Worker {
    // Settings and application id are filled in before the thread starts and left alone
    // afterwards, so the helper reads them without the mutex.
    ClientSettings settings;
    std::string appId;
    std::thread thread;
    mutable std::mutex m;
    // Serves three waits: the helper's retry pause, its wait for a batch to be handed over, and
    // the main thread's waitForProgress(). Hence notify_all throughout: waking a single waiter
    // could pick the wrong one.
    std::condition_variable cv;
    bool stop = false;
    // Shared under `m`.
    bool registering = false;
    // The main thread's view of the ids. run() works on its own copy and mirrors changes here
    // under the mutex.
    std::optional<Device> device;
    // Set by the first poll() that sees ids, so the subscription observers are told of them once.
    bool idsKnownToMain = false;
    std::vector<Notification> batch; // received, not yet handed over
    uint64_t batchCursor = 0;
    // True from the moment a batch is stored until the app's handlers have returned, not merely
    // until poll() has taken the batch.
    bool batchWaiting = false;
    std::vector<std::string> logLines;
    http::MultiPtr multi; // created by the helper thread, woken by stop()

    void run();
    Exchange request(const std::string& url, const std::string* postBody, const std::string& auth,
                     long timeoutSeconds);
    bool sleepFor(double seconds); // false when stopping
    // Queues a line for poll(), since the log sink belongs to the main thread. It locks the mutex
    // itself, so the caller must not hold it.
    void note(std::string line) {
        std::lock_guard lock(m);
        logLines.push_back(std::move(line));
    }
    // A failed write is only logged; the run goes on with the values in memory. Mode 0600 keeps
    // the file, which holds the push token, to its owner.
    void saveState(const Device& d) {
        if (settings.stateFile.empty()) return;
        nlohmann::json j{{"id", d.playerId}, {"token", d.pushToken}, {"cursor", d.cursor}};
        std::string error;
        if (!store::writeFileAtomically(settings.stateFile, j.dump(), 0600, &error))
            note("push state not saved: " + error);
    }
};

// The predicate ignores wake-ups meant for other waiters, and returns at once if stop was set
// before the wait began.
bool PushClient::Worker::sleepFor(double seconds) {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stop; });
    return !stop;
}

// Runs one exchange to its end on the helper thread: a GET, or a POST when postBody is given. The
// easy handle is new for each call, while the multi handle is made by the first call and reused.
Exchange PushClient::Worker::request(const std::string& url, const std::string* postBody,
                                     const std::string& auth, long timeoutSeconds) {
    Exchange x;
    std::string why;
    const http::CurlApi* api = http::curlApi(&why);
    if (!api) {
        x.error = why;
        return x;
    }
    http::EasyPtr easy(api->easy_init());
    if (!easy) {
        x.error = "curl_easy_init failed";
        return x;
    }
    CURL* h = easy.get();
    struct Sink {
        std::string* body;
        bool tooLong = false;
    } sink{&x.body};
    // libcurl needs a plain function pointer, hence the unary plus. Returning fewer bytes than
    // offered makes it abort the transfer; tooLong remembers why, as its own error would speak
    // only of a failed write.
    auto write = +[](char* p, size_t size, size_t n, void* ctx) -> size_t {
        auto* s = static_cast<Sink*>(ctx);
        if (s->body->size() + size * n > kMaxReplyBytes) {
            s->tooLong = true;
            return 0;
        }
        s->body->append(p, size * n);
        return size * n;
    };
    api->easy_setopt(h, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process with
    // several threads.
    api->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    api->easy_setopt(h, CURLOPT_TIMEOUT, timeoutSeconds);
    api->easy_setopt(h, CURLOPT_WRITEFUNCTION, write);
    api->easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_slist* headers = api->slist_append(nullptr, "Content-Type: application/json");
    if (!auth.empty()) headers = api->slist_append(headers, ("Authorization: " + auth).c_str());
    // libcurl keeps the pointer and does not copy the list, so this owner must live until the
    // transfer ends.
    http::SlistPtr headerList(headers);
    api->easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (postBody) {
        // The body is not copied either: the caller's string must stay alive and unchanged for the
        // whole call.
        api->easy_setopt(h, CURLOPT_POSTFIELDS, postBody->c_str());
        api->easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
    }
    // Through the multi interface, so that stop() can wake a held poll at once.
    {
        // The stop test and the creation of the multi handle share one lock with the destructor.
        // Either stop is seen here, or the destructor finds the handle and wakes it; without that,
        // a stop could slip between and go unnoticed by the coming wait.
        std::lock_guard lock(m);
        if (stop) {
            x.error = "stopped";
            return x;
        }
        if (!multi) multi.reset(api->multi_init());
        if (!multi) {
            x.error = "curl_multi_init failed";
            return x;
        }
    }
    api->multi_add_handle(multi.get(), h);
    CURLcode rc = CURLE_OK;
    bool done = false;
    while (!done) {
        int running = 0;
        api->multi_perform(multi.get(), &running);
        int queued = 0;
        // multi_perform does not block, and its return value does not tell how a transfer went;
        // the result comes in a DONE message.
        while (CURLMsg* msg = api->multi_info_read(multi.get(), &queued))
            if (msg->msg == CURLMSG_DONE) {
                rc = msg->data.result;
                done = true;
            }
        if (done) break;
        {
            std::lock_guard lock(m);
            if (stop) {
                // Borrows an error code so that a stop leaves through the ordinary failure path.
                // The caller's sleepFor() then returns false at once and ends the thread.
                rc = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
        }
        // Sleeps until the socket has work, a second passes or the destructor wakes it. A wake-up
        // sent just before this call is kept and ends it immediately.
        api->multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    // Detached before the easy handle is freed, so the multi handle can serve the next request.
    api->multi_remove_handle(multi.get(), h);
    if (rc != CURLE_OK) {
        x.error = sink.tooLong ? "reply too long" : api->easy_strerror(rc);
        // Drops a partial body, so a cut reply is never parsed.
        x.body.clear();
        return x;
    }
    api->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &x.status);
    x.ok = true;
    return x;
}

// Each turn does one exchange: a registration while dev is empty, a poll otherwise. Failed
// exchanges pause for retrySeconds before the next turn. dev belongs to this thread; the mutex is
// needed only for its mirror and the flags.
void PushClient::Worker::run() {
    std::optional<Device> dev = readState(settings.stateFile);
    {
        std::lock_guard lock(m);
        device = dev;
        registering = !dev; // set from the start, so the first frames already wait for it
    }
    // Releases a main thread already in waitForProgress() when the state file supplied the ids.
    cv.notify_all();
    while (true) {
        {
            std::lock_guard lock(m);
            if (stop) return;
        }
        if (!dev) {
            {
                std::lock_guard lock(m);
                // Already true on the first turn; this matters for later attempts, after a failure
                // or a forgotten device.
                registering = true;
            }
            const std::string body = nlohmann::json{{"app_id", appId}}.dump();
            Exchange x = request(settings.base + "api/v1/players", &body, "", 10);
            std::optional<Registration> r;
            if (x.ok && x.status == 200) r = parseRegistration(x.body);
            {
                // Flag and ids change under one lock, so the main thread cannot see a successful
                // registration as finished while its ids are absent. After a failure the flag
                // stays down during the pause, so nobody waits through it.
                std::lock_guard lock(m);
                registering = false;
                if (r) device = dev = Device{r->playerId, r->pushToken, 0};
            }
            cv.notify_all();
            if (!r) {
                // A 200 whose body parseRegistration() rejects ends here too, logged as "HTTP
                // 200".
                note("push registration failed: " + (x.ok ? "HTTP " + std::to_string(x.status) : x.error));
                if (!sleepFor(settings.retrySeconds)) return;
                continue;
            }
            saveState(*dev);
            note("push device registered as " + dev->playerId);
            continue;
        }
        // With cursor 7 and a wait of 25 the address ends in "/notifications?after=7&wait=25".
        const std::string url = settings.base + "api/v1/players/" + http::percentEncode(dev->playerId) +
                                "/notifications?after=" + std::to_string(dev->cursor) +
                                "&wait=" + std::to_string(settings.pollWaitSeconds);
        // The timeout covers the time the service holds the poll, so it must exceed it: 25 + 10 =
        // 35 seconds by default. With less, every quiet poll would count as a failure.
        Exchange x = request(url, nullptr, "Bearer " + dev->pushToken, settings.pollWaitSeconds + 10);
        if (!x.ok) {
            note("push poll failed: " + x.error);
            if (!sleepFor(settings.retrySeconds)) return;
            continue;
        }
        if (x.status == 404 || x.status == 401) {
            // The service no longer knows this device (a fresh service): register again.
            note("push service does not know device " + dev->playerId + " (HTTP " + std::to_string(x.status) +
                 ")");
            dev.reset();
            continue;
        }
        if (x.status == 400) {
            // The cursor is beyond what the service handed out: it lost its notifications.
            note("push cursor " + std::to_string(dev->cursor) + " refused; polling from the start");
            dev->cursor = 0;
            // Saved at once, so a restart does not send the refused cursor again.
            saveState(*dev);
            continue;
        }
        std::optional<Batch> b;
        // Any other status leaves the batch empty and takes the same path as an unreadable 200.
        if (x.status == 200) b = parseBatch(x.body, dev->cursor);
        if (!b) {
            note("push poll answered HTTP " + std::to_string(x.status) + " without a readable batch");
            if (!sleepFor(settings.retrySeconds)) return;
            continue;
        }
        if (!b->notifications.empty()) {
            std::unique_lock lock(m);
            batch = std::move(b->notifications);
            batchCursor = b->cursor;
            batchWaiting = true;
            // The wait releases the mutex, letting poll() take the batch. On stop the thread
            // leaves before the cursor moves, so an unhandled batch is not acknowledged.
            cv.wait(lock, [this] { return stop || !batchWaiting; });
            if (stop) return;
        }
        // The next request acknowledges the batch: after notifications 8 and 9 with cursor 9, it
        // asks for after=9. An empty batch moves the cursor as well.
        dev->cursor = b->cursor;
        {
            std::lock_guard lock(m);
            device->cursor = dev->cursor;
        }
        // Written after the handover, so the cursor on disk does not run ahead of what the app
        // received.
        saveState(*dev);
    }
}

PushClient::PushClient(ClientSettings settings) : settings_(std::move(settings)) {
    // Paths are appended directly, so the base must end in a slash. An empty base stays empty,
    // because startWorkerIfReady() tests for it.
    if (!settings_.base.empty() && settings_.base.back() != '/') settings_.base += '/';
}

// The join must come before the multi handle is freed, as the helper may still be inside a
// transfer. The wake-up ends a held poll, the notification ends a pause or a batch wait.
PushClient::~PushClient() {
    if (!worker_) return;
    {
        std::lock_guard lock(worker_->m);
        worker_->stop = true;
        if (worker_->multi) http::curlApi()->multi_wakeup(worker_->multi.get());
    }
    worker_->cv.notify_all();
    worker_->thread.join();
    worker_->multi.reset();
}

void PushClient::setLogLevel(LogLevel logLevel, LogLevel /*visualLevel*/) { logLevel_ = logLevel; }
void PushClient::setLogSink(std::function<void(std::string_view)> sink) { sink_ = std::move(sink); }

void PushClient::log(LogLevel level, const std::string& line) {
    // Levels grow more talkative with their number: at the default Warn, Error passes and Debug
    // does not. The helper's lines are logged as Debug, so they need a higher setting.
    if (sink_ && level != LogLevel::None && level <= logLevel_) sink_(line);
}

void PushClient::setRequiresUserPrivacyConsent(bool required) { consentRequired_ = required; }
void PushClient::provideUserConsent(bool granted) {
    consentGiven_ = granted;
    startWorkerIfReady();
}

void PushClient::init(std::string appId, Handlers handlers) {
    appId_ = std::move(appId);
    handlers_ = std::move(handlers);
    log(LogLevel::Debug, "push client initialised for application " + appId_);
}

void PushClient::endInit() {
    initEnded_ = true;
    startWorkerIfReady();
}

// Consent and endInit() may come in either order, as both call this. workerWanted_ blocks a second
// start until launch, worker_ from then on.
void PushClient::startWorkerIfReady() {
    if (worker_ || workerWanted_ || !initEnded_ || (consentRequired_ && !consentGiven_)) return;
    if (settings_.base.empty()) {
        log(LogLevel::Warn, "push client has no service address; no ids will come");
        return;
    }
    // Notifications are shown by this build itself: permission is granted at once.
    PermissionState before = permission_;
    permission_ = {true, true};
    // Queued rather than called here, so observers added before the next poll() still hear of the
    // change.
    answers_.push_back([this, before] {
        for (auto& o : permissionObservers_)
            o({before, permission_});
    });
    // The helper thread starts at the next poll (the start of a frame), so a
    // start-up that runs no frame neither loads libcurl nor waits for the
    // registration.
    workerWanted_ = true;
}

void PushClient::launchWorker() {
    workerWanted_ = false;
    worker_ = std::make_unique<Worker>();
    worker_->settings = settings_;
    worker_->appId = appId_;
    worker_->registering = true; // until the helper thread has read the state file
    // Started last, once the fields it reads are set. The raw pointer holds because the destructor
    // joins the thread before Worker is freed.
    worker_->thread = std::thread([w = worker_.get()] { w->run(); });
}

void PushClient::setInFocusDisplaying(DisplayMode mode) { displayMode_ = mode; }
DisplayMode PushClient::inFocusDisplaying() const { return displayMode_; }
void PushClient::setPresenter(std::function<void(const Notification&)> present) {
    presenter_ = std::move(present);
}

// Calls the handler at once, on the caller's thread, without going through poll().
void PushClient::open(const Notification& n, std::string actionId) {
    if (handlers_.opened) handlers_.opened(OpenedResult{n, std::move(actionId)});
}
void PushClient::clickInApp(const InAppAction& action) {
    if (handlers_.inAppClicked) handlers_.inAppClicked(action);
}

// A new observer is not told the current state, only changes delivered after it was added.
void PushClient::addPermissionObserver(std::function<void(const StateChange<PermissionState>&)> fn) {
    permissionObservers_.push_back(std::move(fn));
}
void PushClient::addSubscriptionObserver(std::function<void(const StateChange<SubscriptionState>&)> fn) {
    subscriptionObservers_.push_back(std::move(fn));
}
void PushClient::addEmailSubscriptionObserver(
    std::function<void(const StateChange<EmailSubscriptionState>&)> fn) {
    emailObservers_.push_back(std::move(fn));
}
PermissionState PushClient::permissionState() const { return permission_; }
SubscriptionState PushClient::subscriptionState() const { return subscription_; }

void PushClient::idsAvailable(std::function<void(const std::string&, const std::string&)> fn) {
    idsAnswer_ = std::move(fn);
}

void PushClient::addTrigger(const std::string& key, TriggerValue value) { triggers_[key] = std::move(value); }
void PushClient::addTriggers(const std::map<std::string, TriggerValue>& triggers) {
    for (const auto& [k, v] : triggers)
        triggers_[k] = v;
}
void PushClient::removeTriggerForKey(const std::string& key) { triggers_.erase(key); }
void PushClient::removeTriggersForKeys(const std::vector<std::string>& keys) {
    for (const auto& k : keys)
        triggers_.erase(k);
}
std::optional<TriggerValue> PushClient::triggerValueForKey(const std::string& key) const {
    auto it = triggers_.find(key);
    if (it == triggers_.end()) return std::nullopt;
    return it->second;
}
void PushClient::pauseInAppMessages(bool paused) { inAppPaused_ = paused; }

namespace {
int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }
} // namespace

// No request is made: the event is built now, with the time of the call, and given back by the
// next poll().
void PushClient::sendOutcome(const std::string& name, OutcomeAnswer answer) {
    OutcomeEvent e{name, false, 0, now()};
    answers_.push_back([e, answer] {
        if (answer) answer(e);
    });
}

void PushClient::sendUniqueOutcome(const std::string& name, OutcomeAnswer answer) {
    std::optional<OutcomeEvent> e;
    if (std::find(uniqueOutcomesSent_.begin(), uniqueOutcomesSent_.end(), name) ==
        uniqueOutcomesSent_.end()) {
        // Recorded at the call, not at the answer, so a second send in the same frame already
        // counts as a repeat. The list lives in memory and starts empty in each run.
        uniqueOutcomesSent_.push_back(name);
        e = OutcomeEvent{name, true, 0, now()};
    }
    answers_.push_back([e, answer] {
        if (answer) answer(e);
    });
}

void PushClient::sendOutcomeWithValue(const std::string& name, double value, OutcomeAnswer answer) {
    OutcomeEvent e{name, false, value, now()};
    answers_.push_back([e, answer] {
        if (answer) answer(e);
    });
}

void PushClient::poll() {
    // Moved out first, because an answer may send another outcome. That one joins answers_ for the
    // next poll() instead of growing the list being walked.
    auto due = std::move(answers_);
    answers_.clear();
    for (auto& a : due)
        a();
    if (workerWanted_) launchWorker();
    if (!worker_) return;

    std::vector<std::string> lines;
    std::optional<Device> device;
    std::vector<Notification> received;
    bool newIds = false;
    {
        // Only swaps and copies happen under the lock. The callbacks come later, since one that
        // called inFlight() would lock the same mutex again.
        std::lock_guard lock(worker_->m);
        lines.swap(worker_->logLines);
        const bool known = worker_->device.has_value();
        if (known && !worker_->idsKnownToMain) newIds = worker_->idsKnownToMain = true;
        // Copied only when handed on: most frames have nothing to hand.
        if (known && (newIds || idsAnswer_)) device = worker_->device;
        // batchWaiting stays set here, which keeps the helper blocked while the handlers run.
        if (worker_->batchWaiting) received.swap(worker_->batch);
    }
    for (const auto& l : lines)
        log(LogLevel::Debug, l);
    if (newIds) {
        SubscriptionState before = subscription_;
        subscription_ = {true, device->playerId, device->pushToken};
        for (auto& o : subscriptionObservers_)
            o({before, subscription_});
    }
    if (device && idsAnswer_) {
        auto answer = std::move(idsAnswer_);
        // Cleared before the call, so a callback that asks for the ids again keeps its new
        // request.
        idsAnswer_ = nullptr;
        answer(device->playerId, device->pushToken);
    }
    if (received.empty()) return;
    for (const auto& n : received) {
        if (handlers_.received) handlers_.received(n);
        // The mode is read after the received handler, so a change made there already applies to
        // this notification.
        if (displayMode_ == DisplayMode::Notification && presenter_) presenter_(n);
    }
    {
        std::lock_guard lock(worker_->m);
        // Only now may the helper move its cursor and poll again.
        worker_->batchWaiting = false;
    }
    worker_->cv.notify_all();
}

bool PushClient::inFlight() const {
    // What has arrived is handed over by the next poll() anyway; only a
    // registration is an exchange worth waiting for.
    if (!worker_) return false;
    std::lock_guard lock(worker_->m);
    return worker_->registering;
}

void PushClient::waitForProgress(double seconds) {
    if (!worker_) return;
    std::unique_lock lock(worker_->m);
    // Ends on a failed registration as well as a successful one, or when the time runs out.
    worker_->cv.wait_for(lock, std::chrono::duration<double>(seconds),
                         [this] { return !worker_->registering; });
}

} // namespace platform::push
