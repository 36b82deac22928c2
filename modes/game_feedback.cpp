/*
 * Watches the game state in vn_core and the shot flags in vn_ble_core, and shows the player what
 * follows from them: targets, points, rule lines, results and menu lines. Update counts rim hits;
 * LateUpdate then compares the step and score with those of the frame before to find new games,
 * ended stages and baskets, and passes the outcome to the drawing methods. The last step, score
 * and rim flags are therefore stored on each pass. Bind has to come first, as it finds the widgets
 * and measures their full sizes.
 */
#include "modes/game_feedback.h"

#include <algorithm>
#include <cmath>

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/play_steps.h"
#include "modes/show_widget.h"
#include "modes/vn_mode_singleplayer.h"

using modes::show;
using namespace modes::feedback;

namespace {
constexpr float kGoFor = 1.0f;      // "GO!" stands this long after the count-down
constexpr float kPointsRise = 0.8f; // the "+N" rises and fades over this time
constexpr float kRiseBy = 120.0f;   // scene units the "+N" climbs
constexpr float kReturnAfter = 30.0f;
constexpr float kReboundWindow = 1.0f;

void setText(engine::Text* t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}

// Rounds as ReboundText does before its clamp at zero, so a changed result here marks the moment
// the text has to change.
int levelTenths(float open) { return static_cast<int>(std::ceil((kReboundWindow - open) * 10.0f - 1e-4f)); }
} // namespace

void GameFeedback::Bind(engine::SceneBinder& b) {
    core_ = engine().component<vn_core>();
    ble_ = engine().component<vn_ble_core>();
    sp_ = engine().component<vn_mode_singleplayer>();
    if (!core_ || !ble_ || !sp_)
        b.fail("the game feedback needs vn_core, vn_ble_core and vn_mode_singleplayer");
// The macro turns the member's name into the widget's name, so renaming a member also changes
// which widget is looked up.
#define BIND(w) b.bind(w, #w)
    BIND(fbGame_tex_target);
    BIND(fbGame_img_targetBg);
    BIND(fbGame_img_targetBar);
    BIND(fbGame_img_badgeBg);
    BIND(fbGame_tex_badge);
    BIND(fbGame_tex_points);
    BIND(fbGame_tex_rule);
    BIND(fbGame_tex_rebound);
    BIND(fbGame_panel_go);
    BIND(fbGame_tex_go);
    BIND(fbReady_tex_stageCleared);
    BIND(fbRes_tex_stats);
    BIND(fbRes_tex_chartTitle);
    BIND(fbRes_tex_newBest);
    BIND(fbRes_tex_return);
    BIND(fbMenu_tex_arcade);
    BIND(fbMenu_tex_singleBall);
    BIND(fbMenu_tex_training);
#undef BIND
    for (int i = 0; i < kBars; ++i) {
        // Widget names count from 1 while the arrays count from 0: element 0 binds to
        // "fbRes_img_bar1".
        b.bind(fbRes_img_bar[i], "fbRes_img_bar" + std::to_string(i + 1));
        b.bind(fbRes_tex_bar[i], "fbRes_tex_bar" + std::to_string(i + 1));
    }
    for (int i = 0; i < kLevels; ++i) {
        b.bind(fbTrain_tex_level[i], "fbTrain_tex_level" + std::to_string(i + 1));
        b.bind(fbTrain_tex_lock[i], "fbTrain_tex_lock" + std::to_string(i + 1));
    }
    // These sizes are read before any drawing, because the rectangles are overwritten during play
    // and every later size or position is worked out from the values kept here.
    if (fbGame_img_targetBar) targetBarWidth_ = fbGame_img_targetBar->rect.w;
    if (fbGame_tex_points) pointsY_ = fbGame_tex_points->rect.y;
    if (fbRes_img_bar[0]) {
        barHeight_ = fbRes_img_bar[0]->rect.h;
        // The first bar's height and lower edge serve for all the bars.
        barBottom_ = fbRes_img_bar[0]->rect.y + barHeight_;
    }
}

