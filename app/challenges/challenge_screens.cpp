/*
 * Turns taps on the offline challenge screen into list requests and game starts. A tab tap marks
 * the tab, empties core's person list and starts the request for that tab's rows; a row tap then
 * reads the same list back by row index. What a row tap does depends on the text on the drawn
 * button, so the row drawing and these handlers must agree on the labels. The opponent reaches the
 * games through core's g_str_OfflineChallenge fields, which have to be filled before a PlayInit
 * call.
 */
#include "app/challenges/challenge_screens.h"

#include "app/lists/ranking_ladder_list_adapter.h"
#include "app/lists/shop_list_adapter.h"

#include "app/challenges/challenge_games.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "server/challenge_requests.h"
#include "server/challenge_rows.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"

namespace {
constexpr engine::Color kTabOn{0, 0, 0, 0.5f};
constexpr engine::Color kTabOff{1, 1, 1, 0.5f};
} // namespace

// The macro uses the member's own name as the scene name, so renaming one of these members also
// changes which widget it asks for.
void ChallengeScreens::Bind(engine::SceneBinder& b) {
#define BIND(w) b.bind(w, #w)
    BIND(pgOL_btn_Sel_World);
    BIND(pgOL_btn_Sel_Friend);
    BIND(pgOL_btn_Sel_Game);
#undef BIND
}

namespace {
// True when `w` lies inside `list` (one of its rows' children).
bool within(const engine::Widget& w, const engine::Widget& list) {
    // The walk starts at the widget itself, so a list counts as lying within itself. It ends with
    // false once a widget without a parent has been passed.
    for (const engine::Widget* p = &w; p; p = p->parent())
        if (p == &list) return true;
    return false;
}
} // namespace

