/*
 * Builds the app shell's controller and fills the state its subsystems share. The constructor
 * makes the subsystems with a reference to the core, Bind connects widgets and scene components,
 * and Start loads the saved settings and XML resources, fills the lists and queues the first
 * server request. Bind has to come before Start, which writes to bound widgets. Requests wait in a
 * fixed set of slots, each taken while its flag is up. Reset_Value puts account fields back from
 * the field tables, while ResetInstanceState replaces the whole per-instance part and applies the
 * config again.
 */
#include "app/vn_core.h"

#include <pugixml.hpp>

#include "app/account/account_screens.h"
#include "app/achievements/achievement_screens.h"
#include "app/challenges/challenge_games.h"
#include "app/challenges/challenge_screens.h"
#include "app/game_controls.h"
#include "app/pending_operations.h"
#include "app/rankings/ranking_screens.h"
#include "app/tips/tips_screens.h"
#include "server/notice_requests.h"
#include "server/picture_transfers.h"

#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/score_announcer.h"
#include "modes/vn_sfx_music.h"
#include "multiplayer/net_core_work.h"
#include "platform/text/invariant_number.h"
#include "platform/text/text_units.h"
#include "server/challenge_requests.h"
#include "server/otp_logon.h"
#include "server/server_client.h"
#include "server/twitter_logon.h"
#include "server/vn_push_onesignal.h"

namespace {

// The ten training levels: length in seconds and the coach's throw interval.
struct TrainingLevelSpec {
    int seconds;
    float cpuInterval;
};
// The pace rises with the level: level 1 has room for about 8 throws (20 / 2.4), level 10 for 100
// (60 / 0.6).
constexpr TrainingLevelSpec kTrainingLevels[10] = {{20, 2.4f}, {20, 2.2f}, {30, 2.0f}, {30, 1.8f},
                                                   {40, 1.6f}, {40, 1.4f}, {50, 1.2f}, {50, 1.0f},
                                                   {60, 0.8f}, {60, 0.6f}};

// Reads an integer attribute strictly; a missing or malformed value gives 0.
int intAttribute(const pugi::xml_node& n, const char* name, bool* ok) {
    // pugixml gives a null handle for a missing attribute, and as_string on it yields its default
    // text, so no separate check is needed before the parse.
    auto a = n.attribute(name);
    auto v = platform::text::parseIntStrict(a.as_string());
    // The flag is lowered here and not raised again, so one flag that the caller starts at true
    // can cover several reads.
    if (!v) {
        *ok = false;
        return 0;
    }
    return *v;
}

} // namespace

std::string ShortenName(const std::string& sIn, size_t units) {
    // The limit is inclusive: with 7 units a name of 7 stays whole, while "Alexander" becomes
    // "Alexand~", 8 units in all.
    if (platform::text::unitLength(sIn) <= units) return sIn;
    return platform::text::unitPrefix(sIn, units) + "~";
}

// Members are built in the order the class declares them, so config_ is ready before any
// subsystem. The state structs are base classes and already hold their start values, but the
// config values are copied in the body, after the subsystems exist; a subsystem's constructor must
// not count on those fields.
vn_core::vn_core(AppConfig config)
    : config_(std::move(config)), server_(std::make_unique<ServerClient>(*this)),
      account_(std::make_unique<AccountScreens>(*this)),
      achievements_(std::make_unique<AchievementScreens>(*this)),
      gameControls_(std::make_unique<GameControls>(*this)),
      announcer_(std::make_unique<ScoreAnnouncer>(*this)), pending_(std::make_unique<PendingOperations>()),
      rankingScreens_(std::make_unique<RankingScreens>(*this)), otpLogon_(std::make_unique<OtpLogon>(*this)),
      twitterLogon_(std::make_unique<TwitterLogon>(*this)), notices_(std::make_unique<NoticeRequests>(*this)),
      tipsScreens_(std::make_unique<TipsScreens>(*this)),

      pictures_(std::make_unique<PictureTransfers>(*this)),

      challenges_(std::make_unique<ChallengeGames>(*this)),
      challengeRequests_(std::make_unique<ChallengeRequests>(*this)),
      challengeScreens_(std::make_unique<ChallengeScreens>(*this)) {
    g_str_Key = config_.requestKey;
    applyConfig();
}

// Defined here because unique_ptr needs the complete subsystem types to delete them, and the
// header only declares them.
vn_core::~vn_core() = default;

// Shared by the constructor and ResetInstanceState, so a field set here keeps its configured value
// through a scene reload.
void vn_core::applyConfig() {
    // Values that come with the scene or the build.
    g_b_AI_Allow = config_.aiAllow;
    g_str_workmode = config_.workMode;
    g_str_Ver = config_.version;
}