void GameFeedback::RegisterFields(engine::Inspector& in) {
    in.add("GameFeedback.baskets", &baskets);
    in.add("GameFeedback.rimHits", &rimHits);
}

// The assignment resets only the GameFeedback_instance part of the object; the members below it
// are reset by hand. A -1 in a "shown" member matches no real stage or lock mask, so the next
// drawing writes its text afresh.
void GameFeedback::ResetInstanceState() {
    static_cast<GameFeedback_instance&>(*this) = GameFeedback_instance{};
    shownTargetStage_ = shownTargetScore_ = shownRebound_ = shownLocks_ = -1;
    shownReturn_ = -1;
    menuShown_ = false;
}

// The frame work runs after the link raised this frame's shot flags and
// before the games consume them in their late work.
void GameFeedback::Update() {
    if (KindOfMode(core_->g_n_GameMode) == GameKind::None || core_->g_nCountDownStage != play_step::kPlay)
        return;
    const bool rim = ble_->g_b_Shot1_Vib || ble_->g_b_Shot2_Vib;
    // Only the change from no flag to a flag counts, so a flag that stays up for several frames is
    // one rim hit, and so are both flags rising together.
    if (rim && !rimRaised) ++rimHits;
}

void GameFeedback::LateUpdate() {
    kind_ = KindOfMode(core_->g_n_GameMode);
    const int step = core_->g_nCountDownStage;
    const float dt = core_->deltaTime;
    menus();
    if (kind_ != GameKind::None) {
        // A game starts with "READY"; after a passed stage "READY" continues it.
        if (step == play_step::kReady && lastStep != play_step::kReady && !stageEnded) newGame();
        // Must follow newGame, which hides "GO!", and come before the score check below, which may
        // take "GO!" away again in the same frame.
        stepChanges(step);
        const int score = core_->g_n_Score_Cur;
        if (score > lastScore && step == play_step::kPlay) basket(score - lastScore);
        // "GO!" gives way to the play once a basket or a rim hit needs the screen.
        if (score != lastScore || core_->g_b_singleball_vibra) goShown = -1;
        // Stored in every step, not only during play, so a score that changes between games or
        // stages is not taken for a basket when play begins.
        lastScore = score;
        arcadePlay(step);
        singleBallPlay(step);
        results(step);
    }
    // A negative time means hidden, and the first test stops it from counting up. The same
    // convention holds for pointsShown.
    if (goShown >= 0 && (goShown += dt) > kGoFor) goShown = -1;
    show(fbGame_panel_go, goShown >= 0);
    if (pointsShown >= 0) {
        pointsShown += dt;
        // Runs from 0 to 1: after 0.4 s it is 0.5, so the text stands 60 units higher at half
        // opacity.
        const float f = std::min(pointsShown / kPointsRise, 1.0f);
        fbGame_tex_points->rect.y = pointsY_ - kRiseBy * f;
        fbGame_tex_points->color.a = 1.0f - f;
        if (pointsShown > kPointsRise) pointsShown = -1;
    }
    show(fbGame_tex_points, pointsShown >= 0);
    // Kept for the next Update, which compares the flags with this value.
    rimRaised = ble_->g_b_Shot1_Vib || ble_->g_b_Shot2_Vib;
    lastStep = step;
}

void GameFeedback::newGame() {
    baskets = rimHits = 0;
    stagePoints.clear();
    resultsFilled = false;
    goShown = pointsShown = -1;
    const int m = core_->g_n_GameMode;
    // The record is noted at the start so that the results compare with it as it stood then, even
    // if it is raised during the game. Of the modes that fall to the last case, only 30 goes on to
    // use it, as KeepsLocalBest rules out the others.
    bestAtStart = m == 1   ? core_->g_n_Score_Highest_A
                  : m == 0 ? core_->g_n_Score_Highest
                           : core_->g_n_Score_Challenge_Highest;
    lastScore = core_->g_n_Score_Cur;
    show(fbReady_tex_stageCleared, false);
    show(fbRes_tex_newBest, false);
}

