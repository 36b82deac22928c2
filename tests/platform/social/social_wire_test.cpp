// The social platform's replies as the client reads them: what is taken,
// and that anything out of shape is refused whole (single ids of a list
// are skipped).
#include <gtest/gtest.h>

#include "platform/social/social_wire.h"

using namespace platform::social;

namespace {

// The two raw pieces join into one complete JSON object, used alone as a user reply and spliced
// into sign-in replies as their user member.
constexpr const char* kUser =
    R"({"id_str":"1001","screen_name":"alice_hoops","email":"alice@example.com","location":"Singapore",)"
    R"("profile_image_url":"http://127.0.0.1:9/pictures/1001.png"})";

TEST(SocialWire, ADoneSignInHandsOverTheUserThePairAndTheDigitOnlyFriendIds) {
    // Of the six friend ids, "1002" and "1006" pass as digit strings and the number 1003 is taken
    // as its text. "10x4", "1005'" and -7 hold something other than digits and are dropped, which
    // leaves three without refusing the reply.
    const auto a = parseSignInAnswer(std::string(R"({"status":"done","user":)") + kUser +
                                     R"(,"access_token":"1001-ab12","access_token_secret":"ff00",)"
                                     R"("friend_ids":["1002",1003,"10x4","1005'",-7,"1006"]})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, SignInStatus::Done);
    EXPECT_EQ(a->user.id, "1001");
    EXPECT_EQ(a->user.screenName, "alice_hoops");
    EXPECT_EQ(a->user.location, "Singapore");
    EXPECT_EQ(a->tokens.token, "1001-ab12");
    EXPECT_EQ(a->tokens.secret, "ff00");
    EXPECT_EQ(a->friendIds, (std::vector<std::string>{"1002", "1003", "1006"}));

    // Only a done reply must carry a user and a token pair; these two statuses are complete alone.
    EXPECT_EQ(parseSignInAnswer(R"({"status":"waiting"})")->status, SignInStatus::Waiting);
    EXPECT_EQ(parseSignInAnswer(R"({"status":"cancelled"})")->status, SignInStatus::Cancelled);
}

TEST(SocialWire, RepliesOutOfShapeAreRefused) {
    // Starts with a comma and ends with the closing brace, so it completes a reply left open after
    // its user. The friend_ids case cuts off that brace to add one more member.
    const std::string pair = R"(,"access_token":"k","access_token_secret":"s"})";
    // Each entry is spelled as std::string because a braced list in a range-for needs one element
    // type. The friend_ids case differs from a bad single id: a string in place of the array
    // refuses the whole reply.
    for (const std::string& bad : {
             std::string(""),
             std::string("[]"),
             std::string(R"({"status":"maybe"})"),
             std::string(R"({"status":"done"})"),                      // no user, no pair
             std::string(R"({"status":"done","user":)") + kUser + "}", // no pair
             std::string(R"({"status":"done","user":{"id_str":"1x","screen_name":"a"})") + pair,
             std::string(R"({"status":"done","user":{"id_str":"1","screen_name":"a b"})") + pair,
             std::string(R"({"status":"done","user":{"id_str":"1","screen_name":"a","email":"x\u0000"})") +
                 pair,
             std::string(R"({"status":"done","user":)") + kUser +
                 R"(,"access_token":"k\r\nX: y","access_token_secret":"s"})", // a header line
             std::string(R"({"status":"done","user":)") + kUser + pair.substr(0, pair.size() - 1) +
                 R"(,"friend_ids":"1002"})",
         })
        EXPECT_FALSE(parseSignInAnswer(bad)) << bad;

    EXPECT_TRUE(
        parseSignInStart(R"({"state":"ab12","url":"http://127.0.0.1:9/oauth/authorize?state=ab12"})"));
    // In turn: a URL that is not http, a state with a space in it, and no URL at all.
    for (const char* bad : {R"({"state":"ab12","url":"file:///etc/passwd"})",
                            R"({"state":"a b","url":"http://x/"})", R"({"state":"ab12"})"})
        EXPECT_FALSE(parseSignInStart(bad)) << bad;

    EXPECT_TRUE(parseUser(kUser));
    // The picture address is held to a web scheme too, so one bad optional field refuses the whole
    // user.
    EXPECT_FALSE(parseUser(R"({"id_str":"1001","screen_name":"a","profile_image_url":"javascript:x"})"));
    EXPECT_FALSE(parseUser("\xff\xfe"));
}

TEST(SocialWire, IdListsKeepAtMostTenThousandDigitIds) {
    std::string many = R"({"ids":[)";
    // Writes ids 1 to 10002, two over the limit. The reply is still accepted: the first 10000 are
    // kept in order, so the last one is "10000", and the surplus is dropped.
    for (int i = 1; i <= 10002; ++i)
        many += (i > 1 ? "," : "") + std::to_string(i);
    many += "]}";
    const auto ids = parseIds(many);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->size(), kMaxIds);
    EXPECT_EQ(ids->back(), "10000");
    // An empty list is a valid answer, distinct from the refusals below, where the ids member is
    // missing or is not an array.
    EXPECT_EQ(*parseIds(R"({"ids":[]})"), std::vector<std::string>{});
    EXPECT_FALSE(parseIds(R"({"id":[1]})"));
    EXPECT_FALSE(parseIds(R"({"ids":{"1":2}})"));
}

} // namespace