void vn_core::ResetInstanceState() {
    // Assigns to the per-instance base alone: class-level state, widget pointers and subsystems
    // are untouched. The config has to be applied after this, or the fresh start values would
    // overwrite it.
    static_cast<vn_core_instance&>(*this) = vn_core_instance{};
    applyConfig();
}

void vn_core::log(std::string_view line) { engine().log().line(line); }

void vn_core::Bind(engine::SceneBinder& b) {
// The member's own name is also the widget name looked up in the scene, so renaming a member here
// means renaming the widget there.
#define BIND(w) b.bind(w, #w)
    BIND(gobj_panel_homepage);
    BIND(gobj_panel_logon);
    BIND(gobj_panel_create_account);
    BIND(gobj_panel_main);
    BIND(gobj_panel_panel_button);
    BIND(gobj_panel_panel_vn_logo);
    BIND(gobj_panel_panel_mode);
    BIND(gobj_panel_panel_picture_rank);
    BIND(gobj_panel_panel_timer);
    BIND(gobj_panel_single_main);
    BIND(gobj_panel_single_game);
    BIND(gobj_panel_single_readysucess);
    BIND(gobj_panel_single_result);
    BIND(gobj_panel_offline);
    BIND(gobj_panel_chall_p2p);
    BIND(gobj_panel_chall_p2p_result);
    BIND(gobj_panel_chall_menu_world);
    BIND(gobj_panel_chall_menu_friends);
    BIND(gobj_panel_ladder);
    BIND(gobj_panel_rankingLadder);
    BIND(gobj_panel_ranking);
    BIND(gobj_panel_achievement);
    BIND(gobj_panel_tips_announce);
    BIND(gobj_panel_shop);
    BIND(gobj_panel_mp_main);
    BIND(gobj_panel_mp_create_room_setting);
    BIND(gobj_panel_mp_inRoom);
    BIND(gobj_panel_mp_joinroom_roomlist);
    BIND(gobj_panel_mp_joinroom_inputPwd);
    BIND(gobj_panel_mp_invitelist);
    BIND(gobj_panel_mp_acceptinvite);
    BIND(gobj_panel_mp_game_battling);
    BIND(gobj_panel_mp_game_result);
    BIND(gobj_panel_setting);
    BIND(gobj_panel_about_us);
    BIND(gobj_panel_pause);
    BIND(gobj_panel_gallery);
    BIND(gobj_panel_sel_gallery_camerashot);
    BIND(gobj_panel_sfactr);
    BIND(gobj_panel_network_broken);
    BIND(gobj_panel_ble_disconnect);
    BIND(gobj_panel_InviteFriend);
    BIND(plbtn_btn_return);
    BIND(plbtn_btn_pause);
    BIND(plbtn_btn_setting);
    BIND(plbtn_tex_title);
    BIND(plmode_img_mode);
    BIND(plmode_img_userpic);
    BIND(plpicrank_img_pic);
    BIND(plpicrank_tex_rank);
    BIND(plvnlogo_logo);
    BIND(plvnlogo_img_ble);
    BIND(plvnlogo_img_net);
    BIND(plvnlogo_tex_ver);
    BIND(pghm_tex_ver);
    BIND(hmpage_tex_msg);
    BIND(pghm_btn_reg);
    BIND(pghm_btn_sfactr);
    BIND(pghm_tex_nointernet);
    BIND(pgHome_BLE);
    BIND(mainpage_img_tips_redspot);
    BIND(mainpage_tex_tips_no);
    BIND(mainpage_img_ann_redspot);
    BIND(mainpage_tex_ann_no);
    BIND(pgLadder_Arcade);
    BIND(pgLadder_SingleB);
    BIND(pgChallRes_btn_reChall);
    BIND(infield_logon_uname);
    BIND(infield_logon_pass);
    BIND(pgLgn_btn_FB);
    BIND(pgAcc_DD_Region);
    BIND(pgRank_DP_Country);
    BIND(pgRankLadder_DP_Mode);
    BIND(pgSet_btn_AccSetting);
    BIND(pgSet_tex_BLE);
    BIND(pgSet_btn_BLE);
    BIND(sfactr_tex_countdown);
#undef BIND
    account_->Bind(b);
    achievements_->Bind(b);
    rankingScreens_->Bind(b);
    otpLogon_->Bind(b);
    challengeScreens_->Bind(b);
    // Widget names count from 1 while the array counts from 0: index 0 binds
    // pgTraining_btn_level_1 and index 9 binds pgTraining_btn_level_10.
    for (int i = 0; i < 10; ++i)
        b.bind(pgTraining_btn_level[i], "pgTraining_btn_level_" + std::to_string(i + 1));
    // The three lookups may find nothing. A missing hoop link is reported as a bind failure below;
    // the other two pointers are stored as found.
    ble_ = engine().component<vn_ble_core>();
    roster_ = engine().component<NetCoreWork>();
    push_ = engine().component<Vn_push_onesignal>();
    if (!ble_) b.fail("the scene has no hoop link component");
    // The link's timers run on the app's own frame clock.
    else {
        // Both hooks read the core at the time of each call, so the link sees the current frame's
        // delta and the panels as they are then, not values copied at binding.
        ble_->appDeltaTime = [this] { return deltaTime; };
        // A lost hoop is looked for again whenever no game is running.
        ble_->searchAllowed = [this] { return !anyGamePanelShown(); };
    }
}

