/*
 * Checks how a list of player ids becomes the comma-separated text that goes into a query filter,
 * first through friendsFilter itself and then through the Twitter and Facebook friend holders that
 * build on the same form. The holders are filled through FN_Add_Friends, read through the two list
 * getters, and asked Is_Friend before and after a sign-in state is set. In both tests a list
 * without usable ids gives "0", not an empty string.
 */
#include <gtest/gtest.h>

#include "server/friends_filter.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"

TEST(FriendsFilter, DigitIdsOnlyEachOnceNoPlayerWhenEmpty) {
    struct Case {
        std::vector<std::string> ids;
        const char* filter;
    };
    // An id with one bad character is dropped whole, so "1a" does not become 1. Repeats keep their
    // first place: 9, 9, 8, 9 gives "9,8". Twenty digits are dropped, nineteen are kept.
    const Case cases[] = {
        {{}, "0"},
        {{"12", "7"}, "12,7"},
        {{"12", "1a", "3'", "4 OR 1=1", "", "5"}, "12,5"},
        {{"9", "9", "8", "9"}, "9,8"},
        {{"abc"}, "0"},
        {{"12345678901234567890", "1234567890123456789"}, "1234567890123456789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(friendsFilter(c.ids), c.filter);
    std::vector<std::string> many;
    for (int i = 1; i <= 10000; ++i)
        many.push_back(std::to_string(i));
    const std::string big = friendsFilter(many);
    EXPECT_EQ(big.substr(0, 6), "1,2,3,");
    // 10000 ids joined need 9999 commas, so a long list is not cut.
    EXPECT_EQ(std::count(big.begin(), big.end(), ','), 9999);
}

TEST(FriendsFilter, TwitterGlueListsFriendsOnceAndIncludesThePlayerOnlyWithFriends) {
    qel_tt_work_static tt;
    tt.g_str_User_ID = "1001";
    EXPECT_EQ(tt.Get_FBList_SQL_wMe(), "0"); // not a filter on the player alone
    EXPECT_EQ(tt.Get_FBList_SQL(), "0");
    tt.FN_Add_Friends("1002", "bob");
    tt.FN_Add_Friends("1002", "bob again");
    tt.FN_Add_Friends("10x3", "bad");
    ASSERT_EQ(tt.g_lis_friends.size(), 2u);
    EXPECT_EQ(tt.g_lis_friends[0].sName, "bob");
    EXPECT_EQ(tt.g_lis_friends[0].nAppUser, 0);
    EXPECT_EQ(tt.Get_FBList_SQL_wMe(), "1002,1001");
    EXPECT_EQ(tt.Get_FBList_SQL(), "1002");
    EXPECT_FALSE(tt.Is_Friend("1002")); // not signed in and checked yet
    tt.g_n_login = 50;
    EXPECT_TRUE(tt.Is_Friend("1002"));
    EXPECT_FALSE(tt.Is_Friend("1004"));

    qel_fb_work_static fb;
    fb.g_n_login = 50;
    EXPECT_EQ(fb.Get_FBList_SQL(), "0");
    EXPECT_EQ(fb.Get_FBList_SQL_wMe(), "0");
    EXPECT_FALSE(fb.Is_Friend("1002"));
}
