// Pointer, wheel and keyboard input reaching the widgets of a small scene.
#include "frontend/desktop/input_router.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

using desktop::InputRouter;

// Records every handler call of the scene below.
struct Recorder : engine::Component {
    std::vector<std::string> calls;
    std::string_view typeName() const override { return "Recorder"; }
    void RegisterHandlers(engine::Handlers& h) override {
        for (const char* name : {"onGo", "onRow", "onName", "onPick", "onSwitch", "onCovered", "onSubmit",
                                 "onBack", "onClose", "onSend"}) {
            h.add(name, [this, name](const engine::Event& e) {
                std::string c = name;
                if (e.row >= 0) c += " row=" + std::to_string(e.row);
                if (std::string_view(name) == "onName") c += " text=" + e.text;
                if (std::string_view(name) == "onPick") c += " index=" + std::to_string(e.index);
                if (std::string_view(name) == "onSwitch") c += e.on ? " on" : " off";
                calls.push_back(c);
            });
        }
    }
};

constexpr const char* kScene = R"({"widgets": [
  {"type": "panel", "name": "Page", "rect": [0, 0, 720, 1280], "color": "#10243CFF", "children": [
    {"type": "button", "name": "Go", "rect": [100, 100, 200, 80], "handler": "onGo"},
    {"type": "button", "name": "Off", "rect": [400, 100, 200, 80], "handler": "onGo", "interactable": false},
    {"type": "button", "name": "Covered", "rect": [100, 900, 200, 80], "handler": "onCovered"},
    {"type": "input", "name": "Name", "rect": [100, 200, 400, 80], "handler": "onName", "limit": 4},
    {"type": "input", "name": "Pass", "rect": [100, 300, 400, 80], "password": true},
    {"type": "button", "name": "Submit", "rect": [520, 200, 180, 80], "handler": "onSubmit"},
    {"type": "button", "name": "Back", "label": "Back", "rect": [0, 1180, 150, 100], "handler": "onBack"},
    {"type": "dropdown", "name": "Country", "rect": [520, 400, 190, 60], "handler": "onPick",
     "options": ["Austria", "Belgium", "Brazil", "Canada", "Chile", "China", "Denmark", "Egypt", "France",
                 "Germany", "Ghana", "India", "Japan", "Kenya", "Mexico", "Norway", "Peru", "Romania", "Spain",
                 "Uganda"]},
    {"type": "dropdown", "name": "Pick", "rect": [100, 400, 400, 60], "handler": "onPick",
     "options": ["a", "b", "c"]},
    {"type": "toggle", "name": "Switch", "rect": [100, 480, 300, 60], "handler": "onSwitch"},
    {"type": "list", "name": "List", "rect": [0, 560, 720, 300], "rowHeight": 100,
     "template": {"type": "panel", "name": "Row", "rect": [0, 0, 720, 100], "children": [
       {"type": "button", "name": "RowBtn", "rect": [20, 10, 300, 80], "handler": "onRow"}]}}
  ]},
  {"type": "panel", "name": "Popup", "rect": [60, 850, 600, 200], "color": "#1C3A5CFF", "active": false,
   "children": [
    {"type": "button", "name": "Close", "label": "Close", "rect": [20, 20, 200, 80], "handler": "onClose"},
    {"type": "input", "name": "Code", "rect": [240, 20, 200, 80]},
    {"type": "button", "name": "Send", "rect": [460, 20, 120, 80], "handler": "onSend"}]}
]})";

struct RouterTest : ::testing::Test {
    enginetest::TestEngine t;
    Recorder* rec = nullptr;
    InputRouter in{t.eng};

    void SetUp() override {
        rec = &t.eng.addComponent<Recorder>();
        std::vector<std::string> errors;
        ASSERT_TRUE(t.eng.startWithScene(enginetest::sceneOf(kScene), &errors)) << errors.front();
        list().Insert(10);
    }
    engine::ListView& list() { return *t.eng.scene().findAs<engine::ListView>("List"); }
    void click(float x, float y) {
        in.pointerDown(x, y);
        in.pointerUp(x, y);
    }
};

