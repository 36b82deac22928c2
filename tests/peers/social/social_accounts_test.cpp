/*
 * Exercises AccountBook, which holds accounts together with who follows whom, and which comes
 * either from a built-in set or from JSON text. The tests look accounts up by id and by name and
 * read the follows in both directions. On bad input parse() gives an empty result and describes
 * the fault through its error argument, so callers test the result before using the book.
 */
#include <gtest/gtest.h>

#include "peers/social/accounts.h"

using social::AccountBook;

TEST(SocialAccounts, BuiltInAccountsFollowEachOther) {
    const auto b = AccountBook::builtIn();
    ASSERT_GE(b.all().size(), 4u);
    EXPECT_EQ(b.friendsOf("1001"), (std::vector<std::string>{"1002", "1003"}));
    EXPECT_EQ(b.followersOf("1001"), (std::vector<std::string>{"1002", "1003"}));
    // A known account that follows nobody gives an empty list.
    EXPECT_TRUE(b.friendsOf("1004").empty());
    // The lookup ignores case and returns a pointer that can be null, hence the ASSERT before it
    // is followed.
    ASSERT_NE(b.findByName("ALICE_HOOPS"), nullptr);
    EXPECT_EQ(b.findByName("ALICE_HOOPS")->id, "1001");
}

TEST(SocialAccounts, AFileNamesAccountsAndFollows) {
    std::string error;
    // "follows" maps a follower to the accounts it follows, so "7":["12","12"] makes 12 a friend
    // of 7 and 7 a follower of 12.
    auto b = AccountBook::parse(R"({"accounts":[{"id":"7","screen_name":"x_1","email":"x@e","location":"L"},
        {"id":"12","screen_name":"y","picture":"#112233"}],"follows":{"7":["12","12"]}})",
                                &error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->friendsOf("7"), std::vector<std::string>{"12"}); // a doubled follow counts once
    EXPECT_EQ(b->followersOf("12"), std::vector<std::string>{"7"});
    EXPECT_EQ(b->find("12")->pictureColor, "#112233");
    // Seven characters is the length of a colour such as "#112233".
    EXPECT_EQ(b->find("7")->pictureColor.size(), 7u); // one of its own
}

TEST(SocialAccounts, BadFilesSayWhatIsWrong) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The names "a" and "A" clash because case is ignored. The last row must fail on its key,
    // since the list under it is empty.
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {R"({"accounts":[]})", "non-empty list"},
        {R"({"accounts":[{"id":"1a","screen_name":"x"}]})", "decimal digits"},
        {R"({"accounts":[{"id":"1' OR 1=1","screen_name":"x"}]})", "decimal digits"},
        {R"({"accounts":[{"id":"1","screen_name":"has space"}]})", "screen_name"},
        {R"({"accounts":[{"id":"1","screen_name":"a"},{"id":"1","screen_name":"b"}]})", "comes twice"},
        {R"({"accounts":[{"id":"1","screen_name":"a"},{"id":"2","screen_name":"A"}]})", "comes twice"},
        {R"({"accounts":[{"id":"1","screen_name":"a","picture":"red"}]})", "colour"},
        {R"({"accounts":[{"id":"1","screen_name":"a","location":"a\nb"}]})", "plain text"},
        {R"({"accounts":[{"id":"1","screen_name":"a"}],"follows":{"1":["9"]}})", "unknown account"},
        {R"({"accounts":[{"id":"1","screen_name":"a"}],"follows":{"1":["1"]}})", "itself"},
        {R"({"accounts":[{"id":"1","screen_name":"a"}],"follows":{"2":[]}})", "unknown account 2"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AccountBook::parse(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " gave " << error;
    }
}
