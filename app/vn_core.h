// vn_core: the long-lived controller of the app shell. It owns the shared
// state every subsystem reads and writes (navigation, identity, scores,
// timers, counters, shared lists; the tables of app/vn_core_fields.h), the
// shell's panels and bars, the record lists, the server request queue, the
// start-up sequence, the account reset and the order of its frame and late
// work (app/vn_core_frame.cpp). Its subsystems are classes of their own,
// made here and reached through accessors: server() the web server client
// (server/server_client.h), account() the account screens
// (app/account/account_screens.h), achievements() the achievements
// (app/achievements/achievement_screens.h), gameControls() the pause and
// main-menu controls (app/game_controls.h), announcer() the score announcer
// (modes/score_announcer.h) and pending() the operations not built yet
// (app/pending_operations.h). vn_core registers their handlers and
// operations under its own names ("vn_core.Post_Login"). Other components
// reach it through the engine (`engine().component<vn_core>()`).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/records.h"
#include "app/vn_core_fields.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "engine/time.h"

namespace engine {
class Text;
class Image;
class InputField;
class Dropdown;
class Button;
class Panel;
class Handlers;
class Commands;
class Widget;
class ListView;
} // namespace engine

namespace platform::http {
class HttpClient;
} // namespace platform::http

class LocalAddressWatcher;
class AccountScreens;
class AchievementScreens;
class ChallengeGames;
class ChallengeScreens;
class ChallengeRequests;
class GameControls;
class OtpLogon;
class TwitterLogon;
class NoticeRequests;
class TipsScreens;
class PendingOperations;
class RankingScreens;
class PictureTransfers;
class ScoreAnnouncer;
class ServerClient;
class vn_ble_core;
class NetCoreWork;
class Vn_push_onesignal;

#define VN_DECLARE_FIELD(T, name, start) T name = start;

// Class-level state: survives a scene reload.
struct vn_core_static {
    VN_CORE_STATIC_FIELDS(VN_DECLARE_FIELD)

    engine::DateTime startTime{}; // wall-clock start of the frame clock

    Picture g_spr_OfflineChallenge_B_Sprite; // opponent's picture
    Picture g_tex2d_vplayer;                 // picture of the virtual player picked
    std::vector<std::string> g_myList;       // scratch list for ordering match results

    std::vector<clsDat_SData> g_lis_SData;
    std::vector<clsDat_Shop> g_lis_Shop;
    std::vector<clsDat_TipsAnnouce> g_lis_DatTips;
    std::vector<clsDat_TipsAnnouce> g_lis_DatAnnunce;
    std::vector<clsDat_Rank> g_lis_DatRank;
    std::vector<clsDat_Person> g_lis_DatPerson_World;
    std::vector<cls_BestACProcess> g_lis_BestAcProcess;
    std::vector<clsDat_Countries> g_lis_DAT_countries;
    std::vector<clsDat_Training> g_lis_DAT_Training;
    std::vector<cls_AchieveSource> g_lis_AchieveSource;
    std::vector<cls_AchieveDone> g_lis_AchieveDone;
    std::vector<cls_AchieveDone> g_lis_AchieveDoneUser;
    std::vector<cls_RoomInPlaying> g_lis_RoomInPlaying;
    std::vector<cls_VirtualRoom> g_lis_VirtualRoom;
    std::vector<cls_lis_vplayer> g_lis_vplayer;
};

// Per-instance state: back to these values on a scene reload.
struct vn_core_instance {
    VN_CORE_INSTANCE_FIELDS(VN_DECLARE_FIELD)
};

#undef VN_DECLARE_FIELD

class vn_core : public engine::Component, public vn_core_static, public vn_core_instance {
public:
    static constexpr int kRequestSlots = 25;
    static constexpr int kShopItems = 2;

    explicit vn_core(AppConfig config = {});
    ~vn_core() override;

    std::string_view typeName() const override { return "vn_core"; }
    void Bind(engine::SceneBinder& b) override;
    void RegisterFields(engine::Inspector& in) override;
    void Start() override;
    void ResetInstanceState() override;

    // Account state back to its defaults (logon, registration, logout).
    void Reset_Value();
    void XML_Load_Countries();
    void XML_Load_AchieveSource();
    void XML_Load_VPlayer();
    // The ten training levels with their buttons; levels 2 to 10 locked.
    void BuildTrainingLevels();

    // Queues a server request in the first free of the 25 slots; dropped
    // without a message when all are taken.
    void SData_addChild(bool bF0, const std::string& sType, int nV0, int nV1, int nV2, const std::string& sT0,
                        const std::string& sT1, const std::string& sT2);
    void SData_addChild(bool bF0, const std::string& sType, int nV0, int nV1, int nV2, const std::string& sT0,
                        const std::string& sT1, const std::string& sT2, const std::string& sT3);

    // The save file: four values, the password encrypted.
    void Game_Load();
    void Game_Save();

