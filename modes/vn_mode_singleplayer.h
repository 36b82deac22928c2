// vn_mode_singleplayer: the single-player controller. In its late work,
// after the shell's frame work and frame clock, it sets up the screens of
// the single-player codes ("3.0.*", "3.20.0*", "3.20.1*") once the shell's
// navigator has cleared the panels for them, then runs the step routine of
// every single-player mode (each does nothing unless vn_core's game mode
// names it), then the development keys. The games are step machines over
// vn_core's g_nCountDownStage, timed with vn_core's deltaTime, scored from
// the hoop link's shot flags, mirrored through the link's one-slot display
// requests, and voiced through vn_sfx_music's requests. Results queue their
// server posts with vn_core's SData_addChild.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/component.h"
#include "modes/arcade_mode.h"
#include "modes/challenge_modes.h"
#include "modes/single_ball_mode.h"
#include "modes/training_mode.h"

namespace engine {
class Text;
class Image;
class Button;
class Panel;
class Widget;
} // namespace engine
class vn_core;
class vn_ble_core;
class vn_sfx_music;
struct clsDat_Training;

// Per-instance state: back to these values on a scene reload (the scene may
// override the first three).
struct vn_mode_singleplayer_instance {
    float g_fTime_Arcade = 60.0f;   // arcade stage length, seconds
    float g_fPlaySpeedScale = 1.0f; // factor on the play clock
    float g_fTime_Training = 10.0f; // kept for the scene; the levels carry their own lengths
    std::string g_str_Menu_Pre;     // the last menu id this component set up
};

class vn_mode_singleplayer : public engine::Component, public vn_mode_singleplayer_instance {
public:
    std::string_view typeName() const override { return "vn_mode_singleplayer"; }
    void Bind(engine::SceneBinder& b) override;
    void RegisterHandlers(engine::Handlers& h) override;
    void RegisterFields(engine::Inspector& in) override;
    void Start() override;
    void LateUpdate() override;
    void ResetInstanceState() override;

    // ---- the late-work driver, in its order ----
    void Menu_OnOff();
    void Mode_Arcade_CountDown();
    void Mode_SingleBall_CountDown();
    void Mode_Training_CountDown();
    // The challenge modes' routines: 30, 3 and 300, 500 (modes/challenge_modes.cpp).
    void Mode_Offline_ChallengeTo_CountDown();
    void Mode_Challenge_Offline_CountDown();
    void Mode_ladder_singleball_challTo_CountDown();
    void TempKeyInput();

    // ---- starting games ----
    void onClick_PlayArcade();
    void onClick_PlayLadder_Arcade();
    void onClick_PlaySingleBall();
    void onClick_PlayLadder_SingleBall();
    void onClick_Training();
    void onClick_TrainSelLevel(int nLv);
    void TrainingMode_Trigger(int nLv);
    // The arcade start; `timerTexts` false leaves the clock texts as they are.
    void StartArcade(bool ladder, bool timerTexts);

    // ---- training table ----
    std::string Get_Training_Pass() const;
    void Set_Training_Data(const std::string& sIn);

    // ---- achievements: vn_core's rule; the medal shows on the given result
    // widgets and the post is queued ----
    void ACH_Trigger(engine::Image* imgMedal, engine::Text* iLabDesc, engine::Widget* imgFB,
                     engine::Widget* imgTT, int nType0, int nType1, int nPass);
    void ACH_Trigger_woGObj(int nType0, int nType1, int nPass);

    // ---- announcer (the same rules and state as vn_core's copy) ----
    int PlayVoice_Score(int nPlayerScore, float fRemainTime);
    void PlayVoice_Score_Reset();

