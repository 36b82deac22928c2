// The tips and announcements reply: the items, the new-item count and where
// the seen marker moves, and the replies that change nothing.
#include <gtest/gtest.h>

#include "server/notice_rules.h"

namespace {

using server::MarkerRule;

// Builds a reply in which each inner vector is one GResult and its position gives the tag: {"300",
// "a"} becomes Pxy0 = 300 and Pxy1 = a. Texts go in unescaped, so a case that needs a less-than
// sign must pass the entity itself.
std::string doc(const std::vector<std::vector<std::string>>& records) {
    std::string s = "<VNResult><Marker>GETNOTICE_OK</Marker>";
    for (const auto& r : records) {
        s += "<GResult>";
        for (size_t i = 0; i < r.size(); ++i)
            s += "<Pxy" + std::to_string(i) + ">" + r[i] + "</Pxy" + std::to_string(i) + ">";
        s += "</GResult>";
    }
    return s + "</VNResult>";
}

TEST(NoticeRules, CountsNewItemsAndMovesTheMarkerByRule) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> records;
        int marker;
        MarkerRule rule;
        int newCount;
        int markerAfter;
    };
    // Both rules count the items later than the marker but move it differently. Largest takes the
    // greatest time in the reply even when that is lower: marker 400 with times 100 and 200
    // becomes 200. LastNewer takes the last item in reply order that is later than the marker:
    // 500, 400, 300 from 0 ends at 300, and with no later item the marker stays.
    const std::vector<Case> cases = {
        {"tips: all new, the largest time",
         {{"300", "a"}, {"500", "b"}, {"400", "c"}},
         0,
         MarkerRule::Largest,
         3,
         500},
        {"tips: only later than the marker count",
         {{"300", "a"}, {"500", "b"}},
         400,
         MarkerRule::Largest,
         1,
         500},
        {"tips: none new still moves to the largest",
         {{"100", "a"}, {"200", "b"}},
         400,
         MarkerRule::Largest,
         0,
         200},
        {"announcements newest first: the oldest new one",
         {{"500", "a"}, {"400", "b"}, {"300", "c"}},
         0,
         MarkerRule::LastNewer,
         3,
         300},
        {"announcements: older ones leave the marker",
         {{"100", "a"}, {"200", "b"}},
         400,
         MarkerRule::LastNewer,
         0,
         400},
        {"no records: the marker stays", {}, 77, MarkerRule::Largest, 0, 77},
    };
    for (const auto& c : cases) {
        const auto got = server::readNoticeReply(doc(c.records), c.marker, c.rule);
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->items.size(), c.records.size()) << c.what;
        EXPECT_EQ(got->newCount, c.newCount) << c.what;
        EXPECT_EQ(got->marker, c.markerAfter) << c.what;
    }
    // The entities are decoded once the record has been cut out, so the text may hold angle
    // brackets without being taken for tags.
    const auto got = server::readNoticeReply(doc({{"9", "Keep &lt;low&gt;"}}), 0, MarkerRule::Largest);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->items[0].time, 9);
    EXPECT_EQ(got->items[0].text, "Keep <low>");
}

TEST(NoticeRules, AnUnreadableRecordMakesTheWholeReplyUnused) {
    // In most cases a good record stands before the bad one, which shows that the good part is not
    // kept either.
    for (const auto& records : std::vector<std::vector<std::vector<std::string>>>{
             {{"300", "a"}, {"4x", "b"}},  // not a whole number
             {{"300", "a"}, {"1.5", "b"}}, // not a whole number
             {{"300", "a"}, {"", "b"}},    // empty time
             {{"99999999999", "a"}},       // beyond 32 bits
             {{"300"}},                    // no text
             {{"300", "a"}, {"-5", "b"}},  // before 2016
         }) {
        std::string problem;
        EXPECT_FALSE(server::readNoticeReply(doc(records), 0, MarkerRule::Largest, &problem))
            << records.back()[0];
        EXPECT_FALSE(problem.empty());
    }
    // The OK word alone is not enough: this text has no enclosing document and its tags are never
    // closed.
    EXPECT_FALSE(server::readNoticeReply("GETNOTICE_OK <GResult><Pxy0>1", 0, MarkerRule::Largest));
}

// A negative seen marker (from a damaged logon reply) reads as 0: an item at
// time 0 is not new, and every new item moves the marker on.
TEST(NoticeRules, ANegativeMarkerReadsAsZero) {
    for (auto rule : {MarkerRule::Largest, MarkerRule::LastNewer}) {
        // Taken as it stands, the negative marker would make the item at 0 new as well: the count
        // would be 2, and LastNewer would end at 0 instead of 300.
        const auto got = server::readNoticeReply(doc({{"300", "a"}, {"0", "b"}}), -570425344, rule);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->newCount, 1);
        EXPECT_EQ(got->marker, 300);
    }
}

} // namespace
