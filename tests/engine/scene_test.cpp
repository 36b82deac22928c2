// Scene files: every widget kind with its fields, the errors a bad file
// gives, and the lookups components bind with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine_fixture.h"

namespace {

using namespace engine;
using enginetest::sceneOf;

// Shared by several tests, so a change here moves their expected lists too. "Go" appears twice on
// purpose, once in the scene and once in the row template, and "Inner" is active under an inactive
// parent. Fields left out of a widget exercise the defaults.
constexpr const char* kEveryKind = R"({
  "audio": {"sfx": ["click", {"name": "swish", "length": 0.75}], "music": []},
  "widgets": [
    {"type": "panel", "name": "Main", "rect": [0, 0, 720, 1280], "color": "#10243C", "sprite": "pic/bg",
     "children": [
       {"type": "text", "name": "Title", "rect": [10, 20, 300, 40.5], "text": "Héllo", "fontSize": 40,
        "align": "center", "color": "#FFEB04FF"},
       {"type": "text", "name": "Right", "align": "right", "active": false},
       {"type": "image", "name": "Logo", "sprite": "mode/top_result", "color": "#00000080"},
       {"type": "button", "name": "Go", "label": "Go!", "sprite": "btn/bar", "handler": "OnGo", "arg": 7,
        "interactable": false},
       {"type": "input", "name": "Pass", "text": "x", "placeholder": "Password", "password": true,
        "limit": 12, "fontSize": 24, "handler": "OnPass"},
       {"type": "dropdown", "name": "Region", "options": ["A", "B", "C"], "value": 2, "handler": "OnRegion"},
       {"type": "toggle", "name": "Sound", "isOn": true, "label": "Sound", "handler": "OnSound"},
       {"type": "list", "name": "Rows", "rect": [0, 100, 720, 300], "rowHeight": 100,
        "template": {"type": "panel", "name": "Row", "children": [
          {"type": "text", "name": "TitleText"},
          {"type": "button", "name": "Go", "handler": "OnRow"}]}}
     ]},
    {"type": "panel", "name": "Other", "active": false, "children": [{"type": "panel", "name": "Inner"}]}
  ]})";