void ChallengeScreens::RegisterHandlers(engine::Handlers& h) {
    auto on = [&](const char* name, void (ChallengeScreens::*fn)()) {
        // The method pointer is captured by value because the handler runs long after the call
        // that passed it has returned.
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    on("onClick_pgMain_Offline", &ChallengeScreens::onClick_pgMain_Offline);
    on("onClick_pgOffline_Set_Player", &ChallengeScreens::onClick_pgOffline_Set_Player);
    on("onClick_pgOffline_Set_Friends", &ChallengeScreens::onClick_pgOffline_Set_Friends);
    on("onClick_pgOffline_Set_Games", &ChallengeScreens::onClick_pgOffline_Set_Games);
    // The offline list, the ladder standings and the shop name the same row
    // handler: the tap goes to the list the button is in.
    h.add("OnAddRemoveClickedOnChild", [this](const engine::Event& e) {
        // The adapters are looked up at each tap. A missing adapter, one without a list, or an
        // event without a sender falls through to the offline list's own handler.
        auto* ladder = core_.engine().component<RankingLadderListAdapter>();
        auto* shop = core_.engine().component<ShopListAdapter>();
        if (e.sender && ladder && ladder->list() && within(*e.sender, *ladder->list()))
            ladder->OnAddRemoveClickedOnChild(*e.sender, e.row);
        else if (e.sender && shop && shop->list() && within(*e.sender, *shop->list()))
            shop->OnAddRemoveClickedOnChild(e.row);
        else
            OnAddRemoveClickedOnChild(e.row);
    });
    h.add("OnReChall", [this](const engine::Event& e) { OnReChall(e.row); });
}

// The mode is also the index into the tab array: mode 1 darkens the friend tab and lightens the
// other two. An unbound button is skipped, but the mode is still stored in both core fields.
void ChallengeScreens::selectTab(int mode) {
    engine::Button* tabs[] = {pgOL_btn_Sel_World, pgOL_btn_Sel_Friend, pgOL_btn_Sel_Game};
    for (int i = 0; i < 3; ++i)
        if (tabs[i]) tabs[i]->color = i == mode ? kTabOn : kTabOff;
    core_.g_n_ChallengeMode = mode;
    core_.g_n_sv_sel = mode;
}

void ChallengeScreens::onClick_pgMain_Offline() {
    core_.PlayClickSound();
    core_.g_str_Menu_Cur = "3.2";
    core_.g_n_GameMode = 3;
    // Coming in from the main menu opens the world tab, whichever tab was used last.
    selectTab(0);
    core_.engine().StartCoroutine(core_.challengeRequests().Get_OtherPlayerAC("none"));
}

void ChallengeScreens::onClick_pgOffline_Set_Player() {
    selectTab(0);
    core_.PlayClickSound();
    // Emptied before the request starts, since row taps index this list and would otherwise pick a
    // person from the tab just left.
    core_.g_lis_DatPerson_World.clear();
    core_.engine().StartCoroutine(core_.challengeRequests().Get_OtherPlayerAC("none"));
}

void ChallengeScreens::onClick_pgOffline_Set_Friends() {
    selectTab(1);
    core_.PlayClickSound();
    core_.g_lis_DatPerson_World.clear();
    core_.engine().StartCoroutine(core_.challengeRequests().Get_OtherPlayerAC("TTSel"));
}

void ChallengeScreens::onClick_pgOffline_Set_Games() {
    selectTab(2);
    core_.g_lis_DatPerson_World.clear();
    core_.PlayClickSound();
    core_.engine().StartCoroutine(core_.challengeRequests().Get_Challenge_Info());
}

// The pointer leads into core's list and is good only until that list is cleared or refilled, so
// use it within the handler. With three rows, 0 to 2 give a person, while -1 and 3 give null.
const clsDat_Person* ChallengeScreens::rowAt(int row) const {
    const auto& list = core_.g_lis_DatPerson_World;
    return row >= 0 && row < static_cast<int>(list.size()) ? &list[static_cast<size_t>(row)] : nullptr;
}

std::string ChallengeScreens::RowIdentity(const clsDat_Person& p) const {
    return server::IdentityText(p.nImagePicked, p.sID, p.sFBID, p.sTTID);
}

std::string ChallengeScreens::OwnIdentity() const {
    std::string tt;
    // The user id is passed on only while the component's login state is 50; otherwise that part
    // of the identity stays empty.
    if (auto* t = core_.engine().component<qel_tt_work>(); t && t->g_n_login == 50) tt = t->g_str_User_ID;
    // The Facebook glue never has a signed-in user here.
    return server::IdentityText(core_.g_n_ImagePicker_SelectDone, core_.g_str_GID, "", tt);
}

// Shared by a first challenge and a re-challenge. It sets no score, picture or shot record; those
// belong to the accept path.
void ChallengeScreens::challenge(const clsDat_Person& p) {
    core_.g_str_OfflineChallenge_B_GID = p.sID;
    core_.g_str_OfflineChallenge_B_Name = p.sName;
    core_.g_str_OfflineChallenge_B_Info = RowIdentity(p);
    core_.g_str_OfflineChallenge_A_Info = OwnIdentity();
    core_.challenges().PlayInit_Offline_Challenge_To();
}

void ChallengeScreens::OnAddRemoveClickedOnChild(int row) {
    const clsDat_Person* p = rowAt(row);
    auto* list = core_.engine().scene().findAs<engine::ListView>("OfflineListAdapter");
    engine::Widget* r = list ? list->RowFor(row) : nullptr;
    auto* button = r ? r->childAs<engine::Button>("ButtonChall") : nullptr;
    if (!p || !button) return;
    // The match is on part of the label and respects case, so "Challenge" starts a challenge and
    // "Accept" accepts one. Any other label leaves the tap without effect.
    if (button->label.find("Chall") != std::string::npos) {
        challenge(*p);
    } else if (button->label.find("Acce") != std::string::npos) {
        core_.g_str_OfflineChallenge_B_Name = p->sName;
        core_.g_str_OfflineChallenge_B_Info = p->sRef_4;
        core_.g_str_OfflineChallenge_B_Score = p->sRef_3;
        core_.g_str_OfflineChallenge_B_GID = p->sID;
        core_.g_spr_OfflineChallenge_B_Sprite = p->spr_pic;
        const Picture picture = p->spr_pic;
        // The opponent's record is loaded before the mode starts, so the replay list already holds
        // this opponent's shots when play begins.
        core_.challenges().BestACProcess_Set(p->sBestAC);
        core_.challenges().PlayInit_Challenge_Offline(picture);
    }
}

void ChallengeScreens::OnReChall(int row) {
    const clsDat_Person* p = rowAt(row);
    auto* list = core_.engine().scene().findAs<engine::ListView>("OfflineListAdapter");
    engine::Widget* r = list ? list->RowFor(row) : nullptr;
    auto* button = r ? r->childAs<engine::Button>("ButtonRec") : nullptr;
    if (p && button && button->label.find("ReC") != std::string::npos) challenge(*p);
}
