/*
 * Shows the shop items as picture buttons and opens an item's link on a tap. Rows are rebuilt when
 * their number differs from vn_core's list, and both binding and tapping look the item up again by
 * its index.
 */
#include "app/lists/shop_list_adapter.h"

#include "app/tips/tips_rules.h"
#include "app/vn_core.h"
#include "engine/engine.h"

void ShopListAdapter::Bind(engine::SceneBinder& b) {
    b.bind(list_, "pgShop_list");
    core_ = engine().component<vn_core>();
    if (!core_) b.fail("the scene has no vn_core for the shop list");
    if (list_) list_->SetBinder([this](engine::Widget& row, int index) { BindRow(row, index); });
}

void ShopListAdapter::FixedUpdate() {
    if (!list_ || !core_ || !list_->shown()) return;
    const int n = static_cast<int>(core_->g_lis_Shop.size());
    if (list_->count() == n) return;
    list_->RemoveAll();
    list_->Insert(n);
}

void ShopListAdapter::BindRow(engine::Widget& row, int index) const {
    // The row's own background and title are hidden, leaving just the button.
    if (auto* bg = row.childAs<engine::Image>("BackgroundImage")) bg->SetActive(false);
    if (auto* t = row.childAs<engine::Text>("TitleText")) t->SetActive(false);
    auto* button = row.childAs<engine::Button>("ButtonShops");
    if (!button || !core_ || index < 0 || index >= static_cast<int>(core_->g_lis_Shop.size())) return;
    const auto& pic = core_->g_lis_Shop[index].spr_pic;
    // An item without a picture clears the sprite, so a row bound again does not show the previous
    // item's.
    button->sprite = pic ? pic->name : "";
}

void ShopListAdapter::OnAddRemoveClickedOnChild(int index) {
    // The list may have shrunk since the row was bound, so the index is checked again.
    if (!core_ || index < 0 || index >= static_cast<int>(core_->g_lis_Shop.size())) return;
    const std::string& link = core_->g_lis_Shop[index].sLink;
    if (tips_rules::isWebLink(link))
        engine().services().OpenURL(link);
    else
        core_->log("shop link not opened: not an http or https address");
}