TEST_F(RouterTest, ClicksFireOnlyShownInteractableUncoveredButtons) {
    click(150, 140); // Go
    in.pointerDown(150, 140);
    in.pointerUp(600, 700); // released elsewhere: no click
    click(450, 140);        // not interactable
    t.eng.scene().find("Go")->SetActive(false);
    click(150, 140); // hidden
    click(150, 940); // Covered, while no pop-up is shown
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"onGo", "onCovered"}));
}

// A shown pop-up takes every click, wheel and key: nothing behind it or
// beside it responds, and what it holds works as usual.
TEST_F(RouterTest, AShownPopUpTakesEveryClickAndKey) {
    click(200, 240); // Name has the focus when the pop-up opens
    ASSERT_NE(in.focused(), nullptr);
    t.eng.scene().find("Popup")->SetActive(true);
    EXPECT_EQ(in.popup(), t.eng.scene().find("Popup"));
    EXPECT_FALSE(in.textInput("x")) << "the field behind lost the focus";
    EXPECT_EQ(t.eng.scene().findAs<engine::InputField>("Name")->text, "");
    rec->calls.clear();
    click(150, 970); // Covered, beneath the pop-up
    click(150, 140); // Go, beside it
    click(200, 430); // the dropdown
    click(40, 1230); // Back
    in.wheel(150, 700, -2);
    EXPECT_FLOAT_EQ(list().scrollOffset(), 0);
    EXPECT_EQ(in.openDropdown(), nullptr);
    EXPECT_TRUE(rec->calls.empty());
    // Tab and Enter stay inside the pop-up; Escape is its Close button.
    click(400, 910); // Code
    ASSERT_EQ(in.focused(), t.eng.scene().find("Code"));
    EXPECT_TRUE(in.key(desktop::UiKey::Tab));
    EXPECT_EQ(in.focused(), t.eng.scene().find("Code"));
    in.textInput("42");
    EXPECT_TRUE(in.key(desktop::UiKey::Enter));
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"onSend"}));
    EXPECT_TRUE(in.key(desktop::UiKey::Escape));
    click(150, 910); // Close, inside
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"onSend", "onClose", "onClose"}));
    // Closed: the page behind is reachable again.
    t.eng.scene().find("Popup")->SetActive(false);
    EXPECT_EQ(in.popup(), nullptr);
    click(150, 940);
    EXPECT_EQ(rec->calls.back(), "onCovered");
}

// Enter ends the edit and presses the form's main button (the first after
// its last field); Escape ends an edit, closes an open list, or else is the
// back button.
TEST_F(RouterTest, EnterSubmitsTheFormAndEscapeIsTheBackButton) {
    click(200, 240);
    in.textInput("al");
    EXPECT_TRUE(in.takesKeys());
    EXPECT_TRUE(in.key(desktop::UiKey::Enter));
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"onName text=al", "onSubmit"}));
    EXPECT_FALSE(in.takesKeys());
    EXPECT_TRUE(in.key(desktop::UiKey::Enter)) << "also without a field in edit";
    EXPECT_EQ(rec->calls.back(), "onSubmit");

    rec->calls.clear();
    click(200, 240);
    EXPECT_TRUE(in.key(desktop::UiKey::Escape));
    EXPECT_EQ(in.focused(), nullptr);
    click(200, 430);
    EXPECT_TRUE(in.key(desktop::UiKey::Escape));
    EXPECT_EQ(in.openDropdown(), nullptr);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"onName text=al"}));
    EXPECT_TRUE(in.key(desktop::UiKey::Escape));
    EXPECT_EQ(rec->calls.back(), "onBack");

    // Without a back button in view, or a form, the keys are not taken.
    t.eng.scene().find("Back")->SetActive(false);
    t.eng.scene().find("Name")->SetActive(false);
    t.eng.scene().find("Pass")->SetActive(false);
    rec->calls.clear();
    EXPECT_FALSE(in.key(desktop::UiKey::Escape));
    EXPECT_FALSE(in.key(desktop::UiKey::Enter));
    EXPECT_FALSE(in.key(desktop::UiKey::Other));
    EXPECT_TRUE(rec->calls.empty());
}

