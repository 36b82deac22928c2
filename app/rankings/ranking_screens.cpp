/*
 * Turns taps and dropdown changes on the ranking and ladder screens into server requests and
 * matching widget states. The selection type kept in vn_core (0 world, 1 country, 30 friends)
 * records the current tab, so that a later mode change can repeat the right request. Requests run
 * as coroutines, so the handlers return before any reply. Both screens use the same row list,
 * which is why most handlers empty it before asking again.
 */
#include "app/rankings/ranking_screens.h"

#include "app/rankings/rank_rules.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "server/server_client.h"

namespace {
constexpr engine::Color kTabChosen{0, 0, 0, 0.5f};
constexpr engine::Color kTabOther{1, 1, 1, 0.5f};
constexpr int kTwitterLogon = 3;
} // namespace

void RankingScreens::Bind(engine::SceneBinder& b) {
// The macro turns the member's name into the widget name to look up, so renaming a member also
// changes which widget is bound.
#define BIND(w) b.bind(w, #w)
    BIND(pgRank_btn_Sel_World);
    BIND(pgRank_btn_Sel_Country);
    BIND(pgRank_btn_Sel_Friend);
    BIND(pgRank_DP_Mode);
    BIND(pgRank_tex_Rank);
    BIND(pgRank_btn_Invite);
#undef BIND
}

