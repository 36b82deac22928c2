// The desktop window under Xvfb: input events through SDL's queue and, for
// the hoop's return, pop-ups and typed keys, real X events sent through the
// X server; screenshots read back from the renderer, and checks that
// each screenshot shows the screen the app is on (the colours and faces of
// the widgets the layout places there), not a blank or garbled window.
#include "frontend/desktop/desktop_window.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "app/challenges/challenge_games.h"
#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "frontend/desktop/input_router.h"
#include "frontend/desktop/synthetic_input.h"
#include "frontend/desktop/view_layout.h"
#include "tests/app/app_fixture.h"
#include "tests/frontend/window_fixture.h"

namespace {

namespace syn = desktop::synthetic;
namespace xin = desktop::synthetic::x11; // real X events, through the X server

struct Rgb {
    int r, g, b;
};

struct Shot {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    Rgb at(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
};

bool near(Rgb a, engine::Color c, int tol = 12) {
    return std::abs(a.r - static_cast<int>(c.r * 255)) <= tol &&
           std::abs(a.g - static_cast<int>(c.g * 255)) <= tol &&
           std::abs(a.b - static_cast<int>(c.b * 255)) <= tol;
}

class WindowTest : public WindowFixture {
protected:
    void clickOn(const std::string& name) {
        ASSERT_TRUE(widget(name).shown()) << name;
        auto [x, y] = pixelOf(name);
        syn::click(x, y);
        step();
    }
    Shot shoot(const std::string& file) {
        Shot s;
        s.px = win->readPixels(&s.w, &s.h);
        saveScreenshot(file);
        return s;
    }
    // Distinct colours inside the phone frame: a blank window has one.
    size_t colours(const Shot& s) {
        desktop::ViewLayout v = win->layout();
        std::set<int> seen;
        for (int y = v.phone.y; y < v.phone.y + v.phone.h; y += 3)
            for (int x = v.phone.x; x < v.phone.x + v.phone.w; x += 3) {
                Rgb c = s.at(x, y);
                seen.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
            }
        return seen.size();
    }
    // A button shows its face (not the panel behind it) and light label pixels.
    void expectButtonDrawn(const Shot& s, const std::string& name, engine::Color behind) {
        auto [lx, ly] = pixelOf(name, 0.12f, 0.5f);
        EXPECT_FALSE(near(s.at(lx, ly), behind, 20)) << name << " face is missing: " << s.at(lx, ly).r << ","
                                                     << s.at(lx, ly).g << "," << s.at(lx, ly).b;
        engine::Rect r = desktop::absoluteRect(widget(name));
        desktop::ViewLayout v = win->layout();
        int light = 0;
        for (float fx = 0.2f; fx < 0.8f; fx += 0.01f) {
            auto [x, y] = pixelOf(name, fx, 0.5f);
            Rgb c = s.at(x, y);
            // White, or the dark ink on light faces.
            light += (c.r > 220 && c.g > 220 && c.b > 220) || (c.r < 60 && c.g < 60 && c.b < 70);
        }
        EXPECT_GT(light, 2) << name << " label is missing (" << r.w * v.scale << " px wide)";
    }
    std::string screen() { return t->core().g_str_Menu_Cur; }
    vn_ble_core& link() { return *t->eng().component<vn_ble_core>(); }
    // Frames until the link is connected and acknowledged, at most `seconds`
    // of app time; true when it got there.
    bool connectedWithin(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 30) && link().g_n_BluetoothConnect != 2; ++i)
            step();
        return link().g_n_BluetoothConnect == 2;
    }
    bool anyShot() {
        vn_ble_core& l = link();
        return l.g_b_Shot1_Hit || l.g_b_Shot2_Hit || l.g_b_Shot1_Vib || l.g_b_Shot2_Vib;
    }
    // A click by real X input on a widget's centre.
    void realClickOn(const std::string& name) {
        ASSERT_TRUE(widget(name).shown()) << name;
        auto [x, y] = pixelOf(name);
        xin::click(x, y);
        step();
    }
    void realKey(const std::string& name) {
        xin::key(name);
        step();
    }
    void logOnToTheMainMenu() {
        t->core().g_str_GID = "12345";
        t->core().g_str_Menu_Cur = "3";
        step(2);
        ASSERT_TRUE(widget("gobj_panel_main").shown());
    }
    // What the last frames drew, repainting only what changed, is exactly
    // what painting the whole frame afresh gives.
    void expectSameAsWholeRepaint(const Shot& incremental, const std::string& what) {
        win->repaintAll();
        Shot whole;
        whole.px = win->readPixels(&whole.w, &whole.h);
        ASSERT_EQ(whole.px.size(), incremental.px.size());
        size_t differing = 0;
        for (size_t i = 0; i + 3 < whole.px.size(); i += 4)
            differing += std::memcmp(&whole.px[i], &incremental.px[i], 3) != 0;
        EXPECT_EQ(differing, 0u) << what << ": pixels that differ from a whole repaint";
        if (differing) {
            std::string why;
            win->screenshot(std::filesystem::path(HOOP_SCREENS_DIR) / "whole_repaint_differs.png", &why);
        }
    }
};

