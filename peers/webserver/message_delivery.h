// The push delivery of stored player messages: one thread of its own (never
// a script worker) hands each undelivered message to the push service for
// the receiver's last reported push id, and marks it delivered only once the
// service has taken it (200 with at least one recipient). The database is
// the queue, read a page at a time, so a backlog costs no memory and
// survives a restart. Each message carries an idempotency key made of the
// database's tag and its id: a send repeated after a slow or cut answer, or
// after a restart between the send and the mark, is taken once.
//
// A message waits while its receiver's push id is "none" (or one the service
// does not know, noted in the database) until the player reports another; a
// message the service refuses as such is noted and never sent again; while
// the service is unreachable or failing, passes are retried with a growing
// pause.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "peers/webserver/clock.h"
#include "peers/webserver/push_sender.h"
#include "peers/webserver/store.h"

namespace webserver {

struct DeliveryTiming {
    std::chrono::milliseconds retryFirst{500};     // the pause after the first failed pass
    std::chrono::milliseconds retryLongest{10000}; // it doubles up to this
    std::chrono::milliseconds sendTimeout{3000};   // connecting, and waiting for an answer
    std::size_t page = 100;                        // messages read from the database at a time
};

class MessageDelivery {
public:
    using Log = std::function<void(const std::string&)>;
    MessageDelivery(Store& store, const Clock& clock, PushTarget target, DeliveryTiming timing, Log log = {});
    ~MessageDelivery(); // stops
    MessageDelivery(const MessageDelivery&) = delete;
    MessageDelivery& operator=(const MessageDelivery&) = delete;

    void start(); // starts the thread, whose first pass runs at once
    void stop();  // lets the send in progress finish, then ends the thread
    // A message was stored or a push id changed: a pass soon (at once,
    // unless the service is failing and its pause is not over).
    void wake();

private:
    enum class PassResult { Done, RetryLater, ServiceFailing };
    void run();
    PassResult pass();
    void note(const std::string& line) const;

    Store& store_;
    const Clock& clock_;
    PushTarget target_;
    DeliveryTiming timing_;
    Log log_;

    std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    bool woken_ = false;
    std::thread thread_;

    std::string lastProblem_; // thread-owned: logged once until it changes
};

} // namespace webserver