void vn_core::RegisterFields(engine::Inspector& in) {
// Registers the address of each field in the two tables under its prefixed name, so a field added
// to a table is picked up without a change here.
#define VN_REGISTER_FIELD(T, name, start) in.add("vn_core." #name, &name);
    VN_CORE_STATIC_FIELDS(VN_REGISTER_FIELD)
    VN_CORE_INSTANCE_FIELDS(VN_REGISTER_FIELD)
#undef VN_REGISTER_FIELD
}

// The order of the steps matters: the request slots must exist before a request is queued, and the
// saved logon must be loaded before the form is filled.
void vn_core::Start() {
    auto& ops = engine().commands();
    // Operations are called by name and capture this, so the core must outlive their use.
    ops.addOperation("vn_core.Game_Save", [this] { Game_Save(); });
    ops.addOperation("vn_core.Game_Load", [this] { Game_Load(); });
    ops.addOperation("vn_core.Reset_Value", [this] { Reset_Value(); });
    ops.addOperation("vn_core.XML_Load_Countries", [this] { XML_Load_Countries(); });
    ops.addOperation("vn_core.btn_return", [this] { btn_return(); });
    challenges_->RegisterOperations(ops);
    challengeRequests_->RegisterOperations(ops);

    auto& time = engine().time();
    // 1. Frame rate and time scale.
    time.targetFrameRate = 30;
    time.timeScale = 1;
    // 2. Unattended AI host: small, slow window.
    if (g_b_AI_Allow) {
        g_b_AI_RUN = true;
        g_n_AI_Stage = 1;
        // Replaces the 30 set in step 1, so this block has to stay after it.
        time.targetFrameRate = 15;
        time.vSync = false;
        time.qualityLevel = 0;
        time.windowWidth = 300;
        time.windowHeight = 600;
        time.fullScreen = false;
    }
    // 3, 4. Notices and the achievement and room lists.
    g_b_ReqGetNotice = false;
    g_lis_DatTips.clear();
    g_lis_DatAnnunce.clear();
    g_lis_AchieveSource.clear();
    g_lis_AchieveDone.clear();
    g_lis_AchieveDoneUser.clear();
    g_lis_RoomInPlaying.clear();
    // 5. Frame clock; the screen never dims.
    startTime = engine().clock().now();
    m_totalAccumulatedTime = 0;
    time.screenNeverSleeps = true;
    // 6. The request queue.
    g_lis_SData.assign(kRequestSlots, clsDat_SData{});
    // 7. Shop items.
    g_lis_Shop.clear();
    for (int i = 0; i < kShopItems; ++i) {
        clsDat_Shop item;
        item.sLink = config_.shopUrl;
        // Sprite names count from 1, so the two items take "SHOP PHOTO 1" and "SHOP PHOTO 2"; both
        // carry the same shop link.
        item.spr_pic = engine().resources().sprite("shop/SHOP PHOTO " + std::to_string(i + 1));
        g_lis_Shop.push_back(std::move(item));
    }
    // 8. Saved settings and last logon, into the logon form.
    Game_Load();
    // Shows what Game_Load has just put into the shared state; run earlier, the form would get the
    // values from before the load.
    infield_logon_uname->text = g_str_UsernameLogin;
    infield_logon_pass->text = g_str_Password;
    // 9, 10. Challenge lists and countries.
    g_lis_DatPerson_World.clear();
    g_lis_BestAcProcess.clear();
    XML_Load_Countries();
    // 11. Rankings; the sound player's music request and last track.
    g_lis_DatRank.clear();
    if (auto* music = engine().component<vn_sfx_music>()) {
        music->RequestMusic(0);
        music->g_n_LastPlayMusicID = 0;
    }
    // 12. Training levels and the achievement catalog.
    BuildTrainingLevels();
    XML_Load_AchieveSource();
    // 13. Virtual rooms, asked of the server first.
    g_b_ReqGetNotice = false;
    g_lis_VirtualRoom.clear();
    // Has to follow step 6: without slots the scan finds no free one and the request is dropped.
    SData_addChild(false, "Get_VRoom", -99, -99, -99, "", "", "");
    // 14. Virtual players.
    XML_Load_VPlayer();
    // 15. Version texts.
    pghm_tex_ver->text = "Ver. :" + g_str_Ver;
    plvnlogo_tex_ver->text = "Ver. :" + g_str_Ver;
    // Without a hoop link the hook is not set here, and Reset_Value skips an empty hook.
    if (ble_) onResetDeviceCounter = [this] { ble_->ClearErrorCountForReset(); };
    account_->Start();
    achievements_->Start();
    otpLogon_->RegisterOperations(ops);
    twitterLogon_->RegisterOperations(ops);
}