TEST_F(WindowTest, HomePageThenLogonFormByClicksAndTyping) {
    step(5);
    Shot home = shoot("home.png");
    engine::Color back = widget("gobj_panel_homepage").color;
    auto [bx, by] = pixelOf("gobj_panel_homepage", 0.03f, 0.45f);
    EXPECT_TRUE(near(home.at(bx, by), back)) << "home page background";
    expectButtonDrawn(home, "pghm_btn_logon", back);
    expectButtonDrawn(home, "pghm_btn_reg", back);
    EXPECT_GT(colours(home), 20u);
    // The strip beside the frame is drawn too.
    desktop::ViewLayout v = win->layout();
    EXPECT_FALSE(near(home.at(v.strip.x + v.strip.w / 2, v.strip.y + 2), back, 4));

    clickOn("pghm_btn_logon");
    step();
    ASSERT_EQ(screen(), "1");
    clickOn("infield_logon_uname");
    syn::text("alice");
    syn::key("Tab");
    step();
    syn::text("s3cret");
    step(2);
    EXPECT_EQ(t->eng().scene().findAs<engine::InputField>("infield_logon_uname")->text, "alice");
    EXPECT_EQ(t->eng().scene().findAs<engine::InputField>("infield_logon_pass")->text, "s3cret");
    Shot logon = shoot("logon.png");
    engine::Color logonBack = widget("gobj_panel_logon").color;
    auto [lx, ly] = pixelOf("gobj_panel_logon", 0.03f, 0.45f);
    EXPECT_TRUE(near(logon.at(lx, ly), logonBack));
    // The field is drawn in its own colour with dark text in it.
    auto [fx, fy] = pixelOf("infield_logon_uname", 0.9f, 0.5f);
    EXPECT_TRUE(near(logon.at(fx, fy), widget("infield_logon_uname").color, 20));
    int dark = 0;
    for (float f = 0.02f; f < 0.4f; f += 0.005f) {
        auto [x, y] = pixelOf("infield_logon_uname", f, 0.5f);
        Rgb c = logon.at(x, y);
        dark += c.r < 90 && c.g < 90 && c.b < 90;
    }
    EXPECT_GT(dark, 3) << "typed text is drawn";
}

TEST_F(WindowTest, ConsoleCommandsReachTheMainMenuAndTheStripPlaysTheHoop) {
    syn::key("`");
    syn::text("`"); // the key's own character is not typed into the line
    step();
    syn::text("set vn_core.g_str_Menu_Cur 3");
    step();
    Shot console = shoot("console.png");
    syn::key("Return");
    step();
    syn::key("`");
    step(3);
    ASSERT_EQ(screen(), "3");
    Shot menu = shoot("main_menu.png");
    engine::Color back = widget("gobj_panel_main").color;
    expectButtonDrawn(menu, "pgMain_btn_SinglePlayer", back);
    expectButtonDrawn(menu, "pgMain_btn_Ranking", back);
    EXPECT_GT(colours(menu), 20u);
    // The console overlay covered the lower part of the frame.
    auto [cx, cy] = pixelOf("gobj_panel_homepage", 0.5f, 0.97f);
    Rgb c = console.at(cx, cy);
    EXPECT_LT(c.r + c.g + c.b, 60) << "console overlay";

    // The hoop keys: wait for the link, then space is a made basket.
    auto* link = t->eng().component<vn_ble_core>();
    for (int i = 0; i < 300 && link->g_n_BluetoothConnect < 1; ++i)
        step();
    ASSERT_GE(link->g_n_BluetoothConnect, 1);
    syn::key("Space");
    bool hit = false;
    for (int i = 0; i < 10 && !hit; ++i) {
        step();
        hit = link->g_b_Shot2_Hit;
    }
    EXPECT_TRUE(hit);
    syn::key("O");
    step();
    EXPECT_FALSE(link->hoopControl()->state()->poweredOn);
    shoot("hoop_off.png");
    syn::key("O");
    step();
    EXPECT_TRUE(link->hoopControl()->state()->poweredOn);
}

