/*
 * Connects the ranking list view to vn_core's shared rows: the upkeep decides when rows are
 * rebuilt or re-bound, and BindRow passes each record to the shared row binding.
 */
#include "app/lists/rank_list_adapter.h"

#include "app/lists/rank_row_binding.h"
#include "app/vn_core.h"
#include "engine/engine.h"

void RankListAdapter::Bind(engine::SceneBinder& b) {
    b.bind(list_, "RankListAdapter");
    b.bind(panel_, "gobj_panel_ranking");
    core_ = engine().component<vn_core>();
    if (!core_) b.fail("the scene has no vn_core for the ranking list");
    if (list_) list_->SetBinder([this](engine::Widget& row, int index) { BindRow(row, index); });
}

void RankListAdapter::FixedUpdate() {
    if (!list_ || !core_ || !panel_->shown()) return;
    // Nothing has to be prepared before rows are bound here, so the callback is empty.
    upkeep_.Step(*list_, static_cast<int>(core_->g_lis_DatRank.size()), engine().random(), [] {});
}

void RankListAdapter::BindRow(engine::Widget& row, int index) {
    const auto& rows = core_->g_lis_DatRank;
    // Until the first rebuild no row colours have been chosen, so binding waits for started().
    if (!panel_->shown() || !upkeep_.started() || index < 0 || index >= static_cast<int>(rows.size())) return;
    rank_rows::BindRankRow(row, index, rows[static_cast<size_t>(index)], upkeep_.colour(index),
                           rank_rows::ServerNow(*core_));
}
