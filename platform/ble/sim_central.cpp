/*
 * Plays a BLE central against a simulated hoop in the same process. Calls change the connection
 * and scan state at once, but their callbacks wait in `pending_` or, for confirmed writes, in
 * `writes_`. poll() advances the hoop, notices lost connections, runs what is due and then reports
 * advertisements. Peripheral callbacks carry the epoch they were queued in, and releasing a
 * connection through a disconnect raises `epoch_`, which voids them. initialize() must succeed
 * before scanning or connecting, which are refused otherwise.
 */
#include "platform/ble/sim_central.h"

#include <algorithm>

namespace ble {

SimCentral::SimCentral(engine::Clock& clock, LogSink log, HoopConfig config)
    : hoop_(clock, std::move(config)), log_(std::move(log)) {
    pending_.reserve(64);
    ready_.reserve(64);
    writes_.reserve(64);
    writesReady_.reserve(64);
    // The sink captures `this`, so the destructor has to remove it from the hoop.
    sinkId_ = hoop_.addNotifySink([this](const std::string& value) {
        const Bytes bytes(value.begin(), value.end());
        for (auto& c : connections_) {
            if (!c.isHoop || !c.subscribed || !hoop_.isLive(c.token) || !c.onNotify) continue;
            // The closure owns copies of the callback, address and bytes, because the connection
            // may be replaced or erased before poll() runs it.
            queue(0, true,
                  [cb = c.onNotify, address = c.address, ch = hoop_.config().notifyCharacteristic, bytes] {
                      cb(address, ch, bytes);
                  });
        }
    });
}

SimCentral::~SimCentral() { hoop_.removeNotifySink(sinkId_); }

// A bystander shows up in scans without advertising data and accepts a connection, but
// subscriptions and writes to it are refused.
void SimCentral::addBystander(std::string name, std::string address) {
    bystanders_.push_back({std::move(name), std::move(address)});
}

// The token is checked as well as the flag, so a hoop that has just gone off does not count even
// before poll() clears the flag.
bool SimCentral::subscribed() const {
    return std::any_of(connections_.begin(), connections_.end(), [&](const Connection& c) {
        return c.isHoop && c.subscribed && hoop_.isLive(c.token);
    });
}

// Empty functions are dropped here, so callers may pass an optional callback straight in. Epoch 0
// exempts an entry from the epoch test in poll(); the replies to initialize, disconnect and
// deInitialize use it to survive a release.
void SimCentral::queue(double delay, bool peripheral, std::function<void()> fn) {
    if (!fn) return;
    pending_.push_back({now() + delay, peripheral ? epoch_ : 0, std::move(fn)});
}

SimCentral::Connection* SimCentral::find(const std::string& address) {
    for (auto& c : connections_)
        if (c.address == address) return &c;
    return nullptr;
}

// Raising the epoch voids the peripheral callbacks and write confirmations still queued, so
// nothing arrives for a connection that is gone.
void SimCentral::dropConnections() {
    for (auto& c : connections_)
        if (c.isHoop) hoop_.releaseCentral(c.token);
    connections_.clear();
    ++epoch_;
}

void SimCentral::initialize(bool asCentral, bool asPeripheral, ReadyCallback onReady, ErrorCallback onError) {
    (void)asPeripheral;
    // A set `initError_` takes precedence over the role check. Either way `initialized_` keeps its
    // value and only onError is queued.
    if (!initError_.empty() || !asCentral) {
        std::string error = initError_.empty() ? "only the central role is available" : initError_;
        if (onError) queue(0, false, [cb = std::move(onError), error] { cb(error); });
        return;
    }
    initialized_ = true;
    queue(0, false, std::move(onReady));
}

void SimCentral::scanForPeripheralsWithServices(const std::vector<std::string>& serviceFilter,
                                                FoundCallback onFound, AdvertCallback onAdvert, bool rssiOnly,
                                                bool clearPeripheralList, int recordType) {
    (void)rssiOnly;
    if (!initialized_) {
        log_("ble sim: scan refused, not initialised");
        return;
    }
    // Only the hoop advertises a service, so a filter either lets it through or nothing.
    if (!serviceFilter.empty() &&
        std::none_of(serviceFilter.begin(), serviceFilter.end(),
                     [&](const std::string& s) { return hoop_.matchesService(s); })) {
        // The scan still runs with both callbacks empty, so advertise() goes round without
        // reporting anything.
        onFound = nullptr;
        onAdvert = nullptr;
    }
    scanning_ = true;
    onFound_ = std::move(onFound);
    onAdvert_ = std::move(onAdvert);
    recordType_ = recordType;
    // `seen_` is what limits onFound to one call per address; left uncleared, it also silences
    // peripherals found by an earlier scan.
    if (clearPeripheralList) seen_.clear();
    // Due now, so poll() advertises at its next check instead of waiting an interval.
    nextAdvert_ = now();
}

void SimCentral::stopScan() { scanning_ = false; }

// poll() calls this as its last step, so the callbacks run directly here and not through the
// queue.
void SimCentral::advertise() {
    auto report = [&](const std::string& address, const std::string& name, int rssi, const Bytes& data) {
        // Tested before each peripheral and again after onFound, since either callback may call
        // stopScan().
        if (!scanning_) return;
        if (onFound_ && seen_.insert(address).second) {
            FoundCallback cb = onFound_; // the callback may stop or restart the scan
            cb(address, name);
        }
        if (!scanning_ || !onAdvert_) return;
        AdvertCallback cb = onAdvert_;
        cb(address, name, rssi, data);
    };
    const Bytes none;
    for (size_t i = 0; i < bystanders_.size(); ++i) {
        // Index and copy keep this valid when a callback adds a bystander and the vector
        // reallocates.
        const Bystander b = bystanders_[i];
        report(b.address, b.name, -70, none);
    }
    if (hoop_.poweredOn())
        report(hoop_.config().address, hoop_.config().name, hoop_.config().rssi,
               hoop_.advertisingData(recordType_));
}

// The connection exists on return, while its callbacks follow in queue order: connect, services,
// characteristics. An unknown address or a switched-off hoop gets no callback.
void SimCentral::connectToPeripheral(const std::string& address, AddressCallback onConnect,
                                     ServiceCallback onService, CharacteristicCallback onCharacteristic,
                                     AddressCallback onDisconnect) {
    if (!initialized_) {
        log_("ble sim: connect refused, not initialised");
        return;
    }
    std::vector<GattEntry> table;
    Connection conn;
    conn.address = address;
    conn.onDisconnect = std::move(onDisconnect);
    if (address == hoop_.config().address) {
        auto token = hoop_.connectCentral();
        if (!token) return; // switched off: the connection attempt never completes
        conn.isHoop = true;
        conn.token = *token;
        table = hoop_.gatt();
    } else if (std::any_of(bystanders_.begin(), bystanders_.end(),
                           [&](const Bystander& b) { return b.address == address; })) {
        table = {{"1800", "2a00"}, {"1800", "2a01"}};
    } else {
        return; // nobody there
    }
    // An address keeps a single entry, which find() relies on. A failed attempt has returned
    // above, so it leaves the old connection untouched.
    if (Connection* old = find(address)) {
        if (old->isHoop) hoop_.releaseCentral(old->token);
        *old = std::move(conn);
    } else {
        connections_.push_back(std::move(conn));
    }

    if (onConnect) queue(0, true, [cb = std::move(onConnect), address] { cb(address); });
    if (onService) {
        // Each service is reported once, in table order: the bystander table names 1800 twice,
        // which gives one onService and two onCharacteristic calls.
        std::vector<std::string> services;
        for (auto& e : table)
            if (std::find(services.begin(), services.end(), e.service) == services.end())
                services.push_back(e.service);
        for (auto& s : services)
            queue(0, true, [cb = onService, address, s] { cb(address, s); });
    }
    if (onCharacteristic)
        for (auto& e : table)
            queue(0, true, [cb = onCharacteristic, address, e] { cb(address, e.service, e.characteristic); });
}

void SimCentral::subscribeCharacteristicWithDeviceAddress(const std::string& address,
                                                          const std::string& service,
                                                          const std::string& characteristic,
                                                          CharacteristicStateCallback onSubscribed,
                                                          NotifyCallback onNotify) {
    Connection* c = find(address);
    // The liveness test covers the time between the hoop going off and the poll() that marks the
    // connection lost. A refusal is logged and neither callback follows.
    if (!c || !c->isHoop || !hoop_.isLive(c->token) || !hoop_.matchesNotify(service, characteristic)) {
        log_("ble sim: subscribe: " + characteristic + " not found on " + address);
        return;
    }
    c->subscribed = true;
    c->onNotify = std::move(onNotify);
    // Reports the characteristic as the hoop's configuration spells it, the same form its
    // notifications carry.
    if (onSubscribed)
        queue(0, true, [cb = std::move(onSubscribed), address, ch = hoop_.config().notifyCharacteristic] {
            cb(address, ch);
        });
}

void SimCentral::writeCharacteristic(const std::string& address, const std::string& service,
                                     const std::string& characteristic, const uint8_t* data, size_t length,
                                     bool withResponse, WriteCallback onWritten) {
    Connection* c = find(address);
    if (!c || !c->isHoop) return;
    const std::string_view value(reinterpret_cast<const char*>(data), length);
    // A write the hoop does not receive (switched off, wrong characteristic)
    // is never confirmed.
    if (!hoop_.receiveWrite(c->token, service, characteristic, value)) return;
    if (!withResponse || !onWritten) return;
    // With a confirmDelay of 0.05, a write at 10.0 is due at 10.05, so a poll at 10.04 leaves it
    // waiting. The token lets poll() drop the confirmation if the hoop goes off meanwhile.
    writes_.push_back({now() + hoop_.config().confirmDelay, epoch_, c->token, std::move(onWritten)});
}

// Confirms even when the address has no connection. Notifications already queued hold their own
// callback and still arrive.
void SimCentral::unSubscribeCharacteristic(const std::string& address, const std::string& service,
                                           const std::string& characteristic,
                                           CharacteristicStateCallback onUnsubscribed) {
    (void)service;
    if (Connection* c = find(address)) {
        c->subscribed = false;
        c->onNotify = nullptr;
    }
    if (onUnsubscribed)
        queue(0, true,
              [cb = std::move(onUnsubscribed), address, characteristic] { cb(address, characteristic); });
}

void SimCentral::disconnectPeripheral(const std::string& address, AddressCallback onDisconnected) {
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [&](const Connection& c) { return c.address == address; });
    if (it != connections_.end()) {
        if (it->isHoop) hoop_.releaseCentral(it->token);
        connections_.erase(it);
        ++epoch_;
    }
    // Queued as exempt, since the epoch raised above would otherwise void this reply. It also
    // comes when nothing was connected.
    if (onDisconnected) queue(0, false, [cb = std::move(onDisconnected), address] { cb(address); });
}

