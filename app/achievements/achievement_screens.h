// AchievementScreens: vn_core's achievements: the value string of the
// fourteen counters, the trigger rule, and the achievements screen with its
// list and profile tabs. It owns the screen's widgets; the counters and the
// earned lists are vn_core's shared fields. Its handlers and operations are
// registered under vn_core's names ("vn_core.onClick_pgMain_ACH",
// "vn_core.ACH_Profile_Update"). Defined in app/achievements/.
#pragma once

#include <string>

namespace engine {
class Text;
class Image;
class Button;
class Widget;
class ListView;
class Handlers;
class SceneBinder;
} // namespace engine

class vn_core;

class AchievementScreens {
public:
    explicit AchievementScreens(vn_core& core) : core_(core) {}
    AchievementScreens(const AchievementScreens&) = delete;
    AchievementScreens& operator=(const AchievementScreens&) = delete;

    // Wiring, run from vn_core's Bind, RegisterHandlers and Start.
    void Bind(engine::SceneBinder& b);
    void RegisterHandlers(engine::Handlers& h);
    void Start();

    vn_core& core() const { return core_; }

    // The fourteen counters as the heartbeat's "ACH_Data" text, and back.
    std::string ACH_GET_ALL_Value();
    // The same text into a buffer the caller keeps (the heartbeat's).
    void ACH_GET_ALL_Value(std::string& out);
    void ACH_SET_ALL_Value(const std::string& sIn);

    // Earns (nType0, nType1) once: forces the next heartbeat, records it in the
    // earned list and starts its post now. Shows nothing.
    void ACH_Trigger(int nType0, int nType1, int nPass);
    // The same rule for the play modes' result screens: when all four widgets
    // are given, the medal and its text show on them; the post is queued.
    // Pass null widgets for the form without a result panel.
    void ACH_Trigger_Queued(engine::Image* imgMedal, engine::Text* iLabDesc, engine::Widget* imgFB,
                            engine::Widget* imgTT, int nType0, int nType1, int nPass);

    // ---- achievements screen ----
    void onClick_pgMain_ACH();
    void onClick_GRes_Ach();
    void onClick_pgAch_SelAch() { ShowAchievementListTab(); }
    void onClick_pgAch_SelProfile();
    void ShowAchievementListTab();
    // Writes the profile tab's title and detail texts from the current state.
    void ACH_Profile_Update();

    // The achievements screen's widgets.
    engine::Button* pgAch_btn_SelAch = nullptr;
    engine::Button* pgAch_btn_SelProfile = nullptr;
    engine::Image* pgAch_img_ProfilePic = nullptr;
    engine::Text* pgAch_tex_ProfileTitle = nullptr;
    engine::Text* pgAch_tex_ProfileDetail = nullptr;
    engine::ListView* pgAch_list = nullptr;

private:
    vn_core& core_;
};
