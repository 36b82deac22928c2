// The framed, versioned protocol between the socket backend and hoop-sim.
#include "platform/ble/socket_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ble::wire;
using namespace std::string_literals;

// Builds the bytes of one complete frame for the stream tests. appendFrame adds to the end of out
// and answers false when it refuses the payload; the EXPECT records such a refusal but lets the
// test run on.
std::string frameOf(MsgType type, const std::string& payload) {
    std::string out;
    EXPECT_TRUE(appendFrame(out, type, payload));
    return out;
}

TEST(SocketProtocol, MessagesSurviveARoundTrip) {
    // The s suffix keeps the length of the literal. Converted from a plain char pointer, the value
    // would end at its leading zero byte and the binary round trip below would compare two empty
    // strings.
    const std::string binary = "\0\xFF#SHO,2!\x80"s;
    const WriteMsg w{7, "C4:4F", "FEE9", "d44b...600", true, "$SCO,2,10?"};
    auto w2 = decodeWrite(encodeWrite(w));
    ASSERT_TRUE(w2);
    EXPECT_EQ(w2->id, 7u);
    EXPECT_EQ(w2->characteristic, "d44b...600");
    EXPECT_TRUE(w2->withResponse);
    EXPECT_EQ(w2->value, "$SCO,2,10?");

    auto n = decodeNotify(encodeNotify({"C4:4F", "ch", binary}));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->value, binary);

    auto a = decodeAdvert(encodeAdvert({"addr", "Zizir-Hoop", -58, "\xFF\xFFHOOP"}));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->rssi, -58);
    EXPECT_EQ(a->name, "Zizir-Hoop");

    ble::HoopState s;
    s.time = 88;
    s.score2 = 0;
    s.connected = true;
    s.writes = 123456;
    auto s2 = decodeState(encodeState(s));
    ASSERT_TRUE(s2);
    EXPECT_EQ(s2->time, 88);
    // score1 was left at its default, so -1 has to come back as -1 and the explicit 0 of score2 as
    // 0; the two must stay apart.
    EXPECT_EQ(s2->score1, -1);
    EXPECT_EQ(s2->score2, 0);
    EXPECT_TRUE(s2->connected);
    EXPECT_EQ(s2->writes, 123456);

    ControlMsg shooter;
    shooter.action = kControlShooter;
    shooter.rateMilli = 1500;
    shooter.accuracyMilli = 600;
    auto c = decodeControl(encodeControl(shooter));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->rateMilli, 1500u);
    EXPECT_EQ(c->accuracyMilli, 600u);

    // The largest 32-bit id shows a loss that small ids would hide, such as a narrower or signed
    // field on the way.
    auto done = decodeWriteDone(encodeWriteDone({0xFFFFFFFF, true}));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->id, 0xFFFFFFFFu);
    EXPECT_TRUE(done->confirmed);
}

TEST(SocketProtocol, PayloadsThatDoNotDecodeExactlyAreRefused) {
    const std::string target = encodeTarget({"a", "s", "c"});
    EXPECT_TRUE(decodeTarget(target));
    EXPECT_FALSE(decodeTarget(target + "x"));                        // trailing byte
    EXPECT_FALSE(decodeTarget(target.substr(0, target.size() - 1))); // cut short
    // The two length bytes claim five characters while only three follow. The literal is split
    // because "\x05abc" in one piece would be read as a single long hex escape.
    EXPECT_FALSE(decodeText("\x00\x05"
                            "abc"s)); // length beyond the payload
    // The first four bytes are the id of a valid message; the byte put after them replaces the
    // flag, so only the flag can be the cause of the refusal.
    EXPECT_FALSE(decodeWriteDone(encodeWriteDone({1, true}).substr(0, 4) + "\x02")); // flag not 0 or 1
    EXPECT_FALSE(decodeControl("\x07"s));                                            // no such action
    EXPECT_FALSE(decodeControl(""));
    ControlMsg inaccurate;
    inaccurate.action = kControlShooter;
    // The scale is thousandths: 600 passes in the round trip above, while 1001, just over the
    // whole, is refused.
    inaccurate.accuracyMilli = 1001;
    EXPECT_FALSE(decodeControl(encodeControl(inaccurate)));
    EXPECT_TRUE(decodeEmpty(""));
    EXPECT_FALSE(decodeEmpty("x"));
}

