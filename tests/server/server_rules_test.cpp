/*
 * Checks the text rules of the server layer by calling its free functions with literal input:
 * markers and records in reply bodies, request hashes, Base64, dates, and the JSON replies of the
 * OTP service. The tests share no state and need no running server, so their order is free.
 * readRecords gives back both a record list and a problem text, and the two are checked separately
 * because a reply can yield good records and a problem at once. The OTP readers instead give a
 * result that tests false when they refuse a body.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/otp_replies.h"
#include "server/reply_reader.h"
#include "server/request_hash.h"
#include "server/server_time.h"

using namespace server;

TEST(ReplyMarker, PlainCaseSensitiveSubstringAnywhere) {
    EXPECT_TRUE(hasMarker("xx GETRANK_OK yy", "GETRANK_OK"));
    EXPECT_TRUE(hasMarker("<r>GETRECORD_OK</r>", "GETRECORD_OK"));
    EXPECT_FALSE(hasMarker("getrank_ok", "GETRANK_OK"));
    EXPECT_FALSE(hasMarker("", "GETRANK_OK"));
    // A longer marker containing a shorter one still matches the shorter one:
    // the endpoint decides the order of its tests.
    EXPECT_TRUE(hasMarker("GETRECORD_EMPTY", "GETRECORD_EMPTY"));
    EXPECT_FALSE(hasMarker("GETRECORD_EMPTY", "GETRECORD_OK"));
}

TEST(ReplyReader, RecordsInOrderWithTextAndIntegers) {
    // Children are found by the number in their name, so Pxy2 may come before Pxy1. Only a GResult
    // directly under the root counts, which makes two records here, not three.
    auto rr = readRecords(R"(<?xml version="1.0"?><Any>GETRECORD_OK
        <GResult><Pxy0>abc &amp; d</Pxy0><Pxy2>-17</Pxy2><Pxy1>5</Pxy1></GResult>
        <Other><GResult><Pxy0>nested: not a record</Pxy0></GResult></Other>
        <GResult><Pxy0>second</Pxy0><Pxy1>0</Pxy1></GResult></Any>)",
                          {1});
    EXPECT_EQ(rr.problem, "");
    ASSERT_EQ(rr.records.size(), 2u);
    EXPECT_EQ(rr.records[0].text(0), "abc & d");
    EXPECT_EQ(rr.records[0].integer(1), 5);
    // Only 1 was passed as an integer column, yet 2 can still be read as one: the list decides
    // what is checked up front, not what may be asked for later.
    EXPECT_EQ(rr.records[0].integer(2), -17);
    EXPECT_EQ(rr.records[0].text(9), ""); // absent child
    EXPECT_FALSE(rr.records[0].integer(9));
    EXPECT_EQ(rr.records[1].text(0), "second");
}

// A server that speaks an extended protocol adds values after the ones a
// record is read for, and elements after the records: a reader that does
// not know them reads the rest as before.
TEST(ReplyReader, UnknownTrailingValuesAndElementsAreIgnored) {
    std::string record = "<GResult>";
    // Each child holds its own index, so a value that slipped by one place would show.
    for (int i = 0; i < 23; ++i)
        record += "<Pxy" + std::to_string(i) + ">" + std::to_string(i) + "</Pxy" + std::to_string(i) + ">";
    record += "<Pxy23>0123456789abcdef0123456789abcdef</Pxy23><Extra>x</Extra></GResult>";
    auto rr =
        readRecords("<VNResult><Marker>GETRECORD_OK</Marker>" + record + "<Session>s</Session></VNResult>",
                    {3, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 19, 20});
    EXPECT_EQ(rr.problem, "");
    ASSERT_EQ(rr.records.size(), 1u);
    EXPECT_EQ(rr.records[0].text(22), "22");
    EXPECT_EQ(rr.records[0].integer(20), 20);
    EXPECT_EQ(rr.records[0].text(23), "0123456789abcdef0123456789abcdef");
}

TEST(ReplyReader, MarkerTextOutsideTheRootIsAccepted) {
    // Text before or after the root element is not well-formed XML, so a strict parse of the whole
    // body would lose this record.
    auto rr = readRecords("POSTUPDATETIME<r><GResult><Pxy0>x</Pxy0></GResult></r>trailing");
    ASSERT_EQ(rr.records.size(), 1u);
    EXPECT_EQ(rr.records[0].text(0), "x");
}

TEST(ReplyReader, NonIntegerChildDropsItAndLaterRecords) {
    struct Case {
        const char* value;
        bool accepted;
    };
    // Nothing is trimmed or partly read: a leading space, a plus sign, trailing letters and an
    // empty value all fail. 99999999999 is digits only but exceeds 2147483647, the 32-bit limit.
    for (auto c : {Case{"12", true}, Case{"-3", true}, Case{" 12", false}, Case{"12a", false},
                   Case{"1.5", false}, Case{"+4", false}, Case{"", false}, Case{"99999999999", false}}) {
        // The value under test sits between two good records, so the count tells the outcomes
        // apart: 3 is accepted, 1 means reading stopped there, 2 would mean only the bad record
        // was skipped.
        std::string body = std::string("<r><GResult><Pxy1>1</Pxy1></GResult><GResult><Pxy1>") + c.value +
                           "</Pxy1></GResult><GResult><Pxy1>3</Pxy1></GResult></r>";
        auto rr = readRecords(body, {1});
        SCOPED_TRACE(c.value);
        if (c.accepted) {
            EXPECT_EQ(rr.records.size(), 3u);
            EXPECT_EQ(rr.problem, "");
        } else {
            EXPECT_EQ(rr.records.size(), 1u);
            EXPECT_NE(rr.problem, "");
        }
    }
    // Only the children named as integers are checked.
    EXPECT_EQ(readRecords("<r><GResult><Pxy1>word</Pxy1><Pxy2>4</Pxy2></GResult></r>", {2}).records.size(),
              1u);
}

TEST(ReplyReader, NoRecordsFromEmptyBrokenOrRecordlessBodies) {
    // The fourth body ends inside an open record, which must not be delivered half read. Only the
    // record list is checked here, not the problem text.
    for (const char* body : {"", "GETRANK_OK", "<r>GETRANK_OK</r>", "<r><GResult>",
                             "<!DOCTYPE x [<!ENTITY a \"b\">]><r>&a;</r>", "Server error page"}) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(readRecords(body).records.empty());
    }
}

TEST(ReplyReader, DeepAndLargeDocumentsAreReadWithoutHarm) {
    // 200000 nested elements could exhaust the call stack of a reader that recurses per level.
    // Pxy1 comes after them to show that reading resumes at the right depth.
    std::string deep = "<r><GResult><Pxy0>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    for (int i = 0; i < 200000; ++i)
        deep += "</a>";
    deep += "</Pxy0><Pxy1>5</Pxy1></GResult></r>";
    auto rr = readRecords(deep, {1});
    ASSERT_EQ(rr.records.size(), 1u);
    EXPECT_EQ(rr.records[0].integer(1), 5);

    std::string many = "GETRANK_OK<r>";
    for (int i = 0; i < 50000; ++i)
        many += "<GResult><Pxy0>" + std::to_string(i) + "</Pxy0></GResult>";
    many += "</r>";
    rr = readRecords(many, {0});
    ASSERT_EQ(rr.records.size(), 50000u);
    EXPECT_EQ(rr.records.back().integer(0), 49999);
}

TEST(ReplyReader, FirstOfRepeatedChildAndOddNamesIgnored) {
    auto rr = readRecords(
        "<r><GResult><Pxy0>a</Pxy0><Pxy0>b</Pxy0><Pxy01>c</Pxy01><pxy1>d</pxy1><Pxy2/></GResult></r>");
    ASSERT_EQ(rr.records.size(), 1u);
    EXPECT_EQ(rr.records[0].text(0), "a");
    // Neither Pxy01 nor pxy1 may stand in for Pxy1: the name must match exactly, with no leading
    // zero and in the same case.
    EXPECT_EQ(rr.records[0].text(1), "");
    EXPECT_EQ(rr.records[0].text(2), "");
}

TEST(RequestHash, Sha256OfAsciiFormLowerHex) {
    // SHA-256 of "abc".
    EXPECT_EQ(requestHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Non-ASCII characters count as "?" (a surrogate pair as one).
    EXPECT_EQ(requestHash("\xC3\xA9"), requestHash("?"));
    // The literal is split because a hex escape takes every hex digit that follows: "\x80b" would
    // be read as one escape.
    EXPECT_EQ(requestHash("a\xF0\x9F\x98\x80"
                          "b"),
              requestHash("a?b"));
}

TEST(RequestHash, IntoBuffersHashesThePiecesJoined) {
    // Reused buffers: a longer text before a shorter one leaves nothing behind.
    std::string ascii, out;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1042", "vN7hq2Ks9"},
        {"", ""},
        {"a\xF0\x9F\x98\x80", "b"},
        {"J\xC3\xBCrgen", "key"},
        {"split \xC3", "\xA9 across"}, // one character across the two pieces
        {"bad \xFF", "\x80"},          // ill-formed bytes
        {"x", ""},
    };
    for (const auto& [a, b] : cases) {
        // Both buffers still hold the previous row's content, so the row order matters. The pieces
        // must be converted as one text: "split \xC3" and "\xA9 across" join to a single non-ASCII
        // character and hash as "split ? across".
        requestHashInto({a, b}, ascii, out);
        EXPECT_EQ(out, requestHash(a + b)) << a << b;
    }
}

TEST(Base64Text, RoundTripsUtf8AndRejectsBadInput) {
    EXPECT_EQ(textToBase64("user"), "dXNlcg==");
    EXPECT_EQ(base64ToText("dXNlcg=="), "user");
    EXPECT_EQ(base64ToText(textToBase64("J\xC3\xBCrgen \xF0\x9F\x98\x80")), "J\xC3\xBCrgen \xF0\x9F\x98\x80");
    // Bad input gives the same empty string as empty text, so a caller can't tell them apart by
    // the result.
    EXPECT_EQ(base64ToText("not base64!"), "");
    EXPECT_EQ(base64ToText("/w=="), "\xEF\xBF\xBD"); // a lone 0xFF byte reads as U+FFFD
}

TEST(ServerTime, Formats) {
    EXPECT_EQ(formatTimeAndDate(0), "0:00 1-Jan-2016");
    EXPECT_EQ(formatDate(1), "2-Jan-2016"); // day 0 plus one day
    EXPECT_EQ(formatDayMonthYear(0), "1 Jan 2016");
    // 2021-01-05 07:05:09 is 1831 days after 2016-01-01.
    const int64_t t = 1831LL * 86400 + 7 * 3600 + 5 * 60 + 9;
    EXPECT_EQ(formatTimeAndDate(t), "7:05 5-Jan-2021");
    EXPECT_EQ(formatDayMonthYear(t), "5 Jan 2021");
    EXPECT_EQ(formatDate(1831), "5-Jan-2021");
    EXPECT_EQ(formatDate(59), "29-Feb-2016"); // leap day
    // Division must round down: -60 / 86400 truncates to day 0, while the right split is day -1
    // plus 86340 seconds, which is 23:59.
    EXPECT_EQ(formatTimeAndDate(-60), "23:59 31-Dec-2015");
    EXPECT_EQ(formatTimeAndDate(13 * 3600 + 45 * 60), "13:45 1-Jan-2016");
}

TEST(ServerTime, LeapDaysYearEndsAndDatesFarFromTheEpoch) {
    const std::pair<int64_t, const char*> days[] = {
        {365, "31-Dec-2016"},           // the last day of a leap year
        {366, "1-Jan-2017"},            //
        {1520, "29-Feb-2020"},          //
        {30739, "28-Feb-2100"},         // a century year is no leap year...
        {30740, "1-Mar-2100"},          //
        {140312, "29-Feb-2400"},        // ...unless it divides by 400
        {-735963, "1-Jan-0001"},        //
        {-735964, "31-Dec-0000"},       // the proleptic calendar goes on before it
        {2147483647, "11-Jul-5881626"}, // the largest day count a reply can hold
    };
    for (const auto& [d, text] : days) {
        EXPECT_EQ(formatDate(d), text) << d;
        // The last second of a day must stay on that day, also for negative days. The product
        // needs 64 bits: 2147483647 * 86400 is about 1.9e14.
        EXPECT_EQ(formatTimeAndDate(d * 86400 + 86399), std::string("23:59 ") + text) << d;
    }
    EXPECT_EQ(formatDayMonthYear(366LL * 86400 - 1), "31 Dec 2016");
    EXPECT_EQ(formatDayMonthYear(366LL * 86400), "1 Jan 2017");
}

TEST(ServerTime, SecondsSinceYear1) {
    // Zero here is 1970-01-01, not 2016 as in the formatters: 719162 days from year 1, times
    // 86400, is 62135596800.
    EXPECT_EQ(secondsSinceYear1(0, 0), 62135596800);
    EXPECT_EQ(secondsSinceYear1(100, 3600), 62135596800 + 3700);
}

TEST(ServerTime, LastOnlineText) {
    struct Case {
        int32_t elapsed;
        const char* text;
    };
    // Each unit starts exactly at its threshold and fractions are dropped: 3599 / 60 gives 59 and
    // 86399 / 3600 gives 23. Negative times count as online, and the unit stays plural for 1.
    for (auto c : {Case{-500, "Online"}, Case{0, "Online"}, Case{59, "Online"},
                   Case{60, "Last online: 1 mins"}, Case{3599, "Last online: 59 mins"},
                   Case{3600, "Last online: 1 hours"}, Case{86399, "Last online: 23 hours"},
                   Case{86400, "Last online: 1 days"}, Case{10 * 86400 + 5, "Last online: 10 days"}}) {
        EXPECT_EQ(lastOnlineText(c.elapsed), c.text) << c.elapsed;
    }
}

// ---- the OTP service's replies ----

TEST(OtpReplies, SessionReplyIsReadOnlyWhenWhole) {
    const auto s = server::readOtpSession(
        R"({"Result":"100","SessionID":"abc","UserSideRefNo":"123456","WhatsAppLink":"http%3A%2F%2Fh%2Fwa%2Fabc%3Ftext%3DHi%2520you"})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sessionId, "abc");
    EXPECT_EQ(s->reference, "123456");
    // %2520 becomes %20; a second decoding would turn it into a space.
    EXPECT_EQ(s->link, "http://h/wa/abc?text=Hi%20you") << "decoded once";

    // All three keys are present and well formed, so only the size of the 1048576-character link
    // can cause the refusal.
    const std::string big =
        R"({"SessionID":"a","UserSideRefNo":"1","WhatsAppLink":")" + std::string(1 << 20, 'x') + "\"}";
    for (const std::string& bad :
         {std::string(""), std::string("<html>"), std::string(R"(["a"])"),
          std::string(R"({"SessionID":"a","UserSideRefNo":"1"})"),
          std::string(R"({"SessionID":1,"UserSideRefNo":"1","WhatsAppLink":"l"})"),
          std::string(R"({"SessionID":"a","UserSideRefNo":"1","WhatsAppLink":"%0Ahttp"})"),
          std::string(R"({"SessionID":"a","UserSideRefNo":"1","WhatsAppLink":"%7"})"),
          std::string(R"({"SessionID":"a","UserSideRefNo":"1","WhatsAppLink":"%zz"})"),
          std::string(R"({"SessionID":"a\n","UserSideRefNo":"1","WhatsAppLink":"l"})"), big})
        EXPECT_FALSE(server::readOtpSession(bad)) << bad.substr(0, 80);
}

TEST(OtpReplies, VerifiedNumberIsDigitsOnly) {
    EXPECT_EQ(server::readVerifiedNumber(R"({"Result":"100","MSISDN":"60123456789"})"), "60123456789");
    // A leading plus is dropped, so both spellings give the same number.
    EXPECT_EQ(server::readVerifiedNumber(R"({"Result":"100","MSISDN":"+60123456789"})"), "60123456789");
    // Length is bounded on both sides, as 3 and 16 digits are refused. The number must be a JSON
    // string inside an object, so a bare 100 fails although it is valid JSON.
    for (const char* bad :
         {R"({"Result":"100"})", R"({"MSISDN":60123456789})", R"({"MSISDN":"123"})",
          R"({"MSISDN":"1234567890123456"})", R"({"MSISDN":"6012 345"})", "100", R"("100")"})
        EXPECT_FALSE(server::readVerifiedNumber(bad)) << bad;
}