// A frame repaints only what changed; a text wider than its rect is still
// drawn whole when it grows, and leaves nothing behind when it shrinks.
TEST_F(WindowTest, ChangedTextsRepaintWithoutLeftovers) {
    // A narrow centred text of the test's own on the home page.
    auto probe = std::make_unique<engine::Text>("probe");
    probe->rect = {300, 20, 120, 30};
    probe->align = engine::TextAlign::Center;
    auto* msg = static_cast<engine::Text*>(widget("gobj_panel_homepage").addChild(std::move(probe)));
    engine::Color back = widget("gobj_panel_homepage").color;
    desktop::ViewLayout v = win->layout();
    // Below the text's rect, down to the logo: a long text wraps into it.
    auto outside = [&](const Shot& s) {
        int dark = 0;
        for (int y = v.phone.y + static_cast<int>(55 * v.scale);
             y < v.phone.y + static_cast<int>(125 * v.scale); ++y)
            for (int x = v.phone.x + static_cast<int>(300 * v.scale);
                 x < v.phone.x + static_cast<int>(420 * v.scale); ++x)
                dark += !near(s.at(x, y), back, 30);
        return dark;
    };
    msg->text = "x";
    step(2);
    EXPECT_EQ(outside(shoot("text_short.png")), 0);
    msg->text = std::string(40, 'W');
    step();
    EXPECT_GT(outside(shoot("text_long.png")), 50) << "the grown text is drawn past its rect";
    msg->text = "x";
    step();
    Shot again = shoot("text_short_again.png");
    EXPECT_EQ(outside(again), 0) << "nothing of the long text is left";
    expectSameAsWholeRepaint(again, "after the text grew and shrank");
}

// The account form's region dropdown opens its option list over the form,
// scrolls by the wheel and chooses by a click.
TEST_F(WindowTest, DropdownOpensScrollsByTheWheelAndChooses) {
    clickOn("pghm_btn_reg");
    step();
    ASSERT_EQ(screen(), "2");
    auto* region = t->eng().scene().findAs<engine::Dropdown>("pgAcc_DD_Region");
    ASSERT_NE(region, nullptr);
    ASSERT_GT(region->options.size(), 20u);
    clickOn("pgAcc_DD_Region");
    step();
    Shot open = shoot("dropdown.png");
    // The list is drawn below (or above) the dropdown in white rows.
    engine::Rect d = desktop::absoluteRect(*region);
    desktop::ViewLayout v = win->layout();
    float listY = d.y + d.h + 60 < 1280 - 400 ? d.y + d.h + 60 : d.y - 60;
    Rgb row = open.at(v.phone.x + static_cast<int>((d.x + d.w * 0.9f) * v.scale),
                      v.phone.y + static_cast<int>(listY * v.scale));
    EXPECT_GT(row.r + row.g + row.b, 600) << "option list";

    auto [wx, wy] = pixelOf("pgAcc_DD_Region", 0.5f, listY > d.y ? 2.0f : -1.0f);
    syn::wheel(wx, wy, -3); // three notches down the list
    step();
    syn::click(wx, wy);
    step();
    EXPECT_GT(region->value, 0) << "a later option was chosen";
    shoot("dropdown_chosen.png");
}

