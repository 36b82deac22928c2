// ShopListAdapter: the shop list, one row per shop item of vn_core's
// g_lis_Shop; a row's button shows the item's picture and a tap on it opens
// the item's link in the browser (http and https only).
#pragma once

#include "engine/component.h"

class vn_core;
namespace engine {
class ListView;
class Widget;
} // namespace engine

class ShopListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "ShopListAdapter"; }
    void Bind(engine::SceneBinder& b) override;
    engine::ListView* list() const { return list_; }
    void FixedUpdate() override;

    void BindRow(engine::Widget& row, int index) const;
    // The tap on a row's button.
    void OnAddRemoveClickedOnChild(int index);

private:
    vn_core* core_ = nullptr;
    engine::ListView* list_ = nullptr;
};
