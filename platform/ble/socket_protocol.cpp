/*
 * Turns messages into length-prefixed frames on a byte stream and back again, checking everything
 * that arrives. On the way out an encode function builds a payload with PayloadWriter and
 * appendFrame puts the header in front. On the way in FrameReader::feed collects bytes in whatever
 * pieces they come, next hands out whole frames, and the decode function for the frame's type
 * reads the payload. Each encode and decode pair shares a field order that exists nowhere but in
 * the two functions, so both must change together. Errors are values throughout: a decoder returns
 * nullopt, while a FrameReader that has failed stays failed.
 */
#include "platform/ble/socket_protocol.h"

#include <algorithm>

namespace ble::wire {

// There is no default case, so compilers can warn when a new MsgType lacks a name. A value outside
// the enum falls through to "unknown".
const char* typeName(MsgType type) {
    switch (type) {
    case MsgType::Hello: return "hello";
    case MsgType::ScanStart: return "scan-start";
    case MsgType::ScanStop: return "scan-stop";
    case MsgType::Connect: return "connect";
    case MsgType::Subscribe: return "subscribe";
    case MsgType::Unsubscribe: return "unsubscribe";
    case MsgType::Write: return "write";
    case MsgType::Disconnect: return "disconnect";
    case MsgType::DisconnectAll: return "disconnect-all";
    case MsgType::Control: return "control";
    case MsgType::Welcome: return "welcome";
    case MsgType::Advert: return "advert";
    case MsgType::Characteristic: return "characteristic";
    case MsgType::Subscribed: return "subscribed";
    case MsgType::WriteDone: return "write-done";
    case MsgType::Notify: return "notify";
    case MsgType::Disconnected: return "disconnected";
    case MsgType::State: return "state";
    case MsgType::Ack: return "ack";
    }
    return "unknown";
}

// The two ranges mirror the MsgType values for each direction. A new type outside them is refused
// by FrameReader::check before any decoder sees it.
bool knownType(uint8_t type) { return (type >= 1 && type <= 10) || (type >= 64 && type <= 72); }

// Subscribe, Write and Disconnect are left out because they have reply types of their own. Both
// ends must agree on this list, or a count of awaited acks would never balance.
bool acknowledged(MsgType type) {
    switch (type) {
    case MsgType::ScanStart:
    case MsgType::ScanStop:
    case MsgType::Connect:
    case MsgType::Unsubscribe:
    case MsgType::DisconnectAll:
    case MsgType::Control: return true;
    default: return false;
    }
}

bool appendFrame(std::string& out, MsgType type, std::string_view payload) {
    // Tested before the first push_back, so a refused payload leaves no partial header among
    // frames already queued in out.
    if (payload.size() > kMaxPayload) return false;
    out.push_back(static_cast<char>(kMagic0));
    out.push_back(static_cast<char>(kMagic1));
    out.push_back(static_cast<char>(kProtocolVersion));
    out.push_back(static_cast<char>(type));
    // High byte first: a payload of 300 bytes is sent as 0x01 0x2C.
    out.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
    out.push_back(static_cast<char>(payload.size() & 0xFF));
    out.append(payload);
    return true;
}

bool FrameReader::feed(const char* data, size_t size) {
    if (failed()) return false;
    // Drop what was already read before growing the buffer.
    if (offset_ > 0 && (offset_ == buffer_.size() || offset_ > 4096)) {
        // Erasing moves the unread tail to the front, so small offsets are left to build up past
        // 4096 unless everything was read and there is no tail to move.
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    // Only unread bytes count towards the limit. Exactly kMaxBuffered is still accepted; one byte
    // more fails the reader for good and nothing is appended.
    if (buffer_.size() - offset_ + size > kMaxBuffered) {
        error_ = "more than " + std::to_string(kMaxBuffered) + " bytes without a frame end";
        return false;
    }
    buffer_.append(data, size);
    return check();
}

// Checks the header of the next frame as soon as enough of it is there, so
// garbage is refused before a whole "frame" of it has arrived.
bool FrameReader::check() {
    const size_t avail = buffer_.size() - offset_;
    // The cast to unsigned matters where char is signed: a length byte of 0x80 or more would
    // otherwise turn negative and spoil the sum.
    const auto at = [&](size_t k) { return static_cast<uint8_t>(buffer_[offset_ + k]); };
    if (avail >= 1 && at(0) != kMagic0)
        error_ = "bad frame header";
    else if (avail >= 2 && at(1) != kMagic1)
        error_ = "bad frame header";
    else if (avail >= 3 && at(2) != kProtocolVersion)
        error_ = "unsupported protocol version " + std::to_string(at(2));
    else if (avail >= 4 && !knownType(at(3)))
        error_ = "unknown frame type " + std::to_string(at(3));
    else if (avail >= 6) {
        // Bytes 0x04 0x00 give 1024, which passes; 0x04 0x01 give 1025, which is refused without
        // waiting for the payload.
        const size_t len = (static_cast<size_t>(at(4)) << 8) | at(5);
        if (len > kMaxPayload) error_ = "frame too large (" + std::to_string(len) + " bytes)";
    }
    return !failed();
}

// Call it repeatedly until it returns nullopt, then look at failed(): nullopt means either that
// more bytes are needed or that the stream is bad. A good frame is still returned when the header
// behind it is bad, so failed() can already be true alongside a valid result.
std::optional<Frame> FrameReader::next() {
    if (failed() || !check()) return std::nullopt;
    const size_t avail = buffer_.size() - offset_;
    if (avail < kHeaderSize) return std::nullopt;
    const auto at = [&](size_t k) { return static_cast<uint8_t>(buffer_[offset_ + k]); };
    const size_t len = (static_cast<size_t>(at(4)) << 8) | at(5);
    if (avail < kHeaderSize + len) return std::nullopt;
    Frame f;
    f.type = static_cast<MsgType>(at(3));
    f.payload.assign(buffer_, offset_ + kHeaderSize, len);
    offset_ += kHeaderSize + len;
    check(); // the header of the frame after it, when it has begun
    return f;
}

PayloadWriter& PayloadWriter::u8(uint8_t v) {
    out_.push_back(static_cast<char>(v));
    return *this;
}

PayloadWriter& PayloadWriter::u16(uint16_t v) {
    out_.push_back(static_cast<char>(v >> 8));
    out_.push_back(static_cast<char>(v & 0xFF));
    return *this;
}

PayloadWriter& PayloadWriter::u32(uint32_t v) {
    u16(static_cast<uint16_t>(v >> 16));
    return u16(static_cast<uint16_t>(v & 0xFFFF));
}

PayloadWriter& PayloadWriter::str(std::string_view v) {
    // Cut before the length is written, so the u16 prefix always matches the bytes that follow.
    v = v.substr(0, 0xFFFF);
    u16(static_cast<uint16_t>(v.size()));
    out_.append(v);
    return *this;
}

// The readers advance pos_ only after a length check, so it never passes the end and the unsigned
// subtraction cannot wrap.
bool PayloadReader::u8(uint8_t& v) {
    if (data_.size() - pos_ < 1) return false;
    v = static_cast<uint8_t>(data_[pos_++]);
    return true;
}

bool PayloadReader::u16(uint16_t& v) {
    uint8_t hi = 0, lo = 0;
    // Checking for both bytes first means a short read consumes nothing and leaves v unchanged.
    if (data_.size() - pos_ < 2 || !u8(hi) || !u8(lo)) return false;
    v = static_cast<uint16_t>((hi << 8) | lo);
    return true;
}

bool PayloadReader::u32(uint32_t& v) {
    uint16_t hi = 0, lo = 0;
    if (data_.size() - pos_ < 4 || !u16(hi) || !u16(lo)) return false;
    v = (static_cast<uint32_t>(hi) << 16) | lo;
    return true;
}

bool PayloadReader::i32(int32_t& v) {
    uint32_t u = 0;
    if (!u32(u)) return false;
    // Reverses the cast in PayloadWriter::i32: -60 travels as 0xFFFFFFC4 and comes back as -60.
    v = static_cast<int32_t>(u);
    return true;
}

bool PayloadReader::str(std::string& v) {
    uint16_t len = 0;
    // If the text is cut short, the length prefix has already been consumed, so a reader is not
    // reusable after a failure. The decoders give up at once.
    if (!u16(len) || data_.size() - pos_ < len) return false;
    v.assign(data_.substr(pos_, len));
    pos_ += len;
    return true;
}

// data() refers into the temporary writer; returning by value copies the string before that writer
// is destroyed.
std::string encodeText(std::string_view text) { return PayloadWriter().str(text).data(); }

std::optional<std::string> decodeText(std::string_view payload) {
    PayloadReader r(payload);
    std::string s;
    // Requiring atEnd refuses trailing bytes: 00 02 'h' 'i' decodes to "hi", but one more byte
    // makes it nullopt.
    if (!r.str(s) || !r.atEnd()) return std::nullopt;
    return s;
}

bool decodeEmpty(std::string_view payload) { return payload.empty(); }

std::string encodeTarget(const TargetMsg& m) {
    return PayloadWriter().str(m.address).str(m.service).str(m.characteristic).data();
}

std::optional<TargetMsg> decodeTarget(std::string_view payload) {
    PayloadReader r(payload);
    TargetMsg m;
    if (!r.str(m.address) || !r.str(m.service) || !r.str(m.characteristic) || !r.atEnd()) return std::nullopt;
    return m;
}

std::string encodeWrite(const WriteMsg& m) {
    return PayloadWriter()
        .u32(m.id)
        .str(m.address)
        .str(m.service)
        .str(m.characteristic)
        .u8(m.withResponse ? 1 : 0)
        .str(m.value)
        .data();
}

std::optional<WriteMsg> decodeWrite(std::string_view payload) {
    PayloadReader r(payload);
    WriteMsg m;
    uint8_t response = 0;
    // The || chain reads fields in wire order and stops at the first failure. Flags must be
    // exactly 0 or 1, here and in the other decoders.
    if (!r.u32(m.id) || !r.str(m.address) || !r.str(m.service) || !r.str(m.characteristic) ||
        !r.u8(response) || response > 1 || !r.str(m.value) || !r.atEnd())
        return std::nullopt;
    m.withResponse = response == 1;
    return m;
}

std::string encodeAdvert(const AdvertMsg& m) {
    return PayloadWriter().str(m.address).str(m.name).i32(m.rssi).str(m.data).data();
}

std::optional<AdvertMsg> decodeAdvert(std::string_view payload) {
    PayloadReader r(payload);
    AdvertMsg m;
    if (!r.str(m.address) || !r.str(m.name) || !r.i32(m.rssi) || !r.str(m.data) || !r.atEnd())
        return std::nullopt;
    return m;
}

// Unlike a target, a notification carries no service, so the receiver has only address and
// characteristic to match it by.
std::string encodeNotify(const NotifyMsg& m) {
    return PayloadWriter().str(m.address).str(m.characteristic).str(m.value).data();
}

std::optional<NotifyMsg> decodeNotify(std::string_view payload) {
    PayloadReader r(payload);
    NotifyMsg m;
    if (!r.str(m.address) || !r.str(m.characteristic) || !r.str(m.value) || !r.atEnd()) return std::nullopt;
    return m;
}

std::string encodeSubscribed(const SubscribedMsg& m) {
    return PayloadWriter().str(m.address).str(m.characteristic).u8(m.ok ? 1 : 0).data();
}

std::optional<SubscribedMsg> decodeSubscribed(std::string_view payload) {
    PayloadReader r(payload);
    SubscribedMsg m;
    uint8_t ok = 0;
    if (!r.str(m.address) || !r.str(m.characteristic) || !r.u8(ok) || ok > 1 || !r.atEnd())
        return std::nullopt;
    m.ok = ok == 1;
    return m;
}

std::string encodeWriteDone(const WriteDoneMsg& m) {
    return PayloadWriter().u32(m.id).u8(m.confirmed ? 1 : 0).data();
}

// A decoded confirmed == false is a valid answer about write id; nullopt means the payload itself
// was malformed.
std::optional<WriteDoneMsg> decodeWriteDone(std::string_view payload) {
    PayloadReader r(payload);
    WriteDoneMsg m;
    uint8_t ok = 0;
    if (!r.u32(m.id) || !r.u8(ok) || ok > 1 || !r.atEnd()) return std::nullopt;
    m.confirmed = ok == 1;
    return m;
}

std::string encodeState(const HoopState& s) {
    return PayloadWriter()
        .i32(s.time)
        .i32(s.score1)
        .i32(s.score2)
        .i32(s.sound)
        .u8(s.poweredOn ? 1 : 0)
        .u8(s.connected ? 1 : 0)
        .u32(static_cast<uint32_t>(std::clamp<int64_t>(s.writes, 0, 0xFFFFFFFF)))
        .data();
}

std::optional<HoopState> decodeState(std::string_view payload) {
    PayloadReader r(payload);
    HoopState s;
    uint8_t on = 0, connected = 0;
    uint32_t writes = 0;
    if (!r.i32(s.time) || !r.i32(s.score1) || !r.i32(s.score2) || !r.i32(s.sound) || !r.u8(on) || on > 1 ||
        !r.u8(connected) || connected > 1 || !r.u32(writes) || !r.atEnd())
        return std::nullopt;
    s.poweredOn = on == 1;
    s.connected = connected == 1;
    s.writes = writes;
    return s;
}

// The action byte decides which fields follow; a plain HoopAction is that single byte.
std::string encodeControl(const ControlMsg& m) {
    PayloadWriter w;
    w.u8(m.action);
    if (m.action == kControlNotifyRaw) w.str(m.value);
    if (m.action == kControlShooter) w.u32(m.rateMilli).u16(m.accuracyMilli);
    return w.data();
}

std::optional<ControlMsg> decodeControl(std::string_view payload) {
    PayloadReader r(payload);
    ControlMsg m;
    if (!r.u8(m.action)) return std::nullopt;
    if (m.action == kControlNotifyRaw) {
        if (!r.str(m.value)) return std::nullopt;
    } else if (m.action == kControlShooter) {
        // Accuracy is in thousandths, so 1000 is the full 1.0 and 1001 is refused. The rate has no
        // upper bound here.
        if (!r.u32(m.rateMilli) || !r.u16(m.accuracyMilli) || m.accuracyMilli > 1000) return std::nullopt;
    } else if (m.action < static_cast<uint8_t>(HoopAction::Shot2) ||
               m.action > static_cast<uint8_t>(HoopAction::PowerOn)) {
        return std::nullopt;
    }
    if (!r.atEnd()) return std::nullopt;
    return m;
}

} // namespace ble::wire
