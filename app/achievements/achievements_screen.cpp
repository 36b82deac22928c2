// The achievements screen: opened from the main menu (screen "3.4") or from
// a result screen; the achievement list tab and the player profile tab.
#include "app/account/account_screens.h"
#include "app/achievements/ach_rules.h"
#include "app/achievements/achievement_screens.h"
#include "app/pending_operations.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "platform/text/invariant_number.h"
#include "server/challenge_requests.h"
#include "server/server_client.h"

namespace {
constexpr engine::Color kTabChosen{0, 0, 0, 0.5f};
constexpr engine::Color kTabOther{1, 1, 1, 0.5f};

// The result screens that have an achievements view, and that view's code.
const char* achievementsViewOf(const std::string& code) {
    // Each view code is the result screen's code with its last digit changed from 0 to 1. Other
    // codes give null, and onClick_GRes_Ach then keeps the current code.
    if (code == "3.0.0.0") return "3.0.0.1";
    if (code == "3.0.1.0") return "3.0.1.1";
    if (code == "3.2.0.0") return "3.2.0.1";
    if (code == "3.1.1.0.0") return "3.1.1.0.1";
    return nullptr;
}

// The list and the three profile widgets are shown as opposites, and the tab colours swap with
// them. The pointers are used without a test, so Bind has to come first.
void showProfileWidgets(AchievementScreens& c, bool profile) {
    c.pgAch_img_ProfilePic->SetActive(profile);
    c.pgAch_tex_ProfileTitle->SetActive(profile);
    c.pgAch_tex_ProfileDetail->SetActive(profile);
    c.pgAch_list->SetActive(!profile);
    c.pgAch_btn_SelAch->color = profile ? kTabOther : kTabChosen;
    c.pgAch_btn_SelProfile->color = profile ? kTabChosen : kTabOther;
}
} // namespace

void AchievementScreens::onClick_pgMain_ACH() {
    core_.g_str_Menu_Cur = "3.4";
    core_.PlayClickSound();
    core_.g_n_GameMode = -1;
    // This is the list ACH_Profile_Update counts, so the earned figure is 0 until it is filled
    // again. The list that blocks repeated triggers, g_lis_AchieveDoneUser, is separate and stays.
    core_.g_lis_AchieveDone.clear();
    core_.engine().StartCoroutine(core_.server().Get_Achieve(false, 0, core_.g_str_GID));
}

// Opens the view from a result screen: it activates the panel and picks the list tab itself, and
// unlike onClick_pgMain_ACH leaves g_n_GameMode as it was.
void AchievementScreens::onClick_GRes_Ach() {
    core_.g_lis_AchieveDone.clear();
    core_.gobj_panel_achievement->SetActive(true);
    if (const char* view = achievementsViewOf(core_.g_str_Menu_Cur)) core_.g_str_Menu_Cur = view;
    core_.PlayClickSound();
    ShowAchievementListTab();
    core_.engine().StartCoroutine(core_.server().Get_Achieve(false, 0, core_.g_str_GID));
}

void AchievementScreens::ShowAchievementListTab() { showProfileWidgets(*this, false); }

void AchievementScreens::onClick_pgAch_SelProfile() {
    showProfileWidgets(*this, true);
    // The texts are written straight after this starts, from the counts held at that moment; a
    // count that changes later needs another ACH_Profile_Update, which Start also registers as an
    // operation.
    core_.engine().StartCoroutine(core_.challengeRequests().Get_OfflineWin());
    ACH_Profile_Update();
    core_.account().ShowOwnPicture(pgAch_img_ProfilePic);
}

