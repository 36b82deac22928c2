// OfflineListAdapter: the rows of the offline challenge screen, one per
// entry of vn_core's g_lis_DatPerson_World, drawn by the screen's mode
// (g_n_ChallengeMode: 0 world, 1 friends, 2 the player's own challenges).
// On every fixed step while its panel is shown it re-binds the visible rows
// every 90 steps (not while the list is dragged) and rebuilds the rows when
// the list's size changed.
#pragma once

#include "engine/component.h"

class vn_core;
struct clsDat_Person;
namespace engine {
class ListView;
class Panel;
class Widget;
} // namespace engine

class OfflineListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "OfflineListAdapter"; }
    void Bind(engine::SceneBinder& b) override;
    void FixedUpdate() override;

    void BindRow(engine::Widget& row, int index) const;

private:
    bool isFriend(const clsDat_Person& p) const;

    vn_core* core_ = nullptr;
    engine::ListView* list_ = nullptr;
    engine::Panel* panel_ = nullptr; // the offline panel, set with the scene
    int steps_ = 60;
};
