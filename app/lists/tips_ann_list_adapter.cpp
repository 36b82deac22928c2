/*
 * Fills one list view with either tips or announcements, whichever vn_core currently selects.
 * Start puts in placeholder rows, FixedUpdate compares the wanted type and size with those last
 * built, and Rebuild records both and replaces the rows. BindRow follows the recorded type, so the
 * rows match what was built even if the selection has just changed.
 */
#include "app/lists/tips_ann_list_adapter.h"

#include "app/tips/tips_rules.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "engine/inspector.h"

namespace {
const std::vector<clsDat_TipsAnnouce>& listOfType(const vn_core& c, int type) {
    // Type 0 means the tips; every other value falls to the announcements.
    return type == 0 ? c.g_lis_DatTips : c.g_lis_DatAnnunce;
}
} // namespace

void TipsAnnListAdapter::Bind(engine::SceneBinder& b) {
    b.bind(list_, "pgTipsAnn_list");
    core_ = engine().component<vn_core>();
    if (!core_) b.fail("the scene has no vn_core for the tips list");
    if (list_) list_->SetBinder([this](engine::Widget& row, int index) { BindRow(row, index); });
}

void TipsAnnListAdapter::ResetInstanceState() {
    // No list has a size of -1, so this cannot be mistaken for a built state, not even an empty
    // one.
    lastType_ = -1;
    lastCount_ = -1;
    rows_ = 0;
}

void TipsAnnListAdapter::RegisterFields(engine::Inspector& in) {
    in.add("TipsAnnListAdapter.builtType", &lastType_);
    in.add("TipsAnnListAdapter.builtCount", &lastCount_);
    in.add("TipsAnnListAdapter.rows", &rows_);
}

void TipsAnnListAdapter::Start() {
    if (!list_) return;
    list_->RemoveAll();
    // The built type and count stay at -1 here, as placeholders do not count as a rebuild.
    list_->Insert(tips_rules::kPlaceholderRows);
    rows_ = list_->count();
}

void TipsAnnListAdapter::FixedUpdate() {
    if (!list_ || !core_ || !list_->shown()) return;
    const int type = core_->g_n_tipsannounce_type;
    const auto& items = listOfType(*core_, type);
    if (tips_rules::needsRebuild(type, lastType_, items.size(), lastCount_)) Rebuild();
}

void TipsAnnListAdapter::Rebuild() {
    if (!list_ || !core_) return;
    // Set before the rows are inserted, because BindRow picks its list by this type.
    lastType_ = core_->g_n_tipsannounce_type;
    lastCount_ = static_cast<int>(listOfType(*core_, lastType_).size());
    list_->RemoveAll();
    list_->Insert(lastCount_);
    rows_ = list_->count();
}

void TipsAnnListAdapter::BindRow(engine::Widget& row, int index) const {
    auto* title = row.childAs<engine::Text>("TitleText");
    // Every row gets a placeholder title first; it stays when the list is hidden or has no item at
    // this index.
    if (title) title->text = tips_rules::placeholderTitle(index);
    if (auto* bg = row.childAs<engine::Image>("BackgroundImage")) {
        bg->color = engine::Color::white();
        bg->sprite = "ach/rewardbar_1";
    }
    if (!title || !core_ || !list_->shown()) return;
    // Announcements while nothing is built yet.
    const auto& items = listOfType(*core_, lastType_ == 0 ? 0 : 1);
    if (index >= 0 && index < static_cast<int>(items.size()))
        title->text = tips_rules::itemTitle(items[index].sDate, items[index].sContent);
}