void AchievementScreens::ACH_Profile_Update() {
    // Mobile-number and Twitter logons refresh the picture with the texts.
    if (core_.g_n_LogonType == 10 || core_.g_n_LogonType == 3)
        core_.account().ShowOwnPicture(pgAch_img_ProfilePic);
    achievements::Profile p;
    p.gid = core_.g_str_GID;
    p.shortName = ShortenName(core_.g_str_Username);
    p.arcadeHigh = core_.g_n_Score_Highest_A;
    p.singleBallHigh = core_.g_n_Score_Highest;
    // The level is one more than the number of passed entries from index 1 on; entry 0 is not
    // counted. Passed entries 1, 2 and 4 give level 4, and an empty list gives 1.
    p.trainingLevel = 1;
    for (size_t i = 1; i < core_.g_lis_DAT_Training.size(); ++i)
        if (core_.g_lis_DAT_Training[i].nPass == 1) ++p.trainingLevel;
    p.multiWins = core_.g_ACH_Multi_nWinCount;
    p.multiPlays = core_.g_ACH_Multi_nPlayCount;
    p.challengeWins = int64_t{core_.g_n_OfflineWin_To} + core_.g_ACH_Challenge_nWinCount;
    p.challengePlays = core_.g_ACH_Challenge_nPlayCount;
    for (const auto& d : core_.g_lis_AchieveDone)
        if (d.nPass == 1) ++p.earned;
    p.catalogSize = static_cast<int32_t>(core_.g_lis_AchieveSource.size());
    p.lastOnlineDay = core_.g_n_LastOnlineDate;
    p.onlineDays = core_.g_n_Acc_OnlineDay;
    p.onlineHours = core_.g_ACH_f_onlineTime_hour;
    pgAch_tex_ProfileTitle->text = achievements::profileTitle();
    pgAch_tex_ProfileDetail->text = achievements::profileDetail(p);
}

// Wiring: the screen's widgets, handlers, operation and script command.
void AchievementScreens::Bind(engine::SceneBinder& b) {
// #w turns the member's name into the lookup name, so renaming a member also changes the name it
// is bound by.
#define BIND(w) b.bind(w, #w)
    BIND(pgAch_btn_SelAch);
    BIND(pgAch_btn_SelProfile);
    BIND(pgAch_img_ProfilePic);
    BIND(pgAch_tex_ProfileTitle);
    BIND(pgAch_tex_ProfileDetail);
    BIND(pgAch_list);
#undef BIND
}

void AchievementScreens::RegisterHandlers(engine::Handlers& h) {
    // Wraps a member function as a handler that drops the event. The lambda keeps this, so the
    // object must outlive the registered handlers.
    auto on = [&](const char* name, void (AchievementScreens::*fn)()) {
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    // Achievements.
    on("onClick_pgMain_ACH", &AchievementScreens::onClick_pgMain_ACH);
    on("onClick_GRes_Ach", &AchievementScreens::onClick_GRes_Ach);
    on("onClick_pgAch_SelAch", &AchievementScreens::onClick_pgAch_SelAch);
    on("onClick_pgAch_SelProfile", &AchievementScreens::onClick_pgAch_SelProfile);
}

void AchievementScreens::Start() {
    auto& cmds = core_.engine().commands();
    cmds.addOperation("vn_core.ACH_Profile_Update", [this] { ACH_Profile_Update(); });
    // expect-ach-row INDEX shown|hidden: the medal of a row of the achievement list.
    cmds.add("expect-ach-row", [this](engine::CommandContext& ctx) {
        // A wrong number of arguments gives nullopt, and the test of index below then ends before
        // ctx.args[1] is read.
        auto index = ctx.args.size() == 2 ? platform::text::parseIntStrict(ctx.args[0]) : std::nullopt;
        if (!index || (ctx.args[1] != "shown" && ctx.args[1] != "hidden")) {
            ctx.err << "usage: expect-ach-row INDEX shown|hidden\n";
            return 2;
        }
        engine::Widget* row = pgAch_list->RowFor(*index);
        // A missing row and a row without an "AwardPic" image both end as null here and share one
        // message.
        auto* award = row ? row->childAs<engine::Image>("AwardPic") : nullptr;
        if (!award) {
            ctx.err << "the achievement list has no row " << *index << "\n";
            return 2;
        }
        bool want = ctx.args[1] == "shown";
        if (award->activeSelf() != want) {
            ctx.err << "expected achievement row " << *index << " medal " << ctx.args[1] << ", actual "
                    << (award->activeSelf() ? "shown" : "hidden") << "\n";
            // Result codes: 1 for a medal in the wrong state, 2 for bad arguments or a missing
            // row, 0 for a match.
            return 1;
        }
        return 0;
    });
}
