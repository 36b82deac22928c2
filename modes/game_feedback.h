// GameFeedback: shows the player what he plays for, on widgets of its own
// (resources/scene/feedback.json) inside the single-player panels. It only
// reads the game's state: in its frame work it sees the hoop's rim flags
// before the games consume them, in its late work (after the single-player
// controller's) the step, score, stage and clocks the games left, and fills
// its widgets from them: the stage target and its bar, the last-quarter
// badge, the points that rise from the score, "Stage cleared!" and "GO!",
// the single-ball rule and rebound window, the results' statistics, chart,
// "New best!" and return countdown, and the menus' lines per mode and level.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "modes/feedback_rules.h"

namespace engine {
class Text;
class Image;
class Panel;
class Widget;
} // namespace engine
class vn_core;
class vn_ble_core;
class vn_mode_singleplayer;

// Per-instance state: what the feedback has seen of the running game.
struct GameFeedback_instance {
    int lastStep = -1;
    int lastScore = 0;
    bool rimRaised = false; // a rim flag stood after the last late work
    bool stageEnded = false;
    float goShown = -1;     // seconds "GO!" has stood, -1 hidden
    float pointsShown = -1; // seconds the "+N" has risen, -1 hidden
    int baskets = 0;
    int rimHits = 0;
    std::vector<int> stagePoints; // points per arcade stage
    int bestAtStart = 0;
    bool resultsFilled = false;
};

class GameFeedback : public engine::Component, public GameFeedback_instance {
public:
    static constexpr int kBars = 4; // stage 4 has no target, so no game has more
    static constexpr int kLevels = 10;

    std::string_view typeName() const override { return "GameFeedback"; }
    void Bind(engine::SceneBinder& b) override;
    void RegisterFields(engine::Inspector& in) override;
    void Update() override;
    void LateUpdate() override;
    void ResetInstanceState() override;

private:
    void newGame();
    void stepChanges(int step);
    void basket(int points);
    void arcadePlay(int step);
    void singleBallPlay(int step);
    void results(int step);
    void menus();
    void fillChart();

    vn_core* core_ = nullptr;
    vn_ble_core* ble_ = nullptr;
    vn_mode_singleplayer* sp_ = nullptr;
    modes::feedback::GameKind kind_ = modes::feedback::GameKind::None;

    // Game panel.
    engine::Text* fbGame_tex_target = nullptr;
    engine::Image* fbGame_img_targetBg = nullptr;
    engine::Image* fbGame_img_targetBar = nullptr;
    engine::Image* fbGame_img_badgeBg = nullptr;
    engine::Text* fbGame_tex_badge = nullptr;
    engine::Text* fbGame_tex_points = nullptr;
    engine::Text* fbGame_tex_rule = nullptr;
    engine::Text* fbGame_tex_rebound = nullptr;
    engine::Panel* fbGame_panel_go = nullptr;
    engine::Text* fbGame_tex_go = nullptr;
    // Ready banner.
    engine::Text* fbReady_tex_stageCleared = nullptr;
    // Results.
    engine::Text* fbRes_tex_stats = nullptr;
    engine::Text* fbRes_tex_chartTitle = nullptr;
    std::array<engine::Image*, kBars> fbRes_img_bar{};
    std::array<engine::Text*, kBars> fbRes_tex_bar{};
    engine::Text* fbRes_tex_newBest = nullptr;
    engine::Text* fbRes_tex_return = nullptr;
    // Menus.
    engine::Text* fbMenu_tex_arcade = nullptr;
    engine::Text* fbMenu_tex_singleBall = nullptr;
    engine::Text* fbMenu_tex_training = nullptr;
    std::array<engine::Text*, kLevels> fbTrain_tex_level{};
    std::array<engine::Text*, kLevels> fbTrain_tex_lock{};

    float targetBarWidth_ = 0, barHeight_ = 0, barBottom_ = 0, pointsY_ = 0;
    // What the widgets show now, so texts are made only when it changes.
    int shownTargetStage_ = -1, shownTargetScore_ = -1, shownRebound_ = -1, shownLocks_ = -1;
    float shownReturn_ = -1;
    bool menuShown_ = false;
};