// Copies the button pointers that Bind filled, so it must run after Bind. Each call starts from an
// empty list and locks levels 2 to 10 again.
void vn_core::BuildTrainingLevels() {
    g_lis_DAT_Training.clear();
    for (int i = 0; i < 10; ++i) {
        clsDat_Training t;
        t.nTimeCountDown = kTrainingLevels[i].seconds;
        t.fTimeCPU = kTrainingLevels[i].cpuInterval;
        t.btn_trigger = pgTraining_btn_level[i];
        t.nPass = i == 0 ? 1 : 0;
        // A level without a button is still added, which keeps list index i on level i + 1.
        if (t.btn_trigger) t.btn_trigger->interactable = i == 0;
        g_lis_DAT_Training.push_back(t);
    }
}

void vn_core::XML_Load_Countries() {
    // Cleared before the resource is looked up, so a missing or damaged file leaves no countries
    // from an earlier load.
    g_lis_DAT_countries.clear();
    const std::string* text = engine().resources().text("xml/dat_countries");
    if (!text) {
        log("resource xml/dat_countries is missing; the country lists stay empty");
        return;
    }
    pugi::xml_document doc;
    // load_buffer parses its own copy, so the resource text stays unchanged; the in-place variant
    // would write into it.
    auto r = doc.load_buffer(text->data(), text->size());
    if (!r) {
        log(std::string("resource xml/dat_countries is damaged: ") + r.description());
        return;
    }
    std::vector<std::string> names;
    // The query matches DATA elements at any depth, so the name of the root element does not
    // matter.
    for (auto n : doc.select_nodes("//DATA")) {
        clsDat_Countries c;
        c.sName = n.node().attribute("Name").as_string();
        c.iso2 = n.node().attribute("ISO2").as_string();
        // Copied before c is moved from on the next line. Both vectors gain one entry per element,
        // in the same order.
        names.push_back(c.sName);
        g_lis_DAT_countries.push_back(std::move(c));
    }
    pgAcc_DD_Region->AddOptions(names);
    pgRank_DP_Country->AddOptions(names);
}

// Appends without clearing, unlike the other two loaders. Start empties the list beforehand; a
// second call without that would double the entries.
void vn_core::XML_Load_AchieveSource() {
    const std::string* text = engine().resources().text("xml/dat_achievement");
    if (!text) {
        log("resource xml/dat_achievement is missing; the achievement list stays empty");
        return;
    }
    pugi::xml_document doc;
    auto r = doc.load_buffer(text->data(), text->size());
    if (!r) {
        log(std::string("resource xml/dat_achievement is damaged: ") + r.description());
        return;
    }
    int skipped = 0;
    for (auto x : doc.select_nodes("//DATA")) {
        auto n = x.node();
        // Renewed for each entry, because intAttribute can only lower it. An entry with Type0 but
        // no Type1 ends with false here, is counted and is left out, and the next one starts
        // afresh.
        bool ok = true;
        cls_AchieveSource a;
        a.nType0 = intAttribute(n, "Type0", &ok);
        a.nType1 = intAttribute(n, "Type1", &ok);
        a.sPic = n.attribute("Pic").as_string();
        (void)n.attribute("P0"); // read and not kept
        a.nP0 = 0;
        a.sMedal = n.attribute("Medal").as_string();
        a.sTitle = n.attribute("Title").as_string();
        a.sDesc = n.attribute("Desc").as_string();
        a.sResult = n.attribute("Result").as_string();
        // An entry without its family and step could never be matched.
        if (!ok) {
            ++skipped;
            continue;
        }
        g_lis_AchieveSource.push_back(std::move(a));
    }
    // One line with the total, however many entries were left out.
    if (skipped)
        log("xml/dat_achievement: skipped " + std::to_string(skipped) + " entries without Type0/Type1");
}

