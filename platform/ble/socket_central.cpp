/*
 * Carries the BLE central interface over a Unix socket to a hoop-sim process, and passes the hoop
 * controls along the same link. Calls turn into frames that are buffered in out_ and flushed at
 * once; replies are read by receive(), decoded by handleReply() and turned into queued events. The
 * callers' callbacks run only from poll(), which also reconnects a lost link. initialize() has to
 * succeed before a scan or a connection is accepted, and hoop-sim must answer the Hello with a
 * Welcome before any other frame. Each event carries an epoch, by which poll() discards those that
 * belong to released peripherals.
 */
#include "platform/ble/socket_central.h"

#include <algorithm>

namespace ble {

using wire::MsgType;

namespace {
// The log text in tryConnect() spells out this interval, and the one in poll() the welcome
// timeout, so a change here has to be made there too.
constexpr double kRetryInterval = 0.5;
constexpr double kWelcomeTimeout = 5.0;
constexpr size_t kMaxUnsent = 256 * 1024;
} // namespace

SocketCentral::SocketCentral(std::string path, engine::Clock& clock, LogSink log)
    : path_(std::move(path)), clock_(clock), start_(clock.now()), log_(std::move(log)) {}

// Gives frames still waiting in out_ one last attempt to be written.
SocketCentral::~SocketCentral() {
    if (fd_.valid()) flush();
}

double SocketCentral::now() const { return engine::secondsBetween(start_, clock_.now()); }

void SocketCentral::log(std::string_view text) {
    if (log_) log_(text);
}

// Queues a callback for poll(). Epoch 0 marks an event that outlives the release of peripherals;
// any other value must still match epoch_ at delivery. An empty function is dropped here, but a
// lambda around an empty callback is not, which is why callers test the callback before wrapping
// it.
void SocketCentral::later(bool peripheral, std::function<void()> fn) {
    if (fn) events_.push_back({peripheral ? epoch_ : 0, std::move(fn)});
}

// --- the link to hoop-sim ---------------------------------------------------

void SocketCentral::tryConnect() {
    std::string error;
    UniqueFd fd = connectUnix(path_, &error);
    if (!fd.valid()) {
        // Only the first failure in a row is logged; otherwise an absent hoop-sim would add a line
        // at each retry.
        if (!unreachableLogged_)
            log("hoop socket: hoop-sim not reachable (" + error + "); trying every 0.5 s");
        unreachableLogged_ = true;
        nextAttempt_ = now() + kRetryInterval;
        return;
    }
    // Nothing from the previous connection may leak into the new one: leftover bytes would garble
    // the frame stream, and old acknowledgement counts would keep inFlight() true.
    fd_ = std::move(fd);
    unreachableLogged_ = false;
    welcomed_ = false;
    acksAwaited_ = 0;
    reader_ = wire::FrameReader();
    in_.clear();
    out_.clear();
    helloSentAt_ = now();
    // Sent with no welcome yet, which works because send() asks only for an open socket.
    // helloSentAt_ starts the timeout that poll() checks.
    send(MsgType::Hello, wire::encodeText("hoop app"));
}

// Does nothing when the link is already down, so callers need not know whether a nested flush()
// has closed it. initialized_ and the scan settings are kept: poll() reconnects by itself and the
// Welcome then resumes the scan.
void SocketCentral::closeLink(const std::string& reason) {
    if (!fd_.valid()) return;
    log("hoop socket: connection to hoop-sim closed: " + reason);
    fd_.reset();
    welcomed_ = false;
    acksAwaited_ = 0;
    out_.clear();
    // With the mirror gone, state() cannot report the old hoop's displays after a reconnect until
    // a new State frame arrives.
    mirror_.reset();
    // Writes in flight never complete; the hoop has gone out of range.
    writes_.clear();
    for (auto& [address, p] : peripherals_)
        if (p.onDisconnect) later(true, [cb = p.onDisconnect, address = address] { cb(address); });
    peripherals_.clear();
    // No Disconnected reply can arrive any more, so requested disconnects are reported as done
    // here. They are queued with epoch 0 and therefore outlive the change of epoch below.
    for (auto& [address, cb] : disconnects_)
        later(false, [cb = cb, address = address] { cb(address); });
    disconnects_.clear();
    ++epoch_;
    nextAttempt_ = now() + kRetryInterval;
}

// True means the frame was accepted into the buffer and the link survived the flush, not that
// hoop-sim has read it or acted on it.
bool SocketCentral::send(MsgType type, const std::string& payload) {
    if (!fd_.valid()) return false;
    if (!wire::appendFrame(out_, type, payload)) {
        log(std::string("hoop socket: ") + wire::typeName(type) + " too large to send; dropped");
        return false;
    }
    // A subscription is answered by its own Subscribed frame.
    if (wire::acknowledged(type) || type == MsgType::Subscribe) ++acksAwaited_;
    // Must come after the counting: a flush that fails closes the link and zeroes acksAwaited_,
    // and counting afterwards would leave an acknowledgement that never comes.
    flush();
    return fd_.valid();
}

void SocketCentral::flush() {
    if (!fd_.valid() || out_.empty()) return;
    std::string error;
    switch (writeSome(fd_.get(), out_, &error)) {
    case IoResult::Ok:
    case IoResult::WouldBlock:
        // Judged by what is left over after the write. More than 262144 unsent bytes means the
        // other side has stopped reading, and closing the link keeps the buffer from growing
        // without end.
        if (out_.size() > kMaxUnsent) closeLink("hoop-sim does not read what is sent");
        break;
    case IoResult::Closed:
        closeLink(reader_.midFrame() ? "hoop-sim closed the connection inside a frame (truncated)"
                                     : "hoop-sim went away");
        break;
    case IoResult::Failed: closeLink(error); break;
    }
}

// Reads and decodes what arrived; callbacks are only queued.
void SocketCentral::receive() {
    if (!fd_.valid()) return;
    std::string error;
    in_.clear();
    // The result is acted on only after the bytes are decoded, so frames that arrived just ahead
    // of a close are still handled.
    const IoResult r = readSome(fd_.get(), in_, &error);
    // Fed in pieces with the frames taken out in between, so a long burst
    // of good frames never counts as bytes without a frame end.
    for (size_t pos = 0; fd_.valid() && pos < in_.size();) {
        const size_t n = std::min(wire::kFeedChunk, in_.size() - pos);
        if (!reader_.feed(in_.data() + pos, n)) {
            closeLink("bad frame from hoop-sim: " + reader_.error());
            return;
        }
        pos += n;
        // Handling a frame can close the link, so the socket is checked again before each one.
        while (fd_.valid()) {
            auto frame = reader_.next();
            if (!frame) break;
            handle(*frame);
        }
    }
    // The reader can also fail while frames are being taken out, after feed() has accepted the
    // bytes.
    if (fd_.valid() && reader_.failed()) {
        closeLink("bad frame from hoop-sim: " + reader_.error());
        return;
    }
    if (r == IoResult::Closed)
        closeLink(reader_.midFrame() ? "hoop-sim closed the connection inside a frame (truncated)"
                                     : "hoop-sim closed the connection");
    else if (r == IoResult::Failed)
        closeLink(error);
}

void SocketCentral::handle(const wire::Frame& frame) {
    // The first frame must be a Welcome; anything else means the peer does not follow the
    // protocol, and the link is closed instead of skipping the frame.
    if (!welcomed_ && frame.type != MsgType::Welcome) {
        closeLink(std::string("expected welcome, got ") + wire::typeName(frame.type));
        return;
    }
    if (!handleReply(frame))
        closeLink(std::string("malformed or unexpected ") + wire::typeName(frame.type) +
                  " frame from hoop-sim");
}

// One frame from hoop-sim; false when it does not decode or does not belong
// in this direction.
bool SocketCentral::handleReply(const wire::Frame& frame) {
    switch (frame.type) {
    case MsgType::Welcome: {
        auto name = wire::decodeText(frame.payload);
        // A second Welcome on the same link counts as a protocol error and makes handle() close
        // it.
        if (!name || welcomed_) return false;
        welcomed_ = true;
        log("hoop socket: connected to " + *name + " at " + path_);
        // Covers a scan that was asked for while there was no link, and one that was running when
        // the last link broke.
        if (scanning_) send(MsgType::ScanStart, {});
        return true;
    }
    case MsgType::Advert: {
        auto m = wire::decodeAdvert(frame.payload);
        if (!m) return false;
        if (!scanning_) return true;
        // Queued with epoch 0, since an advert belongs to no connection; the scanning_ test inside
        // the lambda discards it instead.
        later(false, [this, msg = std::move(*m)] {
            if (!scanning_) return; // stopped since it arrived
            // insert() reports true only for a new address, so onFound comes once per address
            // until seen_ is cleared, while onAdvert comes for each advert. Both are called
            // through copies because a callback may start another scan and replace the stored
            // functions.
            if (onFound_ && seen_.insert(msg.address).second) {
                FoundCallback cb = onFound_;
                cb(msg.address, msg.name);
            }
            // Tested again because onFound may just have stopped the scan.
            if (!scanning_ || !onAdvert_) return;
            AdvertCallback cb = onAdvert_;
            cb(msg.address, msg.name, msg.rssi, Bytes(msg.data.begin(), msg.data.end()));
        });
        return true;
    }
    case MsgType::Characteristic: {
        auto m = wire::decodeTarget(frame.payload);
        if (!m) return false;
        auto it = peripherals_.find(m->address);
        // A frame for a peripheral that was released in the meantime is valid but of no interest,
        // so it is ignored and the link stays up.
        if (it == peripherals_.end()) return true;
        Peripheral& p = it->second;
        // The first characteristic doubles as the news that the connection stands. A service with
        // two characteristics thus gives one onConnect, one onService and two onCharacteristic
        // calls, in that order from the first frame on.
        if (!p.connectReported) {
            p.connectReported = true;
            if (p.onConnect) later(true, [cb = p.onConnect, a = m->address] { cb(a); });
        }
        if (p.onService && p.services.insert(m->service).second)
            later(true, [cb = p.onService, a = m->address, s = m->service] { cb(a, s); });
        if (p.onCharacteristic)
            later(true,
                  [cb = p.onCharacteristic, msg = *m] { cb(msg.address, msg.service, msg.characteristic); });
        return true;
    }
    case MsgType::Subscribed: {
        auto m = wire::decodeSubscribed(frame.payload);
        if (!m) return false;
        // Settled before the lookup, so the count also comes down when the peripheral is already
        // gone.
        if (acksAwaited_ > 0) --acksAwaited_;
        auto it = peripherals_.find(m->address);
        if (it == peripherals_.end()) return true;
        // Clearing the flag stops later Notify frames from being passed on; the caller gets no
        // callback for a refusal, only the log line.
        if (!m->ok) {
            it->second.subscribed = false;
            log("hoop socket: subscribe refused for " + m->characteristic + " on " + m->address);
        } else if (it->second.onSubscribed) {
            later(true, [cb = it->second.onSubscribed, msg = *m] { cb(msg.address, msg.characteristic); });
        }
        return true;
    }
    case MsgType::WriteDone: {
        auto m = wire::decodeWriteDone(frame.payload);
        if (!m) return false;
        auto it = writes_.find(m->id);
        if (it == writes_.end()) return true; // from before a disconnect
        // A write that hoop-sim reports as unconfirmed is forgotten without calling onWritten.
        if (m->confirmed && it->second.onWritten)
            later(true, [cb = std::move(it->second.onWritten), ch = it->second.characteristic] { cb(ch); });
        writes_.erase(it);
        return true;
    }
    case MsgType::Notify: {
        auto m = wire::decodeNotify(frame.payload);
        if (!m) return false;
        auto it = peripherals_.find(m->address);
        if (it == peripherals_.end() || !it->second.subscribed || !it->second.onNotify) return true;
        later(true, [cb = it->second.onNotify, msg = std::move(*m)] {
            cb(msg.address, msg.characteristic, Bytes(msg.value.begin(), msg.value.end()));
        });
        return true;
    }
    case MsgType::Disconnected: {
        auto address = wire::decodeText(frame.payload);
        if (!address) return false;
        // Several disconnects may have been requested for one address; a single reply answers them
        // all.
        auto range = disconnects_.equal_range(*address);
        for (auto it = range.first; it != range.second; ++it)
            later(false, [cb = it->second, a = *address] { cb(a); });
        disconnects_.erase(range.first, range.second);
        auto it = peripherals_.find(*address);
        if (it != peripherals_.end()) {
            if (it->second.onDisconnect) later(true, [cb = it->second.onDisconnect, a = *address] { cb(a); });
            peripherals_.erase(it);
        }
        return true;
    }
    case MsgType::State: {
        auto s = wire::decodeState(frame.payload);
        if (!s) return false;
        mirror_ = *s;
        return true;
    }
    case MsgType::Ack:
        // Acknowledgements carry no payload and name no request, so they are only counted.
        if (!wire::decodeEmpty(frame.payload)) return false;
        if (acksAwaited_ > 0) --acksAwaited_;
        return true;
    default: return false; // a request type: hoop-sim never sends these
    }
}

// --- BleCentral -------------------------------------------------------------

void SocketCentral::initialize(bool asCentral, bool asPeripheral, ReadyCallback onReady,
                               ErrorCallback onError) {
    (void)asPeripheral;
    std::string error;
    if (!asCentral)
        error = "only the central role is available";
    else
        socketPathFits(path_, &error);
    // The error text is itself the test: it stays empty when the role is accepted and the path
    // fits.
    if (!error.empty()) {
        if (onError) later(false, [cb = std::move(onError), error] { cb(error); });
        return;
    }
    initialized_ = true;
    // Tries the link right away instead of waiting for the next poll(). onReady is queued whatever
    // the outcome, so being ready does not mean that hoop-sim was reached.
    if (!fd_.valid()) tryConnect();
    later(false, std::move(onReady));
}

void SocketCentral::scanForPeripheralsWithServices(const std::vector<std::string>& serviceFilter,
                                                   FoundCallback onFound, AdvertCallback onAdvert,
                                                   bool rssiOnly, bool clearPeripheralList, int recordType) {
    (void)serviceFilter;
    (void)rssiOnly;
    (void)recordType;
    if (!initialized_) {
        log("hoop socket: scan refused, not initialised");
        return;
    }
    // The request is stored even without a link; the Welcome handler sends ScanStart once there is
    // one.
    scanning_ = true;
    onFound_ = std::move(onFound);
    onAdvert_ = std::move(onAdvert);
    // Forgetting the addresses lets onFound report peripherals again that an earlier scan had
    // already found.
    if (clearPeripheralList) seen_.clear();
    if (linked()) send(MsgType::ScanStart, {});
}

void SocketCentral::stopScan() {
    // Also silences adverts already queued, since they test this flag when they are delivered.
    scanning_ = false;
    if (linked()) send(MsgType::ScanStop, {});
}

void SocketCentral::connectToPeripheral(const std::string& address, AddressCallback onConnect,
                                        ServiceCallback onService, CharacteristicCallback onCharacteristic,
                                        AddressCallback onDisconnect) {
    if (!initialized_ || !linked()) return; // nobody in range: the attempt never completes
    Peripheral p;
    p.onConnect = std::move(onConnect);
    p.onService = std::move(onService);
    p.onCharacteristic = std::move(onCharacteristic);
    p.onDisconnect = std::move(onDisconnect);
    // Connecting again to the same address replaces the whole entry, so onConnect and the services
    // are reported afresh.
    peripherals_[address] = std::move(p);
    send(MsgType::Connect, wire::encodeText(address));
}

void SocketCentral::subscribeCharacteristicWithDeviceAddress(const std::string& address,
                                                             const std::string& service,
                                                             const std::string& characteristic,
                                                             CharacteristicStateCallback onSubscribed,
                                                             NotifyCallback onNotify) {
    auto it = peripherals_.find(address);
    if (it == peripherals_.end() || !linked()) {
        log("hoop socket: subscribe: not connected to " + address);
        return;
    }
    // Set before the answer arrives, so a notification that overtakes the Subscribed frame is not
    // lost; a refusal clears it again.
    it->second.subscribed = true;
    it->second.onSubscribed = std::move(onSubscribed);
    it->second.onNotify = std::move(onNotify);
    send(MsgType::Subscribe, wire::encodeTarget({address, service, characteristic}));
}

void SocketCentral::writeCharacteristic(const std::string& address, const std::string& service,
                                        const std::string& characteristic, const uint8_t* data, size_t length,
                                        bool withResponse, WriteCallback onWritten) {
    if (!linked() || peripherals_.find(address) == peripherals_.end()) return; // lost: never confirmed
    wire::WriteMsg m;
    m.id = nextWriteId_++;
    // Skips 0 when the counter wraps.
    if (nextWriteId_ == 0) nextWriteId_ = 1;
    m.address = address;
    m.service = service;
    m.characteristic = characteristic;
    m.withResponse = withResponse;
    m.value.assign(reinterpret_cast<const char*>(data), length);
    const uint32_t id = m.id;
    // Only writes with a response are remembered. Without one, onWritten is dropped, and nothing
    // is left for inFlight() to wait on.
    if (withResponse) writes_[id] = {characteristic, std::move(onWritten)};
    // A frame that was too large or a link that broke gets no WriteDone, and a leftover entry
    // would keep inFlight() true.
    if (!send(MsgType::Write, wire::encodeWrite(m))) writes_.erase(id);
}

void SocketCentral::unSubscribeCharacteristic(const std::string& address, const std::string& service,
                                              const std::string& characteristic,
                                              CharacteristicStateCallback onUnsubscribed) {
    auto it = peripherals_.find(address);
    if (it != peripherals_.end()) {
        it->second.subscribed = false;
        it->second.onNotify = nullptr;
    }
    if (linked()) send(MsgType::Unsubscribe, wire::encodeTarget({address, service, characteristic}));
    // Reported without waiting for hoop-sim, and even when the address is unknown or the link is
    // down.
    if (onUnsubscribed)
        later(true,
              [cb = std::move(onUnsubscribed), address, characteristic] { cb(address, characteristic); });
}

void SocketCentral::disconnectPeripheral(const std::string& address, AddressCallback onDisconnected) {
    peripherals_.erase(address);
    // When the request cannot be sent, the peripheral counts as disconnected already and the
    // callback is queued directly instead of waiting for a reply.
    if (linked() && send(MsgType::Disconnect, wire::encodeText(address))) {
        if (onDisconnected) disconnects_.emplace(address, std::move(onDisconnected));
        return;
    }
    if (onDisconnected) later(false, [cb = std::move(onDisconnected), address] { cb(address); });
}

void SocketCentral::deInitialize(DoneCallback onDone) {
    scanning_ = false;
    peripherals_.clear();
    writes_.clear();
    // Drops peripheral callbacks that are queued but not yet delivered.
    ++epoch_;
    if (fd_.valid()) {
        // Written out before the socket goes, so that requests made just before still have a
        // chance to reach hoop-sim.
        flush();
        fd_.reset();
        welcomed_ = false;
        acksAwaited_ = 0;
        mirror_.reset();
        log("hoop socket: released hoop-sim at " + path_);
    }
    // Disconnects still waiting for their reply are forgotten, and their callbacks are not called.
    disconnects_.clear();
    initialized_ = false;
    // Queued with epoch 0, so it outlives the change above, but poll() must run once more for
    // onDone to be called.
    later(false, std::move(onDone));
}

// The peripherals' onDisconnect callbacks are not called: their entries are gone before any reply
// can look for them.
void SocketCentral::disconnectAll() {
    peripherals_.clear();
    writes_.clear();
    ++epoch_;
    if (linked()) send(MsgType::DisconnectAll, {});
}

// --- frame loop -------------------------------------------------------------

void SocketCentral::poll() {
    if (initialized_ && !fd_.valid() && now() >= nextAttempt_) tryConnect();
    if (fd_.valid()) {
        flush();
        receive();
        if (fd_.valid() && !welcomed_ && now() - helloSentAt_ > kWelcomeTimeout)
            closeLink("no welcome from hoop-sim within 5 s");
    }
    // Callbacks queued while delivering wait for the next poll.
    delivering_.swap(events_);
    for (auto& e : delivering_) {
        // Compared at the moment of delivery, so a callback that calls disconnectAll() also
        // cancels the peripheral events behind it in the same batch.
        if (e.epoch != 0 && e.epoch != epoch_) continue;
        e.fn();
    }
    delivering_.clear();
}

// True while hoop-sim still owes an answer: the welcome, an acknowledgement, a write confirmation
// or a disconnect. Callbacks already queued for poll() do not count.
bool SocketCentral::inFlight() const {
    return fd_.valid() && (!welcomed_ || acksAwaited_ > 0 || !writes_.empty() || !disconnects_.empty());
}

// Waits up to the given time for something to read, after flushing so that the request being
// waited on has gone out. Replies are only decoded and queued; poll() still has to deliver them.
void SocketCentral::waitForProgress(double seconds) {
    if (!fd_.valid()) return;
    flush();
    if (fd_.valid() && waitReadable(fd_.get(), seconds)) receive();
}

// --- HoopControl --------------------------------------------------------------

bool SocketCentral::act(HoopAction action) {
    wire::ControlMsg m;
    m.action = static_cast<uint8_t>(action);
    // True only says that the request was sent; its effect shows up later in notifications and
    // State frames.
    return linked() && send(MsgType::Control, wire::encodeControl(m));
}

bool SocketCentral::notifyRaw(std::string value) {
    wire::ControlMsg m;
    m.action = wire::kControlNotifyRaw;
    m.value = std::move(value);
    return linked() && send(MsgType::Control, wire::encodeControl(m));
}

bool SocketCentral::setShooter(double rate, double accuracy) {
    wire::ControlMsg m;
    m.action = wire::kControlShooter;
    // Sent as whole thousandths, with 0.5 added because the cast cuts off the fraction: an
    // accuracy of 0.6666 becomes 667.1 and is sent as 667. The clamps keep the values within 50000
    // and 1000, which fit their types.
    m.rateMilli = static_cast<uint32_t>(std::clamp(rate, 0.0, 50.0) * 1000.0 + 0.5);
    m.accuracyMilli = static_cast<uint16_t>(std::clamp(accuracy, 0.0, 1.0) * 1000.0 + 0.5);
    return linked() && send(MsgType::Control, wire::encodeControl(m));
}

// Gives the last State frame received, so it can lag behind the hoop, and it is empty until the
// first one arrives.
std::optional<HoopState> SocketCentral::state() const { return linked() ? mirror_ : std::nullopt; }

} // namespace ble
