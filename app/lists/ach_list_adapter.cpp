/*
 * Shows the achievement catalog as list rows and marks the earned ones by matching them against
 * the player's own list. Bind hooks BindRow into the list view, and Rebuild only sets the row
 * count, so the text and pictures are read from vn_core when a row is bound.
 */
#include "app/lists/ach_list_adapter.h"

#include "app/vn_core.h"
#include "engine/engine.h"

void achlistadapter::Bind(engine::SceneBinder& b) {
    b.bind(list_, "pgAch_list");
    core_ = engine().component<vn_core>();
    if (!core_) b.fail("the scene has no vn_core for the achievement list");
    if (list_) list_->SetBinder([this](engine::Widget& row, int index) { BindRow(row, index); });
}

void achlistadapter::FixedUpdate() {
    if (!list_ || !core_ || !list_->shown() || core_->g_n_GetAchieveDone != 1) return;
    // Marked as taken before the rebuild, so one fetched list causes one rebuild and not one on
    // every step.
    core_->g_n_GetAchieveDone = 2;
    Rebuild();
}

void achlistadapter::Rebuild() {
    list_->RemoveAll();
    list_->Insert(static_cast<int>(core_->g_lis_AchieveSource.size()));
}

void achlistadapter::BindRow(engine::Widget& row, int index) const {
    const auto& catalog = core_->g_lis_AchieveSource;
    if (index < 0 || index >= static_cast<int>(catalog.size())) return;
    const auto& a = catalog[index];
    bool earned = false;
    // Both type numbers must match. With duplicate entries the last match decides, as the loop
    // does not stop early.
    for (const auto& d : core_->g_lis_AchieveDoneUser)
        if (d.nType0 == a.nType0 && d.nType1 == a.nType1) earned = d.nPass == 1;
    if (auto* bg = row.childAs<engine::Image>("BackgroundImage")) {
        bg->color = engine::Color::white();
        bg->sprite = "ach/rewardbar_1";
    }
    if (auto* t = row.childAs<engine::Text>("TitleText")) t->text = a.sTitle;
    if (auto* pic = row.childAs<engine::Image>("AwardPic")) {
        pic->sprite = "ach/" + a.sPic;
        pic->SetActive(earned);
    }
    if (auto* t = row.childAs<engine::Text>("ContentText")) t->text = a.sDesc;
}
