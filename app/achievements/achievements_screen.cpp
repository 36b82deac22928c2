// The achievements screen: opened from the main menu (screen "3.4") or from
// a result screen; the achievement list tab and the player profile tab.
#include "app/achievements/ach_rules.h"
#include "app/account/account_screens.h"
#include "app/vn_core.h"
#include "server/server_client.h"
#include "engine/engine.h"

namespace {
constexpr engine::Color kTabChosen{0, 0, 0, 0.5f};
constexpr engine::Color kTabOther{1, 1, 1, 0.5f};

// The result screens that have an achievements view, and that view's code.
const char* achievementsViewOf(const std::string& code) {
    if (code == "3.0.0.0") return "3.0.0.1";
    if (code == "3.0.1.0") return "3.0.1.1";
    if (code == "3.2.0.0") return "3.2.0.1";
    if (code == "3.1.1.0.0") return "3.1.1.0.1";
    return nullptr;
}

void showProfileWidgets(vn_core& c, bool profile) {
    c.pgAch_img_ProfilePic->SetActive(profile);
    c.pgAch_tex_ProfileTitle->SetActive(profile);
    c.pgAch_tex_ProfileDetail->SetActive(profile);
    c.pgAch_list->SetActive(!profile);
    c.pgAch_btn_SelAch->color = profile ? kTabOther : kTabChosen;
    c.pgAch_btn_SelProfile->color = profile ? kTabChosen : kTabOther;
}
} // namespace

void vn_core::onClick_pgMain_ACH() {
    g_str_Menu_Cur = "3.4";
    PlayClickSound();
    g_n_GameMode = -1;
    g_lis_AchieveDone.clear();
    engine().StartCoroutine(server().Get_Achieve(false, 0, g_str_GID));
}

void vn_core::onClick_GRes_Ach() {
    g_lis_AchieveDone.clear();
    gobj_panel_achievement->SetActive(true);
    if (const char* view = achievementsViewOf(g_str_Menu_Cur)) g_str_Menu_Cur = view;
    PlayClickSound();
    ShowAchievementListTab();
    engine().StartCoroutine(server().Get_Achieve(false, 0, g_str_GID));
}

void vn_core::ShowAchievementListTab() { showProfileWidgets(*this, false); }

void vn_core::onClick_pgAch_SelProfile() {
    showProfileWidgets(*this, true);
    engine().StartCoroutine(Get_OfflineWin());
    ACH_Profile_Update();
    account().ShowOwnPicture(pgAch_img_ProfilePic);
}

void vn_core::ACH_Profile_Update() {
    // Mobile-number and Twitter logons refresh the picture with the texts.
    if (g_n_LogonType == 10 || g_n_LogonType == 3) account().ShowOwnPicture(pgAch_img_ProfilePic);
    achievements::Profile p;
    p.gid = g_str_GID;
    p.shortName = ShortenName(g_str_Username);
    p.arcadeHigh = g_n_Score_Highest_A;
    p.singleBallHigh = g_n_Score_Highest;
    p.trainingLevel = 1;
    for (size_t i = 1; i < g_lis_DAT_Training.size(); ++i)
        if (g_lis_DAT_Training[i].nPass == 1) ++p.trainingLevel;
    p.multiWins = g_ACH_Multi_nWinCount;
    p.multiPlays = g_ACH_Multi_nPlayCount;
    p.challengeWins = int64_t{g_n_OfflineWin_To} + g_ACH_Challenge_nWinCount;
    p.challengePlays = g_ACH_Challenge_nPlayCount;
    for (const auto& d : g_lis_AchieveDone)
        if (d.nPass == 1) ++p.earned;
    p.catalogSize = static_cast<int32_t>(g_lis_AchieveSource.size());
    p.lastOnlineDay = g_n_LastOnlineDate;
    p.onlineDays = g_n_Acc_OnlineDay;
    p.onlineHours = g_ACH_f_onlineTime_hour;
    pgAch_tex_ProfileTitle->text = achievements::profileTitle();
    pgAch_tex_ProfileDetail->text = achievements::profileDetail(p);
}