void GameFeedback::stepChanges(int step) {
    using namespace play_step;
    if (step == kStageStartsOver && lastStep != kStageStartsOver) {
        // Stays set through the following "READY", which tells LateUpdate to carry on with the
        // same game and keep its counts. The count-down clears it.
        stageEnded = true;
        setText(fbReady_tex_stageCleared, kStageCleared);
        show(fbReady_tex_stageCleared, true);
    }
    if (step >= kCountDownFirst && step <= kPlay) {
        stageEnded = false;
        show(fbReady_tex_stageCleared, false);
    }
    // Needs the direct change from kStartPlay to kPlay; entering play from another step shows no
    // "GO!".
    if (step == kPlay && lastStep == kStartPlay) goShown = 0;
}

void GameFeedback::basket(int points) {
    ++baskets;
    // Single-ball and training games count the basket but keep no points per stage and show no
    // "+N".
    if (kind_ != GameKind::Arcade) return;
    const int stage = std::max(1, core_->g_n_ArcadeStage);
    // Grows the list only when needed and fills skipped stages with 0: a first basket in stage 3
    // gives 0, 0 and then its points.
    if (static_cast<int>(stagePoints.size()) < stage) stagePoints.resize(static_cast<size_t>(stage), 0);
    stagePoints[static_cast<size_t>(stage - 1)] += points;
    setText(fbGame_tex_points, PointsText(points));
    // Restarts the rise, even if the previous "+N" is still climbing.
    pointsShown = 0;
}

void GameFeedback::arcadePlay(int step) {
    const bool arcade = kind_ == GameKind::Arcade;
    for (engine::Widget* w :
         {static_cast<engine::Widget*>(fbGame_tex_target), static_cast<engine::Widget*>(fbGame_img_targetBg),
          static_cast<engine::Widget*>(fbGame_img_targetBar)})
        show(w, arcade);
    const bool bonus = arcade && step == play_step::kPlay && core_->g_b_Last15sec;
    show(fbGame_img_badgeBg, bonus);
    show(fbGame_tex_badge, bonus);
    // Returning only after the calls above lets a game of another kind hide what an arcade game
    // left on the screen.
    if (!arcade) return;
    const int stage = core_->g_n_ArcadeStage, score = core_->g_n_Score_Cur;
    if (stage == shownTargetStage_ && score == shownTargetScore_) return;
    shownTargetStage_ = stage;
    shownTargetScore_ = score;
    setText(fbGame_tex_target, TargetText(stage, score));
    // Scales the full width measured in Bind, not the current one, which would shrink further with
    // each update.
    fbGame_img_targetBar->rect.w = targetBarWidth_ * TargetFraction(stage, score);
}

void GameFeedback::singleBallPlay(int step) {
    const bool single = kind_ == GameKind::SingleBall;
    show(fbGame_tex_rule, single);
    const bool window = single && step == play_step::kPlay && core_->g_b_singleball_vibra;
    show(fbGame_tex_rebound, window);
    if (!window) return;
    // The text changes with the tenth of a second, not every frame.
    const float open = core_->g_f_TimeVibra;
    if (levelTenths(open) == shownRebound_ && fbGame_tex_rebound->activeSelf()) return;
    shownRebound_ = levelTenths(open);
    setText(fbGame_tex_rebound, ReboundText(open, kReboundWindow));
}

void GameFeedback::results(int step) {
    const bool shownKind = kind_ == GameKind::Arcade || kind_ == GameKind::SingleBall;
    const bool on = shownKind && step == play_step::kResultsReturn;
    show(fbRes_tex_return, on);
    if (!on) return;
    const float elapsed = core_->g_f_TimeEndCount;
    // shownReturn_ holds the elapsed time of the last text written, not the seconds left. Going
    // from 18.2 to 19.1 s changes the rounded rest from 12 to 11, so the text is renewed; a
    // negative value forces the first one.
    if (std::ceil(kReturnAfter - elapsed) != std::ceil(kReturnAfter - shownReturn_) || shownReturn_ < 0) {
        setText(fbRes_tex_return, ReturnText(elapsed, kReturnAfter));
        shownReturn_ = elapsed;
    }
    // The statistics and chart are filled once per game; newGame clears the flag.
    if (resultsFilled) return;
    resultsFilled = true;
    setText(fbRes_tex_stats, StatsText(baskets, rimHits));
    show(fbRes_tex_stats, true);
    // Equalling the old record is not a new best.
    const bool best = KeepsLocalBest(core_->g_n_GameMode) && core_->g_n_Score_Cur > bestAtStart;
    setText(fbRes_tex_newBest, kNewBest);
    show(fbRes_tex_newBest, best);
    fillChart();
}