    // ---- the subsystems (each a class of its own with a vn_core&) ----
    // The web server's client: requests, the queue's dispatcher, server time.
    ServerClient& server() const { return *server_; }
    // The account screens: logon, account form, settings, logout, invite.
    AccountScreens& account() const { return *account_; }
    // The achievements: counters' value string, trigger rule, screen.
    AchievementScreens& achievements() const { return *achievements_; }
    // The pause controls, the main menu's ways into the modes, the arcade start.
    GameControls& gameControls() const { return *gameControls_; }
    // The shell's score announcer (arcade and multiplayer games).
    ScoreAnnouncer& announcer() const { return *announcer_; }
    // The ranking screen and the ladder standings.
    RankingScreens& rankingScreens() const { return *rankingScreens_; }
    // The tips and announcements fetches, seen markers and player messages.
    NoticeRequests& notices() const { return *notices_; }
    // The main menu's ways into the tips, announcements and shop lists.
    TipsScreens& tipsScreens() const { return *tipsScreens_; }
    // Operations of subsystems that are not built yet: they do nothing.
    PendingOperations& pending() const { return *pending_; }
    // The logon by a verified mobile number (server/otp_logon.h).
    OtpLogon& otpLogon() const { return *otpLogon_; }
    // The Twitter logon and its watch (server/twitter_logon.h).
    TwitterLogon& twitterLogon() const { return *twitterLogon_; }
    // Profile pictures: the own picture's download, row pictures, uploads.
    PictureTransfers& pictures() const { return *pictures_; }
    // The challenge games' replayed opponent and the starts of the four modes.
    ChallengeGames& challenges() const { return *challenges_; }
    // The challenge and ladder requests (server/challenge_requests.h).
    ChallengeRequests& challengeRequests() const { return *challengeRequests_; }
    // The offline challenge screen's tabs and row taps.
    ChallengeScreens& challengeScreens() const { return *challengeScreens_; }

    const AppConfig& config() const { return config_; }
    void log(std::string_view line);

    // ---- frame work, late work and the app's pause and quit ----
    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void RegisterHandlers(engine::Handlers& h) override;
    void Monitor_Connect_Status();
    void Period_Update();
    void TempKeyInput();
    // The device's own IPv4 address as text, "0.0.0.0" when it has none.
    std::string GetLocalIPv4() const;

    // ---- navigation ----
    void Menu_OnOff();
    void Menu_CloseAll();
    void btn_return();
    void onClick_PopUp_SetPage();
    void onHome_BtnLogon();
    void onClick_pgHM_Reg();
    void onhmpage_exitgame();
    void onClick_Set_About();
    void onClick_pgAbout_Quit();
    void onClick_pgAbout_Web();
    // Asks the sound player for the button click.
    void PlayClickSound();
    // True while a game's panel shows (the pause button pauses only then).
    bool anyGamePanelShown() const;

    // The hoop link component of the scene (null until Bind found it).
    vn_ble_core* ble() const { return ble_; }

    // Panels.
    engine::Panel* gobj_panel_homepage = nullptr;
    engine::Panel* gobj_panel_logon = nullptr;
    engine::Panel* gobj_panel_create_account = nullptr;
    engine::Panel* gobj_panel_main = nullptr;
    engine::Panel* gobj_panel_panel_button = nullptr;
    engine::Panel* gobj_panel_panel_vn_logo = nullptr;
    engine::Panel* gobj_panel_panel_mode = nullptr;
    engine::Panel* gobj_panel_panel_picture_rank = nullptr;
    engine::Panel* gobj_panel_panel_timer = nullptr;
    engine::Panel* gobj_panel_single_main = nullptr;
    engine::Panel* gobj_panel_single_game = nullptr;
    engine::Panel* gobj_panel_single_readysucess = nullptr;
    engine::Panel* gobj_panel_single_result = nullptr;
    engine::Panel* gobj_panel_offline = nullptr;
    engine::Panel* gobj_panel_chall_p2p = nullptr;
    engine::Panel* gobj_panel_chall_p2p_result = nullptr;
    engine::Panel* gobj_panel_chall_menu_world = nullptr;
    engine::Panel* gobj_panel_chall_menu_friends = nullptr;
    engine::Panel* gobj_panel_ladder = nullptr;
    engine::Panel* gobj_panel_rankingLadder = nullptr;
    engine::Panel* gobj_panel_ranking = nullptr;
    engine::Panel* gobj_panel_achievement = nullptr;
    engine::Panel* gobj_panel_tips_announce = nullptr;
    engine::Panel* gobj_panel_shop = nullptr;
    engine::Panel* gobj_panel_mp_main = nullptr;
    engine::Panel* gobj_panel_mp_create_room_setting = nullptr;
    engine::Panel* gobj_panel_mp_inRoom = nullptr;
    engine::Panel* gobj_panel_mp_joinroom_roomlist = nullptr;
    engine::Panel* gobj_panel_mp_joinroom_inputPwd = nullptr;
    engine::Panel* gobj_panel_mp_invitelist = nullptr;
    engine::Panel* gobj_panel_mp_acceptinvite = nullptr;
    engine::Panel* gobj_panel_mp_game_battling = nullptr;
    engine::Panel* gobj_panel_mp_game_result = nullptr;
    engine::Panel* gobj_panel_setting = nullptr;
    engine::Panel* gobj_panel_about_us = nullptr;
    engine::Panel* gobj_panel_pause = nullptr;
    engine::Panel* gobj_panel_gallery = nullptr;
    engine::Panel* gobj_panel_sel_gallery_camerashot = nullptr;
    engine::Panel* gobj_panel_sfactr = nullptr;
    engine::Panel* gobj_panel_network_broken = nullptr;
    engine::Panel* gobj_panel_ble_disconnect = nullptr;
    engine::Panel* gobj_panel_InviteFriend = nullptr;