void RankingScreens::RegisterHandlers(engine::Handlers& h) {
    auto on = [&](const char* name, void (RankingScreens::*fn)()) {
        // The member pointer is captured by value because the stored handler outlives this call
        // and the `on` helper.
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    on("onClick_pgMain_Ranking", &RankingScreens::onClick_pgMain_Ranking);
    on("onClick_pgRank_Type_World", &RankingScreens::onClick_pgRank_Type_World);
    on("onClick_pgRank_Type_Country", &RankingScreens::onClick_pgRank_Type_Country);
    on("onClick_pgRank_Type_Friend", &RankingScreens::onClick_pgRank_Type_Friend);
    on("onVChg_DD_Mode", &RankingScreens::onVChg_DD_Mode);
    on("onVChg_DD_Country", &RankingScreens::onVChg_DD_Country);
    on("onClick_pgLadder_Ranking", &RankingScreens::onClick_pgLadder_Ranking);
    on("onVChg_DD_Ladder_Mode", &RankingScreens::onVChg_DD_Ladder_Mode);
}

void RankingScreens::tintTabs(const engine::Button* chosen) {
    for (engine::Button* tab : {pgRank_btn_Sel_World, pgRank_btn_Sel_Country, pgRank_btn_Sel_Friend})
        tab->color = tab == chosen ? kTabChosen : kTabOther;
}

// Reads the mode dropdown at the moment of the call, so mode 0 asks for "AC_High" with
// "AC_HighTime". `region` is either a country code or one of the words "none" and "TTSel", which
// select the world and friends lists.
void RankingScreens::requestRank(const std::string& region) {
    const int mode = pgRank_DP_Mode->value;
    core_.engine().StartCoroutine(
        core_.server().Get_Rank(rankings::selType(mode), rankings::selTypeTime(mode), region));
}

// Shared by the menu entry and the world tab. It leaves clearing the rows to the caller, since the
// two differ in that.
void RankingScreens::requestWorld() {
    requestRank("none");
    core_.pgRank_DP_Country->SetActive(false);
    pgRank_tex_Rank->SetActive(true);
    tintTabs(pgRank_btn_Sel_World);
    pgRank_btn_Invite->SetActive(false);
}

void RankingScreens::onClick_pgMain_Ranking() {
    core_.g_str_Menu_Cur = "3.3";
    core_.g_n_RankSelType = 0;
    core_.PlayClickSound();
    core_.g_n_GameMode = -1;
    // Cleared before the request starts, so rows of an earlier list do not stand under the new
    // heading while the reply is awaited.
    core_.g_lis_DatRank.clear();
    requestWorld();
}

void RankingScreens::onClick_pgRank_Type_World() {
    core_.g_n_RankSelType = 0;
    core_.PlayClickSound();
    requestWorld(); // the list is not cleared first
}

void RankingScreens::onClick_pgRank_Type_Country() {
    core_.g_n_RankSelType = 1;
    core_.PlayClickSound();
    core_.g_lis_DatRank.clear();
    // The region comes from the dropdown's stored value, so it can be read before the dropdown is
    // made visible below.
    requestRank(Get_dropdownlist_Region());
    core_.pgRank_DP_Country->SetActive(true);
    pgRank_tex_Rank->SetActive(true);
    tintTabs(pgRank_btn_Sel_Country);
}

// Only a Twitter logon sends a request here. With any other logon the list stays empty and the
// own-rank text hidden, while the tab is still marked as chosen.
void RankingScreens::onClick_pgRank_Type_Friend() {
    core_.g_n_RankSelType = 30;
    core_.PlayClickSound();
    core_.g_lis_DatRank.clear();
    pgRank_tex_Rank->SetActive(false);
    if (core_.g_n_LogonType == kTwitterLogon) {
        requestRank("TTSel");
        pgRank_tex_Rank->SetActive(true);
    }
    core_.pgRank_DP_Country->SetActive(false);
    tintTabs(pgRank_btn_Sel_Friend);
}

// The codes are copied in table order, so the dropdown's value is a valid index into both lists.
std::string RankingScreens::Get_dropdownlist_Region() const {
    std::vector<std::string> codes;
    codes.reserve(core_.g_lis_DAT_countries.size());
    for (const auto& c : core_.g_lis_DAT_countries)
        codes.push_back(c.iso2);
    return rankings::regionOf(codes, core_.pgRank_DP_Country->value);
}

// The rows are cleared before either panel is checked, so they go even when no request follows.
// The ladder and ranking panels are tested separately, and each request takes its mode from its
// own dropdown.
void RankingScreens::onVChg_DD_Mode() {
    core_.PlayClickSound();
    core_.g_lis_DatRank.clear();
    if (core_.gobj_panel_rankingLadder->shown()) {
        core_.engine().StartCoroutine(
            core_.server().Get_Rank_Ladder(rankings::ladderType(core_.pgRankLadder_DP_Mode->value)));
    }
    if (!core_.gobj_panel_ranking->shown()) return;
    // Repeats the request of the current tab with the new mode; friends again need a Twitter
    // logon, as in the tab's own handler.
    switch (core_.g_n_RankSelType) {
    case 0: requestRank("none"); break;
    case 1: requestRank(Get_dropdownlist_Region()); break;
    case 30:
        if (core_.g_n_LogonType == kTwitterLogon) requestRank("TTSel");
        break;
    default: break;
    }
}

void RankingScreens::onVChg_DD_Country() {
    const int i = core_.pgRank_DP_Country->value;
    // Returns before clearing, so an index outside the table leaves the present rows standing.
    // Get_dropdownlist_Region would give "none" here, which asks for the world list.
    if (i < 0 || i >= static_cast<int>(core_.g_lis_DAT_countries.size())) return;
    core_.g_lis_DatRank.clear();
    requestRank(core_.g_lis_DAT_countries[static_cast<size_t>(i)].iso2);
}

// Resets the selection type to 0 and the ranking widgets to their world-tab state, but requests
// the ladder list, with the mode of the ladder's own dropdown.
void RankingScreens::onClick_pgLadder_Ranking() {
    core_.g_str_Menu_Cur = "3.20.2";
    core_.g_n_RankSelType = 0;
    core_.PlayClickSound();
    core_.g_n_GameMode = -1;
    core_.g_lis_DatRank.clear();
    core_.engine().StartCoroutine(
        core_.server().Get_Rank_Ladder(rankings::ladderType(core_.pgRankLadder_DP_Mode->value)));
    core_.pgRank_DP_Country->SetActive(false);
    pgRank_tex_Rank->SetActive(true);
    tintTabs(pgRank_btn_Sel_World);
    pgRank_btn_Invite->SetActive(false);
}

void RankingScreens::onVChg_DD_Ladder_Mode() {
    core_.PlayClickSound();
    core_.g_lis_DatRank.clear();
    // The rows are already gone at this point; a change made while the ladder panel is hidden
    // empties the shared list without refilling it.
    if (core_.gobj_panel_rankingLadder->shown())
        core_.engine().StartCoroutine(
            core_.server().Get_Rank_Ladder(rankings::ladderType(core_.pgRankLadder_DP_Mode->value)));
}