void GameFeedback::fillChart() {
    const bool chart = kind_ == GameKind::Arcade && !stagePoints.empty();
    show(fbRes_tex_chartTitle, chart);
    // A copy, so the padding below does not reach stagePoints. With points for two stages and the
    // game ended in stage 3, the copy gets a third entry of 0.
    std::vector<int> points = stagePoints;
    // Stages played without a basket still get their (empty) bar.
    points.resize(
        static_cast<size_t>(std::clamp(core_->g_n_ArcadeStage, static_cast<int>(points.size()), kBars)), 0);
    const std::vector<float> f = BarFractions(points);
    for (int i = 0; i < kBars; ++i) {
        const bool on = chart && i < static_cast<int>(f.size());
        show(fbRes_img_bar[i], on);
        show(fbRes_tex_bar[i], on);
        if (!on) continue;
        // The minimum of 2 keeps the bar of a stage without points visible.
        const float h = std::max(2.0f, barHeight_ * f[static_cast<size_t>(i)]);
        fbRes_img_bar[i]->rect.h = h;
        // Moving the top along with the height keeps the lower edge in place, so the bars grow
        // upwards.
        fbRes_img_bar[i]->rect.y = barBottom_ - h;
        setText(fbRes_tex_bar[i],
                "S" + std::to_string(i + 1) + "\n" + std::to_string(points[static_cast<size_t>(i)]));
    }
}

// The menus' lines: written when their panel is up, from the tables they
// describe (the stage length and targets, the training levels and their locks).
void GameFeedback::menus() {
    const bool menu = core_->gobj_panel_single_main->shown();
    // Writes the lines once each time the panel appears, so a changed stage length or level table
    // shows at the next opening.
    if (menu && !menuShown_) {
        setText(fbMenu_tex_arcade, ArcadeLine(sp_->g_fTime_Arcade));
        setText(fbMenu_tex_singleBall, SingleBallLine());
        setText(fbMenu_tex_training, TrainingLine(static_cast<int>(core_->g_lis_DAT_Training.size())));
    }
    menuShown_ = menu;
    engine::Widget* panel = fbTrain_tex_level[0] ? fbTrain_tex_level[0]->parent() : nullptr;
    if (!panel || !panel->shown()) {
        // Forgetting the mask makes the next opening write every level again, even if no lock has
        // changed.
        shownLocks_ = -1;
        return;
    }
    const auto& levels = core_->g_lis_DAT_Training;
    // Despite the name, a set bit marks an unlocked level: with levels 1 and 2 open the mask is 3.
    // With all locked it is 0, which still differs from the -1 above.
    int locks = 0;
    for (size_t i = 0; i < levels.size() && i < kLevels; ++i)
        locks |= (levels[i].nPass != 0 ? 1 : 0) << i;
    if (locks == shownLocks_) return;
    shownLocks_ = locks;
    for (int i = 0; i < kLevels && i < static_cast<int>(levels.size()); ++i) {
        const auto& l = levels[static_cast<size_t>(i)];
        const bool unlocked = l.nPass != 0;
        setText(fbTrain_tex_level[i], LevelLine(i + 1, l.nTimeCountDown, l.fTimeCPU, unlocked));
        fbTrain_tex_level[i]->color =
            unlocked ? engine::Color{0.75f, 0.85f, 1, 1} : engine::Color{0.6f, 0.6f, 0.6f, 1};
        show(fbTrain_tex_lock[i], !unlocked);
    }
}
