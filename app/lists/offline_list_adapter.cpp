/*
 * Lists other players as challenge rows and turns a challenge's state into the label, colours and
 * sprite of the row's button. FixedUpdate keeps the row count equal to vn_core's list and
 * refreshes the bound rows from time to time, while BindRow reads the entry afresh each time.
 * Outside mode 2 each row offers a new challenge; in mode 2 the sRef texts decide what the button
 * says.
 */
#include "app/lists/offline_list_adapter.h"

#include "app/vn_core.h"
#include "engine/engine.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"

namespace {
constexpr int kRebindSteps = 90;
constexpr const char* kDefaultPicture = "pic/top_userphoto_default";
constexpr engine::Color kBlue{0, 0, 1, 1};
constexpr engine::Color kMagenta{1, 0, 1, 1};
} // namespace

void OfflineListAdapter::Bind(engine::SceneBinder& b) {
    b.bind(list_, "OfflineListAdapter");
    b.bind(panel_, "gobj_panel_offline");
    core_ = engine().component<vn_core>();
    if (!core_) b.fail("the scene has no vn_core for the offline challenge list");
    if (list_) list_->SetBinder([this](engine::Widget& row, int index) { BindRow(row, index); });
}

void OfflineListAdapter::FixedUpdate() {
    if (!list_ || !core_ || !panel_ || !panel_->shown()) return;
    if (list_->isDragging) {
        // Dragging restarts the count, so no re-bind happens under the finger. From the initial 60
        // the first re-bind comes on the 31st undragged step; after a reset to 0 it comes on the
        // 91st.
        steps_ = 0;
    } else if (++steps_ > kRebindSteps) {
        list_->Rebind();
        steps_ = 0;
    }
    const int n = static_cast<int>(core_->g_lis_DatPerson_World.size());
    // Only the count is compared. An entry that changes while the size stays the same appears at
    // the next re-bind.
    if (list_->count() != n) {
        list_->RemoveAll();
        if (n > 0) list_->Insert(n);
    }
}

bool OfflineListAdapter::isFriend(const clsDat_Person& p) const {
    // Either glue may know the row's player as a friend.
    const auto* tt = engine().component<qel_tt_work>();
    const auto* fb = engine().component<qel_fb_work>();
    return (tt && tt->Is_Friend(p.sTTID)) || (fb && fb->Is_Friend(p.sFBID));
}

void OfflineListAdapter::BindRow(engine::Widget& row, int index) const {
    const auto& list = core_->g_lis_DatPerson_World;
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    const clsDat_Person& p = list[static_cast<size_t>(index)];
    if (auto* bg = row.child("BackgroundImage")) bg->SetActive(false);
    if (auto* t = row.childAs<engine::Text>("TitleText")) t->text = p.sName;
    if (auto* pic = row.childAs<engine::Image>("ImageUserPic")) {
        // The texture is cleared unless the load stage is 1, so a row bound again does not keep
        // another player's photo.
        pic->texture = p.nLoadImageStage == 1 ? p.spr_pic : nullptr;
        pic->sprite = kDefaultPicture;
    }
    auto* main = row.childAs<engine::Button>("ButtonChall");
    auto* rec = row.childAs<engine::Button>("ButtonRec");
    // Hidden up front because only a finished challenge shows it again, at the end of this method.
    if (rec) rec->SetActive(false);
    if (auto* t = row.childAs<engine::Text>("T_LastOnline")) t->text = p.sBestACTime;
    if (!main) return;
    // Both colours are reset first, since a row bound earlier may have left a result colour or the
    // red of a friend.
    main->labelColor = engine::Color::white();
    main->color = engine::Color::white();
    if (core_->g_n_ChallengeMode != 2) {
        main->label = "Challenge";
        main->fontSize = 25;
        main->sprite = "btn/button_bar_3w";
        main->color = isFriend(p) ? engine::Color::red() : engine::Color::white();
        return;
    }
    // "To" decides which score belongs to whom: with it sRef_2 is the "Y" score and sRef_3 the "O"
    // score, otherwise the two are swapped.
    const bool to = p.sRef_1 == "To";
    if (p.sRef_0 == "wait" || p.sRef_0 == "Wait") {
        main->label = to ? "wait" : "Accept";
        main->fontSize = 25;
        main->sprite = to ? "btn/button_bar_5w" : "btn/button_bar_3w";
        return;
    }
    if (p.sRef_0 != "fin") return;
    const std::string& y = to ? p.sRef_2 : p.sRef_3;
    const std::string& o = to ? p.sRef_3 : p.sRef_2;
    // The scores are compared as numbers but shown as the original text. With "To", sRef_2 "120"
    // and sRef_3 "95", 120 > 95 gives "You Win*" over "Y: 120 O: 95". Text that does not start
    // with a number counts as 0.
    const long yv = std::strtol(y.c_str(), nullptr, 10), ov = std::strtol(o.c_str(), nullptr, 10);
    const char* mark = to ? "*" : "";
    if (yv > ov) {
        main->labelColor = kBlue;
        main->label = std::string("You Win") + mark + "\nY: " + y + " O: " + o;
    } else if (yv < ov) {
        main->labelColor = kMagenta;
        main->label = std::string("You Lose") + mark + "\nY: " + y + "  O: " + o;
    } else {
        main->labelColor = engine::Color::black();
        main->label = std::string("Draw") + mark + "\nY: " + y + "  O: " + o;
    }
    main->fontSize = 18;
    main->sprite = "btn/button_bar_5w";
    if (rec) {
        rec->label = "ReC";
        rec->SetActive(true);
    }
}
