/*
 * Feeds raw bytes to the request parser and looks at what comes out, then checks UTF-8 validation
 * separately. feed() takes the bytes, next() hands out one finished request at a time, and after
 * an error next() gives nothing more.
 */
#include <gtest/gtest.h>

#include "peers/push/http_request_parser.h"
#include "platform/text/utf8.h"

namespace {

TEST(PushHttpParser, ReadsRequestsFedInAnyPiecesAndPipelined) {
    const std::string two = "GET /api/v1/players/a%20b/notifications?after=3&wait=20&x=%41+b HTTP/1.1\r\n"
                            "Host: h\r\nAuthorization:  Bearer t  \r\n\r\n"
                            "POST /p HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
    push::HttpRequestParser byteWise;
    std::vector<push::HttpRequest> got;
    // One byte at a time splits the input at each possible place. Draining next() after each byte
    // also catches a request handed out too early or twice.
    for (char c : two) {
        byteWise.feed(std::string(1, c));
        while (auto r = byteWise.next())
            got.push_back(std::move(*r));
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].path, "/api/v1/players/a%20b/notifications");
    EXPECT_EQ(got[0].query.at("after"), "3");
    // Query values are decoded (%41 is "A", plus is a space), while the path above keeps its %20.
    // Below, the header is found in lower case and without its padding.
    EXPECT_EQ(got[0].query.at("x"), "A b");
    EXPECT_EQ(*got[0].header("authorization"), "Bearer t");
    EXPECT_TRUE(got[0].keepAlive);
    EXPECT_EQ(got[1].body, "hello");
    EXPECT_FALSE(got[1].keepAlive);
    EXPECT_EQ(byteWise.buffered(), 0u);
    EXPECT_FALSE(byteWise.error());
}

TEST(PushHttpParser, RefusesWhatItDoesNotRead) {
    struct Case {
        std::string bytes;
        int status;
    };
    // The 14-digit length is refused as a bad number, while 70000 is readable but too large. The
    // 9000 bytes contain no line end, so the head's limit must apply before the head is complete.
    const Case cases[] = {
        {"GET  / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1 x\r\n\r\n", 400},
        {"G(T / HTTP/1.1\r\n\r\n", 400},
        {"GET /a\x7f HTTP/1.1\r\n\r\n", 400},
        {"GET /?a=%zz HTTP/1.1\r\n\r\n", 400},
        {"GET / FTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n: empty name\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 70000\r\n\r\n", 413},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {std::string(9000, 'A'), 431},
    };
    for (const auto& c : cases) {
        push::HttpRequestParser p;
        p.feed(c.bytes);
        EXPECT_FALSE(p.next());
        ASSERT_TRUE(p.error()) << c.bytes.substr(0, 40);
        EXPECT_EQ(p.error()->status, c.status) << c.bytes.substr(0, 40);
        EXPECT_FALSE(p.next()) << "an error ends the stream";
    }
}

TEST(PushUtf8, AcceptsWellFormedTextOnly) {
    for (const char* ok : {"", "plain", "caf\xc3\xa9", "\xe2\x9c\x93", "\xf0\x9f\x8f\x80", "\xef\xbf\xbf"})
        EXPECT_TRUE(platform::text::isValidUtf8(ok)) << ok;
    // A byte UTF-8 never uses, a lead byte alone, two overlong forms of "/", the surrogate U+D800,
    // U+110000 beyond the last code point, a stray continuation byte and a cut sequence.
    for (const char* bad :
         {"\xff", "\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "\xe2\x9c"})
        EXPECT_FALSE(platform::text::isValidUtf8(bad)) << bad;
}

} // namespace
