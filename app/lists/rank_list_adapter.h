// RankListAdapter: the ranking screen's list (world, country, friends) over
// vn_core's shared row list g_lis_DatRank. While the ranking panel is shown
// it runs the rows' upkeep on every fixed step (rank_rows_upkeep.h) and binds
// each row shown (rank_row_binding.h).
#pragma once

#include "app/lists/rank_rows_upkeep.h"
#include "engine/component.h"

class vn_core;
namespace engine {
class ListView;
class Panel;
class Widget;
} // namespace engine

class RankListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "RankListAdapter"; }
    void Bind(engine::SceneBinder& b) override;
    void FixedUpdate() override;
    void ResetInstanceState() override { upkeep_ = {}; }

    void BindRow(engine::Widget& row, int index);
    const RankRowsUpkeep& upkeep() const { return upkeep_; }
    engine::ListView* list() const { return list_; }

private:
    vn_core* core_ = nullptr;
    engine::ListView* list_ = nullptr;
    engine::Panel* panel_ = nullptr;
    RankRowsUpkeep upkeep_;
};
