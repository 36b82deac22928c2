// The single-player controller's start-up and its late-work driver. The
// start buttons are in singleplayer_start.cpp, the sequence every game
// shares in game_sequence.cpp, the step routines in arcade_mode.cpp (game
// modes 1 and 101), single_ball_mode.cpp (0 and 100) and training_mode.cpp
// (5), the screen set-up by menu id in singleplayer_screens.cpp and the
// requests to the hoop, the sound player and the achievements in
// singleplayer_requests.cpp.
#include "modes/vn_mode_singleplayer.h"

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/vn_sfx_music.h"

// ---- start-up ------------------------------------------------------------------

void vn_mode_singleplayer::Bind(engine::SceneBinder& b) {
    core_ = engine().component<vn_core>();
    ble_ = engine().component<vn_ble_core>();
    sfx_ = engine().component<vn_sfx_music>();
    // All three components are required, since the request methods and step routines use these
    // pointers without checking them.
    if (!core_ || !ble_ || !sfx_)
        b.fail("the single-player controller needs vn_core, vn_ble_core and vn_sfx_music");
// The scene name is made from the member's own name, so renaming a member here also changes the
// name looked up in the scene, and the two have to be changed together.
#define BIND(w) b.bind(w, #w)
    BIND(pgGame_img_stage);
    BIND(pgGame_tex_stageTitle);
    BIND(pgGame_tex_stageNum);
    BIND(pgGame_img_userpic);
    BIND(pgGame_tex_username);
    BIND(pgGame_tex_score);
    BIND(pgGame_img_lastBg);
    BIND(pgGame_tex_lastTitle);
    BIND(pgGame_tex_last);
    BIND(pgGame_img_bestBg);
    BIND(pgGame_tex_bestTitle);
    BIND(pgGame_tex_best);
    BIND(pgGame_tex_vibra);
    BIND(pgReady_tex_msg);
    BIND(pltimer_tex_time);
    BIND(pltimer_tex_msec);
    BIND(pltimer_img_bar);
    BIND(pgRes_tex_score);
    BIND(pgRes_tex_lastTitle);
    BIND(pgRes_tex_last);
    BIND(pgRes_tex_bestTitle);
    BIND(pgRes_tex_best);
    BIND(pgRes_tex_ladderRank);
    BIND(pgRes_img_reward);
    BIND(pgRes_tex_reward);
    BIND(pgRes_btn_FB);
    BIND(pgRes_btn_TT);
    BIND(pgSRes_btn_ViewAch);
    BIND(pgChall_tex_nameA);
    BIND(pgChall_tex_nameB);
    BIND(pgChall_img_picA);
    BIND(pgChall_img_picB);
    BIND(pgChall_tex_scoreA);
    BIND(pgChall_tex_scoreB);
    BIND(pgChall_tex_levelTitle);
    BIND(pgChall_tex_levelNum);
    BIND(pgChallRes_tex_result);
    BIND(pgChallRes_tex_scoreA);
    BIND(pgChallRes_tex_scoreB);
    BIND(pgChallRes_img_picA);
    BIND(pgChallRes_img_picB);
    BIND(pgChallRes_img_medal);
    BIND(pgChallRes_tex_medal);
    BIND(pgChallRes_tex_ach);
    BIND(pgChallRes_btn_Ach);
    BIND(pgChallRes_btn_FB);
    BIND(pgChallRes_btn_TT);
    BIND(pgChallRes_btn_reChall);
#undef BIND
    // Bound by hand because the member's trailing underscore is not part of the scene name, which
    // the macro would have added.
    b.bind(gobj_panel_training_level_, "gobj_panel_training_level");
    // Takes the width the bar has in the scene at binding, before a game can have changed it.
    // Without a bar barWidth_ keeps its earlier value.
    if (pltimer_img_bar) barWidth_ = pltimer_img_bar->rect.w;
}

