// RankingScreens: vn_core's ranking screen ("3.3": world, country and
// friends tabs for arcade or single-ball bests, the own-rank text) and the
// ladder standings ("3.20.2"): the buttons and dropdowns clear the shared
// row list and start the request; the list adapters (app/lists/) show the
// rows when the reply has refilled it. Its handlers are registered under
// vn_core's names. Defined in app/rankings/ranking_screens.cpp.
#pragma once

#include <string>

namespace engine {
class Text;
class Button;
class Dropdown;
class Handlers;
class SceneBinder;
} // namespace engine

class vn_core;

class RankingScreens {
public:
    explicit RankingScreens(vn_core& core) : core_(core) {}
    RankingScreens(const RankingScreens&) = delete;
    RankingScreens& operator=(const RankingScreens&) = delete;

    void Bind(engine::SceneBinder& b);
    void RegisterHandlers(engine::Handlers& h);

    void onClick_pgMain_Ranking();
    void onClick_pgRank_Type_World();
    void onClick_pgRank_Type_Country();
    void onClick_pgRank_Type_Friend();
    // The two-letter code of the selected country; "none" out of range.
    std::string Get_dropdownlist_Region() const;
    void onVChg_DD_Mode();
    void onVChg_DD_Country();
    void onClick_pgLadder_Ranking();
    void onVChg_DD_Ladder_Mode();

    engine::Button* pgRank_btn_Sel_World = nullptr;
    engine::Button* pgRank_btn_Sel_Country = nullptr;
    engine::Button* pgRank_btn_Sel_Friend = nullptr;
    engine::Dropdown* pgRank_DP_Mode = nullptr;
    engine::Text* pgRank_tex_Rank = nullptr;
    engine::Button* pgRank_btn_Invite = nullptr;

private:
    // The world list of the selected mode and the widgets of the world tab.
    void requestWorld();
    void requestRank(const std::string& region);
    // The chosen tab black, the others white, all half transparent.
    void tintTabs(const engine::Button* chosen);

    vn_core& core_;
};
