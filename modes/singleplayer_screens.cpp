// Screen set-up of the single-player codes. The shell's navigator clears the
// panels for a new code in its frame work; in the same frame's late work
// this component shows what the code needs.
#include "app/vn_core.h"
#include "engine/engine.h"
#include "modes/show_widget.h"
#include "modes/vn_mode_singleplayer.h"

using modes::show;

namespace {
// compare() cuts the length to what the string holds, so a string shorter than the prefix is
// simply unequal: "3" does not start with "3.0", and an empty code matches none of the prefixes
// used here.
bool startsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

void vn_mode_singleplayer::Menu_OnOff() {
    auto& c = *core_;
    // Only once the navigator has built (cleared) the current code, and once per code.
    if (c.g_str_Menu_Pre != c.g_str_Menu_Cur || g_str_Menu_Pre == c.g_str_Menu_Cur) return;
    g_str_Menu_Pre = c.g_str_Menu_Cur;
    engine().log().line("mode single player g_str_Menu_Cur " + g_str_Menu_Pre);
    // These panels are switched off before setUpScreen, which turns back on the ones the new code
    // needs; the other order would hide them again. Ladder codes such as "3.20.0" do not match
    // this prefix and skip the step.
    if (startsWith(g_str_Menu_Pre, "3.0")) {
        c.gobj_panel_single_game->SetActive(false);
        gobj_panel_training_level_->SetActive(false);
        c.gobj_panel_chall_p2p->SetActive(false);
        c.gobj_panel_chall_p2p_result->SetActive(false);
    }
    setUpScreen(g_str_Menu_Pre);
}

void vn_mode_singleplayer::setUpScreen(const std::string& id) {
    if (id == "3.0.0" || id == "3.20.0")
        setUpArcadeGame(id == "3.20.0");
    else if (id == "3.0.0.0" || id == "3.20.0.0")
        setUpArcadeResults(id == "3.20.0.0", false);
    else if (id == "3.0.0.1" || id == "3.20.0.1")
        setUpArcadeResults(id == "3.20.0.1", true);
    else if (id == "3.0.1" || id == "3.20.1")
        setUpSingleBallGame(id == "3.20.1");
    else if (id == "3.0.1.0" || id == "3.20.1.0")
        setUpSingleBallResults(id == "3.20.1.0", false);
    else if (id == "3.0.1.1" || id == "3.20.1.1")
        setUpSingleBallResults(id == "3.20.1.1", true);
    else if (id == "3.0.2" || id == "3.0.2.0" || id == "3.0.2.0.0")
        setUpTraining(id);
    else if (startsWith(id, "3.2.") || startsWith(id, "3.20.2."))
        setUpChallenge(id);
}

// The player's current picture, as the picture-rank panel shows it.
void vn_mode_singleplayer::showPlayerPicture(engine::Image* img) {
    if (!img) return;
    const engine::Image* own = core_->plpicrank_img_pic;
    // Texture and sprite are both written every time, so nothing of an earlier player's picture
    // stays in a reused widget. The default sprite is used when there is no source image or its
    // sprite name is empty; in the latter case a texture, if present, is still copied.
    img->texture = own ? own->texture : nullptr;
    img->sprite = own && !own->sprite.empty() ? own->sprite : "pic/top_userphoto_default";
}

// The name and ranking go into the game panel's user name text even when a results screen calls
// this, because both kinds of screen use that one widget.
void vn_mode_singleplayer::titleWithRanking(const char* title) {
    auto& c = *core_;
    show(c.plbtn_tex_title, true);
    c.plbtn_tex_title->text = title;
    pgGame_tex_username->text = c.g_str_Username + "\nWorld Ranking: " + std::to_string(c.g_n_WorldRank);
}

// A game's title: with the world-ranking line under the name, or for a
// ladder game its own title, the name alone and the ladder rank emptied.
void vn_mode_singleplayer::gameTitle(const char* title, const char* ladderTitle, bool ladder) {
    if (!ladder) {
        titleWithRanking(title);
        return;
    }
    show(core_->plbtn_tex_title, true);
    core_->plbtn_tex_title->text = ladderTitle;
    pgGame_tex_username->text = core_->g_str_Username;
    // titleWithRanking does not touch this text; only a ladder start empties it, so that the rank
    // of an earlier ladder game is not on show when the next results open.
    pgRes_tex_ladderRank->text.clear();
}

// The previous and best scores of the game panel, with their titles and
// backgrounds; a ladder game has no local scores to show.
void vn_mode_singleplayer::showLocalScores(bool on) {
    // Naming the element type lets pointers to different kinds of widget share one loop, since
    // each converts to the common base pointer.
    for (engine::Widget* w :
         std::initializer_list<engine::Widget*>{pgGame_tex_last, pgGame_tex_lastTitle, pgGame_img_lastBg,
                                                pgGame_tex_best, pgGame_tex_bestTitle, pgGame_img_bestBg})
        show(w, on);
}

// The results' share buttons, previous and best scores and achievements
// button, or for a ladder game the ladder rank text instead.
void vn_mode_singleplayer::showResultExtras(bool ladder) {
    for (engine::Widget* w : std::initializer_list<engine::Widget*>{
             pgRes_btn_FB, pgRes_btn_TT, pgRes_tex_last, pgRes_tex_lastTitle, pgRes_tex_best,
             pgRes_tex_bestTitle, pgSRes_btn_ViewAch})
        show(w, !ladder);
    show(pgRes_tex_ladderRank, ladder);
}

// Puts the panel into its opening state, with stage "1" to agree with the stage number StartArcade
// sets and a three-digit zero score. Return is hidden and pause shown for the length of the game;
// setUpArcadeResults swaps the two back.
void vn_mode_singleplayer::setUpArcadeGame(bool ladder) {
    auto& c = *core_;
    gameTitle("Arcade Mode", "Ladder (Arcade)", ladder);
    showLocalScores(!ladder);
    c.gobj_panel_single_game->SetActive(true);
    show(pgGame_img_stage, true);
    show(pgGame_tex_stageTitle, true);
    show(pgGame_tex_stageNum, true);
    pgGame_tex_stageNum->text = "1";
    c.gobj_panel_panel_timer->SetActive(true);
    c.gobj_panel_panel_vn_logo->SetActive(true);
    c.gobj_panel_panel_button->SetActive(true);
    show(pgGame_img_userpic, true);
    showPlayerPicture(pgGame_img_userpic);
    pgGame_tex_score->text = "000";
    show(c.plbtn_btn_return, false);
    show(c.plbtn_btn_pause, true);
    c.gobj_panel_single_readysucess->SetActive(true);
}

// Used for ordinary and ladder games alike, with the same title and the world ranking line for
// both; the ladder argument matters only to showResultExtras.
void vn_mode_singleplayer::setUpArcadeResults(bool ladder, bool withAchievements) {
    auto& c = *core_;
    titleWithRanking("Arcade Mode");
    c.gobj_panel_panel_vn_logo->SetActive(true);
    c.gobj_panel_panel_button->SetActive(true);
    c.gobj_panel_panel_mode->SetActive(true);
    showPlayerPicture(c.plmode_img_userpic);
    c.plmode_img_mode->sprite = "mode/top_result";
    c.gobj_panel_single_result->SetActive(true);
    show(c.plbtn_btn_return, true);
    show(c.plbtn_btn_pause, false);
    // With achievements, the share buttons, scores and ladder rank text are left as the plain
    // results code set them, and only the panel is added.
    if (withAchievements)
        c.gobj_panel_achievement->SetActive(true);
    else
        showResultExtras(ladder);
}

// Unlike setUpArcadeGame, this leaves the stage widgets, the user picture and the score text as
// they are.
void vn_mode_singleplayer::setUpSingleBallGame(bool ladder) {
    auto& c = *core_;
    gameTitle("Single Ball Mode", "Ladder Single Ball Mode", ladder);
    showLocalScores(!ladder);
    c.gobj_panel_panel_vn_logo->SetActive(true);
    c.gobj_panel_panel_button->SetActive(true);
    c.gobj_panel_panel_timer->SetActive(true);
    show(c.plbtn_btn_return, false);
    show(c.plbtn_btn_pause, true);
    c.gobj_panel_single_game->SetActive(true);
    c.gobj_panel_single_readysucess->SetActive(true);
}

// Apart from the title, this sets the same widgets to the same values as setUpArcadeResults, so a
// change to the results layout usually has to be made in both.
void vn_mode_singleplayer::setUpSingleBallResults(bool ladder, bool withAchievements) {
    auto& c = *core_;
    if (!withAchievements) showResultExtras(ladder);
    c.gobj_panel_panel_vn_logo->SetActive(true);
    c.gobj_panel_panel_button->SetActive(true);
    titleWithRanking("Single Ball Mode");
    c.gobj_panel_single_result->SetActive(true);
    c.gobj_panel_panel_mode->SetActive(true);
    showPlayerPicture(c.plmode_img_userpic);
    show(c.plbtn_btn_return, true);
    show(c.plbtn_btn_pause, false);
    c.plmode_img_mode->sprite = "mode/top_result";
    if (withAchievements) c.gobj_panel_achievement->SetActive(true);
}

void vn_mode_singleplayer::setUpTraining(const std::string& id) {
    auto& c = *core_;
    c.gobj_panel_panel_vn_logo->SetActive(true);
    c.gobj_panel_panel_button->SetActive(true);
    show(c.plbtn_tex_title, true);
    c.plbtn_tex_title->text = "Training Mode";
    if (id == "3.0.2") {
        c.gobj_panel_panel_mode->SetActive(true);
        show(c.plbtn_btn_return, true);
        show(c.plbtn_btn_pause, false);
        // Visibility and interactability are separate settings, so the button is enabled here
        // whatever state the screen before left it in. The duel does the same for pause.
        c.plbtn_btn_setting->interactable = true;
        gobj_panel_training_level_->SetActive(true);
    } else if (id == "3.0.2.0") {
        c.gobj_panel_panel_timer->SetActive(true);
        show(c.plbtn_btn_return, false);
        show(c.plbtn_btn_pause, true);
        c.plbtn_btn_pause->interactable = true;
        c.gobj_panel_chall_p2p->SetActive(true);
        c.gobj_panel_single_readysucess->SetActive(true);
    } else {
        // The results need the challenge panel as well as the result panel, since Menu_OnOff has
        // switched off both.
        c.gobj_panel_chall_p2p->SetActive(true);
        // Mode_Training_CountDown returns at once in any mode but 5, so this value keeps the
        // results step running and lets its timed return to the menu happen.
        c.g_n_GameMode = 5;
        c.gobj_panel_chall_p2p_result->SetActive(true);
        c.gobj_panel_panel_mode->SetActive(true);
    }
}