TEST(Scene, LoadsEveryWidgetKindWithItsFields) {
    auto scene = sceneOf(kEveryKind);
    ASSERT_TRUE(scene);
    const Scene& s = *scene;

    auto* main = s.findAs<Panel>("Main");
    // Asserted rather than expected, as the lines below dereference the pointer. A null here means
    // either a missing name or a widget of another kind.
    ASSERT_TRUE(main);
    EXPECT_EQ(main->sprite, "pic/bg");
    // Each pair of hex digits is divided by 255, and a colour of six digits gets alpha 1. The
    // expected values repeat the same float division, so exact comparison works.
    EXPECT_EQ(main->color, (Color{0x10 / 255.0f, 0x24 / 255.0f, 0x3C / 255.0f, 1}));
    EXPECT_EQ(main->rect.w, 720);

    auto* title = s.findAs<Text>("Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, "Héllo");
    EXPECT_EQ(title->fontSize, 40);
    EXPECT_EQ(title->align, TextAlign::Center);
    EXPECT_EQ(title->rect.x, 10);
    EXPECT_EQ(title->rect.y, 20);
    // 40.5 has an exact float form, so the fraction can be compared without a tolerance, and a
    // reader that rounded to whole units would fail here.
    EXPECT_EQ(title->rect.h, 40.5f);
    // With eight digits the last pair is the alpha: FF gives 1, while the logo's 80 gives 128 /
    // 255, about 0.5.
    EXPECT_EQ(title->color, (Color{1, 0xEB / 255.0f, 0x04 / 255.0f, 1}));
    EXPECT_EQ(title->parent(), main);
    EXPECT_EQ(s.findAs<Text>("Right")->align, TextAlign::Right);
    EXPECT_FALSE(s.find("Right")->activeSelf());

    auto* logo = s.findAs<Image>("Logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->sprite, "mode/top_result");
    EXPECT_EQ(logo->color.a, 0x80 / 255.0f);

    auto* go = s.findAs<Button>("Go");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->label, "Go!");
    EXPECT_EQ(go->sprite, "btn/bar");
    EXPECT_EQ(go->handler, "OnGo");
    // A separate flag records that "arg" was given, because any int, 0 included, is a valid
    // argument. The input field below names a handler without an argument and must leave the flag
    // false.
    EXPECT_TRUE(go->hasHandlerArg);
    EXPECT_EQ(go->handlerArg, 7);
    EXPECT_FALSE(go->interactable);
    // Tells the scene's own button apart from the one of the same name in the row template.
    EXPECT_FALSE(go->isTemplate);

    auto* pass = s.findAs<InputField>("Pass");
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->text, "x");
    EXPECT_EQ(pass->placeholder, "Password");
    EXPECT_TRUE(pass->password);
    EXPECT_EQ(pass->characterLimit, 12);
    EXPECT_EQ(pass->fontSize, 24);
    EXPECT_FALSE(pass->hasHandlerArg);

    auto* region = s.findAs<Dropdown>("Region");
    ASSERT_TRUE(region);
    EXPECT_EQ(region->options, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(region->value, 2);

    auto* sound = s.findAs<Toggle>("Sound");
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->isOn);
    EXPECT_EQ(sound->label, "Sound");

    auto* rows = s.findAs<ListView>("Rows");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowHeight, 100);
    // The template belongs to the list and is reached through it, since a lookup by name on the
    // scene passes it over.
    Widget* row = rows->rowTemplate();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name(), "Row");
    EXPECT_TRUE(row->isTemplate);
    EXPECT_FALSE(row->activeSelf()); // the template itself is never drawn
    // The mark covers the whole subtree, not just the template's root. The path is searched from
    // the list, which does reach into its own template.
    EXPECT_TRUE(rows->child("Row/TitleText")->isTemplate);

    ASSERT_EQ(s.clips("sfx").size(), 2u);
    EXPECT_EQ(s.clips("sfx")[0].name, "click");
    // A clip written as a plain string has no length of its own and reads as 0; the object form is
    // needed to give one.
    EXPECT_EQ(s.clips("sfx")[0].length, 0);
    EXPECT_EQ(s.clips("sfx")[1].name, "swish");
    EXPECT_EQ(s.clips("sfx")[1].length, 0.75f);
    EXPECT_TRUE(s.clips("music").empty());
    // A group the file does not mention gives the same empty list as one that is present but
    // empty, so callers need no separate check.
    EXPECT_TRUE(s.clips("voice").empty());
}

TEST(Scene, LookupsSkipRowTemplatesAndKeepSceneOrder) {
    auto scene = sceneOf(kEveryKind);
    ASSERT_TRUE(scene);
    // "Go" is both a scene button and a template child: find gives the scene's.
    EXPECT_FALSE(scene->find("Go")->isTemplate);
    // This name exists in the file only inside the template, so null shows that it was skipped and
    // not that it was misspelt; "Nope" covers a name that is nowhere.
    EXPECT_EQ(scene->find("TitleText"), nullptr);
    EXPECT_EQ(scene->find("Row"), nullptr);
    EXPECT_EQ(scene->find("Nope"), nullptr);
    // findAs gives null for a name that exists with another kind, the same result as for a missing
    // name, so a caller cannot tell the two apart.
    EXPECT_EQ(scene->findAs<Text>("Go"), nullptr); // wrong kind

    std::vector<std::string> panels;
    for (Panel* p : scene->panels())
        panels.push_back(p->name());
    // Parents come before their children and siblings keep file order. Hidden panels are listed as
    // well, but the template's root "Row" is not, although it is a panel.
    EXPECT_EQ(panels, (std::vector<std::string>{"Main", "Other", "Inner"}));

    std::vector<std::string> all;
    for (Widget* w : scene->all())
        all.push_back(w->name());
    // Unlike panels, this list includes the template widgets, which is why "Go" is in it twice.
    // Code that walks it must look at isTemplate if it wants scene widgets only.
    EXPECT_EQ(all, (std::vector<std::string>{"Main", "Title", "Right", "Logo", "Go", "Pass", "Region",
                                             "Sound", "Rows", "Row", "TitleText", "Go", "Other", "Inner"}));
}

