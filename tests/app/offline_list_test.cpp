// The offline challenge list on a whole app: rows follow the shared list on
// the fixed step, re-bind every 90 steps unless dragged, draw a Twitter
// friend's "Challenge" in red, and a tap on a row starts the right game.
#include <gtest/gtest.h>

#include "app/challenges/challenge_screens.h"
#include "app_fixture.h"
#include "engine/engine.h"
#include "server/qel_tt_work.h"

namespace {

// Opens the offline challenge screen on a real app and checks its rows against the shared list of
// people. Tests edit that list or the friends list, let frames pass or call `Rebind`, then read a
// row's button or tap it through the challenge screens. A change in the number of people shows
// after one frame, while a change inside a row waits for the next re-bind.
struct OfflineList : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(t.start());
        t.go("3");
        t.core().g_str_Menu_Cur = "3.2";
        t.frames(2);
        list = t.eng().scene().findAs<engine::ListView>("OfflineListAdapter");
        ASSERT_NE(list, nullptr);
    }
    engine::Button& main(int row) { return *list->RowFor(row)->childAs<engine::Button>("ButtonChall"); }
    TempDir dir;
    // Declared after `dir` because it is built from its path; it is also destroyed first, while
    // the folder still exists.
    TestApp t{dir.path()};
    engine::ListView* list = nullptr;
};

TEST_F(OfflineList, RowsFollowTheListAndRebindEvery90StepsUnlessDragged) {
    auto& people = t.core().g_lis_DatPerson_World;
    people.resize(2);
    people[0].sName = "ann";
    people[1].sName = "ben";
    people[1].sTTID = "4455";
    t.frames(1);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(main(0).label, "Challenge");
    EXPECT_EQ(main(0).fontSize, 25);
    EXPECT_EQ(main(1).color, engine::Color::white());

    auto* tt = t.eng().component<qel_tt_work>();
    tt->g_n_login = 50;
    // The id equals ben's `sTTID`. The number of people stays the same, so the colour can change
    // only through a re-bind.
    tt->g_lis_friends.push_back({"4455", "ben", 0});
    list->isDragging = true;
    // 120 frames are 4 s, or 200 fixed steps of 0.02 s: two periods pass without a re-bind.
    t.frames(120); // 4 fixed steps a frame would re-bind; dragging holds it
    EXPECT_EQ(main(1).color, engine::Color::white());
    list->isDragging = false;
    t.frames(70); // more than 90 fixed steps of 0.02 s
    EXPECT_EQ(main(1).color, engine::Color::red()) << "a Twitter friend";

    people.pop_back();
    t.frames(1);
    EXPECT_EQ(list->count(), 1);
}

TEST_F(OfflineList, TapsStartTheChallengeOrTheAnswerAndWaitingRowsDoNothing) {
    auto& c = t.core();
    c.g_str_GID = "me0001";
    c.g_lis_DatPerson_World.resize(1);
    auto& p = c.g_lis_DatPerson_World[0];
    p.sName = "carla";
    p.sID = "abc";
    p.nImagePicked = 1;
    p.sTTID = "998877";
    t.frames(1);
    c.challengeScreens().OnAddRemoveClickedOnChild(0);
    EXPECT_EQ(c.g_n_GameMode, 30);
    EXPECT_EQ(c.g_str_OfflineChallenge_B_Info, "1_na_na_998877") << "an id of 3 units is missing";
    EXPECT_EQ(c.g_str_OfflineChallenge_A_Info, "0_me0001_na_na");

    c.g_n_ChallengeMode = 2;
    // Reset to -1 so that a tap on the waiting row would show up as a changed mode.
    c.g_n_GameMode = -1;
    p.sRef_0 = "wait";
    p.sRef_1 = "To";
    // Re-binds at once instead of waiting for the 90 steps.
    list->Rebind();
    EXPECT_EQ(main(0).label, "wait");
    c.challengeScreens().OnAddRemoveClickedOnChild(0);
    EXPECT_EQ(c.g_n_GameMode, -1);

    p.sRef_1 = "From";
    p.sRef_3 = "0";
    p.sRef_4 = "17";
    p.sBestAC = "1_5_2@";
    list->Rebind();
    EXPECT_EQ(main(0).label, "Accept");
    c.challengeScreens().OnAddRemoveClickedOnChild(0);
    EXPECT_EQ(c.g_n_GameMode, 3);
    // For an accepted challenge this is the text of `sRef_4`, not the four-part form built above.
    EXPECT_EQ(c.g_str_OfflineChallenge_B_Info, "17");
    EXPECT_EQ(c.g_lis_BestAcProcess.size(), 1u);

    p.sRef_0 = "fin";
    p.sRef_2 = "40";
    p.sRef_3 = "40";
    list->Rebind();
    // `sRef_2` and `sRef_3` are equal, which makes the finished game a draw.
    EXPECT_EQ(main(0).label, "Draw\nY: 40  O: 40");
    EXPECT_EQ(main(0).labelColor, engine::Color::black());
    EXPECT_EQ(main(0).fontSize, 18);
    EXPECT_TRUE(list->RowFor(0)->child("ButtonRec")->activeSelf());
    c.challengeScreens().OnReChall(0);
    // The mode was 3 after the accepted game, so 30 shows that a new challenge was started.
    EXPECT_EQ(c.g_n_GameMode, 30);
}

} // namespace
