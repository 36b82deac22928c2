/*
 * Drains the store's undelivered messages into the push service from one background thread. run
 * sleeps until it is woken, a retry falls due or it must stop, then calls pass, which walks the
 * pending messages page by page and turns each send verdict into a change in the store, a hold on
 * the receiver or an early return. The result of the pass decides how long run sleeps next.
 * stopping_ and woken_ are shared with the calling threads under m_, which is not held while a
 * message is being sent.
 */
#include "peers/webserver/message_delivery.h"

#include <algorithm>
#include <set>

#include "peers/webserver/server_time.h"

namespace webserver {

// The store and the clock are kept by reference and must outlive this object. No thread exists
// until start.
MessageDelivery::MessageDelivery(Store& store, const Clock& clock, PushTarget target, DeliveryTiming timing,
                                 Log log)
    : store_(store), clock_(clock), target_(std::move(target)), timing_(timing), log_(std::move(log)) {}

// Destroying a std::thread that is still joinable ends the program, so the join in stop has to
// come first.
MessageDelivery::~MessageDelivery() { stop(); }

void MessageDelivery::start() {
    std::lock_guard lock(m_);
    if (thread_.joinable()) return;
    stopping_ = false;
    // Makes the wait in run pass straight away, so messages left from an earlier run go out
    // without a wake.
    woken_ = true;
    thread_ = std::thread([this] { run(); });
}

void MessageDelivery::stop() {
    {
        std::lock_guard lock(m_);
        if (!thread_.joinable()) return;
        stopping_ = true;
    }
    cv_.notify_all();
    // Joined without holding m_, because run locks it again after a pass and could not finish
    // otherwise.
    thread_.join();
}

void MessageDelivery::wake() {
    {
        std::lock_guard lock(m_);
        woken_ = true;
    }
    cv_.notify_all();
}

void MessageDelivery::note(const std::string& line) const {
    if (log_) log_("push delivery: " + line);
}

void MessageDelivery::run() {
    using Steady = std::chrono::steady_clock;
    std::chrono::milliseconds pause{0};
    bool failing = false;  // the service failed: wakes wait for the pause
    bool retrying = false; // a pass is due at retryAt
    Steady::time_point retryAt{};
    std::unique_lock lock(m_);
    while (true) {
        const auto due = [&] {
            // While the service is failing, a wake only leaves woken_ set and the pause runs its
            // course. After RetryLater failing is false, so a wake cuts the pause short.
            return stopping_ || (woken_ && !failing) || (retrying && Steady::now() >= retryAt);
        };
        if (retrying)
            cv_.wait_until(lock, retryAt, due);
        else
            cv_.wait(lock, due);
        if (stopping_) return;
        // Cleared before the pass, not after it: a wake that comes during the pass stays set and
        // brings another one.
        woken_ = false;
        lock.unlock();
        const PassResult r = pass();
        lock.lock();
        if (r == PassResult::Done) {
            pause = std::chrono::milliseconds{0};
            failing = false;
            retrying = false;
            continue;
        }
        // With the default timing the pauses are 500, 1000, 2000, 4000, 8000 and then 10000 ms; a
        // Done pass starts them over.
        pause = pause.count() == 0 ? timing_.retryFirst : std::min(pause * 2, timing_.retryLongest);
        failing = r == PassResult::ServiceFailing;
        retrying = true;
        retryAt = Steady::now() + pause;
    }
}

MessageDelivery::PassResult MessageDelivery::pass() {
    const std::string tag = store_.deliveryTag();
    if (tag.empty()) {
        note("cannot read the database's delivery tag");
        return PassResult::ServiceFailing;
    }
    PushSender sender(target_, timing_.sendTimeout);
    std::set<std::string> held; // receivers whose next message must wait: order is kept
    bool later = false;
    std::int64_t after = 0;
    while (true) {
        const auto page = store_.pendingDeliveries(after, timing_.page);
        if (!page) {
            note("cannot read the undelivered messages");
            return PassResult::ServiceFailing;
        }
        if (page->empty()) break;
        for (const PendingDelivery& d : *page) {
            // Moved on before any skip below, so the next page starts after held messages too and
            // the walk cannot stall on them.
            after = d.id;
            {
                std::lock_guard lock(m_);
                // The value does not matter here: run sees stopping_ and leaves before it waits
                // again.
                if (stopping_) return PassResult::RetryLater;
            }
            // If message 5 found its receiver's device full, message 9 for the same receiver
            // waits, while message 7 for someone else is still sent.
            if (held.contains(d.receiverGid)) continue;
            std::string detail;
            const SendVerdict v = sender.send({d.pushId, d.text, tag + "-" + std::to_string(d.id)}, &detail);
            switch (v) {
            case SendVerdict::Delivered:
                if (store_.markMessageDelivered(d.id, serverSeconds(clock_.unixSeconds())) ==
                    StoreResult::Error) {
                    note("cannot mark message " + std::to_string(d.id) + " delivered");
                    return PassResult::ServiceFailing;
                }
                lastProblem_.clear();
                break;
            case SendVerdict::IdRefused:
                // Kept in the database: the pass queries leave the player's
                // messages out until another id is reported.
                if (store_.refusePushId(d.receiverGid, d.pushId) == StoreResult::Error)
                    return PassResult::ServiceFailing;
                // The change in the store does not reach the page already in memory, so the
                // player's other messages there are skipped through held.
                held.insert(d.receiverGid);
                note("push id of player " + d.receiverGid + " unknown to the service; waiting for a new one");
                break;
            case SendVerdict::DeviceFull:
                held.insert(d.receiverGid);
                later = true;
                break;
            case SendVerdict::Rejected:
                // The receiver is not held: a message refused for good must not block the ones
                // after it.
                if (store_.refuseMessage(d.id, detail) == StoreResult::Error)
                    return PassResult::ServiceFailing;
                note("message " + std::to_string(d.id) + " refused: " + detail);
                break;
            case SendVerdict::Retry:
                if (detail != lastProblem_) note("service failing, will retry: " + detail);
                lastProblem_ = detail;
                return PassResult::ServiceFailing;
            }
        }
        // A short page is the last one. With a page size of 100, 250 messages take three reads;
        // 200 also take three, the last one empty.
        if (page->size() < timing_.page) break;
    }
    return later ? PassResult::RetryLater : PassResult::Done;
}

} // namespace webserver
