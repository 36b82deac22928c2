// vn_core: the long-lived controller of the app shell. It owns the shared
// state every subsystem reads and writes (navigation, identity, scores,
// timers, counters, shared lists), the record lists, the server request
// queue, the start-up sequence and the account reset. Other components reach
// it through the engine (`engine().component<vn_core>()`).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/records.h"
#include "app/vn_core_fields.h"
#include "engine/component.h"
#include "engine/time.h"

namespace engine {
class Text;
class InputField;
class Dropdown;
class Button;
class Panel;
}  // namespace engine

#define VN_DECLARE_FIELD(T, name, start) T name = start;

// Class-level state: survives a scene reload.
struct vn_core_static {
    VN_CORE_STATIC_FIELDS(VN_DECLARE_FIELD)

    engine::DateTime startTime{};  // wall-clock start of the frame clock

    Picture g_spr_OfflineChallenge_B_Sprite;  // opponent's picture
    Picture g_tex2d_vplayer;                  // picture of the virtual player picked
    std::vector<std::string> g_myList;        // scratch list for ordering match results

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

    // The web server's client operations (Get_... and Post_...), the request
    // dispatcher and the server-time helpers, defined under server/.
#include "server/vn_core_server_ops.inc"

    const AppConfig& config() const { return config_; }
    void log(std::string_view line);

    // Widgets this controller fills (more arrive with the screens).
    engine::Panel* gobj_panel_homepage = nullptr;
    engine::Panel* gobj_panel_logon = nullptr;
    engine::Panel* gobj_panel_create_account = nullptr;
    engine::Panel* gobj_panel_panel_vn_logo = nullptr;
    engine::Panel* gobj_panel_ranking = nullptr;
    engine::Panel* gobj_panel_setting = nullptr;
    engine::Text* pghm_tex_ver = nullptr;
    engine::Text* plvnlogo_tex_ver = nullptr;
    engine::InputField* infield_logon_uname = nullptr;
    engine::InputField* infield_logon_pass = nullptr;
    engine::Dropdown* pgAcc_DD_Region = nullptr;
    engine::Dropdown* pgRank_DP_Country = nullptr;
    engine::Button* pgSet_btn_AccSetting = nullptr;
    engine::Button* pgTraining_btn_level[10] = {};

    // Hooks the owners of other subsystems fill: the device link's counter
    // cleared at an account reset, the social glue's reset.
    std::function<void()> onResetDeviceCounter;
    std::function<void()> onResetSocial;

private:
    void applyConfig();

    AppConfig config_;
};

// A name longer than `units` UTF-16 units becomes its first `units` units and "~".
std::string ShortenName(const std::string& sIn, size_t units = 7);
