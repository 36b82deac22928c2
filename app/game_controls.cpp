// The pause controls every game shares (the pause button, the pause panel's
// continue and stop), and the main menu's buttons into the single-player
// and ladder menus, and the shell's arcade start.
#include "app/game_controls.h"

#include "app/pending_operations.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/play_steps.h"
#include "modes/vn_mode_singleplayer.h"
#include "modes/vn_sfx_music.h"
#include "multiplayer/photon_core.h"
#include "server/server_client.h"

namespace {
// Where stop from the pause panel leads, by the game's screen code.
struct StopRow {
    std::string_view from, to;
};
constexpr StopRow kStopTo[] = {
    {"3.0.0", "3.0"},       {"3.0.1", "3.0"},     {"3.0.2.0", "3.0.2"}, {"3.2.0", "3.2"},
    {"3.2.1", "3.2"},       {"3.20.0", "3.20"},   {"3.20.1", "3.20"},   {"3.20.2.0", "3.20.2"},
    {"3.20.2.1", "3.20.2"}, {"3.1.1.0", "3.1.1"},
};
} // namespace

void GameControls::RegisterHandlers(engine::Handlers& h) {
    auto on = [&](const char* name, void (GameControls::*fn)()) {
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    on("onClick_PauseGame", &GameControls::onClick_PauseGame);
    on("onClick_Pause_Continue", &GameControls::onClick_Pause_Continue);
    on("onClick_Pause_Stop", &GameControls::onClick_Pause_Stop);
    on("onClick_pgMain_SinglePlayer", &GameControls::onClick_pgMain_SinglePlayer);
    on("onClick_pgMain_Ladder", &GameControls::onClick_pgMain_Ladder);
    // Scripts reach the pause directly, so this way in plays no click sound.
    core_.engine().commands().addOperation("vn_core.Game_Pause", [this] { Game_Pause(); });
    core_.engine().commands().addOperation("vn_core.onClick_SinglePlayer_Arcade",
                                           [this] { onClick_SinglePlayer_Arcade(); });
}

void GameControls::onClick_PauseGame() {
    core_.PlayClickSound();
    Game_Pause();
}

void GameControls::Game_Pause() {
    auto& time = core_.engine().time();
    // Tested before the panel check below, so the match returns early and never gets to the line
    // that stops time.
    if (core_.g_n_GameMode == 25 && core_.g_str_Menu_Cur == "3.1.1.0") {
        // A room match runs on under the pause panel.
        core_.gobj_panel_pause->SetActive(true);
        time.timeScale = 1;
        return;
    }
    // Outside a game the call does nothing. Without this, returning to the app on a menu would
    // freeze time there.
    if (!core_.anyGamePanelShown()) return;
    core_.gobj_panel_pause->SetActive(true);
    time.timeScale = 0;
}

void GameControls::onClick_Pause_Continue() {
    core_.PlayClickSound();
    // Both hit flags are dropped, so a hit flagged during the pause is not still waiting when play
    // goes on.
    core_.ble()->g_b_Shot1_Hit = false;
    core_.ble()->g_b_Shot2_Hit = false;
    if (!core_.anyGamePanelShown()) return;
    core_.gobj_panel_pause->SetActive(false);
    core_.engine().time().timeScale = 1;
}

void GameControls::onClick_Pause_Stop() {
    core_.ble()->g_b_Shot1_Hit = false;
    core_.ble()->g_b_Shot2_Hit = false;
    core_.ble()->g_b_Req_Clear = true;
    if (auto* sfx = core_.engine().component<vn_sfx_music>()) {
        sfx->RequestMusic(0);
        sfx->g_n_LastPlayMusicID = 0;
    }
    // Pausing may have set the scale to 0. It must be 1 again before the menu shows, or the menus
    // and the next game would stand still.
    core_.engine().time().timeScale = 1;
    core_.gobj_panel_pause->SetActive(false);
    // Leaves the stopped game in its kOver step with the clock at zero instead of in the middle of
    // a stage.
    core_.g_nCountDownStage = play_step::kOver;
    core_.g_f_Time = 0;
    core_.ble()->SBuff_Reset();

    const std::string from = core_.g_str_Menu_Cur;
    for (auto& row : kStopTo)
        if (row.from == from) core_.g_str_Menu_Cur = std::string(row.to);
    if (from == "3.20.2.0" || from == "3.20.2.1") {
        // The ladder standings are requested again for the screen being returned to; dropdown
        // value 1 asks for single ball, any other value for arcade.
        core_.engine().StartCoroutine(
            core_.server().Get_Rank_Ladder(core_.pgRankLadder_DP_Mode->value == 1 ? "SINGLEBALL" : "ARCADE"));
    } else if (from == "3.1.1.0") {
        // Mode 35 replaces the table's "3.1.1" with "3.1" and leaves the room. Other modes keep
        // "3.1.1" and go through the pending operation.
        if (core_.g_n_GameMode == 35) {
            core_.g_str_Menu_Cur = "3.1";
            if (auto* photon = core_.engine().component<PhotonCore>()) photon->LeaveRoom();
        } else {
            core_.pending().Send2All_Back2ChatRoom_UnfinishedGame();
        }
    }
}

void GameControls::onClick_pgMain_SinglePlayer() {
    core_.PlayClickSound();
    core_.g_str_Menu_Cur = "3.0";
}

void GameControls::onClick_pgMain_Ladder() {
    core_.PlayClickSound();
    core_.g_str_Menu_Cur = "3.20";
}

void GameControls::onClick_SinglePlayer_Arcade() {
    if (auto* sp = core_.engine().component<vn_mode_singleplayer>()) sp->StartArcade(false, false);
}
