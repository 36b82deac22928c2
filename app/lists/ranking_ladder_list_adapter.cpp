/*
 * Runs the ladder list and starts an offline challenge from a row's button. The player's own
 * position is looked up before each pass that binds rows, because BindRow uses it to decide which
 * rows offer the button and the tap handler checks against it again.
 */
#include "app/lists/ranking_ladder_list_adapter.h"

#include "app/challenges/challenge_games.h"

#include "app/lists/rank_row_binding.h"
#include "app/pending_operations.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "engine/handlers.h"

void RankingLadderListAdapter::Bind(engine::SceneBinder& b) {
    b.bind(list_, "RankingLadderListAdapter");
    b.bind(panel_, "gobj_panel_rankingLadder");
    b.bind(modeDropdown_, "pgRankLadder_DP_Mode");
    core_ = engine().component<vn_core>();
    if (!core_) b.fail("the scene has no vn_core for the ladder list");
    if (list_) list_->SetBinder([this](engine::Widget& row, int index) { BindRow(row, index); });
}

void RankingLadderListAdapter::FixedUpdate() {
    if (!list_ || !core_ || !panel_->shown()) return;
    upkeep_.Step(*list_, static_cast<int>(core_->g_lis_DatRank.size()), engine().random(),
                 [this] { FindOwnRow(); });
}

void RankingLadderListAdapter::FindOwnRow() {
    // Cleared first, so a player who has left the list does not keep an old position. The first
    // row with the player's id wins: a match at rows[3] gives 3.
    ownRow_ = rankings::kNoOwnRow;
    const auto& rows = core_->g_lis_DatRank;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].sID == core_->g_str_GID) {
            ownRow_ = static_cast<int>(i);
            break;
        }
}

void RankingLadderListAdapter::BindRow(engine::Widget& row, int index) {
    const auto& rows = core_->g_lis_DatRank;
    if (!panel_->shown() || !upkeep_.started() || index < 0 || index >= static_cast<int>(rows.size())) return;
    const clsDat_Rank& data = rows[static_cast<size_t>(index)];
    // Switches the children back on before they are filled, in case the row holds hidden ones.
    for (const char* child :
         {"TitleText", "Tex_Name", "Tex_Last_Online", "Tex_Score", "Tex_Date", "Pic_User"})
        if (auto* w = row.child(child)) w->SetActive(true);
    rank_rows::BindRankRow(row, index, data, upkeep_.colour(index), rank_rows::ServerNow(*core_));
    const bool shown = rankings::ladderChallengeShown(index, data.sID == core_->g_str_GID, ownRow_);
    if (auto* b = row.child("ButtonChall")) b->SetActive(shown);
}

void RankingLadderListAdapter::OnAddRemoveClickedOnChild(engine::Widget& button, int index) {
    auto* b = dynamic_cast<engine::Button*>(&button);
    const auto& rows = core_->g_lis_DatRank;
    // The tap is checked against the current rows, as the shared list may have changed since the
    // button was bound. Buttons without "Chall" in their label and rows below the own one are
    // ignored.
    if (!b || b->label.find("Chall") == std::string::npos || index < 0 || index > ownRow_ ||
        index >= static_cast<int>(rows.size()))
        return;
    const clsDat_Rank& row = rows[static_cast<size_t>(index)];
    // The opponent's name, id, picture and recorded game are stored before either PlayInit call
    // starts the challenge.
    core_->g_str_OfflineChallenge_B_Name = row.sName;
    core_->g_str_OfflineChallenge_B_GID = row.sID;
    core_->g_spr_OfflineChallenge_B_Sprite = row.spr_pic;
    core_->challenges().BestACProcess_Set(row.sRef0);
    // Dropdown entry 0 starts the ladder challenge, any other value the SB one.
    if (modeDropdown_->value != 0)
        core_->challenges().PlayInit_Ladder_SB_Chall_Offline(row.spr_pic);
    else
        core_->challenges().PlayInit_Ladder_Challenge_Offline(row.spr_pic);
}