    // ---- widgets of the single-player panels ----
    // Game panel.
    engine::Image* pgGame_img_stage = nullptr;
    engine::Text* pgGame_tex_stageTitle = nullptr;
    engine::Text* pgGame_tex_stageNum = nullptr;
    engine::Image* pgGame_img_userpic = nullptr;
    engine::Text* pgGame_tex_username = nullptr;
    engine::Text* pgGame_tex_score = nullptr;
    engine::Image* pgGame_img_lastBg = nullptr;
    engine::Text* pgGame_tex_lastTitle = nullptr;
    engine::Text* pgGame_tex_last = nullptr;
    engine::Image* pgGame_img_bestBg = nullptr;
    engine::Text* pgGame_tex_bestTitle = nullptr;
    engine::Text* pgGame_tex_best = nullptr;
    engine::Text* pgGame_tex_vibra = nullptr; // the rim-hit indicator
    // Ready banner.
    engine::Text* pgReady_tex_msg = nullptr;
    // Timer panel: seconds, hundredths, progress bar.
    engine::Text* pltimer_tex_time = nullptr;
    engine::Text* pltimer_tex_msec = nullptr;
    engine::Image* pltimer_img_bar = nullptr;
    // Results panel.
    engine::Text* pgRes_tex_score = nullptr;
    engine::Text* pgRes_tex_lastTitle = nullptr;
    engine::Text* pgRes_tex_last = nullptr;
    engine::Text* pgRes_tex_bestTitle = nullptr;
    engine::Text* pgRes_tex_best = nullptr;
    engine::Text* pgRes_tex_ladderRank = nullptr;
    engine::Image* pgRes_img_reward = nullptr;
    engine::Text* pgRes_tex_reward = nullptr;
    engine::Button* pgRes_btn_FB = nullptr;
    engine::Button* pgRes_btn_TT = nullptr;
    engine::Button* pgSRes_btn_ViewAch = nullptr;
    // Challenge game panel (training: player against the coach).
    engine::Text* pgChall_tex_nameA = nullptr;
    engine::Text* pgChall_tex_nameB = nullptr;
    engine::Image* pgChall_img_picA = nullptr;
    engine::Image* pgChall_img_picB = nullptr;
    engine::Text* pgChall_tex_scoreA = nullptr;
    engine::Text* pgChall_tex_scoreB = nullptr;
    engine::Text* pgChall_tex_levelTitle = nullptr;
    engine::Text* pgChall_tex_levelNum = nullptr;
    // Challenge results panel.
    engine::Text* pgChallRes_tex_result = nullptr;
    engine::Text* pgChallRes_tex_scoreA = nullptr;
    engine::Text* pgChallRes_tex_scoreB = nullptr;
    engine::Image* pgChallRes_img_picA = nullptr;
    engine::Image* pgChallRes_img_picB = nullptr;
    engine::Image* pgChallRes_img_medal = nullptr;
    engine::Text* pgChallRes_tex_medal = nullptr;
    engine::Text* pgChallRes_tex_ach = nullptr;
    engine::Button* pgChallRes_btn_Ach = nullptr;
    engine::Button* pgChallRes_btn_FB = nullptr;
    engine::Button* pgChallRes_btn_TT = nullptr;
    engine::Button* pgChallRes_btn_reChall = nullptr;

private:
    // The sequence every mode shares (modes/game_sequence.cpp): one step
    // machine over g_nCountDownStage, run by each mode's routine with the
    // mode's own steps.
    friend class PlayMode;
    friend class ArcadeMode;
    friend class SingleBallMode;
    friend class TrainingMode;
    friend class ChallengeToMode;
    friend class OfflineChallengeMode;
    friend class LadderSingleBallChallengeMode;
    void runSteps(PlayMode& mode);
    void nextStage(); // 280: arcade's passed stage starts over from step 0
    // Start buttons: the fields every game starts from, and the hoop's
    // displays (time 5, scores 0; the coach's display 1 is raised only when
    // `raiseDisplay1`), music stopped and the button sound.
    void resetGame(const char* menu);
    void resetHoopForStart(bool raiseDisplay1);
    // Step 0: the queue emptied, the clock texts and bar full, "READY" and the
    // hoop's 5; then step 777.
    void showReadyScreen(const std::string& seconds);
    bool waited(float seconds);         // the step's time grows; true once it reached `seconds`
    void afterReady(bool secondReady);  // "READY" stood 1.5 s
    void toCountDown();                 // the wait before "5" is over: step 1 and the start signal
    void countDown(int hoopTimeAtPlay); // steps 1 to 5
    void startPlay();                   // step 6: what every mode does as play begins
    // Step 99: the clock texts (seconds, and hundredths while they run), the
    // hoop's time display when its whole second changes, and time's up.
    void showPlayClock(int seconds, float t);
    void hoopSecondsWhenChanged(int seconds);
    void timeUp();     // the call, "TIME'S UP" and step 290
    void showTimeUp(); // "TIME'S UP" without the call; the caller names the next step
    void keepShootingVoice();
    void firstBasketVoice();
    void afterBasket(); // the first-basket voice, the prompts' clock, the hoop's score
    void timeUpWait();  // step 290 of arcade and single ball
    // Step 300: the results' common part; a ladder game hands the score to
    // its ladder post, or shows "Fail" without points.
    void showResults(int score);
    void ladderResults(const char* menu, const char* post);
    // Step 310 of arcade and single ball.
    void resultsReturnTimer(const char* achViewCode, const char* menu, bool singleBall);
    void returnToMenu(const char* menu); // results timed out: back to a mode menu
    // Step 310 of the games whose results the player can leave (training and
    // the challenge games): the game is over at once when the results are no
    // longer up, or 30 s after they appeared; the hoop's displays clear then.
    play_step::ResultsWait resultsWait(bool resultsShown);
    // The challenge screen's results timed out: back to a mode menu, with
    // its picture on the mode bar.
    void leaveChallengeScreen(const char* modePicture, const char* menu);
    // Texts and widgets of the sequence.
    void showReady(const char* text, int fontSize);
    void setTimer(const std::string& seconds, const std::string& hundredths);
    void setProgress(float fraction);
    void setText(engine::Text* t, const std::string& text); // writes only a changed text

