// Start-up binding between the scene and the components, both ways, and the
// scene reload that rebuilds the widgets and restarts the components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using namespace engine;
using enginetest::sceneOf;
using enginetest::TestEngine;

// Both parts must be in the same line, in either order. Found in two different lines they do not
// count, so a message that names only half of the mismatch is not enough.
bool hasLine(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
    for (auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

// Binds the widgets and registers the handlers it is told to.
struct Binder : Component {
    std::string_view typeName() const override { return "Binder"; }
    std::vector<std::string> texts, buttons, handlers;
    std::vector<Text*> boundTexts;
    int starts = 0;
    void Bind(SceneBinder& b) override {
        // The vector gets its full size first, since bind is given a reference to an element and
        // growing the vector later would move the elements. It also clears pointers from an
        // earlier binding.
        boundTexts.assign(texts.size(), nullptr);
        for (size_t i = 0; i < texts.size(); ++i)
            b.bind(boundTexts[i], texts[i]);
        for (auto& name : buttons) {
            // The pointer is not kept. What counts is whether the name leads to a widget and
            // whether that widget is a button.
            Button* btn = nullptr;
            b.bind(btn, name);
        }
    }
    void RegisterHandlers(Handlers& h) override {
        // The handlers do nothing, because only their names are compared with those in the scene.
        for (auto& name : handlers)
            h.add(name, [](const Event&) {});
    }
    void Start() override { ++starts; }
};

// The scene names two handlers, OnGo on a plain button and OnRowPick inside the row template of
// the list. A component that registers exactly these two and binds nothing else fits it.
constexpr const char* kScene = R"({"widgets": [
  {"type": "panel", "name": "Main", "children": [
    {"type": "text", "name": "Title"},
    {"type": "button", "name": "Go", "handler": "OnGo"},
    {"type": "list", "name": "Rows", "template": {"type": "panel", "name": "Row", "children": [
      {"type": "button", "name": "Pick", "handler": "OnRowPick"}]}}]}]})";

TEST(Binding, MatchingSceneAndComponentsStart) {
    TestEngine t;
    auto& c = t.eng.addComponent<Binder>();
    c.texts = {"Title"};
    c.buttons = {"Go"};
    c.handlers = {"OnGo", "OnRowPick"}; // a handler used only by a row template counts
    std::vector<std::string> errors;
    ASSERT_TRUE(t.eng.startWithScene(sceneOf(kScene), &errors)) << errors.front();
    EXPECT_TRUE(t.eng.started());
    EXPECT_EQ(c.starts, 1);
    EXPECT_EQ(c.boundTexts[0], t.eng.scene().find("Title"));
}

TEST(Binding, EveryMismatchFailsStartUpWithALineNamingIt) {
    struct Case {
        std::vector<std::string> texts, buttons, handlers;
        std::string a, b; // the failing line holds both
    };
    // Each row has one fault and is right in everything else, which is why exactly one error is
    // expected. The check runs both ways: a handler the scene names must be registered, and a
    // registered handler must be named by the scene.
    const Case cases[] = {
        {{}, {}, {"OnRowPick"}, "\"Go\"", "\"OnGo\""},   // the scene names a handler nobody registered
        {{}, {}, {"OnGo"}, "\"Pick\"", "\"OnRowPick\""}, // ... inside a row template too
        {{}, {}, {"OnGo", "OnRowPick", "OnExtra"}, "\"OnExtra\"", "not called"}, // nobody calls it
        {{"Subtitle"}, {}, {"OnGo", "OnRowPick"}, "lacks", "\"Subtitle\""},      // no such widget
        {{"Go"}, {}, {"OnGo", "OnRowPick"}, "\"Go\"", "button"},                 // wrong kind
        {{}, {"Title"}, {"OnGo", "OnRowPick"}, "\"Title\"", "text"},             // wrong kind
        {{}, {"Pick"}, {"OnGo", "OnRowPick"}, "lacks", "\"Pick\""},              // templates are not bindable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " " + c.b);
        TestEngine t;
        auto& comp = t.eng.addComponent<Binder>();
        comp.texts = c.texts;
        comp.buttons = c.buttons;
        comp.handlers = c.handlers;
        std::vector<std::string> errors;
        EXPECT_FALSE(t.eng.startWithScene(sceneOf(kScene), &errors));
        EXPECT_FALSE(t.eng.started());
        // The mismatch is found before any component starts, so Start can rely on its widgets
        // being bound.
        EXPECT_EQ(comp.starts, 0);
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_TRUE(hasLine(errors, c.a, c.b)) << (errors.empty() ? "" : errors.front());
        // The same line must also be in the engine's log, for callers that pass no error list.
        EXPECT_TRUE(hasLine(t.eng.log().takeNew(), c.a, c.b));
    }
}