// An open dropdown takes the letters: the first letters select (the same
// letter again moves on among the options that start with it), the arrows
// move the choice, and a wheel notch turns a page of options.
TEST_F(RouterTest, DropdownTypeAheadArrowsAndPagesByTheWheel) {
    auto* country = t.eng.scene().findAs<engine::Dropdown>("Country");
    click(600, 430);
    ASSERT_EQ(in.openDropdown(), country);
    EXPECT_TRUE(in.takesKeys());
    auto choose = [&](const char* text, double after) {
        t.clock.advance(after);
        EXPECT_TRUE(in.textInput(text));
        return country->options[static_cast<size_t>(country->value)];
    };
    EXPECT_EQ(choose("c", 0), "Canada");
    EXPECT_EQ(choose("c", 0.2), "Chile");
    EXPECT_EQ(choose("C", 0.2), "China");
    EXPECT_EQ(choose("c", 0.2), "Canada");
    EXPECT_EQ(choose("h", 0.3), "Chile"); // "ch" from Canada on
    EXPECT_EQ(choose("i", 0.3), "Chile"); // "chi" still fits
    EXPECT_EQ(choose("n", 0.3), "China");
    EXPECT_EQ(choose("g", 1.5), "Germany"); // after the pause a new prefix
    EXPECT_EQ(choose("x", 2), "Germany");   // nothing starts with it
    EXPECT_EQ(in.openDropdown(), country) << "the list stays open";
    EXPECT_EQ(rec->calls.size(), 7u) << "each new choice runs the handler once";
    EXPECT_EQ(rec->calls.back(), "onPick index=9");

    in.key(desktop::UiKey::Down);
    EXPECT_EQ(country->value, 10);
    in.key(desktop::UiKey::Up);
    in.key(desktop::UiKey::Up);
    EXPECT_EQ(country->value, 8);

    desktop::OptionList o = in.optionList();
    EXPECT_EQ(o.visible, 8);
    EXPECT_LE(o.first, 8);
    EXPECT_GT(o.first + o.visible, 8) << "the choice is in view";
    in.wheel(o.rect.x + 5, o.rect.y + 5, 10); // to the top
    EXPECT_EQ(in.optionList().first, 0);
    in.wheel(o.rect.x + 5, o.rect.y + 5, -1);
    EXPECT_EQ(in.optionList().first, 8) << "one notch, one page";
    in.wheel(o.rect.x + 5, o.rect.y + 5, -1);
    EXPECT_EQ(in.optionList().first, 12) << "the last page";

    EXPECT_TRUE(in.key(desktop::UiKey::Enter));
    EXPECT_EQ(in.openDropdown(), nullptr);
    EXPECT_EQ(country->value, 8);
}

TEST_F(RouterTest, ListRowsClickWithTheirIndexAndScrollByDragAndWheel) {
    click(50 + 100, 560 + 100 + 50); // second row's button
    ASSERT_EQ(rec->calls, (std::vector<std::string>{"onRow row=1"}));

    in.pointerDown(150, 800);
    in.pointerMove(150, 780);
    EXPECT_TRUE(list().isDragging);
    in.pointerMove(150, 650); // dragged up by 150
    EXPECT_FLOAT_EQ(list().scrollOffset(), 150);
    in.pointerUp(150, 650);
    EXPECT_FALSE(list().isDragging);
    EXPECT_EQ(rec->calls.size(), 1u) << "a drag is not a click";

    in.pointerDown(150, 700);
    in.pointerMove(150, -5000); // far past the end: clamped to the last row
    in.pointerUp(150, -5000);
    EXPECT_FLOAT_EQ(list().scrollOffset(), 10 * 100 - 300);

    in.wheel(150, 700, 2); // two notches towards the top
    EXPECT_FLOAT_EQ(list().scrollOffset(), 700 - 2 * InputRouter::kWheelStep);
    in.wheel(150, 100, 5); // not over the list
    EXPECT_FLOAT_EQ(list().scrollOffset(), 700 - 2 * InputRouter::kWheelStep);

    // After scrolling, the row under the pointer is the one clicked.
    list().SetScrollOffset(250);
    click(150, 560 + 90); // row 3 spans 300..400 of the list, shown at 50..150
    EXPECT_EQ(rec->calls.back(), "onRow row=3");
}

