/*
 * Calls the password, request hash, shot record and server time functions directly, with no server
 * or database behind them. The password tests feed the text made by hashPassword back into
 * verifyPassword, whole or altered. The others compare fixed inputs with known results.
 */
#include <gtest/gtest.h>

#include "peers/webserver/password_hash.h"
#include "peers/webserver/request_hash.h"
#include "peers/webserver/server_time.h"
#include "peers/webserver/shot_record.h"

namespace webserver {
namespace {

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndSaltsEachHash) {
    const auto a = hashPassword("s3cret pw", 1000);
    const auto b = hashPassword("s3cret pw", 1000);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(a->rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_EQ(a->find("s3cret"), std::string::npos);
    EXPECT_TRUE(verifyPassword("s3cret pw", *a));
    EXPECT_TRUE(verifyPassword("s3cret pw", *b));
    EXPECT_FALSE(verifyPassword("s3cret pW", *a));
    EXPECT_FALSE(verifyPassword("", *a));
}

TEST(PasswordHash, RefusesStoredTextsOfAnotherShape) {
    const std::string good = *hashPassword("pw", 10);
    // The name "pbkdf2-sha256" takes 13 characters, so its '$' is at index 13 and a search from 14
    // finds the one after the count.
    const std::string parts = good.substr(good.find('$', 14)); // "$salt$hash"
    for (const std::string& stored : std::vector<std::string>{
             std::string(), std::string("pw"), "md5$10" + parts, "pbkdf2-sha256$0" + parts,
             "pbkdf2-sha256$x" + parts, "pbkdf2-sha256$99999999" + parts, good + "$",
             good.substr(0, good.size() - 4), "pbkdf2-sha256$10$$"})
        EXPECT_FALSE(verifyPassword("pw", stored)) << stored;
}

TEST(RequestHash, IsSha256OfAsciiWithQuestionMarks) {
    // sha256("abc")
    EXPECT_EQ(requestHash({"a", "b"}, "c"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // "é" and a surrogate pair are one "?" each.
    EXPECT_EQ(requestHash({"\xC3\xA9", "\xF0\x9F\x8F\x80"}, ""), requestHash({"??"}, ""));
    EXPECT_TRUE(hashMatches(requestHash({"x"}, "k"), requestHash({"x"}, "k")));
    EXPECT_FALSE(hashMatches("", requestHash({"x"}, "k")));
}

TEST(ShotRecord, ScoresWellFormedRecordsOnly) {
    struct Case {
        const char* record;
        std::optional<int> score;
    };
    // The score is the sum of the third fields: the third row gives 2 + 3 + 2 + 1 = 8. One bad
    // entry or a missing closing '@' voids the whole record.
    const Case cases[] = {
        {"", 0},
        {"1_2.5_2@", 2},
        {"1_0.5_2@1_46.25_3@2_1E-06_2@0_3_1@", 8},
        {"1_2.5_2", std::nullopt},
        {"1_2.5_2@x", std::nullopt},
        {"1_2.5@", std::nullopt},
        {"1_2.5_2_9@", std::nullopt},
        {"-1_2.5_2@", std::nullopt},
        {"1_-2_2@", std::nullopt},
        {"1_nan_2@", std::nullopt},
        {"1_2_4@", std::nullopt},
        {"1_2_0@", std::nullopt},
        {"@", std::nullopt},
        {"1_2_+2@", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shotRecordScore(c.record), c.score) << c.record;
    // The loop runs one time past the limit, so well-formed entries are refused for their number
    // alone.
    std::string tooLong;
    for (int i = 0; i <= kMaxShotRecordEntries; ++i)
        tooLong += "1_1_1@";
    EXPECT_FALSE(shotRecordScore(tooLong));
}

TEST(ServerTime, CountsDaysAndSecondsFrom2016) {
    EXPECT_EQ(serverSeconds(kServerEpochUnix), 0);
    EXPECT_EQ(serverDay(0), 0);
    EXPECT_EQ(serverDay(86399), 0);
    EXPECT_EQ(serverDay(86400), 1);
    // Plain C++ division would give day 0 here. Times before the epoch round down instead, so -1
    // is the last second of day -1.
    EXPECT_EQ(serverDay(-1), -1);
    EXPECT_EQ(serverSecondOfDay(-1), 86399);
    EXPECT_EQ(serverSecondOfDay(86400 * 3 + 61), 61);
}

} // namespace
} // namespace webserver