    // Screen set-up by menu id (modes/singleplayer_screens.cpp).
    void setUpScreen(const std::string& id);
    void setUpArcadeGame(bool ladder);
    void setUpArcadeResults(bool ladder, bool withAchievements);
    void setUpSingleBallGame(bool ladder);
    void setUpSingleBallResults(bool ladder, bool withAchievements);
    void setUpTraining(const std::string& id);
    void setUpChallenge(const std::string& id);
    void gameTitle(const char* title, const char* ladderTitle, bool ladder);
    void titleWithRanking(const char* title);
    void showLocalScores(bool on);
    void showResultExtras(bool ladder);
    void showPlayerPicture(engine::Image* img);

    // Requests to the hoop, the sound player and the achievements
    // (modes/singleplayer_requests.cpp).
    void hoopTime(int seconds);
    void hoopScore1(int value);
    void hoopScore2(int value);
    void hoopClear();
    void sound(int n);
    void voice(int n);
    void musicGame();
    void musicMenu();
    void musicStop();
    // An achievement of arcade or single ball, on the results panel's widgets.
    void achieve(int nType0, int nType1);
    // One achievement of kind `nType0` per milestone `value` has reached.
    struct Milestone {
        int atLeast;
        int nType1;
    };
    void achieveMilestones(int value, std::initializer_list<Milestone> steps, int nType0);
    float frameStep() const;

    engine::Panel* gobj_panel_training_level_ = nullptr;
    vn_core* core_ = nullptr;
    vn_ble_core* ble_ = nullptr;
    vn_sfx_music* sfx_ = nullptr;
    float barWidth_ = 0; // the progress bar's full width

    // The games, each behind the PlayMode interface.
    ArcadeMode arcade_{*this};
    SingleBallMode singleBall_{*this};
    TrainingMode training_{*this};
    ChallengeToMode challengeTo_{*this};
    OfflineChallengeMode offlineChallenge_{*this};
    LadderSingleBallChallengeMode ladderSingleBallChallenge_{*this};
};
