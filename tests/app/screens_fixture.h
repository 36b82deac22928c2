// A started app on the home page with helpers to drive its widgets the way
// the headless runner does: press a button, type, choose an option.
#pragma once

#include "app_fixture.h"
#include "engine/engine.h"
#include "engine/widgets.h"

struct ScreensApp : TestApp {
    explicit ScreensApp(const std::filesystem::path& dir,
                        const std::function<void(HoopAppOptions&)>& adjust = {})
        : TestApp(dir, 7, adjust) {
        ok = start();
        if (ok) frames(1);
    }
    template <class T = engine::Widget> T* w(const std::string& name) {
        auto* found = eng().scene().findAs<T>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void press(const std::string& name) {
        auto* b = w<engine::Button>(name);
        ASSERT_NE(b, nullptr);
        engine::Event ev;
        ASSERT_TRUE(eng().fire(*b, ev)) << name << " has no handler";
    }
    void type(const std::string& name, const std::string& text) { w<engine::InputField>(name)->text = text; }
    void choose(const std::string& name, int option) {
        auto* d = w<engine::Dropdown>(name);
        d->value = option;
        engine::Event ev;
        ev.index = option;
        eng().fire(*d, ev);
    }
    std::string text(const std::string& name) { return w<engine::Text>(name)->text; }
    engine::Color color(const std::string& name) { return w(name)->color; }

    bool ok = false;
};

// A test on a fresh app of its own: `t` drives it, `c` is its vn_core.
class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(t.ok) << (t.errors.empty() ? "" : t.errors.front()); }

    TempDir dir;
    ScreensApp t{dir.path()};
    vn_core& c = t.core();
};