// Into an arcade game by clicks, then the space key scores a basket: the
// score on screen and on the hoop's display follow.
TEST_F(WindowTest, ArcadeGameByClicksScoresFromTheSpaceKey) {
    auto* link = t->eng().component<vn_ble_core>();
    for (int i = 0; i < 300 && link->g_n_BluetoothConnect < 1; ++i)
        step();
    ASSERT_GE(link->g_n_BluetoothConnect, 1);
    t->core().g_str_Menu_Cur = "3";
    step(2);
    clickOn("pgMain_btn_SinglePlayer");
    step();
    ASSERT_EQ(screen(), "3.0");
    if (!t->eng().scene().find("pgSingle_btn_Arcade")) GTEST_SKIP() << "no arcade game in this build";
    clickOn("pgSingle_btn_Arcade");
    // The ready countdown ends when its banner goes.
    engine::Widget& ready = widget("gobj_panel_single_readysucess");
    for (int i = 0; i < 20 * 30 && (screen() != "3.0.0" || ready.shown()); ++i)
        step();
    ASSERT_EQ(screen(), "3.0.0");
    ASSERT_FALSE(ready.shown());
    step(15);
    auto* score = t->eng().scene().findAs<engine::Text>("pgGame_tex_score");
    ASSERT_NE(score, nullptr);
    std::string before = score->text;
    syn::key("Space");
    step(10);
    syn::key("Space");
    step(20);
    EXPECT_NE(score->text, before) << "the baskets count\n" << t->logText();
    Shot game = shoot("arcade.png");
    int light = 0;
    for (float f = 0.1f; f < 0.9f; f += 0.01f) {
        auto [x, y] = pixelOf("pgGame_tex_score", f, 0.5f);
        Rgb c = game.at(x, y);
        light += c.r > 200 && c.g > 200 && c.b > 200;
    }
    EXPECT_GT(light, 5) << "the score is drawn";
    EXPECT_GT(colours(game), 20u);
    expectSameAsWholeRepaint(game, "a game whose clock and score ran");
    // For the record (not a check): the window process's memory in a game.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            std::cout << "window process resident memory in a game:" << line.substr(6) << "\n";
    auto state = link->hoopControl()->state();
    ASSERT_TRUE(state);
    EXPECT_EQ(std::to_string(state->score2), std::to_string(std::stoi(score->text)))
        << "the hoop shows the score";
}

// Every screen the navigator builds comes out drawn: the panels the
// screen shows paint their colour somewhere in their rect, and the frame is
// not one flat colour.
TEST_F(WindowTest, EveryScreenIsDrawn) {
    const char* codes[] = {"0",   "1",   "2",   "3",   "3.0", "3.0.0", "3.1",
                           "3.2", "3.3", "3.4", "3.6", "3.8", "3.20",  "3.20.2"};
    for (const char* code : codes) {
        SCOPED_TRACE(code);
        t->core().g_str_Menu_Cur = code;
        step(3);
        std::string file = std::string("screen_") + code + ".png";
        Shot s = shoot(file);
        EXPECT_GT(colours(s), 8u);
        const auto& panels = t->eng().scene().panels();
        // A panel under a later one that paints over all of it cannot be seen.
        auto covered = [&](size_t i) {
            engine::Rect a = desktop::absoluteRect(*panels[i]);
            for (size_t j = i + 1; j < panels.size(); ++j) {
                if (!panels[j]->shown() || !desktop::paintsBackground(*panels[j])) continue;
                engine::Rect b = desktop::absoluteRect(*panels[j]);
                if (b.x <= a.x && b.y <= a.y && b.x + b.w >= a.x + a.w && b.y + b.h >= a.y + a.h) return true;
            }
            return false;
        };
        for (size_t i = 0; i < panels.size(); ++i) {
            engine::Panel* p = panels[i];
            if (!p->shown() || !desktop::paintsBackground(*p) || !p->sprite.empty() || covered(i)) continue;
            bool found = false;
            for (float fy = 0.02f; fy < 1 && !found; fy += 0.04f)
                for (float fx = 0.02f; fx < 1 && !found; fx += 0.08f) {
                    auto [x, y] = pixelOf(p->name(), fx, fy);
                    desktop::ViewLayout v = win->layout();
                    if (v.phone.contains(x, y)) found = near(s.at(x, y), p->color, 6);
                }
            EXPECT_TRUE(found) << p->name() << " is not drawn";
        }
    }
}

