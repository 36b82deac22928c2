// The hoop socket protocol between the socket backend (a BLE central in the
// app) and hoop-sim (the hoop), over a Unix-domain stream socket.
//
// Every message is one frame: a 6-byte header, then the payload.
//   byte 0-1  'H' 'S'            magic
//   byte 2    version            kProtocolVersion; anything else closes the connection
//   byte 3    type               MsgType
//   byte 4-5  payload length     big-endian, at most kMaxPayload
// Payload fields: u8, u16, u32 and i32 big-endian; a text or byte string is a
// u16 length and that many bytes. A frame's payload must be read exactly to
// its end. A bad magic, an unknown version or type, an oversized length, a
// payload that does not decode, or a connection that ends inside a frame
// closes the connection with a log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ble/ble_central.h"

namespace ble::wire {

inline constexpr uint8_t kMagic0 = 'H';
inline constexpr uint8_t kMagic1 = 'S';
inline constexpr uint8_t kProtocolVersion = 1;
inline constexpr size_t kHeaderSize = 6;
inline constexpr size_t kMaxPayload = 1024;
// Bytes a reader buffers before it must have found a frame end.
inline constexpr size_t kMaxBuffered = 64 * 1024;
// Readers feed received bytes in pieces of at most this size, taking the
// whole frames out after each, so only a stream without frame ends can
// reach kMaxBuffered.
inline constexpr size_t kFeedChunk = 4096;

enum class MsgType : uint8_t {
    // app -> hoop-sim
    Hello = 1,       // text client name
    ScanStart = 2,   // (empty)
    ScanStop = 3,    // (empty)
    Connect = 4,     // text address
    Subscribe = 5,   // text address, text service, text characteristic
    Unsubscribe = 6, // text address, text service, text characteristic
    Write = 7,       // u32 id, text address, text service, text characteristic, u8 with response, bytes value
    Disconnect = 8,  // text address
    DisconnectAll = 9, // (empty)
    Control = 10, // u8 action (HoopAction); 100: bytes value to notify; 101: u32 rate in 1/1000 s^-1, u16
                  // accuracy in 1/1000
    // hoop-sim -> app
    Welcome = 64,        // text server name
    Advert = 65,         // text address, text name, i32 rssi, bytes advertising data
    Characteristic = 66, // text address, text service, text characteristic
    Subscribed = 67,     // text address, text characteristic, u8 ok
    WriteDone = 68,      // u32 id, u8 confirmed (0: the hoop did not receive it)
    Notify = 69,         // text address, text characteristic, bytes value
    Disconnected = 70,   // text address
    State = 71, // i32 time, i32 score1, i32 score2, i32 sound, u8 powered on, u8 connected, u32 writes
    // (empty) hoop-sim handled a request that has no answer of its own (scan start and stop,
    // connect, unsubscribe, disconnect all, control), after any frames the request caused.
    Ack = 72,
};

// Requests that hoop-sim answers with an Ack.
bool acknowledged(MsgType type);

inline constexpr uint8_t kControlNotifyRaw = 100;
inline constexpr uint8_t kControlShooter = 101;

const char* typeName(MsgType type);
bool knownType(uint8_t type);

struct Frame {
    MsgType type{};
    std::string payload;
};

// Appends one frame; false (nothing appended) when the payload is too large.
bool appendFrame(std::string& out, MsgType type, std::string_view payload);

// Splits a byte stream into frames.
class FrameReader {
public:
    // Adds received bytes. Returns false once the stream is bad (see error()).
    bool feed(const char* data, size_t size);
    // The next whole frame, if one is buffered and the stream is good.
    std::optional<Frame> next();
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // True while part of a frame is buffered: an end of stream now truncates it.
    bool midFrame() const { return buffer_.size() > offset_; }

private:
    bool check();
    std::string buffer_;
    size_t offset_ = 0;
    std::string error_;
};

class PayloadWriter {
public:
    PayloadWriter& u8(uint8_t v);
    PayloadWriter& u16(uint16_t v);
    PayloadWriter& u32(uint32_t v);
    PayloadWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    // Texts longer than 65535 bytes are cut; frames cap them far lower anyway.
    PayloadWriter& str(std::string_view v);
    const std::string& data() const { return out_; }

private:
    std::string out_;
};

class PayloadReader {
public:
    explicit PayloadReader(std::string_view data) : data_(data) {}
    bool u8(uint8_t& v);
    bool u16(uint16_t& v);
    bool u32(uint32_t& v);
    bool i32(int32_t& v);
    bool str(std::string& v);
    bool atEnd() const { return pos_ == data_.size(); }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

// Decoded messages with several fields.
struct TargetMsg { // Subscribe, Unsubscribe, Characteristic
    std::string address, service, characteristic;
};
struct WriteMsg {
    uint32_t id = 0;
    std::string address, service, characteristic;
    bool withResponse = true;
    std::string value;
};
struct AdvertMsg {
    std::string address, name;
    int32_t rssi = 0;
    std::string data;
};
struct NotifyMsg {
    std::string address, characteristic, value;
};
struct SubscribedMsg {
    std::string address, characteristic;
    bool ok = false;
};
struct WriteDoneMsg {
    uint32_t id = 0;
    bool confirmed = false;
};
struct ControlMsg {
    uint8_t action = 0;
    std::string value;      // kControlNotifyRaw
    uint32_t rateMilli = 0; // kControlShooter
    uint16_t accuracyMilli = 0;
};

std::string encodeText(std::string_view text);
std::optional<std::string> decodeText(std::string_view payload);
bool decodeEmpty(std::string_view payload);
std::string encodeTarget(const TargetMsg& m);
std::optional<TargetMsg> decodeTarget(std::string_view payload);
std::string encodeWrite(const WriteMsg& m);
std::optional<WriteMsg> decodeWrite(std::string_view payload);
std::string encodeAdvert(const AdvertMsg& m);
std::optional<AdvertMsg> decodeAdvert(std::string_view payload);
std::string encodeNotify(const NotifyMsg& m);
std::optional<NotifyMsg> decodeNotify(std::string_view payload);
std::string encodeSubscribed(const SubscribedMsg& m);
std::optional<SubscribedMsg> decodeSubscribed(std::string_view payload);
std::string encodeWriteDone(const WriteDoneMsg& m);
std::optional<WriteDoneMsg> decodeWriteDone(std::string_view payload);
std::string encodeState(const HoopState& s);
std::optional<HoopState> decodeState(std::string_view payload);
std::string encodeControl(const ControlMsg& m);
std::optional<ControlMsg> decodeControl(std::string_view payload);

} // namespace ble::wire
