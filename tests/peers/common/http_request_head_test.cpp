// The peers' shared request-head reader under each server's rules: what the
// rules change (the too-large answer, the field limit, the absolute form) and
// the framing fields every server relies on.
#include <gtest/gtest.h>

#include <string>

#include "peers/common/http_request_head.h"

namespace {

using Outcome = peers::HttpHeadRead::Outcome;
using namespace std::string_literals;

// Gives the same bytes to readHttpRequestHead under two sets of rules and compares the outcomes.
// The rules hold the head limit, the field limit, the body limit, the status for a head that is
// too large, and whether the absolute form is accepted. A field limit of 0 means no limit, which
// is why 65 fields pass under kWeb. In the table, 0 stands for a head that is read and any other
// number for the status of the refusal.
const peers::HttpHeadRules kPush{8 * 1024, 64, 64 * 1024, 431, false};
const peers::HttpHeadRules kWeb{16 * 1024, 0, 64 * 1024, 400, true};

std::string manyFields(int n) {
    std::string head = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < n; ++i)
        head += "X-" + std::to_string(i) + ": v\r\n";
    return head + "\r\n";
}

TEST(PeerHttpHead, EachServersRulesDecideItsLimitsAndTargets) {
    // The sizes sit just past the limits: 9000 bytes exceed 8192 but not 16384, and 65537 is one
    // more than 64 KiB. That body is refused on its declared length, as none of it is in the
    // bytes.
    const struct {
        const char* what;
        std::string bytes;
        int push; // 0: read
        int web;
    } cases[] = {
        {"absolute form", "GET http://h/a?b HTTP/1.1\r\n\r\n", 400, 0},
        {"head over 8 KiB", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", 431, 0},
        {"unfinished head over 16 KiB", "GET / HTTP/1.1\r\nX: " + std::string(17000, 'a'), 431, 400},
        {"65 fields", manyFields(65), 431, 0},
        {"doubled host", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400, 400},
        {"unknown expectation", "POST / HTTP/1.1\r\nExpect: sunshine\r\n\r\n", 400, 400},
        {"NUL in a field", "GET / HTTP/1.1\r\nX: a\0b\r\n\r\n"s, 400, 400},
        {"body over the limit", "POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", 413, 413},
    };
    for (const auto& c : cases) {
        for (const auto& [rules, status] : {std::pair{kPush, c.push}, std::pair{kWeb, c.web}}) {
            const peers::HttpHeadRead r = peers::readHttpRequestHead(c.bytes, rules);
            if (status == 0) {
                EXPECT_EQ(r.outcome, Outcome::Complete) << c.what << ": " << r.message;
            } else {
                EXPECT_EQ(r.outcome, Outcome::Refused) << c.what;
                EXPECT_EQ(r.status, status) << c.what;
            }
        }
    }
}

TEST(PeerHttpHead, ReadsTheFramingFields) {
    const std::string bytes =
        "\r\n\r\nPOST http://h/p%20q?x=1 HTTP/1.0\r\nConnection: Upgrade, Keep-Alive\r\n"
        "Expect: 100-Continue\r\nContent-Length: 3\r\nX-A: 1\r\nx-a: 2\r\n\r\nabcGET";
    const peers::HttpHeadRead r = peers::readHttpRequestHead(bytes, kWeb);
    ASSERT_EQ(r.outcome, Outcome::Complete) << r.message;
    // The length covers the leading blank lines and the head. The six bytes left are the body
    // "abc" and the start of the next request.
    EXPECT_EQ(r.length, bytes.size() - 6);
    EXPECT_EQ(r.head.method, "POST");
    EXPECT_EQ(r.head.path(), "/p%20q");
    EXPECT_EQ(r.head.query(), "x=1");
    EXPECT_TRUE(r.head.keepAlive) << "HTTP/1.0 with keep-alive";
    EXPECT_TRUE(r.head.expectContinue);
    EXPECT_EQ(r.head.contentLength, 3u);
    EXPECT_EQ(*r.head.field("x-a"), "1, 2");

    // When a request names both, close wins over keep-alive.
    EXPECT_FALSE(peers::readHttpRequestHead("GET / HTTP/1.1\r\nConnection: keep-alive, close\r\n\r\n", kPush)
                     .head.keepAlive);
    // Without the closing blank line the head is unfinished, not wrong.
    EXPECT_EQ(peers::readHttpRequestHead("GET / HTTP/1.1\r\nHost: h\r\n", kPush).outcome,
              Outcome::Incomplete);
}

} // namespace