void vn_mode_singleplayer::RegisterHandlers(engine::Handlers& h) {
    // Adapts a method without arguments to the handler signature and drops the event. The method
    // pointer is captured by value because the handler outlives this call, and the captured this
    // means the controller must outlive the handlers.
    auto on = [&](const char* name, void (vn_mode_singleplayer::*fn)()) {
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    on("onClick_PlayArcade", &vn_mode_singleplayer::onClick_PlayArcade);
    on("onClick_PlayLadder_Arcade", &vn_mode_singleplayer::onClick_PlayLadder_Arcade);
    on("onClick_PlaySingleBall", &vn_mode_singleplayer::onClick_PlaySingleBall);
    on("onClick_PlayLadder_SingleBall", &vn_mode_singleplayer::onClick_PlayLadder_SingleBall);
    on("onClick_Training", &vn_mode_singleplayer::onClick_Training);
    // Needs the event's argument, so it cannot go through the adapter. The argument counts levels
    // from 1: 1 selects index 0, and TrainingMode_Trigger clamps the result to 0 to 9.
    h.add("onClick_TrainSelLevel", [this](const engine::Event& e) { onClick_TrainSelLevel(e.arg); });
}

// The inspector is given addresses, so it works on the live members and not on copies taken at
// registration.
void vn_mode_singleplayer::RegisterFields(engine::Inspector& in) {
    in.add("vn_mode_singleplayer.g_fTime_Arcade", &g_fTime_Arcade);
    in.add("vn_mode_singleplayer.g_fPlaySpeedScale", &g_fPlaySpeedScale);
    in.add("vn_mode_singleplayer.g_fTime_Training", &g_fTime_Training);
    in.add("vn_mode_singleplayer.g_str_Menu_Pre", &g_str_Menu_Pre);
}

void vn_mode_singleplayer::Start() {
    auto& ops = engine().commands();
    // expect-queued NAME [no]: a server request of that name waits in the
    // request queue (or, with "no", does not). The dispatcher starts queued
    // requests in the next frame's late work, so check right after the step.
    ops.add("expect-queued", [this](engine::CommandContext& c) -> int {
        // Wrong usage returns 2 and a failed expectation 1, so a script can tell the two apart. A
        // second word other than "no" counts as wrong usage.
        if (c.args.empty() || c.args.size() > 2 || (c.args.size() == 2 && c.args[1] != "no")) {
            c.err << "expect-queued: expected NAME [no]\n";
            return 2;
        }
        bool wanted = c.args.size() == 1, found = false;
        // The name alone is not enough: a slot that still holds an old request's type but has bReq
        // down does not count as queued.
        for (auto& slot : core_->g_lis_SData)
            found = found || (slot.bReq && slot.sType == c.args[0]);
        // With "no", wanted is false, so finding nothing is the success case and finding the
        // request is the failure.
        if (found == wanted) return 0;
        c.err << "expect-queued " << c.args[0] << ": " << (found ? "queued" : "not queued") << "\n";
        return 1;
    });
    ops.addOperation("vn_mode_singleplayer.Get_Training_Pass",
                     [this] { engine().log().line("training pass " + Get_Training_Pass()); });
}

void vn_mode_singleplayer::ResetInstanceState() {
    // Assigns only the base part, which returns to its default values; members declared in
    // vn_mode_singleplayer itself are not touched.
    static_cast<vn_mode_singleplayer_instance&>(*this) = vn_mode_singleplayer_instance{};
}

// ---- the late-work driver ------------------------------------------------------

void vn_mode_singleplayer::LateUpdate() {
    // Runs before the step routines, so a new screen is set up before a routine writes to it. A
    // routine that changes the menu code below gets its screen in a later call, after the
    // navigator has built that code.
    Menu_OnOff();
    Mode_Arcade_CountDown();
    Mode_SingleBall_CountDown();
    // The routines are called on every frame whatever is being played, so each has to decide for
    // itself whether it applies; this one returns unless the game mode is 5.
    Mode_Training_CountDown();
    Mode_Offline_ChallengeTo_CountDown();
    Mode_Challenge_Offline_CountDown();
    Mode_ladder_singleball_challTo_CountDown();
    // Comes last, so a basket raised by the key is seen by the routines above at the next call at
    // the earliest.
    TempKeyInput();
}

void vn_mode_singleplayer::TempKeyInput() {
    if (engine().services().GetKeyDown("R")) {
        // Raises only the second flag, which is enough for a training basket: TrainingMode::shots
        // looks at that one alone, adds 2 points and lowers both.
        ble_->g_b_Shot2_Hit = true;
        engine().log().line("hhhhG");
    }
}