TEST(Scene, ShownFollowsEveryAncestor) {
    auto scene = sceneOf(kEveryKind);
    ASSERT_TRUE(scene);
    Widget* main = scene->find("Main");
    Widget* title = scene->find("Title");
    EXPECT_TRUE(title->shown());
    EXPECT_FALSE(scene->find("Right")->shown());
    EXPECT_FALSE(scene->find("Inner")->shown()); // its panel is hidden
    // A widget's own flag and its visibility are separate: "Inner" is active in itself and hidden
    // through "Other".
    EXPECT_TRUE(scene->find("Inner")->activeSelf());

    // Hiding a parent must not write to the children's own flags. If it did, showing the parent
    // again could not tell which children had been hidden on their own account.
    main->SetActive(false);
    EXPECT_FALSE(title->shown());
    EXPECT_TRUE(title->activeSelf());
    main->SetActive(true);
    scene->find("Other")->SetActive(true);
    // Nothing was called on "Inner" itself; its visibility is worked out from its ancestors.
    EXPECT_TRUE(scene->find("Inner")->shown());
}

TEST(Scene, ChildPathsFindDescendantsByName) {
    // "A2" lies between "B" and "T" so that a path can leave a level out, and "T" exists under "B"
    // only, so that the same last name can be asked for below the wrong parent.
    auto scene = sceneOf(R"({"widgets": [
      {"type": "panel", "name": "P", "children": [
        {"type": "panel", "name": "A", "children": [{"type": "text", "name": "Deep"}]},
        {"type": "text", "name": "Deep2"},
        {"type": "panel", "name": "B", "children": [{"type": "panel", "name": "A2", "children": [
          {"type": "text", "name": "T"}]}]}]}]})");
    ASSERT_TRUE(scene);
    Widget& p = *scene->find("P");
    EXPECT_EQ(p.child("Deep"), scene->find("Deep")); // any depth
    EXPECT_EQ(p.child("A/Deep"), scene->find("Deep"));
    // Each part of a path is looked for at any depth below the one before, so "B/T" finds the same
    // widget as the full "B/A2/T".
    EXPECT_EQ(p.child("B/T"), scene->find("T"));
    EXPECT_EQ(p.child("B/A2/T"), scene->find("T"));
    // A path does not fall back to searching all of "P" when a later part is missing under the
    // earlier one.
    EXPECT_EQ(p.child("A/T"), nullptr);
    EXPECT_EQ(p.child("Missing/T"), nullptr);
    // An empty path names nothing; it does not mean the widget itself.
    EXPECT_EQ(p.child(""), nullptr);
    // "A" is found, but as a panel: the typed lookup answers null for a wrong kind, as the scene's
    // does.
    EXPECT_EQ(p.childAs<Text>("A"), nullptr);
}

