/*
 * Feeds JSON texts straight into the parsers of the push protocol, with no network. A reply that
 * is wrong as a whole gives no result, while a bad entry inside a good batch is left out.
 */
#include <gtest/gtest.h>

#include "platform/push/push_wire.h"

using namespace platform::push;

// Types count as well as presence: the text "true" is no success and the number 5 is no id.
TEST(PushWire, RegistrationNeedsSuccessAndBothIds) {
    auto r = parseRegistration(R"({"success":true,"id":"p-1","push_token":"abc"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->playerId, "p-1");
    EXPECT_EQ(r->pushToken, "abc");
    for (const char* bad :
         {R"({"success":false,"id":"p","push_token":"t"})", R"({"success":true,"id":"","push_token":"t"})",
          R"({"success":true,"id":"p"})", R"({"success":"true","id":"p","push_token":"t"})", "[1]",
          "not json", R"({"success":true,"id":5,"push_token":"t"})"})
        EXPECT_FALSE(parseRegistration(bad)) << bad;
}

TEST(PushWire, BatchKeepsOnlyNewEntriesInOrder) {
    // 2 is at the cursor asked with (already processed), 5 after 6 goes back,
    // 9 is beyond the reply's own cursor, the string seq and the array are malformed.
    auto b = parseBatch(R"({"notifications":[{"seq":2,"body":"old"},{"seq":3,"body":"a","title":"T",
        "buttons":[{"id":"ok","text":"OK"},7],"data":{"k":1}},{"seq":"4","body":"x"},[],{"seq":6,"body":"b"},
        {"seq":5,"body":"back"},{"seq":9,"body":"far"}],"cursor":6})",
                        2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->cursor, 6u);
    // Of the seven entries only 3 and 6 are above the cursor 2, rising, within the reply's cursor
    // 6 and well formed.
    ASSERT_EQ(b->notifications.size(), 2u);
    EXPECT_EQ(b->notifications[0].body, "a");
    EXPECT_EQ(b->notifications[0].title, "T");
    // The 7 in the list is no button object and is dropped without costing the notification.
    ASSERT_EQ(b->notifications[0].buttons.size(), 1u);
    EXPECT_EQ(b->notifications[0].buttons[0].id, "ok");
    EXPECT_EQ(b->notifications[0].dataJson, R"({"k":1})");
    EXPECT_EQ(b->notifications[1].body, "b");
    EXPECT_EQ(b->notifications[1].dataJson, "{}");
}

// Asked with cursor 4, a reply of 3 goes back and is refused, while 4 itself means nothing new and
// is accepted.
TEST(PushWire, BatchRefusesAMissingOrBackwardCursor) {
    for (const char* bad : {R"({"notifications":[]})", R"({"cursor":-1})", R"({"cursor":3})",
                            R"({"cursor":"9"})", "", R"({"notifications":[{"seq":5,"body":"cut)"})
        EXPECT_FALSE(parseBatch(bad, 4)) << bad;
    auto empty = parseBatch(R"({"cursor":4})", 4);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->notifications.empty());
}