TEST_F(RouterTest, InputFieldsTakeFocusTextAndEndEditingWithTheirText) {
    auto* name = t.eng.scene().findAs<engine::InputField>("Name");
    EXPECT_FALSE(in.textInput("x")) << "no field has focus";
    click(200, 240);
    ASSERT_EQ(in.focused(), name);
    in.textInput("h\xC3\xA9");
    in.textInput("llo"); // limit of 4 units
    EXPECT_EQ(name->text, "h\xC3\xA9ll");
    in.backspace();
    in.backspace();
    EXPECT_EQ(name->text, "h\xC3\xA9");
    in.backspace(); // removes the two-byte character whole
    EXPECT_EQ(name->text, "h");
    EXPECT_TRUE(rec->calls.empty());
    in.submit();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"onName text=h"}));
    EXPECT_EQ(in.focused(), nullptr);

    // Pressing elsewhere ends editing too; Tab moves to the next field.
    click(200, 240);
    in.focusNext();
    EXPECT_EQ(in.focused(), t.eng.scene().find("Pass"));
    EXPECT_EQ(rec->calls.size(), 2u);
    in.textInput("s\xC3\xA9\xF0\x9F\x8F\x80");
    EXPECT_EQ(desktop::displayedText(*in.focused()), "***");
    click(600, 1200);
    EXPECT_EQ(in.focused(), nullptr);
}

TEST_F(RouterTest, DropdownOpensChoosesAndClosesOnAPressOutside) {
    auto* pick = t.eng.scene().findAs<engine::Dropdown>("Pick");
    click(200, 430);
    ASSERT_EQ(in.openDropdown(), pick);
    desktop::OptionList o = in.optionList();
    EXPECT_EQ(o.visible, 3);
    EXPECT_GE(o.rect.y, 460) << "below the dropdown";
    click(200, o.rect.y + 2.5f * o.rowHeight);
    EXPECT_EQ(pick->value, 2);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"onPick index=2"}));
    EXPECT_EQ(in.openDropdown(), nullptr);

    click(200, 430);
    click(150, 140); // outside the list: closes it, and the press goes no further
    EXPECT_EQ(in.openDropdown(), nullptr);
    EXPECT_EQ(rec->calls.size(), 1u);
    EXPECT_EQ(pick->value, 2);
}

TEST_F(RouterTest, ToggleFlipsAndReportsItsState) {
    click(150, 510);
    click(150, 510);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"onSwitch on", "onSwitch off"}));
}

TEST_F(RouterTest, DropsFocusAndOpenListsOfWidgetsThatAreHidden) {
    click(200, 240);
    ASSERT_NE(in.focused(), nullptr);
    t.eng.scene().find("Name")->SetActive(false);
    EXPECT_FALSE(in.textInput("x"));
    EXPECT_EQ(in.focused(), nullptr);
    click(200, 430);
    t.eng.scene().find("Page")->SetActive(false);
    in.sync();
    EXPECT_EQ(in.openDropdown(), nullptr);
}

TEST(RouterReload, ForgetsEveryWidgetOfTheSceneBeforeAReload) {
    enginetest::TempDir dir;
    enginetest::TestEngine t;
    t.eng.addComponent<Recorder>();
    std::vector<std::string> errors;
    ASSERT_TRUE(t.eng.start(dir.write("scene.json", kScene), &errors));
    InputRouter in(t.eng);
    in.pointerDown(200, 240);
    in.pointerUp(200, 240);
    ASSERT_NE(in.focused(), nullptr);
    t.eng.services().ReloadScene();
    t.frames(1);
    in.sync();
    EXPECT_EQ(in.focused(), nullptr);
    EXPECT_FALSE(in.textInput("x"));
}

} // namespace
