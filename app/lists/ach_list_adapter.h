// achlistadapter: the achievement list screen's adapter: one row per catalog
// entry, in catalog order, with its medal shown when the player has earned
// it. While the list is shown it watches, on every fixed step, for a freshly
// fetched earned list (vn_core's g_n_GetAchieveDone at 1), takes it (sets
// 2) and rebuilds.
#pragma once

#include "engine/component.h"

class vn_core;
namespace engine {
class ListView;
class Widget;
} // namespace engine

class achlistadapter : public engine::Component {
public:
    std::string_view typeName() const override { return "achlistadapter"; }
    void Bind(engine::SceneBinder& b) override;
    void FixedUpdate() override;

    // Removes every row and adds one per catalog entry.
    void Rebuild();
    // Fills one row from the catalog entry of that index.
    void BindRow(engine::Widget& row, int index) const;

private:
    vn_core* core_ = nullptr;
    engine::ListView* list_ = nullptr;
};