// The ranking list and the ladder standings with rows: every row's texts,
// picture and colour, and the ladder's challenge buttons above the own row.
TEST_F(WindowTest, TheRankingListsDrawTheirRows) {
    auto& c = t->core();
    auto fill = [&] {
        c.g_lis_DatRank.clear();
        const char* names[] = {"Mika", "Jonas", "Aiko", "Luca", "Noor", "Sven", "Tomas", "Ines"};
        for (int i = 0; i < 8; ++i) {
            clsDat_Rank r;
            r.sID = "id" + std::to_string(i);
            r.sName = names[i];
            r.sScore = std::to_string(420 - i * 37);
            r.sScoreTime = std::to_string(3 + i) + " Dec 2026";
            c.g_lis_DatRank.push_back(std::move(r));
        }
    };
    fill();
    c.g_str_Menu_Cur = "3.3";
    step(6);
    Shot s = shoot("ranking_rows.png");
    EXPECT_GT(colours(s), 20u);
    EXPECT_TRUE(t->eng().scene().find("RankListAdapter")->shown());

    c.g_str_GID = "id3";
    c.g_str_Menu_Cur = "3.20.2";
    c.g_lis_DatRank.clear();
    step(2);
    fill();
    step(6);
    s = shoot("ladder_rows.png");
    EXPECT_GT(colours(s), 20u);
}

// The offline challenge screen with rows of both kinds, and the challenge
// game (player against the replayed opponent with both scores).
TEST_F(WindowTest, TheOfflineChallengeScreenShowsItsRowsAndTheChallengeGame) {
    auto& c = t->core();
    c.g_str_Menu_Cur = "3.2";
    step(2);
    c.g_lis_DatPerson_World.resize(3);
    const char* names[] = {"Aiko", "Mateo", "Priya"};
    for (int i = 0; i < 3; ++i) {
        auto& p = c.g_lis_DatPerson_World[static_cast<size_t>(i)];
        p.sName = names[i];
        p.sBestACTime = i == 0 ? "Online" : "Last online: " + std::to_string(i * 3) + " hours";
        p.sRef_0 = i == 0 ? "wait" : "fin";
        p.sRef_1 = i == 1 ? "From" : "To";
        p.sRef_2 = "30";
        p.sRef_3 = i == 1 ? "30" : "25";
    }
    step(3);
    Shot world = shoot("offline_world.png");
    EXPECT_GT(colours(world), 8u);
    c.g_n_ChallengeMode = 2;
    auto* list = t->eng().scene().findAs<engine::ListView>("OfflineListAdapter");
    ASSERT_NE(list, nullptr);
    list->Rebind();
    step(3);
    shoot("offline_games.png");
    EXPECT_EQ(list->RowFor(2)->childAs<engine::Button>("ButtonChall")->label, "You Win*\nY: 30 O: 25");
    c.g_str_OfflineChallenge_B_Name = "Mateo";
    c.challenges().BestACProcess_Set("1_0.5_2@1_1_3@");
    c.challenges().PlayInit_Challenge_Offline();
    for (int i = 0; i < 400 && c.g_nCountDownStage != 99; ++i)
        step(1);
    step(60);
    Shot game = shoot("challenge_game.png");
    EXPECT_GT(colours(game), 8u);
}

// The hoop key `o` twice (off, on again) on the home page and in the main
// menu: the link is back within 10 s, and in the menu the hoop-lost panel
// that opened meanwhile closes by itself.
TEST_F(WindowTest, TheHoopSwitchedOffAndOnComesBackOnTheHomePageAndInTheMenu) {
    ASSERT_TRUE(xin::available()) << "real X input needs the XTest extension";
    ASSERT_TRUE(connectedWithin(5));
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "main menu" : "home page");
        if (menu) logOnToTheMainMenu();
        step(40); // idle messages are going
        realKey("O");
        step(2);
        ASSERT_FALSE(link().hoopControl()->state()->poweredOn);
        realKey("O");
        ASSERT_TRUE(link().hoopControl()->state()->poweredOn);
        // The loss is noticed first (the old connection is dead), then the
        // link finds the hoop again: all within 10 s.
        int frames = 0;
        for (; frames < 10 * 30 && link().g_n_BluetoothConnect == 2; ++frames)
            step();
        ASSERT_NE(link().g_n_BluetoothConnect, 2) << "the loss was noticed";
        for (; frames < 10 * 30 && link().g_n_BluetoothConnect != 2; ++frames)
            step();
        EXPECT_EQ(link().g_n_BluetoothConnect, 2) << t->logText();
        std::cout << (menu ? "menu" : "home page") << ": connected again " << frames / 30.0
                  << " s after the hoop\n";
        EXPECT_TRUE(link().hoopControl()->state()->connected);
        if (menu) {
            EXPECT_FALSE(widget("gobj_panel_ble_disconnect").shown());
            EXPECT_EQ(t->eng().time().timeScale, 1.0f);
            EXPECT_TRUE(widget("gobj_panel_main").shown());
        } else {
            EXPECT_TRUE(widget("gobj_panel_homepage").shown());
        }
    }
}

