// The tips list's rebuild rule, its row titles and the shop's link filter.
#include <gtest/gtest.h>

#include "app/tips/tips_rules.h"

namespace {

TEST(TipsRules, RebuildsOnlyForAnotherTypeWithAnotherNonEmptySize) {
    struct Case {
        int type, lastType;
        size_t size;
        int lastCount;
        bool rebuild;
    };
    for (const auto& c : std::vector<Case>{
             {0, -1, 3, -1, true},  // first build
             {1, 0, 5, 3, true},    // 3 tips, then 5 announcements
             {1, 0, 4, 4, false},   // 4 and 4: the tips rows stay
             {0, 0, 7, 3, false},   // same type: never
             {1, 0, 0, 3, false},   // empty list: nothing to build
             {0, -1, 0, -1, false}, // no tips yet: the placeholders stay
         })
        EXPECT_EQ(tips_rules::needsRebuild(c.type, c.lastType, c.size, c.lastCount), c.rebuild)
            << c.type << " " << c.lastType << " " << c.size << " " << c.lastCount;
}

TEST(TipsRules, TitlesAndLinks) {
    EXPECT_EQ(tips_rules::placeholderTitle(3), "Random item  #3");
    EXPECT_EQ(tips_rules::itemTitle("7:05 5-Jan-2021", "Bend your knees"),
              "7:05 5-Jan-2021 : Bend your knees");
    for (const char* ok : {"https://shop.example.com/x", "http://a.b", "HTTPS://A.B"})
        EXPECT_TRUE(tips_rules::isWebLink(ok)) << ok;
    for (const char* bad :
         {"", "https://", "file:///etc/passwd", "javascript:alert(1)", "ftp://x", " https://a"})
        EXPECT_FALSE(tips_rules::isWebLink(bad)) << bad;
}

} // namespace
