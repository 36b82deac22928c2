// GameControls: the shell's controls around the games: the pause button and
// the pause panel's continue and stop that every game shares, the main menu's
// buttons into the single-player and ladder menus, and the shell's arcade
// start. The panels and the game state are vn_core's; the handlers and
// operations are registered under vn_core's names ("vn_core.Game_Pause").
// Defined in app/game_controls.cpp.
#pragma once

namespace engine {
class Handlers;
} // namespace engine

class vn_core;

class GameControls {
public:
    explicit GameControls(vn_core& core) : core_(core) {}
    GameControls(const GameControls&) = delete;
    GameControls& operator=(const GameControls&) = delete;

    // The handlers and the script operations, run from vn_core's RegisterHandlers.
    void RegisterHandlers(engine::Handlers& h);

    // Pause panel and pause button.
    void onClick_PauseGame();
    // Shows the pause panel over a running game; also run when the app comes
    // back to the foreground.
    void Game_Pause();
    void onClick_Pause_Continue();
    void onClick_Pause_Stop();
    // Main menu buttons: the single-player menu "3.0" and the ladder menu "3.20".
    void onClick_pgMain_SinglePlayer();
    void onClick_pgMain_Ladder();
    // An arcade game started by the shell: as the single-player menu's arcade
    // button, leaving the clock texts as they are.
    void onClick_SinglePlayer_Arcade();

private:
    vn_core& core_;
};