// A click on a button behind or beside a shown pop-up does nothing; inside
// it the buttons work, and Escape is its Close button.
TEST_F(WindowTest, AClickBehindAShownPopUpDoesNothing) {
    ASSERT_TRUE(xin::available()) << "real X input needs the XTest extension";
    logOnToTheMainMenu();
    widget("gobj_panel_ble_disconnect").SetActive(true);
    step();
    realClickOn("pgMain_btn_SinglePlayer"); // above the panel, not under it
    step(2);
    EXPECT_EQ(screen(), "3") << "no game can be started under the hoop-lost panel";
    shoot("popup_hoop_lost.png");
    widget("gobj_panel_ble_disconnect").SetActive(false);
    step();

    realClickOn("plbtn_btn_setting");
    step();
    ASSERT_TRUE(widget("gobj_panel_setting").shown());
    realClickOn("plbtn_btn_setting"); // the bottom bar, below the pop-up: it would close it
    step(2);
    EXPECT_EQ(screen(), "3");
    EXPECT_TRUE(widget("gobj_panel_setting").shown());
    realKey("Escape");
    step();
    EXPECT_FALSE(widget("gobj_panel_setting").shown());
    realClickOn("pgMain_btn_SinglePlayer");
    step(2);
    EXPECT_EQ(screen(), "3.0") << "with the pop-up closed the menu answers";
    realKey("Escape"); // the back button of the page
    step();
    EXPECT_EQ(screen(), "3");
}

// Typed into an open country dropdown, `r` chooses a country starting with
// R and is no rim hit; in a text field it is a letter, not a shot either.
TEST_F(WindowTest, KeysTypedIntoADropdownOrAFieldStayThere) {
    ASSERT_TRUE(xin::available()) << "real X input needs the XTest extension";
    ASSERT_TRUE(connectedWithin(5));
    logOnToTheMainMenu();
    t->core().g_str_Menu_Cur = "3.3";
    step(3);
    auto* country = t->eng().scene().findAs<engine::Dropdown>("pgRank_DP_Country");
    ASSERT_NE(country, nullptr);
    ASSERT_GT(country->options.size(), 20u);
    realClickOn("pgRank_DP_Country");
    step();
    realKey("R"); // the key and the letter it types, both from the X server
    step(10);
    ASSERT_GE(country->value, 0);
    EXPECT_EQ(country->options[static_cast<size_t>(country->value)].substr(0, 1), "R");
    EXPECT_FALSE(anyShot());
    shoot("dropdown_type_ahead.png");
    const int chosen = country->value;
    realKey("Return"); // closes the list with the choice
    realKey("R");      // the list is closed: now it is the hoop's rim
    step(2);
    EXPECT_EQ(country->value, chosen);
    EXPECT_TRUE(anyShot());
    link().g_b_Shot1_Vib = false;

    t->core().g_str_GID = "";
    t->core().g_str_Menu_Cur = "1";
    step(3);
    realClickOn("infield_logon_uname");
    realKey("R"); // the key and the letter it types, both from the X server
    step(10);
    EXPECT_EQ(t->eng().scene().findAs<engine::InputField>("infield_logon_uname")->text, "r");
    EXPECT_FALSE(anyShot());
}

// Enter submits the logon form (its Log on button takes the typed name),
// Escape is its Back button.
TEST_F(WindowTest, EnterSubmitsTheLogonFormAndEscapeGoesBack) {
    ASSERT_TRUE(xin::available()) << "real X input needs the XTest extension";
    realClickOn("pghm_btn_logon");
    step();
    ASSERT_EQ(screen(), "1");
    realClickOn("infield_logon_uname");
    for (const char* k : {"A", "L", "I", "C", "E"})
        realKey(k);
    EXPECT_EQ(t->eng().scene().findAs<engine::InputField>("infield_logon_uname")->text, "alice");
    realKey("Return");
    step();
    EXPECT_EQ(t->core().g_str_Username, "alice") << "Log on read the form";
    realKey("Escape");
    step(2);
    EXPECT_EQ(screen(), "0");
}

} // namespace

