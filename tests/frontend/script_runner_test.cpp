// The script runner's reading commands on a whole app: comparisons by the
// field's type, texts with line breaks, colours, pictures, help and quit.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/engine.h"
#include "frontend/headless/script_runner.h"
#include "tests/app/app_fixture.h"

namespace {

// Feeds single script lines to a ScriptRunner and captures what it prints, so a test can check
// both the returned status and the exact text. It drives the TestApp's own app and clock, so the
// TestApp has to outlive it.
struct Runner {
    explicit Runner(TestApp& t) : runner(*t.app, &t.clock, out, err) {}
    // The status of one line; its output and errors are kept.
    headless::Status line(const std::string& l) { return runner.runLine(l, 1); }
    // Empties the stream after copying it, so the next call returns only what later commands
    // printed. Nothing clears err, which gathers messages over the whole test; checks on it
    // therefore search for a part instead of comparing the whole.
    std::string takeOut() {
        std::string s = out.str();
        out.str("");
        return s;
    }
    // Declared before runner because members are built in this order: both streams exist when
    // runner's constructor receives them, and they are destroyed after it.
    std::ostringstream out, err;
    headless::ScriptRunner runner;
};

using headless::Status;

// Starts a whole app in a temporary folder for each test, so fields, widgets and rows changed by
// one test don't reach the next.
struct ScriptReading : ::testing::Test {
    void SetUp() override {
        t = std::make_unique<TestApp>(dir.path());
        ASSERT_TRUE(t->start());
        // The Time.frameCount >= 2 case relies on frames having run before the first script line.
        t->frames(2);
        r = std::make_unique<Runner>(*t);
    }
    // Returns the first widget of type T, in the scene's order, that passes the predicate, or
    // nullptr if there is none. Row templates are skipped. A lambda gives the compiler nothing to
    // deduce T from, so callers must name it.
    template <class T> T* first(const std::function<bool(T&)>& fits) {
        for (auto* w : t->eng().scene().all())
            if (auto* x = dynamic_cast<T*>(w); x && !w->isTemplate && fits(*x)) return x;
        return nullptr;
    }
    // Destroyed in reverse order: the runner goes before the app it refers to, and the app before
    // its folder.
    TempDir dir;
    std::unique_ptr<TestApp> t;
    std::unique_ptr<Runner> r;
};

// The pairs are chosen so that the two ways of comparing disagree. "3.20" and 3.2 are equal as
// numbers but differ as texts, while a game mode of -1 equals -1.0 only as a number. A wait-until
// whose condition stays false ends as a failed expectation once its time is up.
TEST_F(ScriptReading, ExpectComparesTextFieldsAsTextsAndNumberFieldsAsNumbers) {
    struct Case {
        const char* set; // the screen code, a text field
        const char* line;
        Status want;
    } cases[] = {
        {"3.20", "expect vn_core.g_str_Menu_Cur == 3.2", Status::ExpectationFailed},
        {"3.20", "expect vn_core.g_str_Menu_Cur == 3.20", Status::Ok},
        {"3", "expect vn_core.g_str_Menu_Cur == 3.0", Status::ExpectationFailed},
        {"3", "expect vn_core.g_str_Menu_Cur != 3.0", Status::Ok},
        {"10", "expect vn_core.g_str_Menu_Cur < 9", Status::Ok}, // "10" sorts before "9"
        {"3", "expect vn_core.g_n_GameMode == -1.0", Status::Ok},
        {"3", "expect vn_core.g_n_GameMode < 0.5", Status::Ok},
        {"3", "expect Time.frameCount >= 2", Status::Ok},
        {"3.20", "wait-until 0.1 vn_core.g_str_Menu_Cur == 3.2", Status::ExpectationFailed},
    };
    for (const auto& c : cases) {
        t->core().g_str_Menu_Cur = c.set;
        EXPECT_EQ(r->line(c.line), c.want) << c.set << ": " << c.line;
    }
}

TEST_F(ScriptReading, TextsShowAndTakeLineBreaksAsBackslashN) {
    auto* text = first<engine::Text>([](engine::Text&) { return true; });
    ASSERT_NE(text, nullptr);
    const std::string name = text->name();
    // A real line break is stored here; the script side writes it as the two characters backslash
    // and n, which keeps each value on one line.
    text->text = "Stage 2\nTarget 40";
    EXPECT_EQ(r->line("text " + name), Status::Ok);
    EXPECT_EQ(r->takeOut(), name + "=\"Stage 2\\nTarget 40\"\n");
    EXPECT_EQ(r->line("expect-text " + name + " Stage 2\\nTarget 40"), Status::Ok);
    EXPECT_EQ(r->line("expect-text " + name + " Stage 2 Target 40"), Status::ExpectationFailed);
    EXPECT_NE(r->err.str().find("actual \"Stage 2\\nTarget 40\""), std::string::npos) << r->err.str();
}

TEST_F(ScriptReading, ColorPrintsHexAndExpectColorTakesHexOrTheOldNames) {
    auto* text = first<engine::Text>([](engine::Text&) { return true; });
    ASSERT_NE(text, nullptr);
    const std::string name = text->name();
    // Channels are scaled to 255 and rounded: 0.5 gives 127.5, printed as 80, and 0.25 gives
    // 63.75, printed as 40.
    text->color = {1, 0.5f, 0, 0.25f};
    EXPECT_EQ(r->line("color " + name), Status::Ok);
    EXPECT_EQ(r->takeOut(), name + "=#FF800040\n");
    // A well-formed colour that differs is a failed expectation, whereas a wrong digit count, a
    // non-hex digit or an unknown name is malformed whatever colour the widget has.
    struct Case {
        engine::Color color;
        const char* want;
        Status status;
    } cases[] = {
        {{1, 0.5f, 0, 0.25f}, "#FF800040", Status::Ok},
        {{1, 0.5f, 0, 0.25f}, "#ff800040", Status::Ok},
        {{1, 0.5f, 0, 0.25f}, "#FF8000", Status::ExpectationFailed}, // #RRGGBB is opaque
        {{1, 0.5f, 0, 1}, "#FF8000", Status::Ok},
        {engine::Color::yellow(), "yellow", Status::Ok},
        {engine::Color::yellow(), "#FFEB04FF", Status::Ok},
        {engine::Color::black(), "yellow", Status::ExpectationFailed},
        {engine::Color::black(), "#00000", Status::Malformed},
        {engine::Color::black(), "#0000GG", Status::Malformed},
        {engine::Color::black(), "purple", Status::Malformed},
    };
    for (const auto& c : cases) {
        text->color = c.color;
        EXPECT_EQ(r->line("expect-color " + name + " " + c.want), c.status) << c.want;
    }
    EXPECT_EQ(r->line("expect-color no_such_widget #000000FF"), Status::Malformed);
}

TEST_F(ScriptReading, ImagePrintsTheSpriteNameOrAMarkerForARunTimePicture) {
    // Needs an image with a sprite name and no texture, so that the first print can only come from
    // the name.
    auto* img = first<engine::Image>([](engine::Image& i) { return !i.sprite.empty() && !i.texture; });
    ASSERT_NE(img, nullptr);
    const std::string name = img->name();
    EXPECT_EQ(r->line("image " + name), Status::Ok);
    EXPECT_EQ(r->takeOut(), name + "=\"" + img->sprite + "\"\n");

    auto photo = std::make_shared<engine::Sprite>();
    photo->width = 64;
    photo->height = 48;
    // The sprite name stays set, so the next print shows that a texture takes precedence over it.
    img->texture = photo;
    EXPECT_EQ(r->line("image " + name), Status::Ok);
    EXPECT_EQ(r->takeOut(), name + "=\"<run-time picture 64x48>\"\n");

    auto* text = first<engine::Text>([](engine::Text&) { return true; });
    EXPECT_EQ(r->line("image " + text->name()), Status::Malformed) << "a text shows no picture";
}

TEST_F(ScriptReading, HelpListsTheCommandsAndQuitEndsTheScript) {
    EXPECT_EQ(r->line("help"), Status::Ok);
    std::string help = r->takeOut();
    for (const char* c : {"frames N", "expect-color NAME", "image NAME", "color NAME", "quit"})
        EXPECT_NE(help.find(c), std::string::npos) << c;
    EXPECT_NE(help.find("components: "), std::string::npos) << "and the components' own commands";

    // Quit has to stop both later lines: frames 5 would raise the count by six in all instead of
    // one, and the last expectation would turn the status into a failure, as the mode is not 99.
    std::istringstream script("frames 1\nquit\nframes 5\nexpect vn_core.g_n_GameMode == 99\n");
    int before = t->eng().time().frameCount;
    EXPECT_EQ(r->runner.run(script), Status::Ok);
    EXPECT_EQ(t->eng().time().frameCount, before + 1) << "nothing after quit runs";
}

TEST_F(ScriptReading, RowsPrintsEachRowsChildrenAndPressChecksTheListRowAndChild) {
    auto* list = t->eng().scene().findAs<engine::ListView>("pgAch_list");
    ASSERT_NE(list, nullptr);
    // Gives the rows distinct contents: a title with a line break to be escaped, a numbered
    // sprite, and a picture hidden in every row but the first. ContentText is left alone and is
    // expected to print as an empty text.
    list->SetBinder([](engine::Widget& row, int i) {
        row.childAs<engine::Text>("TitleText")->text = "Row " + std::to_string(i) + "\nline";
        row.childAs<engine::Image>("AwardPic")->sprite = "ach/a" + std::to_string(i);
        row.childAs<engine::Image>("AwardPic")->SetActive(i == 0);
    });
    // Clears whatever rows the list already had, so the count is exactly 2 and both rows are
    // filled by the new binder.
    list->RemoveAll();
    list->Insert(2);
    EXPECT_EQ(r->line("rows pgAch_list"), Status::Ok);
    std::string out = r->takeOut();
    // Comparing rfind from position 0 with 0 tests that the output starts with the count line.
    EXPECT_EQ(out.rfind("pgAch_list.count=2\n", 0), 0u) << out;
    for (const char* line :
         {"pgAch_list[0].TitleText=\"Row 0\\nline\"\n", "pgAch_list[0].AwardPic=\"ach/a0\"\n",
          "pgAch_list[1].AwardPic=\"ach/a1\"\npgAch_list[1].AwardPic.shown=false\n",
          "pgAch_list[1].ContentText=\"\"\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    EXPECT_EQ(out.find("pgAch_list[0].AwardPic.shown"), std::string::npos) << "only hidden children say so";
    EXPECT_EQ(out.find("pgAch_list[2]"), std::string::npos);

    EXPECT_EQ(r->line("rows no_such_list"), Status::Malformed);
    EXPECT_EQ(r->line("rows pgAch_btn_SelProfile"), Status::Malformed) << "a button is no list";
    EXPECT_EQ(r->line("press pgAch_list.TitleText 0"), Status::Malformed) << "a text is not pressable";
    EXPECT_EQ(r->line("press pgAch_list.TitleText 2"), Status::Malformed) << "no such row";
    EXPECT_EQ(r->line("press pgAch_list.NoChild 0"), Status::Malformed);
    EXPECT_NE(r->err.str().find("has no \"NoChild\""), std::string::npos) << r->err.str();
}

} // namespace