    // Bars.
    engine::Button* plbtn_btn_return = nullptr;
    engine::Button* plbtn_btn_pause = nullptr;
    engine::Button* plbtn_btn_setting = nullptr;
    engine::Text* plbtn_tex_title = nullptr;
    engine::Image* plmode_img_mode = nullptr;
    engine::Image* plmode_img_userpic = nullptr;
    engine::Image* plpicrank_img_pic = nullptr;
    engine::Text* plpicrank_tex_rank = nullptr;
    engine::Image* plvnlogo_logo = nullptr;
    engine::Image* plvnlogo_img_ble = nullptr;
    engine::Image* plvnlogo_img_net = nullptr;
    engine::Text* plvnlogo_tex_ver = nullptr;

    // Home page, main menu, logon and settings widgets the shell fills.
    engine::Text* pghm_tex_ver = nullptr;
    engine::Text* hmpage_tex_msg = nullptr;
    engine::Button* pghm_btn_reg = nullptr;
    engine::Button* pghm_btn_sfactr = nullptr;
    engine::Text* pghm_tex_nointernet = nullptr;
    engine::Text* pgHome_BLE = nullptr;
    engine::Image* mainpage_img_tips_redspot = nullptr;
    engine::Text* mainpage_tex_tips_no = nullptr;
    engine::Image* mainpage_img_ann_redspot = nullptr;
    engine::Text* mainpage_tex_ann_no = nullptr;
    engine::Button* pgLadder_Arcade = nullptr;
    engine::Button* pgLadder_SingleB = nullptr;
    engine::Button* pgChallRes_btn_reChall = nullptr;
    engine::InputField* infield_logon_uname = nullptr;
    engine::InputField* infield_logon_pass = nullptr;
    engine::Button* pgLgn_btn_FB = nullptr;
    engine::Dropdown* pgAcc_DD_Region = nullptr;
    engine::Dropdown* pgRank_DP_Country = nullptr;
    engine::Dropdown* pgRankLadder_DP_Mode = nullptr;
    engine::Button* pgSet_btn_AccSetting = nullptr;
    engine::Text* pgSet_tex_BLE = nullptr;
    engine::Button* pgSet_btn_BLE = nullptr;
    engine::Button* pgTraining_btn_level[10] = {};
    engine::Text* sfactr_tex_countdown = nullptr;

    // Hooks the owners of other subsystems fill: the device link's counter
    // cleared at an account reset, the social glue's reset.
    std::function<void()> onResetDeviceCounter;
    std::function<void()> onResetSocial;

private:
    void applyConfig();
    void buildScreen(const std::string& code);
    void showHoopStatus(bool connected);
    void setVersionTexts();
    void setPictureRankText(const char* separator);
    float appDeltaTime() const { return deltaTime; }

    mutable std::shared_ptr<LocalAddressWatcher> localAddress_;
    vn_ble_core* ble_ = nullptr;
    NetCoreWork* roster_ = nullptr;
    Vn_push_onesignal* push_ = nullptr;

    AppConfig config_;
    std::unique_ptr<ServerClient> server_;
    std::unique_ptr<AccountScreens> account_;
    std::unique_ptr<AchievementScreens> achievements_;
    std::unique_ptr<GameControls> gameControls_;
    std::unique_ptr<ScoreAnnouncer> announcer_;
    std::unique_ptr<PendingOperations> pending_;
    std::unique_ptr<RankingScreens> rankingScreens_;
    std::unique_ptr<OtpLogon> otpLogon_;
    std::unique_ptr<TwitterLogon> twitterLogon_;
    std::unique_ptr<NoticeRequests> notices_;
    std::unique_ptr<TipsScreens> tipsScreens_;
    std::unique_ptr<PictureTransfers> pictures_;
    std::unique_ptr<ChallengeGames> challenges_;
    std::unique_ptr<ChallengeRequests> challengeRequests_;
    std::unique_ptr<ChallengeScreens> challengeScreens_;
};

// A name longer than `units` UTF-16 units becomes its first `units` units and "~".
std::string ShortenName(const std::string& sIn, size_t units = 7);