// A missing or damaged resource does not return early here, as it does in the other loaders: the
// fallback entry and the picks at the end must run in each case.
void vn_core::XML_Load_VPlayer() {
    g_lis_vplayer.clear();
    const std::string* text = engine().resources().text("xml/dat_vplayer");
    pugi::xml_document doc;
    if (!text) {
        log("resource xml/dat_vplayer is missing");
    } else if (auto r = doc.load_buffer(text->data(), text->size()); !r) {
        log(std::string("resource xml/dat_vplayer is damaged: ") + r.description());
    } else {
        for (auto x : doc.select_nodes("//DATA"))
            g_lis_vplayer.push_back(
                {x.node().attribute("Name").as_string(), x.node().attribute("Pic").as_string()});
    }
    // The app cannot offer a virtual player without one; keep a stand-in so
    // that the picks below stay in range.
    if (g_lis_vplayer.empty()) g_lis_vplayer.push_back({"Rookie", ""});
    // At least 1 because of the fallback, so the range given to both draws is not empty.
    int n = static_cast<int>(g_lis_vplayer.size());
    g_n_vplayer_sel = engine().random().Range(0, n);
    int k = engine().random().Range(0, n);
    g_tex2d_vplayer = engine().resources().sprite("vplayer/Name_" + std::to_string(k));
}

namespace {
// First free slot, in index order, or null when all 25 are taken.
clsDat_SData* fillFreeSlot(std::vector<clsDat_SData>& slots, bool bF0, const std::string& sType, int nV0,
                           int nV1, int nV2, const std::string& sT0, const std::string& sT1,
                           const std::string& sT2) {
    for (auto& slot : slots) {
        // A freed slot is reused before later ones are looked at: if slot 0 is free while 1 to 4
        // wait, the next request goes into 0. Slot order is therefore not the order of arrival.
        if (slot.bReq) continue;
        slot.sType = sType;
        slot.bF0 = bF0;
        slot.nV0 = nV0;
        slot.nV1 = nV1;
        slot.nV2 = nV2;
        slot.sTex0 = sT0;
        slot.sTex1 = sT1;
        slot.sTex2 = sT2;
        // Marks the slot as taken; until the flag is cleared, later calls pass over it and its
        // values stay.
        slot.bReq = true;
        // Points into the vector, so it holds only until the slots are next assigned or resized.
        return &slot;
    }
    return nullptr;
}
} // namespace

void vn_core::SData_addChild(bool bF0, const std::string& sType, int nV0, int nV1, int nV2,
                             const std::string& sT0, const std::string& sT1, const std::string& sT2) {
    // The result is dropped, so a caller cannot tell whether the request found a slot.
    fillFreeSlot(g_lis_SData, bF0, sType, nV0, nV1, nV2, sT0, sT1, sT2);
}

void vn_core::SData_addChild(bool bF0, const std::string& sType, int nV0, int nV1, int nV2,
                             const std::string& sT0, const std::string& sT1, const std::string& sT2,
                             const std::string& sT3) {
    // The helper does not take the fourth text, so it is added afterwards, and only when a slot
    // was found.
    if (auto* slot = fillFreeSlot(g_lis_SData, bF0, sType, nV0, nV1, nV2, sT0, sT1, sT2)) slot->sTex3 = sT3;
}

void vn_core::Reset_Value() {
    // The null test lets the reset run even when this button is not bound.
    if (pgSet_btn_AccSetting) pgSet_btn_AccSetting->SetActive(true);
    // Calling an empty std::function throws, so both hooks are tested first. They run before the
    // tables below are applied and still see the old account's values.
    if (onResetSocial) onResetSocial();
    if (onResetDeviceCounter) onResetDeviceCounter();
    g_b_ReqGetNotice = false;

// The tables hand over type, name and start value; the type goes unused because the fields already
// exist. Each entry becomes a plain assignment, so a field returns to its start value here only if
// one of the three tables lists it.
#define VN_RESET_FIELD(T, name, start) name = start;
    VN_CORE_STATIC_RESET(VN_RESET_FIELD)
    VN_CORE_INSTANCE_RESET(VN_RESET_FIELD)
    VN_CORE_SFACTR(VN_RESET_FIELD)
#undef VN_RESET_FIELD
}