TEST(Scene, BadFilesGiveAnErrorNamingTheWidget) {
    struct Case {
        const char* json;
        // Only fragments are compared, usually the widget's path and the field or value at fault,
        // so the wording around them can change without breaking the test.
        std::vector<const char*> expected; // parts of the error line
    };
    // Several rows sit just past a limit. An "arg" of 3000000000 is a whole number but above the
    // int maximum of 2147483647, and 1e39 is finite as a double but becomes infinity as a float. A
    // row height of 1e-30 is above zero yet below the minimum of 1. The repeated "A" has two
    // different parents, so names must be unique across the scene and not just among siblings.
    const Case cases[] = {
        {R"({"widgets": [1, 2)", {"not valid JSON"}},
        {R"([1])", {"must hold an object"}},
        {R"({"widget": []})", {"\"widgets\""}},
        {R"({"widgets": [{"type": "slider", "name": "S"}]})", {"/S", "unknown widget type \"slider\""}},
        {R"({"widgets": [{"type": "panel", "name": "P", "children": [{"type": "text"}]}]})",
         {"/P", "without a name"}},
        {R"({"widgets": [{"type": "panel", "name": "P", "children": [
            {"type": "text", "name": "T", "color": "#12345G"}]}]})",
         {"/P/T", "bad colour \"#12345G\""}},
        {R"({"widgets": [{"type": "text", "name": "T", "color": "red"}]})", {"/T", "bad colour"}},
        {R"({"widgets": [{"type": "text", "name": "T", "color": "#1234567"}]})", {"/T", "bad colour"}},
        {R"({"widgets": [{"type": "text", "name": "T", "color": 5}]})", {"/T", "\"color\""}},
        {R"({"widgets": [{"type": "text", "name": "T", "fontSize": "big"}]})", {"/T", "fontSize"}},
        {R"({"widgets": [{"type": "text", "name": "T", "fontSize": 2.5}]})", {"/T", "fontSize"}},
        {R"({"widgets": [{"type": "text", "name": "T", "fontSize": 1e300}]})", {"/T", "fontSize"}},
        {R"({"widgets": [{"type": "text", "name": "T", "align": "middle"}]})", {"/T", "align"}},
        {R"({"widgets": [{"type": "text", "name": "T", "text": 3}]})", {"/T", "text"}},
        {R"({"widgets": [{"type": "toggle", "name": "G", "isOn": 1}]})", {"/G", "isOn"}},
        {R"({"widgets": [{"type": "dropdown", "name": "D", "options": "A,B"}]})", {"/D", "options"}},
        {R"({"widgets": [{"type": "dropdown", "name": "D", "value": 1.5}]})", {"/D", "value"}},
        {R"({"widgets": [{"type": "input", "name": "I", "limit": true}]})", {"/I", "limit"}},
        {R"({"widgets": [{"type": "button", "name": "B", "arg": "one"}]})", {"/B", "\"arg\""}},
        {R"({"widgets": [{"type": "button", "name": "B", "arg": 3000000000}]})", {"/B", "\"arg\""}},
        {R"({"widgets": [{"type": "button", "name": "B", "handler": 1}]})", {"/B", "\"handler\""}},
        {R"({"widgets": [{"type": "panel", "name": "P", "active": "no"}]})", {"/P", "\"active\""}},
        {R"({"widgets": [{"type": "panel", "name": "P", "rect": [0, 0, 10]}]})", {"/P", "\"rect\""}},
        {R"({"widgets": [{"type": "panel", "name": "P", "rect": [0, 0, 10, "1"]}]})", {"/P", "\"rect\""}},
        {R"({"widgets": [{"type": "panel", "name": "P", "children": {}}]})", {"/P", "\"children\""}},
        {R"({"widgets": [{"type": "list", "name": "L"}]})", {"/L", "template"}},
        {R"({"widgets": [{"type": "list", "name": "L", "rowHeight": 0, "template": {"type": "panel", "name": "R"}}]})",
         {"/L", "rowHeight"}},
        {R"({"widgets": [{"type": "list", "name": "L", "template": {"type": "panel", "name": "R", "children": [
            {"type": "text", "name": "X", "color": "#zz0000"}]}}]})",
         {"/L/R/X", "bad colour"}},
        {R"({"widgets": [{"type": "panel", "name": "P", "children": [{"type": "text", "name": "A"}]},
                         {"type": "text", "name": "A"}]})",
         {"\"A\"", "twice"}},
        // Geometry that is not finite or far off the 720 x 1280 screen.
        {R"({"widgets": [{"type": "panel", "name": "P", "children": [{"type": "list", "name": "L",
            "rect": [0, 200, 720, 1e39], "template": {"type": "panel", "name": "R"}}]}]})",
         {"/P/L", "\"rect\" height", "from 0 to 100000"}},
        {R"({"widgets": [{"type": "panel", "name": "P", "rect": [-1e39, 0, 10, 10]}]})",
         {"/P", "\"rect\" x"}},
        {R"({"widgets": [{"type": "panel", "name": "P", "rect": [0, 100001, 10, 10]}]})",
         {"/P", "\"rect\" y"}},
        {R"({"widgets": [{"type": "panel", "name": "P", "rect": [0, 0, -1, 10]}]})",
         {"/P", "\"rect\" width"}},
        {R"({"widgets": [{"type": "list", "name": "L", "rowHeight": 1e39, "template": {"type": "panel", "name": "R"}}]})",
         {"/L", "rowHeight"}},
        {R"({"widgets": [{"type": "list", "name": "L", "rowHeight": 1e-30, "template": {"type": "panel", "name": "R"}}]})",
         {"/L", "\"rowHeight\" must be a number from 1 to 100000"}},
        {R"({"widgets": [{"type": "text", "name": "T", "fontSize": 0}]})",
         {"/T", "\"fontSize\" must be from 1"}},
        {R"({"widgets": [{"type": "input", "name": "I", "fontSize": 5000}]})", {"/I", "\"fontSize\""}},
        {R"({"audio": {"sfx": [{"name": "swish", "length": 1e39}]}, "widgets": []})", {"audio/sfx"}},
        {R"({"audio": {"sfx": [3]}, "widgets": []})", {"audio/sfx"}},
        {R"({"audio": [], "widgets": []})", {"audio"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh string for each case, so a message left by an earlier one cannot satisfy the
        // search.
        std::string error;
        // One bad widget rejects the whole file: the result is null even where the rest of the
        // scene could be read.
        EXPECT_EQ(Scene::loadText(c.json, &error), nullptr);
        for (const char* part : c.expected)
            EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

TEST(Scene, ReviewInputsGiveAnErrorNamingTheField) {
    // Scene files found by coverage-guided fuzzing: list heights that
    // overflow a float to infinity.
    const std::filesystem::path folder =
        std::filesystem::path(HOOP_SOURCE_DIR) / "fuzz/engine/regressions/fuzz_scene_reader";
    for (const char* name : {"list_infinite_height.json", "list_rect_infinite.json"}) {
        SCOPED_TRACE(name);
        // A file that is not there would also load as null, so its presence is checked first to
        // keep that from passing for a rejected scene.
        ASSERT_TRUE(std::filesystem::exists(folder / name));
        std::string error;
        EXPECT_EQ(Scene::loadFile(folder / name, &error), nullptr);
        // Checks the reason as well as the refusal: the height must be what is reported, not a
        // syntax error or some other field.
        EXPECT_NE(error.find("\"rect\" height must be a number"), std::string::npos) << error;
    }
}

TEST(Scene, NamesMayRepeatOnlyInsideARowTemplate) {
    // "Row" and "TitleText" each occur in both templates, and "TitleText" once more in the scene
    // proper. Names inside a template are kept out of the uniqueness check, so this loads.
    auto scene = sceneOf(R"({"widgets": [
      {"type": "list", "name": "L1", "template": {"type": "panel", "name": "Row", "children": [
        {"type": "text", "name": "TitleText"}]}},
      {"type": "list", "name": "L2", "template": {"type": "panel", "name": "Row", "children": [
        {"type": "text", "name": "TitleText"}]}},
      {"type": "text", "name": "TitleText"}]})");
    ASSERT_TRUE(scene);
    // The scene's own widget is the last of the three in the file, so a search that just took the
    // first match would return a template child.
    EXPECT_FALSE(scene->find("TitleText")->isTemplate);
}