void SimCentral::deInitialize(DoneCallback onDone) {
    scanning_ = false;
    // These connections end without onDisconnect, because they are gone before poll() could report
    // them.
    dropConnections();
    initialized_ = false;
    queue(0, false, std::move(onDone));
}

void SimCentral::disconnectAll() { dropConnections(); }

void SimCentral::log(std::string_view text) {
    if (log_) log_(text);
}

void SimCentral::poll() {
    // Comes first so that notifications sent while the hoop advances are delivered in this same
    // call.
    hoop_.advance();

    // A hoop that was switched off ends its connections.
    for (auto& c : connections_) {
        if (!c.isHoop || c.lost || hoop_.isLive(c.token)) continue;
        // Makes the loss reported once; the entry itself stays until it is replaced or released.
        c.lost = true;
        c.subscribed = false;
        if (c.onDisconnect) queue(0, true, [cb = c.onDisconnect, address = c.address] { cb(address); });
    }

    // Deliver what is due, in the order it was queued. Callbacks queued while
    // delivering wait for the next poll.
    const double t = now() + 1e-9;
    // Both loops split their list in place and keep its order. For due, waiting, due, waiting, the
    // entries at 1 and 3 move to slots 0 and 1, and erase() cuts from 2. The `kept != i` test
    // avoids moving an entry onto itself.
    size_t kept = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].due <= t)
            ready_.push_back(std::move(pending_[i]));
        else if (kept != i)
            pending_[kept++] = std::move(pending_[i]);
        else
            ++kept;
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(kept), pending_.end());
    kept = 0;
    for (size_t i = 0; i < writes_.size(); ++i) {
        if (writes_[i].due <= t)
            writesReady_.push_back(std::move(writes_[i]));
        else if (kept != i)
            writes_[kept++] = std::move(writes_[i]);
        else
            ++kept;
    }
    writes_.erase(writes_.begin() + static_cast<std::ptrdiff_t>(kept), writes_.end());
    // Due entries sit in a list of their own, so a callback may queue more without disturbing this
    // walk. The epoch is compared for each entry because an earlier callback may have released the
    // peripheral.
    for (auto& p : ready_) {
        if (p.epoch != 0 && p.epoch != epoch_) continue; // its peripheral was released meanwhile
        p.fn();
    }
    ready_.clear();
    for (auto& w : writesReady_) {
        // No epoch is exempt here, as every write belongs to a connection that must still be live
        // when it is confirmed.
        if (w.epoch != epoch_ || !hoop_.isLive(w.token)) continue;
        w.onWritten(hoop_.config().writeCharacteristic);
    }
    writesReady_.clear();

    if (scanning_ && now() + 1e-9 >= nextAdvert_) {
        // Set before advertise(), so a scan restarted by a callback keeps its own immediate start.
        // Counting from now gives one round after a long frame, not several.
        nextAdvert_ = now() + hoop_.config().advertInterval;
        advertise();
    }
}

} // namespace ble
