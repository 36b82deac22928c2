// RankingLadderListAdapter: the ladder standings' list over vn_core's shared
// row list g_lis_DatRank, with the same upkeep and row binding as the
// ranking list, plus each row's challenge button: shown only on rows above
// the player's own row. Its tap loads the row's recorded ladder game and
// starts the ladder arcade or single-ball challenge by the list's dropdown.
// The list keeps its own references to its panel and that dropdown.
#pragma once

#include "app/lists/rank_rows_upkeep.h"
#include "app/rankings/rank_rules.h"
#include "engine/component.h"

class vn_core;
namespace engine {
class Dropdown;
class ListView;
class Panel;
class Widget;
struct Event;
} // namespace engine

class RankingLadderListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "RankingLadderListAdapter"; }
    void Bind(engine::SceneBinder& b) override;
    void FixedUpdate() override;
    void ResetInstanceState() override {
        upkeep_ = {};
        ownRow_ = rankings::kNoOwnRow;
    }

    void BindRow(engine::Widget& row, int index);
    // The challenge button of row `index`.
    void OnAddRemoveClickedOnChild(engine::Widget& button, int index);

    const RankRowsUpkeep& upkeep() const { return upkeep_; }
    int ownRow() const { return ownRow_; }
    engine::ListView* list() const { return list_; }

private:
    // The own row from the rows as they are now (none: kNoOwnRow), before
    // rows are bound again.
    void FindOwnRow();

    vn_core* core_ = nullptr;
    engine::ListView* list_ = nullptr;
    engine::Panel* panel_ = nullptr;
    engine::Dropdown* modeDropdown_ = nullptr;
    RankRowsUpkeep upkeep_;
    int ownRow_ = rankings::kNoOwnRow;
};
