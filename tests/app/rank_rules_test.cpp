// The ranking screens' pure rules: last-online texts, the friends filter,
// the country code of a selection, the row picture rule and the ladder's
// own-row rule.
#include <gtest/gtest.h>

#include "app/rankings/rank_rules.h"

namespace {

TEST(RankRules, LastOnlineTextHasFourFormsAndNoneForATimeOfZero) {
    const std::int64_t now = 300000000;
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "Online"},
        {59, "Online"},
        {61, "Last online: 1 mins"},
        {3599, "Last online: 59 mins"},
        {3600, "Last online: 1 hours"},
        {86399, "Last online: 23 hours"},
        {86400, "Last online: 1 days"},
        {86400 * 40 + 5, "Last online: 40 days"},
        {-500, "Online"}, // a row from the future (clock drift)
    };
    std::string out = "old text";
    for (const auto& [elapsed, text] : cases) {
        rankings::lastOnlineInto(now, now - elapsed, out);
        EXPECT_EQ(out, text) << elapsed;
    }
    // Ladder rows carry 0: no text rather than "4011 days".
    rankings::lastOnlineInto(now, 0, out);
    EXPECT_EQ(out, "");
    // The elapsed time is a 32-bit integer, as the app has always read it.
    rankings::lastOnlineInto(std::int64_t{1} << 32, 1, out);
    EXPECT_EQ(out, "Online");
}

TEST(RankRules, RegionOfASelection) {
    const std::vector<std::string> codes = {"JP", "FR"};
    EXPECT_EQ(rankings::regionOf(codes, 0), "JP");
    EXPECT_EQ(rankings::regionOf(codes, 1), "FR");
    EXPECT_EQ(rankings::regionOf(codes, 2), "none");
    EXPECT_EQ(rankings::regionOf(codes, -1), "none");
}

TEST(RankRules, LadderChallengeOnlyAboveTheOwnRow) {
    int own = rankings::kNoOwnRow;
    EXPECT_TRUE(rankings::ladderChallengeShown(0, false, own));
    EXPECT_FALSE(rankings::ladderChallengeShown(1, true, own));
    EXPECT_EQ(own, 1);
    EXPECT_FALSE(rankings::ladderChallengeShown(2, false, own));
    EXPECT_TRUE(rankings::ladderChallengeShown(0, false, own));
}

} // namespace