TEST(Binding, StartFromAFileReportsAnUnreadableScene) {
    TestEngine t;
    std::vector<std::string> errors;
    EXPECT_FALSE(t.eng.start("/nonexistent/scene.json", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nonexistent/scene.json"), std::string::npos);
}

// Class-level state survives a reload; instance state goes back to its
// constructor values and Start runs again.
struct Stateful : Component {
    std::string_view typeName() const override { return "Stateful"; }
    // Holding the instance state in one struct lets the reset replace it in a single assignment,
    // so a field added here later goes back to its initial value as well.
    struct Instance {
        int clicks = 0;
    };
    int classLevelLoads = 0;
    Instance inst;
    Text* title = nullptr;
    int resets = 0;
    int guardsDestroyed = 0;
    std::vector<std::string> titlesAtStart;

    // Lives inside the waiting routine and counts its own destruction. The count goes up only when
    // the routine's frame is destroyed, which shows that a reload really ends it.
    struct Guard {
        int* n;
        ~Guard() { ++*n; }
    };
    static Routine longWait(int* destroyed) {
        Guard g{destroyed};
        // Far longer than the test runs, so the routine cannot finish by itself and raise the
        // count that way.
        co_await WaitSeconds{1000};
    }

    void Bind(SceneBinder& b) override { b.bind(title, "Title"); }
    void RegisterHandlers(Handlers& h) override {
        // Reads inst at the time of the click, so after a reset the clicks are counted from 0
        // again.
        h.add("OnGo", [this](const Event&) { ++inst.clicks; });
    }
    void Start() override {
        ++classLevelLoads;
        // Uses title without a check, which requires Bind to have run before Start, at the first
        // start as well as after a reload.
        titlesAtStart.push_back(title->text);
        engine().StartCoroutine(longWait(&guardsDestroyed));
    }
    void ResetInstanceState() override {
        ++resets;
        // The counters outside Instance are kept on purpose, since they have to add up across the
        // reload. title is not touched either; it is bound anew.
        inst = Instance{};
    }
};

constexpr const char* kReloadScene = R"({"widgets": [
  {"type": "text", "name": "Title", "text": "%s"},
  {"type": "button", "name": "Go", "handler": "OnGo"}]})";

std::string reloadScene(const std::string& title) {
    std::string s = kReloadScene;
    // Replaces the two characters "%s" by hand; the scene text is never used as a format string.
    s.replace(s.find("%s"), 2, title);
    return s;
}

TEST(Binding, ReloadRebuildsWidgetsFromTheFileAndRestartsComponents) {
    enginetest::TempDir dir;
    auto file = dir.write("scene.json", reloadScene("first"));
    TestEngine t;
    auto& c = t.eng.addComponent<Stateful>();
    std::vector<std::string> errors;
    ASSERT_TRUE(t.eng.start(file, &errors)) << errors.front();
    Text* before = c.title;
    t.eng.fire(*t.eng.scene().find("Go"), {});
    t.eng.fire(*t.eng.scene().find("Go"), {});
    // Changes only the widget and not the file. The reload must take its text from the file, so
    // this one is not seen again.
    before->text = "changed at run time";
    t.frames(2);
    EXPECT_EQ(c.inst.clicks, 2);
    EXPECT_EQ(t.eng.routines().running(), 1u);

    // The file is rewritten before the reload is asked for, so the new title shows that it was
    // read again and not kept from the first start.
    dir.write("scene.json", reloadScene("second"));
    t.eng.services().ReloadScene();
    EXPECT_EQ(c.resets, 0); // the reload waits for the end of the frame
    t.frames(1);
    EXPECT_EQ(c.resets, 1);
    EXPECT_EQ(c.inst.clicks, 0);
    // The count goes on from 1 to 2 while the clicks fall back to 0: the component object is the
    // same one, started a second time.
    EXPECT_EQ(c.classLevelLoads, 2);
    EXPECT_EQ(c.titlesAtStart, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(c.title, t.eng.scene().find("Title"));
    EXPECT_EQ(c.guardsDestroyed, 1); // the old routine was stopped
    // One routine again and not two: the first was destroyed and the second Start began its own.
    // Without the stop, each reload would leave one more waiting.
    EXPECT_EQ(t.eng.routines().running(), 1u);
    t.eng.fire(*t.eng.scene().find("Go"), {});
    EXPECT_EQ(c.inst.clicks, 1); // handlers are bound to the new widgets
    EXPECT_FALSE(t.eng.services().quitRequested());
}

TEST(Binding, AReloadThatNoLongerBindsQuits) {
    enginetest::TempDir dir;
    auto file = dir.write("scene.json", reloadScene("first"));
    TestEngine t;
    t.eng.addComponent<Stateful>();
    ASSERT_TRUE(t.eng.start(file, nullptr));
    // Title is missing now while the component still binds it. The button stays, so OnGo fits and
    // the missing text is the only fault.
    dir.write("scene.json", R"({"widgets": [{"type": "button", "name": "Go", "handler": "OnGo"}]})");
    t.eng.services().ReloadScene();
    t.frames(1);
    // ReloadScene returns nothing that is checked here, so a failed binding is reported by the
    // quit request and the log line, after the frame in which the reload is carried out.
    EXPECT_TRUE(t.eng.services().quitRequested());
    EXPECT_TRUE(hasLine(t.eng.log().takeNew(), "lacks", "\"Title\""));
}

} // namespace