TEST(SocketProtocol, ReaderSplitsAStreamFedInAnyPieces) {
    const std::string stream = frameOf(MsgType::Hello, encodeText("app")) + frameOf(MsgType::ScanStart, "") +
                               frameOf(MsgType::Write, encodeWrite({1, "a", "s", "c", true, "$END?"}));
    FrameReader reader;
    std::vector<Frame> frames;
    // Feeding single bytes splits each header and payload at every possible place. The inner loop
    // asks after each byte, so a frame handed out too early would show up as a wrong payload or
    // count.
    for (char byte : stream) {
        ASSERT_TRUE(reader.feed(&byte, 1));
        while (auto f = reader.next())
            frames.push_back(*f);
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].type, MsgType::Hello);
    EXPECT_EQ(decodeText(frames[0].payload), "app");
    EXPECT_EQ(frames[1].type, MsgType::ScanStart);
    EXPECT_EQ(decodeWrite(frames[2].payload)->value, "$END?");
    EXPECT_FALSE(reader.midFrame());

    // Four bytes end before the two length bytes of the header, so the reader cannot even know yet
    // how long the frame will be.
    reader.feed(stream.data(), 4);
    EXPECT_TRUE(reader.midFrame()); // an end of stream now would cut a frame
}

TEST(SocketProtocol, BadStreamsFailAsSoonAsTheHeaderShowsIt) {
    const std::string good = frameOf(MsgType::ScanStop, "");
    // The cases spoil the header from front to back: two magic bytes, version, type, then the
    // length with its high byte first. 0x2A is type 42, and 04 01 is 4 * 256 + 1 = 1025. No
    // payload follows that length, so the header alone must be enough to refuse it.
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"garbage", "GET / HTTP/1.1\r\n", "bad frame header"},
        {"second magic byte", "HX", "bad frame header"},
        {"version", "HS\x02\x01\x00\x00"s, "unsupported protocol version 2"},
        {"type", "HS\x01\x2A\x00\x00"s, "unknown frame type 42"},
        {"oversized", "HS\x01\x45\x04\x01"s, "frame too large (1025 bytes)"},
        {"garbage after a good frame", good + "\x01", "bad frame header"},
    };
    for (const auto& c : cases) {
        FrameReader reader;
        reader.feed(c.bytes.data(), c.bytes.size());
        // Takes out what is still valid, which is the good frame of the last case, until the
        // reader has nothing more to give. The failure is looked at only after that.
        while (reader.next()) {
        }
        EXPECT_TRUE(reader.failed()) << c.what;
        EXPECT_EQ(reader.error(), c.error) << c.what;
        EXPECT_FALSE(reader.feed(good.data(), good.size())) << c.what; // stays failed
        EXPECT_FALSE(reader.next()) << c.what;
    }
}

TEST(SocketProtocol, FramesAndBuffersAreBounded) {
    std::string out;
    EXPECT_TRUE(appendFrame(out, MsgType::Notify, std::string(kMaxPayload, 'x')));
    EXPECT_FALSE(appendFrame(out, MsgType::Notify, std::string(kMaxPayload + 1, 'x')));
    // The size is that of the first frame alone, so the refused call left no partial header or
    // payload behind in out.
    EXPECT_EQ(out.size(), kHeaderSize + kMaxPayload);

    // A reader that is fed more than its limit without the frames being taken fails.
    FrameReader reader;
    const std::string frame = frameOf(MsgType::Notify, std::string(1000, 'y'));
    bool ok = true;
    // Nothing calls next() here, so the frames pile up. A hundred of them hold over 100000 bytes,
    // and the loop ends at the first refusal.
    for (int i = 0; i < 100 && ok; ++i)
        ok = reader.feed(frame.data(), frame.size());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(reader.failed());
}

} // namespace