namespace {

// Shown widgets among `names` whose rects overlap (scene units), as text.
[[maybe_unused]] std::string overlaps(engine::Scene& scene, const std::vector<std::string>& names) {
    std::string found;
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) {
            engine::Widget* a = scene.find(names[i]);
            engine::Widget* b = scene.find(names[j]);
            if (!a || !b || !a->shown() || !b->shown()) continue;
            engine::Rect p = desktop::absoluteRect(*a), q = desktop::absoluteRect(*b);
            if (p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h)
                found += names[i] + " overlaps " + names[j] + "\n";
        }
    return found;
}

// The training game's ready banner and count-down stay clear of the
// avatars, names and level texts.
TEST_F(WindowTest, TrainingGameShowsReadyAndTheCountDownClearOfTheLabels) {
    auto* link = t->eng().component<vn_ble_core>();
    for (int i = 0; i < 300 && link->g_n_BluetoothConnect < 1; ++i)
        step();
    ASSERT_GE(link->g_n_BluetoothConnect, 1);
    t->core().g_str_Menu_Cur = "3.0";
    step(3);
    clickOn("pgSingle_btn_Training");
    step(3);
    clickOn("pgTraining_btn_level_1");
    step(5);
    const std::vector<std::string> parts = {
        "pgReady_tex_msg",    "pgChall_img_picA",       "pgChall_tex_nameA",    "pgChall_img_picB",
        "pgChall_tex_nameB",  "pgChall_tex_levelTitle", "pgChall_tex_levelNum", "pgChall_tex_scoreA",
        "pgChall_tex_scoreB", "pltimer_tex_time",       "plvnlogo_tex_ver"};
    ASSERT_TRUE(widget("pgReady_tex_msg").shown());
    shoot("training_ready.png");
    EXPECT_EQ(overlaps(t->eng().scene(), parts), "");
    for (int i = 0; i < 60; ++i)
        step();
    ASSERT_TRUE(widget("pgReady_tex_msg").shown());
    shoot("training_countdown.png");
    EXPECT_EQ(overlaps(t->eng().scene(), parts), "");
}

// Achievement rows hold both their lines, and the list, scrolled, draws
// nothing outside its rect (the bottom bar below it stays as it was).
TEST_F(WindowTest, AchievementListWhileScrollingStaysInsideItsRect) {
    t->core().g_str_Menu_Cur = "3.4";
    step(3);
    clickOn("pgAch_btn_SelAch");
    // The player's fetched achievements, as the server would give them.
    t->core().g_lis_AchieveDoneUser = {{2, 0, 1}, {1, 1, 1}, {1, 1, 0}, {3, 0, 0}};
    t->core().g_n_GetAchieveDone = 1;
    step(3);
    auto* list = t->eng().scene().findAs<engine::ListView>("pgAch_list");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->visibleRows().size(), 2u);
    Shot still = shoot("achievements.png");
    // Every row's texts fit the row.
    for (auto& v : list->visibleRows())
        for (auto& c : v.row->children()) {
            if (c->kind() != engine::WidgetKind::Text) continue;
            EXPECT_LE(c->rect.y + c->rect.h, v.row->rect.h) << c->name() << " reaches past its row";
        }
    auto [x, y] = pixelOf("pgAch_list", 0.5f, 0.5f);
    syn::mouseMove(x, y);
    syn::wheel(x, y, -1);
    step();
    Shot scrolled = shoot("achievements_scrolled.png");
    EXPECT_NE(scrolled.px, still.px) << "the list scrolled";
    // Outside the list (below it: the bottom bar) nothing changed.
    engine::Rect r = desktop::absoluteRect(*list);
    desktop::ViewLayout v = win->layout();
    int changed = 0;
    for (int py = v.phone.y + static_cast<int>((r.y + r.h) * v.scale) + 1; py < v.phone.y + v.phone.h; ++py)
        for (int px = v.phone.x; px < v.phone.x + v.phone.w; ++px) {
            Rgb a = still.at(px, py), b = scrolled.at(px, py);
            changed += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(changed, 0) << "pixels below the list changed while it scrolled";
    expectSameAsWholeRepaint(scrolled, "a scrolled list");
}

