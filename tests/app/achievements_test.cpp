// Achievements in a whole app: the trigger rule in both forms, the value
// string through vn_core's counters, the list screen and its watcher, the
// profile tab and the result screens' button.
#include <memory>
#include <tuple>

#include "app/achievements/achievement_screens.h"
#include "screens_fixture.h"

namespace {

using AchScreen = ScreensTest;
using AchTrigger = ScreensTest;
using AchCounters = ScreensTest;

// Counts only the entries still marked as requested; a slot of the same type with bReq off does
// not count.
int queued(const vn_core& c, const std::string& type) {
    int n = 0;
    for (const auto& s : c.g_lis_SData)
        if (s.bReq && s.sType == type) ++n;
    return n;
}

// An achievement is known by its first two numbers. Both forms of the trigger share the earned
// list, so the third call, through ACH_Trigger, finds the pair (2, 0) that the first one added and
// queues nothing. The first call also moves the heartbeat timer from 0 to 100.
TEST_F(AchTrigger, EarnsOncePerPairAndForcesTheHeartbeat) {
    c.g_f_Time2PeriodUpdate = 0;
    c.achievements().ACH_Trigger_Queued(nullptr, nullptr, nullptr, nullptr, 2, 0, 1);
    c.achievements().ACH_Trigger_Queued(nullptr, nullptr, nullptr, nullptr, 2, 0, 1);
    c.achievements().ACH_Trigger(2, 0, 1);
    ASSERT_EQ(c.g_lis_AchieveDoneUser.size(), 1u);
    EXPECT_EQ(queued(c, "Post_Achieve"), 1);
    EXPECT_FLOAT_EQ(c.g_f_Time2PeriodUpdate, 100);
    for (const auto& s : c.g_lis_SData) {
        if (s.sType == "Post_Achieve") {
            EXPECT_EQ((std::tuple{s.nV0, s.nV1, s.nV2}), (std::tuple{2, 0, 1}));
        }
    }
    // A pair the catalog does not know is still recorded.
    c.achievements().ACH_Trigger(77, 3, 1);
    EXPECT_EQ(c.g_lis_AchieveDoneUser.size(), 2u);
    EXPECT_EQ(c.g_lis_AchieveDoneUser.back().nType0, 77);
}

TEST_F(AchTrigger, ShowsTheMedalOnlyWithAllFourWidgets) {
    auto* medal = t.w<engine::Image>("pgAch_img_ProfilePic");
    auto* text = t.w<engine::Text>("pgAch_tex_ProfileTitle");
    // The trigger takes any widgets it is given, so the test borrows four from the achievement
    // panel in place of those on a result screen.
    auto* fb = t.w("pgAch_btn_SelAch");
    auto* tt = t.w("pgAch_btn_SelProfile");
    medal->SetActive(false);
    text->SetActive(false);

    c.achievements().ACH_Trigger_Queued(medal, text, nullptr, tt, 2, 1, 1);
    EXPECT_NE(medal->sprite, "ach/ach_2_1") << "a missing share button shows nothing";
    c.achievements().ACH_Trigger_Queued(medal, text, fb, tt, 2, 0, 1);
    EXPECT_EQ(medal->sprite, "ach/ach_2_0");
    EXPECT_EQ(text->text, "Sharpshooter unlocked!");
    EXPECT_TRUE(medal->activeSelf());
    EXPECT_TRUE(text->activeSelf());
    // Not passed: the texts are set but not shown; unknown pair: nothing changes.
    medal->SetActive(false);
    text->SetActive(false);
    c.achievements().ACH_Trigger_Queued(medal, text, fb, tt, 3, 0, 0);
    EXPECT_EQ(medal->sprite, "ach/ach_3_0");
    EXPECT_FALSE(medal->activeSelf());
    c.achievements().ACH_Trigger_Queued(medal, text, fb, tt, 99, 0, 1);
    EXPECT_EQ(medal->sprite, "ach/ach_3_0");
    EXPECT_FALSE(text->activeSelf());
    // All four calls used a different pair, so each queued a post: the one with a missing button,
    // the one not passed and the one not in the catalog as well. What is shown and what is
    // recorded do not depend on each other.
    EXPECT_EQ(queued(c, "Post_Achieve"), 4);
}

TEST_F(AchCounters, ToTextAndBack) {
    EXPECT_EQ(c.achievements().ACH_GET_ALL_Value(),
              "1_0@2_0@3_0@4_0@5_0@6_0@7_0@8_0@9_0@10_0@11_0@12_0@13_0@14_0@");
    c.g_ACH_f_onlineTime_sec = 1234.567f;
    c.g_n_LastOnlineDate = 3650;
    c.g_n_Acc_OnlineDay = 4;
    c.g_ACH_Multi_nWinCount = 3;
    const std::string text = c.achievements().ACH_GET_ALL_Value();
    EXPECT_NE(text.find("@13_3650@14_4@"), std::string::npos) << text;

    // The text has no part for key 6, so the seconds stay at 1234.567. It has none for the
    // multiplayer plays either, but these still rise from 0 to 3, because the floor of at least
    // the wins is applied after any text that contains "@".
    c.achievements().ACH_SET_ALL_Value("1_5@abc@7_2.5@");
    EXPECT_EQ(c.g_ACH_Arcade_nPlayCount, 5);
    EXPECT_FLOAT_EQ(c.g_ACH_f_onlineTime_hour, 2.5f);
    EXPECT_EQ(c.g_ACH_f_onlineTime_sec, 1234.567f);
    EXPECT_EQ(c.g_ACH_Multi_nPlayCount, 3) << "play count raised to the wins";
    c.achievements().ACH_SET_ALL_Value("no separators");
    EXPECT_EQ(c.g_ACH_Arcade_nPlayCount, 5);

    // What is written reads back to the same counters.
    const std::string now = c.achievements().ACH_GET_ALL_Value();
    // Two counters are zeroed before the reading, so the equal text at the end can only come from
    // the values that were read back.
    c.g_ACH_Arcade_nPlayCount = 0;
    c.g_ACH_f_onlineTime_sec = 0;
    c.achievements().ACH_SET_ALL_Value(now);
    EXPECT_EQ(c.achievements().ACH_GET_ALL_Value(), now);
}

TEST_F(AchScreen, OpensOnTheListTabAndTheListTakesTheFetchedList) {
    c.g_str_Menu_Cur = "3";
    t.frames(1);
    // An entry left over in g_lis_AchieveDone and a game mode of 1 are set up so that the press
    // can be seen to clear both.
    c.g_lis_AchieveDone.push_back({1, 0, 1});
    c.g_n_GameMode = 1;
    t.press("pgMain_btn_Achievement");
    EXPECT_EQ(c.g_str_Menu_Cur, "3.4");
    EXPECT_EQ(c.g_n_GameMode, -1);
    EXPECT_TRUE(c.g_lis_AchieveDone.empty());
    t.frames(1);
    ASSERT_TRUE(c.gobj_panel_achievement->shown());
    EXPECT_TRUE(c.achievements().pgAch_list->shown());
    EXPECT_FALSE(c.achievements().pgAch_tex_ProfileDetail->shown());
    EXPECT_EQ(c.achievements().pgAch_btn_SelAch->color, (engine::Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(c.achievements().pgAch_btn_SelProfile->color, (engine::Color{1, 1, 1, 0.5f}));

    // A fetched list: the list's fixed step takes it before the frame work,
    // so the logon achievement does not fire here.
    c.g_lis_AchieveDoneUser = {{2, 0, 1}, {1, 1, 1}, {1, 1, 0}, {3, 0, 0}};
    c.g_n_GetAchieveDone = 1;
    t.frames(1);
    EXPECT_EQ(c.g_n_GetAchieveDone, 2);
    // Still 4 entries: the logon achievement would have been a fifth.
    EXPECT_EQ(c.g_lis_AchieveDoneUser.size(), 4u);
    const auto& catalog = c.g_lis_AchieveSource;
    ASSERT_EQ(c.achievements().pgAch_list->count(), static_cast<int>(catalog.size()));
    for (size_t i = 0; i < catalog.size(); ++i) {
        auto* row = c.achievements().pgAch_list->RowFor(static_cast<int>(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->childAs<engine::Text>("TitleText")->text, catalog[i].sTitle);
        EXPECT_EQ(row->childAs<engine::Text>("ContentText")->text, catalog[i].sDesc);
        auto* award = row->childAs<engine::Image>("AwardPic");
        EXPECT_EQ(award->sprite, "ach/" + catalog[i].sPic);
        bool earned = catalog[i].nType0 == 2 && catalog[i].nType1 == 0; // (1,1): the last row says 0
        EXPECT_EQ(award->activeSelf(), earned) << catalog[i].sTitle;
        EXPECT_EQ(row->childAs<engine::Image>("BackgroundImage")->sprite, "ach/rewardbar_1");
    }
    // A second rebuild replaces the rows.
    c.g_n_GetAchieveDone = 1;
    t.frames(1);
    // The count must equal the catalog again, not twice its size, so old rows are dropped before
    // the new ones are added.
    EXPECT_EQ(c.achievements().pgAch_list->count(), static_cast<int>(catalog.size()));
}

// Two places wait for g_n_GetAchieveDone to become 1, and whichever comes first sets it to 2. Here
// the list is not on screen, so the frame work gets it and adds the pair (1, 0).
TEST_F(AchScreen, WithTheListHiddenTheFrameWorkFiresTheLogonAchievements) {
    c.g_n_GetAchieveDone = 1;
    t.frames(1);
    EXPECT_EQ(c.g_n_GetAchieveDone, 2);
    ASSERT_EQ(c.g_lis_AchieveDoneUser.size(), 1u);
    EXPECT_EQ(c.g_lis_AchieveDoneUser[0].nType0, 1);
    EXPECT_EQ(c.g_lis_AchieveDoneUser[0].nType1, 0);
}

TEST_F(AchScreen, ProfileTabShowsThePlayer) {
    c.g_str_GID = "G777";
    c.g_str_Username = "Patricia Doe";
    c.g_n_Score_Highest_A = 310;
    c.g_n_Score_Highest = 42;
    c.g_lis_DAT_Training[1].nPass = 1;
    c.g_lis_DAT_Training[2].nPass = 1;
    c.g_ACH_Multi_nWinCount = 2;
    c.g_ACH_Multi_nPlayCount = 5;
    c.g_n_OfflineWin_To = 3;
    c.g_ACH_Challenge_nWinCount = 1;
    c.g_ACH_Challenge_nPlayCount = 6;
    // Only entries whose third number is positive count as earned. The -1 of (2, 0) is left out,
    // which makes 2 of the 3.
    c.g_lis_AchieveDone = {{1, 0, 1}, {2, 0, -1}, {2, 1, 1}};
    c.g_n_LastOnlineDate = 365;
    c.g_n_Acc_OnlineDay = 2;
    c.g_ACH_f_onlineTime_sec = 1.26f * 3600; // the hours follow the seconds each frame
    c.g_str_Menu_Cur = "3.4";
    t.frames(1);
    t.press("pgAch_btn_SelProfile");
    EXPECT_TRUE(c.achievements().pgAch_tex_ProfileTitle->shown());
    EXPECT_TRUE(c.achievements().pgAch_tex_ProfileDetail->shown());
    EXPECT_TRUE(c.achievements().pgAch_img_ProfilePic->shown());
    EXPECT_FALSE(c.achievements().pgAch_list->shown());
    EXPECT_EQ(c.achievements().pgAch_btn_SelProfile->color, (engine::Color{0, 0, 0, 0.5f}));
    // The name is cut to 7 characters and a "~". The challenge wins are the 3 from
    // g_n_OfflineWin_To plus 1, so "4 / 6". Day 365 is 1 January 2017, and 1.26 hours round to
    // 1.3.
    EXPECT_EQ(c.achievements().pgAch_tex_ProfileDetail->text,
              "\nG777\nPatrici~\n\n310\n42\n3\n2 / 5\n4 / 6\n2 / " +
                  std::to_string(c.g_lis_AchieveSource.size()) + "\n1-Jan-2017\n2\n1.3\n");
    t.press("pgAch_btn_SelAch");
    EXPECT_TRUE(c.achievements().pgAch_list->shown());
    EXPECT_FALSE(c.achievements().pgAch_tex_ProfileDetail->shown());
}

TEST_F(AchScreen, ProfileShowsTheOwnPicture) {
    auto* own = c.plpicrank_img_pic;
    auto* shown = c.achievements().pgAch_img_ProfilePic;
    // Plain integers will do as pictures, because the test only compares which object the pointers
    // refer to.
    const auto photo = std::make_shared<int>(1), later = std::make_shared<int>(2);
    own->texture = photo;
    c.g_str_Menu_Cur = "3.4";
    t.frames(1);
    t.press("pgAch_btn_SelProfile");
    EXPECT_EQ(shown->texture, photo) << "opening the tab shows the current picture";
    // A refill of the texts brings a newer picture only for mobile-number and Twitter accounts.
    own->texture = later;
    c.achievements().ACH_Profile_Update();
    EXPECT_EQ(shown->texture, photo);
    for (int type : {10, 3}) {
        // The older picture is put back before each refill; otherwise the second account type
        // would pass on the result of the first.
        shown->texture = photo;
        c.g_n_LogonType = type;
        c.achievements().ACH_Profile_Update();
        EXPECT_EQ(shown->texture, later) << type;
    }
}

TEST_F(AchScreen, ResultScreensOpenTheirAchievementsView) {
    // In the first four pairs the last part of the menu changes from 0 to 1. The last two pairs
    // keep their menu value, yet the panel must open there too.
    const std::pair<const char*, const char*> moves[] = {{"3.0.0.0", "3.0.0.1"}, {"3.0.1.0", "3.0.1.1"},
                                                         {"3.2.0.0", "3.2.0.1"}, {"3.1.1.0.0", "3.1.1.0.1"},
                                                         {"3.2.1.0", "3.2.1.0"}, {"3.0.2", "3.0.2"}};
    for (auto [from, to] : moves) {
        c.g_str_Menu_Cur = from;
        t.frames(1);
        // The frame may set panels to match the menu, so the panel is switched off after it.
        // Finding it active below is then the work of the handler alone.
        c.gobj_panel_achievement->SetActive(false);
        c.g_lis_AchieveDone.push_back({1, 0, 1});
        c.achievements().onClick_GRes_Ach();
        EXPECT_EQ(c.g_str_Menu_Cur, to);
        EXPECT_TRUE(c.gobj_panel_achievement->activeSelf()) << from;
        EXPECT_TRUE(c.g_lis_AchieveDone.empty()) << from;
        EXPECT_TRUE(c.achievements().pgAch_list->activeSelf()) << from;
    }
}

} // namespace
