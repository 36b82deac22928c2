/*
 * Connects one simulated hoop to several socket clients. Bytes read from a client go to its
 * Session, which cuts them into frames, acts on the hoop and queues its answers in an outbox; the
 * Server does the reading and writing. Each step() accepts newcomers, advances the hoop, feeds in
 * the input of every client, then ticks the sessions and writes their outboxes. The sessions share
 * the hoop, which has to outlive the Server. Until a client has said hello, no other frame of it
 * is acted on.
 */
#include "peers/hoopsim/hoopsim_server.h"

#include <algorithm>
#include <unistd.h>

namespace hoopsim {

using ble::wire::MsgType;
namespace wire = ble::wire;

namespace {

// Limit on what may still wait in a client's outbox after a write; beyond it step() drops the
// client, so one that stops reading cannot use up memory.
constexpr size_t kMaxUnsent = 1024 * 1024;

bool sameState(const ble::HoopState& a, const ble::HoopState& b) {
    return a.time == b.time && a.score1 == b.score1 && a.score2 == b.score2 && a.sound == b.sound &&
           a.poweredOn == b.poweredOn && a.connected == b.connected && a.writes == b.writes;
}

} // namespace

// --- Session ------------------------------------------------------------------

Session::Session(ble::SimulatedHoop& hoop, ble::LogSink log) : hoop_(hoop), log_(std::move(log)) {
    // The hoop keeps a callback that holds `this`: a Session must stay at one address and take the
    // callback back when it ends.
    sinkId_ = hoop_.addNotifySink([this](const std::string& value) {
        if (!subscribed()) return;
        const std::string payload =
            wire::encodeNotify({hoop_.config().address, hoop_.config().notifyCharacteristic, value});
        if (payload.size() > wire::kMaxPayload) {
            if (log_)
                log_("hoop-sim: a notification of " + std::to_string(value.size()) +
                     " bytes is too large; dropped");
            return;
        }
        send(MsgType::Notify, payload);
    });
}

Session::~Session() {
    hoop_.removeNotifySink(sinkId_);
    if (token_) hoop_.releaseCentral(*token_);
}

// Only queues the frame; Server::step() writes the outbox to the socket.
void Session::send(MsgType type, const std::string& payload) { wire::appendFrame(out_, type, payload); }

// Also works without a connection, so Connect can call it first every time. Writes still waiting
// are answered as failed, so the app is not left waiting for their ids.
void Session::release() {
    if (token_) hoop_.releaseCentral(*token_);
    token_.reset();
    subscribed_ = false;
    // Writes of a released connection are never confirmed.
    for (const Confirm& c : confirms_)
        send(MsgType::WriteDone, wire::encodeWriteDone({c.id, false}));
    confirms_.clear();
}

bool Session::receive(const char* data, size_t size) {
    if (!closeReason_.empty()) return false;
    // In pieces, the whole frames taken out after each (see kFeedChunk).
    for (size_t pos = 0; pos < size;) {
        const size_t n = std::min(wire::kFeedChunk, size - pos);
        if (!reader_.feed(data + pos, n)) {
            closeReason_ = "bad frame: " + reader_.error();
            return false;
        }
        pos += n;
        while (auto frame = reader_.next()) {
            // Read before handle(), which sets welcomed_ on hello: the hello is answered by
            // Welcome alone, without an Ack.
            const bool wasWelcomed = welcomed_;
            if (!handle(*frame)) {
                // handle() gives a reason only for a frame that is out of place; false without one
                // means the payload did not decode.
                if (closeReason_.empty())
                    closeReason_ = std::string("malformed ") + wire::typeName(frame->type) + " frame";
                return false;
            }
            if (wasWelcomed && wire::acknowledged(frame->type)) send(MsgType::Ack, {});
        }
    }
    // Catches an error that feed() did not return but that came up while frames were taken out.
    if (reader_.failed()) {
        closeReason_ = "bad frame: " + reader_.error();
        return false;
    }
    return true;
}

bool Session::handle(const wire::Frame& frame) {
    const ble::HoopConfig& cfg = hoop_.config();
    if (!welcomed_) {
        if (frame.type != MsgType::Hello) {
            closeReason_ = std::string("expected hello, got ") + wire::typeName(frame.type);
            return false;
        }
        if (!wire::decodeText(frame.payload)) return false;
        welcomed_ = true;
        send(MsgType::Welcome, wire::encodeText("hoop-sim (" + cfg.name + ")"));
        return true;
    }
    switch (frame.type) {
    case MsgType::ScanStart:
        if (!wire::decodeEmpty(frame.payload)) return false;
        scanning_ = true;
        // Due at once: the next tick() sends the first advertisement without waiting an interval.
        nextAdvert_ = hoop_.now();
        return true;
    case MsgType::ScanStop:
        if (!wire::decodeEmpty(frame.payload)) return false;
        scanning_ = false;
        return true;
    case MsgType::Connect: {
        auto address = wire::decodeText(frame.payload);
        if (!address) return false;
        if (*address != cfg.address) return true; // nobody there: the attempt never completes
        // A second Connect replaces the first connection, whose open writes fail before the new
        // characteristics are listed.
        release();
        token_ = hoop_.connectCentral();
        lossReported_ = false;
        if (token_)
            for (const auto& e : hoop_.gatt())
                send(MsgType::Characteristic, wire::encodeTarget({cfg.address, e.service, e.characteristic}));
        return true;
    }
    case MsgType::Subscribe: {
        auto m = wire::decodeTarget(frame.payload);
        if (!m) return false;
        const bool ok = m->address == cfg.address && token_ && hoop_.isLive(*token_) &&
                        hoop_.matchesNotify(m->service, m->characteristic);
        // A failed request leaves an earlier subscription in force.
        subscribed_ = subscribed_ || ok;
        send(MsgType::Subscribed,
             wire::encodeSubscribed({m->address, ok ? cfg.notifyCharacteristic : m->characteristic, ok}));
        return true;
    }
    case MsgType::Unsubscribe: {
        auto m = wire::decodeTarget(frame.payload);
        if (!m) return false;
        if (m->address == cfg.address) subscribed_ = false;
        return true;
    }
    case MsgType::Write: {
        auto m = wire::decodeWrite(frame.payload);
        if (!m) return false;
        const bool received = m->address == cfg.address && token_ &&
                              hoop_.receiveWrite(*token_, m->service, m->characteristic, m->value);
        // Without a response wanted, the app hears nothing of success or failure beyond the Ack.
        if (!m->withResponse) return true;
        // The token is kept with the write, so that tick() can tell whether that same connection
        // is still live when the confirmation falls due.
        if (received)
            confirms_.push_back({hoop_.now() + cfg.confirmDelay, m->id, *token_});
        else
            send(MsgType::WriteDone, wire::encodeWriteDone({m->id, false}));
        return true;
    }
    case MsgType::Disconnect: {
        auto address = wire::decodeText(frame.payload);
        if (!address) return false;
        if (*address == cfg.address) release();
        // Answered for any address, also one that is not this hoop's; only a matching one releases
        // the connection.
        send(MsgType::Disconnected, wire::encodeText(*address));
        return true;
    }
    case MsgType::DisconnectAll:
        if (!wire::decodeEmpty(frame.payload)) return false;
        release();
        return true;
    case MsgType::Control: {
        auto c = wire::decodeControl(frame.payload);
        if (!c) return false;
        if (c->action == wire::kControlNotifyRaw)
            hoop_.notifyRaw(c->value);
        else if (c->action == wire::kControlShooter)
            hoop_.setShooter(c->rateMilli / 1000.0, c->accuracyMilli / 1000.0);
        else
            hoop_.act(static_cast<ble::HoopAction>(c->action));
        return true;
    }
    default:
        closeReason_ = std::string("unexpected ") + wire::typeName(frame.type) + " frame from an app";
        return false;
    }
}

void Session::tick() {
    if (!welcomed_) return;
    const ble::HoopConfig& cfg = hoop_.config();
    const double now = hoop_.now();
    // The small tolerance keeps a rounding error in the sum of times from delaying work by a tick.
    if (scanning_ && hoop_.poweredOn() && now + 1e-9 >= nextAdvert_) {
        // Counted from now, not from the missed time, so a late tick sends one advertisement and
        // not a burst.
        nextAdvert_ = now + cfg.advertInterval;
        const ble::Bytes data = hoop_.advertisingData(255);
        send(MsgType::Advert,
             wire::encodeAdvert({cfg.address, cfg.name, cfg.rssi, std::string(data.begin(), data.end())}));
    }
    // Sends what is due and moves the rest forward in place, in order. With three writes of which
    // the first and third are due, the second moves to slot 0 and resize(1) drops the rest.
    size_t kept = 0;
    for (size_t i = 0; i < confirms_.size(); ++i) {
        const Confirm c = confirms_[i];
        if (c.due <= now + 1e-9)
            send(MsgType::WriteDone, wire::encodeWriteDone({c.id, hoop_.isLive(c.token)}));
        else
            confirms_[kept++] = c;
    }
    confirms_.resize(kept);
    // The hoop was switched off: the connection is gone.
    if (token_ && !hoop_.isLive(*token_) && !lossReported_) {
        lossReported_ = true;
        // The writes in confirms_ stay: each is still answered when due, and as failed, since its
        // token is no longer live.
        token_.reset();
        subscribed_ = false;
        send(MsgType::Disconnected, wire::encodeText(cfg.address));
    }
    const ble::HoopState s = hoop_.currentState();
    // lastState_ starts empty, so the first tick after the hello sends the full state; later ones
    // send it only on a change.
    if (!lastState_ || !sameState(*lastState_, s)) {
        lastState_ = s;
        send(MsgType::State, wire::encodeState(s));
    }
}

// --- Server -------------------------------------------------------------------

Server::Server(ble::SimulatedHoop& hoop, ble::LogSink log) : hoop_(hoop), log_(std::move(log)) {}

Server::~Server() {
    // The sessions go first, while the hoop they give their connections back to is there. The
    // socket file is removed only if listen() succeeded, so a failed start does not delete the
    // file of another server.
    clients_.clear();
    if (listen_.valid()) {
        listen_.reset();
        ::unlink(path_.c_str());
    }
}

bool Server::listen(const std::string& path, std::string* error) {
    listen_ = ble::listenUnix(path, error);
    if (!listen_.valid()) return false;
    path_ = path;
    return true;
}

void Server::drop(Client& c, const std::string& why) {
    if (log_) log_("hoop-sim: app " + std::to_string(c.number) + " " + why);
    // Only closes the descriptor; the entry stays in clients_, so step() can call this inside its
    // loops. The erase_if calls remove it later.
    c.fd.reset();
}

Server::Client* Server::longestSilent() {
    Client* found = nullptr;
    for (Client& c : clients_)
        if (c.fd.valid() && !c.session->welcomed() && (!found || c.connectedAt < found->connectedAt))
            found = &c;
    return found;
}

void Server::accept() {
    while (true) {
        ble::UniqueFd fd = ble::acceptUnix(listen_.get());
        if (!fd.valid()) return;
        // Closed clients are cleared out before the count, so they do not take up places.
        std::erase_if(clients_, [](const Client& c) { return !c.fd.valid(); });
        if (clients_.size() >= kMaxClients) {
            Client* silent = longestSilent();
            if (!silent) {
                if (log_) log_("hoop-sim: refused an app, " + std::to_string(kMaxClients) + " are connected");
                // `fd` closes as it goes out of scope, which is how the app learns of the refusal.
                continue;
            }
            drop(*silent, "closed: it never said hello, and another app is waiting");
            std::erase_if(clients_, [](const Client& c) { return !c.fd.valid(); });
        }
        // The vector may move its Clients as it grows; the Session is held by pointer, so the
        // `this` in its callback stays right.
        clients_.push_back(
            {std::move(fd), std::make_unique<Session>(hoop_, log_), nextNumber_++, hoop_.now()});
        if (log_) log_("hoop-sim: app " + std::to_string(clients_.back().number) + " connected");
    }
}

void Server::step() {
    if (listen_.valid()) accept();
    hoop_.advance();
    for (Client& c : clients_) {
        std::string error;
        buffer_.clear();
        const ble::IoResult r = ble::readSome(c.fd.get(), buffer_, &error);
        // Bytes that came before the end of the stream are handled first, so the last frames of an
        // app that closes still take effect.
        if (!buffer_.empty() && !c.session->receive(buffer_.data(), buffer_.size())) {
            drop(c, "closed: " + c.session->closeReason());
            continue;
        }
        if (r == ble::IoResult::Closed)
            drop(c,
                 c.session->midFrame() ? "closed the connection inside a frame (truncated)" : "disconnected");
        else if (r == ble::IoResult::Failed)
            drop(c, "closed: " + error);
        else if (!c.session->welcomed() && hoop_.now() - c.connectedAt >= kHelloTimeout)
            drop(c, "closed: no hello within " + std::to_string(static_cast<int>(kHelloTimeout)) + " s");
    }
    // A loop of its own, after all input: what one app did to the hoop reaches the state sent to
    // every app in the same step.
    for (Client& c : clients_) {
        if (!c.fd.valid()) continue;
        c.session->tick();
        std::string error;
        const ble::IoResult r = ble::writeSome(c.fd.get(), c.session->outbox(), &error);
        if (r == ble::IoResult::Closed)
            drop(c, c.session->midFrame() ? "closed the connection inside a frame (truncated)" : "went away");
        else if (r == ble::IoResult::Failed)
            drop(c, "closed: " + error);
        else if (c.session->outbox().size() > kMaxUnsent)
            drop(c, "closed: it does not read what is sent");
    }
    std::erase_if(clients_, [](const Client& c) { return !c.fd.valid(); });
}

void Server::addPollFds(std::vector<pollfd>& fds) const {
    if (listen_.valid()) fds.push_back({listen_.get(), POLLIN, 0});
    for (const Client& c : clients_)
        if (c.fd.valid())
            fds.push_back(
                {c.fd.get(), static_cast<short>(POLLIN | (c.session->outbox().empty() ? 0 : POLLOUT)), 0});
}

} // namespace hoopsim