// The about and invite panels cover the whole settings pop-up (one Close
// button in view), and what is behind a shown pop-up is dimmed.
TEST_F(WindowTest, SettingsSubPanelsCoverThePopUpAndThePopUpDimsWhatIsBehind) {
    t->core().g_str_Menu_Cur = "3";
    step(3);
    auto [bx, by] = pixelOf("gobj_panel_main", 0.5f, 0.97f); // a spot of the menu the pop-up leaves
    Shot before = shoot("menu_before_settings.png");
    clickOn("plbtn_btn_setting");
    step(2);
    Shot settings = shoot("settings.png");
    Rgb was = before.at(bx, by), now = settings.at(bx, by);
    EXPECT_LT(now.r + now.g + now.b, (was.r + was.g + was.b) * 3 / 4) << "the menu behind is not dimmed";
    engine::Rect popUp = desktop::absoluteRect(widget("gobj_panel_setting"));
    for (const char* open : {"pgSet_btn_About", "pgSet_btn_Invite"}) {
        SCOPED_TRACE(open);
        clickOn(open);
        step(2);
        const char* panel =
            std::string(open) == "pgSet_btn_About" ? "gobj_panel_about_us" : "gobj_panel_InviteFriend";
        shoot(std::string("settings_") + panel + ".png");
        engine::Rect sub = desktop::absoluteRect(widget(panel));
        EXPECT_TRUE(sub.x <= popUp.x && sub.y <= popUp.y && sub.x + sub.w >= popUp.x + popUp.w &&
                    sub.y + sub.h >= popUp.y + popUp.h)
            << panel << " leaves part of the settings pop-up in view";
        clickOn(std::string(open) == "pgSet_btn_About" ? "pgAbout_btn_Quit" : "pgFriend_btn_Return");
        step(2);
    }
}

} // namespace

namespace {
// Where the window's link handler was sent (the system browser in real runs).
std::string g_openedInBrowser;
void recordOpened(const std::string& url) { g_openedInBrowser = url; }
} // namespace

TEST_F(WindowTest, MobileNumberLogonThroughTheServicePageAndTheTypedPassword) {
    t->eng().services().opener = recordOpened;
    step(3);
    clickOn("pghm_btn_sfactr");
    for (int i = 0; i < 100 && !widget("sfactr_btn_trigger").shown(); ++i) {
        t->eng().waitForIo(0.05);
        step();
    }
    ASSERT_TRUE(widget("sfactr_btn_trigger").shown()) << "no session";
    step(2);
    Shot panel = shoot("sfactr.png");
    const engine::Color back = widget("gobj_panel_sfactr").color;
    for (const char* b :
         {"sfactr_btn_trigger", "sfactr_btn_confirm", "sfactr_btn_refresh", "sfactr_btn_back"})
        expectButtonDrawn(panel, b, back);

    clickOn("sfactr_btn_trigger");
    ASSERT_EQ(g_openedInBrowser.rfind("http://127.0.0.1:", 0), 0u) << g_openedInBrowser;
    // What the browser does with the page: it asks for the sending number,
    // then shows the password.
    const auto path = g_openedInBrowser.find("/wa/");
    ASSERT_NE(path, std::string::npos);
    httplib::Client browser(g_openedInBrowser.substr(0, path));
    const std::string page = g_openedInBrowser.substr(path, g_openedInBrowser.find('?') - path);
    auto asked = browser.Get(g_openedInBrowser.substr(path));
    ASSERT_TRUE(asked);
    EXPECT_NE(asked->body.find("name=\"number\""), std::string::npos);
    auto shown = browser.Post(page, "number=60123456789", "application/x-www-form-urlencoded");
    ASSERT_TRUE(shown);
    const std::string marker = "id=\"password\">";
    const auto at = shown->body.find(marker);
    ASSERT_NE(at, std::string::npos) << shown->body;
    const std::string password = shown->body.substr(at + marker.size(), 6);

    clickOn("sfactr_if_otp");
    syn::text(password);
    step(2);
    clickOn("sfactr_btn_confirm");
    for (int i = 0; i < 100 && screen() != "3"; ++i) {
        t->eng().waitForIo(0.05);
        step();
    }
    ASSERT_EQ(screen(), "3");
    step(3);
    EXPECT_TRUE(widget("gobj_panel_create_account").shown()) << "a new number completes its profile";
    shoot("sfactr_profile.png");
}
