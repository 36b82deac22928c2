// The pause controls every game shares (the pause button, the pause panel's
// continue and stop), and the main menu's buttons into the single-player
// and ladder menus.
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/vn_sfx_music.h"
#include "multiplayer/photon_core.h"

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

void vn_core::RegisterModeHandlers(engine::Handlers& h) {
    auto on = [&](const char* name, void (vn_core::*fn)()) {
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    on("onClick_PauseGame", &vn_core::onClick_PauseGame);
    on("onClick_Pause_Continue", &vn_core::onClick_Pause_Continue);
    on("onClick_Pause_Stop", &vn_core::onClick_Pause_Stop);
    on("onClick_pgMain_SinglePlayer", &vn_core::onClick_pgMain_SinglePlayer);
    on("onClick_pgMain_Ladder", &vn_core::onClick_pgMain_Ladder);
    // Registered without the click sound that onClick_PauseGame() plays first.
    engine().commands().addOperation("vn_core.Game_Pause", [this] { Game_Pause(); });
    engine().commands().addOperation("vn_core.onClick_SinglePlayer_Arcade",
                                     [this] { onClick_SinglePlayer_Arcade(); });
}

void vn_core::onClick_PauseGame() {
    PlayClickSound();
    Game_Pause();
}

// Outside a room match this needs a visible game panel, so a call from a menu neither opens the
// pause panel nor stops time.
void vn_core::Game_Pause() {
    auto& time = engine().time();
    if (g_n_GameMode == 25 && g_str_Menu_Cur == "3.1.1.0") {
        // A room match runs on under the pause panel.
        gobj_panel_pause->SetActive(true);
        time.timeScale = 1;
        return;
    }
    if (!anyGamePanelShown()) return;
    gobj_panel_pause->SetActive(true);
    time.timeScale = 0;
}

void vn_core::onClick_Pause_Continue() {
    PlayClickSound();
    // The hit flags are dropped before play resumes, so the game does not act on one raised during
    // the pause.
    ble_->g_b_Shot1_Hit = false;
    ble_->g_b_Shot2_Hit = false;
    if (!anyGamePanelShown()) return;
    gobj_panel_pause->SetActive(false);
    engine().time().timeScale = 1;
}

void vn_core::onClick_Pause_Stop() {
    ble_->g_b_Shot1_Hit = false;
    ble_->g_b_Shot2_Hit = false;
    ble_->g_b_Req_Clear = true;
    if (auto* sfx = engine().component<vn_sfx_music>()) {
        sfx->g_nReqPlay_Music_static = 0;
        sfx->g_n_LastPlayMusicID = 0;
    }
    engine().time().timeScale = 1;
    gobj_panel_pause->SetActive(false);
    g_nCountDownStage = -1;
    g_f_Time = 0;
    ble_->SBuff_Reset();

    // The loop overwrites g_str_Menu_Cur, so a copy is kept: the branches below still need to know
    // which game was stopped, and no later row can match the new code.
    const std::string from = g_str_Menu_Cur;
    for (auto& row : kStopTo)
        if (row.from == from) g_str_Menu_Cur = std::string(row.to);
    if (from == "3.20.2.0" || from == "3.20.2.1") {
        // The drop-down value 1 asks for SINGLEBALL and 0 for ARCADE, the same pairing as in
        // btn_return().
        engine().StartCoroutine(Get_Rank_Ladder(pgRankLadder_DP_Mode->value == 1 ? "SINGLEBALL" : "ARCADE"));
    } else if (from == "3.1.1.0") {
        if (g_n_GameMode == 35) {
            // Replaces the 3.1.1 taken from the table, since this branch also leaves the room.
            // Other modes keep 3.1.1.
            g_str_Menu_Cur = "3.1";
            if (auto* photon = engine().component<PhotonCore>()) photon->LeaveRoom();
        } else {
            Send2All_Back2ChatRoom_UnfinishedGame();
        }
    }
}

// Sets only the code; the next Menu_OnOff() builds 3.0, which also puts the game mode at -1.
void vn_core::onClick_pgMain_SinglePlayer() {
    PlayClickSound();
    g_str_Menu_Cur = "3.0";
}

// Building 3.20 decides from the scores at that moment which ladder buttons show.
void vn_core::onClick_pgMain_Ladder() {
    PlayClickSound();
    g_str_Menu_Cur = "3.20";
}
