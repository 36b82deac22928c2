// The achievement counters' value string and the trigger rule shared by
// every form of ACH_Trigger.
#include "app/achievements/ach_rules.h"
#include "app/achievements/achievement_screens.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "server/server_client.h"

namespace {
// Takes a snapshot of vn_core's counters. storeCounters is its mirror: a counter copied in only
// one of them is lost on writing or reading the text, and a new one also needs a row in kItems to
// reach the text.
achievements::Counters countersOf(const vn_core& c) {
    achievements::Counters v;
    v.arcadePlayCount = c.g_ACH_Arcade_nPlayCount;
    v.singleBallPlayCount = c.g_ACH_SingleBall_nPlayCount;
    v.multiWinCount = c.g_ACH_Multi_nWinCount;
    v.challengeWinCount = c.g_ACH_Challenge_nWinCount;
    v.offlineWinCount = c.g_ACH_Offline_nWinCount;
    v.onlineTimeSec = c.g_ACH_f_onlineTime_sec;
    v.onlineTimeHour = c.g_ACH_f_onlineTime_hour;
    v.loginDayCount = c.g_ACH_nLoginDayCount;
    v.loginDayLastDay = c.g_ACH_nLoginDayLastDay;
    v.totalScore = c.g_ACH_nTotalScore;
    v.multiPlayCount = c.g_ACH_Multi_nPlayCount;
    v.challengePlayCount = c.g_ACH_Challenge_nPlayCount;
    v.lastOnlineDate = c.g_n_LastOnlineDate;
    v.accOnlineDay = c.g_n_Acc_OnlineDay;
    return v;
}

void storeCounters(vn_core& c, const achievements::Counters& v) {
    c.g_ACH_Arcade_nPlayCount = v.arcadePlayCount;
    c.g_ACH_SingleBall_nPlayCount = v.singleBallPlayCount;
    c.g_ACH_Multi_nWinCount = v.multiWinCount;
    c.g_ACH_Challenge_nWinCount = v.challengeWinCount;
    c.g_ACH_Offline_nWinCount = v.offlineWinCount;
    c.g_ACH_f_onlineTime_sec = v.onlineTimeSec;
    c.g_ACH_f_onlineTime_hour = v.onlineTimeHour;
    c.g_ACH_nLoginDayCount = v.loginDayCount;
    c.g_ACH_nLoginDayLastDay = v.loginDayLastDay;
    c.g_ACH_nTotalScore = v.totalScore;
    c.g_ACH_Multi_nPlayCount = v.multiPlayCount;
    c.g_ACH_Challenge_nPlayCount = v.challengePlayCount;
    c.g_n_LastOnlineDate = v.lastOnlineDate;
    c.g_n_Acc_OnlineDay = v.accOnlineDay;
}

// Steps 1 to 4 of the rule: false when the pair is already earned.
bool recordOnce(vn_core& c, engine::Image* imgMedal, engine::Text* iLabDesc, engine::Widget* imgFB,
                engine::Widget* imgTT, int nType0, int nType1, int nPass) {
    // Only the pair is compared. A pair recorded with nPass 0 therefore also stops a later call
    // with nPass 1.
    for (const auto& d : c.g_lis_AchieveDoneUser)
        if (d.nType0 == nType0 && d.nType1 == nType1) return false;
    // imgFB and imgTT are only tested here, not changed. The medal and its text are filled from
    // the first catalog entry of the pair and are activated only when nPass is 1. Without an entry
    // they stay as they were.
    if (imgMedal && iLabDesc && imgFB && imgTT) {
        for (const auto& a : c.g_lis_AchieveSource) {
            if (a.nType0 != nType0 || a.nType1 != nType1) continue;
            imgMedal->sprite = "ach/" + a.sPic;
            iLabDesc->text = a.sTitle + " " + a.sResult;
            if (nPass == 1) {
                imgMedal->SetActive(true);
                iLabDesc->SetActive(true);
            }
            break;
        }
    }
    // Reached with or without widgets or a catalog entry. Recording the pair before the caller
    // sends its post means a repeated call returns false even while the first post is under way.
    c.g_f_Time2PeriodUpdate = 100;
    c.g_lis_AchieveDoneUser.push_back({nType0, nType1, nPass});
    return true;
}
} // namespace

std::string AchievementScreens::ACH_GET_ALL_Value() { return achievements::formatValues(countersOf(core_)); }
void AchievementScreens::ACH_GET_ALL_Value(std::string& out) {
    // appendValues only adds, so the previous text has to go first; clear normally keeps the
    // buffer's capacity for reuse.
    out.clear();
    achievements::appendValues(out, countersOf(core_));
}

void AchievementScreens::ACH_SET_ALL_Value(const std::string& sIn) {
    // Starts from the current values because applyValues writes only the keys it finds: "1_5@"
    // sets arcadePlayCount to 5 and leaves the other counters alone, apart from play counts below
    // their win counts.
    auto v = countersOf(core_);
    if (achievements::applyValues(sIn, v)) storeCounters(core_, v);
}

void AchievementScreens::ACH_Trigger(int nType0, int nType1, int nPass) {
    if (!recordOnce(core_, nullptr, nullptr, nullptr, nullptr, nType0, nType1, nPass)) return;
    core_.engine().StartCoroutine(core_.server().Post_Achieve(nType0, nType1, nPass));
}

void AchievementScreens::ACH_Trigger_Queued(engine::Image* imgMedal, engine::Text* iLabDesc,
                                            engine::Widget* imgFB, engine::Widget* imgTT, int nType0,
                                            int nType1, int nPass) {
    if (!recordOnce(core_, imgMedal, iLabDesc, imgFB, imgTT, nType0, nType1, nPass)) return;
    core_.SData_addChild(false, "Post_Achieve", nType0, nType1, nPass, "", "", "");
}