TEST(Scene, LoadFileNamesTheFile) {
    enginetest::TempDir dir;
    std::string error;
    // Never created, so the load fails before there is any JSON to read; the message must still
    // carry the path.
    auto missing = dir.path() / "missing.json";
    EXPECT_EQ(Scene::loadFile(missing, &error), nullptr);
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;

    auto bad = dir.write("bad.json", R"({"widgets": [{"type": "nope", "name": "N"}]})");
    EXPECT_EQ(Scene::loadFile(bad, &error), nullptr);
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
    // For a file that can be read but holds a bad widget, the message needs both the file and the
    // path of the widget inside it.
    EXPECT_NE(error.find("/N"), std::string::npos) << error;
}

TEST(Scene, TheAppSceneLoads) {
    std::string error;
    // Loads the scene from the resource folder, so an edit there that breaks one of the reader's
    // rules fails here, with the reader's message printed.
    auto scene = Scene::loadFile(std::filesystem::path(HOOP_RESOURCE_DIR) / "scene/main.json", &error);
    ASSERT_TRUE(scene) << error;
    ASSERT_FALSE(scene->panels().empty());
    // Looked up as a Panel, so changing this widget's kind fails the test just as renaming it
    // does.
    EXPECT_TRUE(scene->findAs<Panel>("gobj_panel_homepage"));
}

} // namespace
