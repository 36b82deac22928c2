/*
 * Starts the app on a temporary folder and checks what start-up leaves in vn_core: widgets,
 * request slots, shop and the tables read from XML resources. Later tests cover how request slots
 * are handed out and how names are cut. Order matters: replacement tables go in after the app
 * object is built but before start, which reads them. Some home page texts appear only once a
 * first frame has run.
 */
#include <pugixml.hpp>

#include "app_fixture.h"
#include "engine/engine.h"
#include "modes/vn_sfx_music.h"

namespace {

TEST(StartUp, FreshInstallReachesHomePageWithDefaults) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start()) << (t.errors.empty() ? "" : t.errors.front());
    auto& c = t.core();
    // Start-up writes the version without a blank; the home page, built in
    // the first frame, writes it with one.
    EXPECT_EQ(c.pghm_tex_ver->text, "Ver. :1.3.7");
    t.frames(1);
    EXPECT_EQ(c.g_str_Menu_Cur, "0");
    EXPECT_EQ(c.g_n_SoundPlayAllow, 1);
    EXPECT_EQ(c.g_n_MusicPlayAllow, 1);
    EXPECT_EQ(c.infield_logon_uname->text, "");
    EXPECT_EQ(c.infield_logon_pass->text, "");
    EXPECT_TRUE(c.gobj_panel_homepage->shown());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gamedat.es3")) << "no save file before the first save";
    EXPECT_EQ(c.pghm_tex_ver->text, "Ver. : 1.3.7");
    EXPECT_EQ(c.plvnlogo_tex_ver->text, "Ver. : 1.3.7");
    EXPECT_EQ(t.eng().time().targetFrameRate, 30);
    EXPECT_FALSE(c.g_b_AI_RUN);
}

TEST(StartUp, BuildsQueueShopAndTablesAndQueuesVirtualRooms) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    auto& c = t.core();

    // The queue has a fixed 25 slots. Start-up itself takes slot 0, which leaves 24 for later
    // requests.
    ASSERT_EQ(c.g_lis_SData.size(), 25u);
    EXPECT_TRUE(c.g_lis_SData[0].bReq);
    EXPECT_EQ(c.g_lis_SData[0].sType, "Get_VRoom");
    EXPECT_EQ(c.g_lis_SData[0].nV0, -99);
    for (size_t i = 1; i < 25; ++i) {
        EXPECT_FALSE(c.g_lis_SData[i].bReq);
        EXPECT_EQ(c.g_lis_SData[i].sType, "none");
    }

    ASSERT_EQ(c.g_lis_Shop.size(), 2u);
    for (auto& item : c.g_lis_Shop) {
        EXPECT_EQ(item.sLink, c.config().shopUrl);
        EXPECT_NE(item.spr_pic, nullptr) << "shop pictures come with the app";
    }

    // Every country of the resource, in resource order, in both dropdowns.
    pugi::xml_document doc;
    // The test parses the resource itself and takes the expected count from it, so the table can
    // grow without an edit here; 249 is only a lower limit.
    ASSERT_TRUE(doc.load_file((std::string(HOOP_RESOURCE_DIR) + "/xml/dat_countries.xml").c_str()));
    size_t n = doc.select_nodes("//DATA").size();
    EXPECT_GE(n, 249u);
    // These have to be ASSERTs, because the loop below indexes all three lists up to n.
    ASSERT_EQ(c.g_lis_DAT_countries.size(), n);
    ASSERT_EQ(c.pgAcc_DD_Region->options.size(), n);
    ASSERT_EQ(c.pgRank_DP_Country->options.size(), n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(c.pgAcc_DD_Region->options[i], c.g_lis_DAT_countries[i].sName);
        EXPECT_EQ(c.pgRank_DP_Country->options[i], c.g_lis_DAT_countries[i].sName);
        EXPECT_EQ(c.g_lis_DAT_countries[i].iso2.size(), 2u);
    }

    // Training: ten levels, only the first open.
    ASSERT_EQ(c.g_lis_DAT_Training.size(), 10u);
    EXPECT_EQ(c.g_lis_DAT_Training[0].nTimeCountDown, 20);
    EXPECT_FLOAT_EQ(c.g_lis_DAT_Training[9].fTimeCPU, 0.6f);
    for (int i = 0; i < 10; ++i) {
        // nPass is 1 for an open level, and the level's button can be pressed only then.
        EXPECT_EQ(c.g_lis_DAT_Training[i].nPass, i == 0 ? 1 : 0);
        ASSERT_NE(c.g_lis_DAT_Training[i].btn_trigger, nullptr);
        EXPECT_EQ(c.g_lis_DAT_Training[i].btn_trigger->interactable, i == 0);
    }

    // The achievement catalog names every family the triggers use.
    std::set<std::pair<int, int>> pairs;
    // The set merges entries that share both type numbers, since the check below needs each pair
    // only once.
    for (auto& a : c.g_lis_AchieveSource) {
        EXPECT_EQ(a.nP0, 0);
        EXPECT_FALSE(a.sTitle.empty());
        EXPECT_TRUE(t.eng().resources().hasSprite("ach/" + a.sPic)) << a.sPic;
        pairs.insert({a.nType0, a.nType1});
    }
    // Only presence is checked, so the catalog may hold further pairs.
    for (auto p : {std::pair{1, 0},
                   {1, 4},
                   {2, 4},
                   {3, 2},
                   {4, 3},
                   {5, 2},
                   {6, 2},
                   {8, 2},
                   {9, 2},
                   {10, 2},
                   {11, 2},
                   {12, 1},
                   {13, 0},
                   {13, 9},
                   {14, 2}})
        EXPECT_TRUE(pairs.count(p)) << p.first << "," << p.second;

    // Virtual players: the pick and its picture are in range.
    EXPECT_GE(c.g_lis_vplayer.size(), 10u);
    // The range is checked and not a fixed index, so any valid pick passes.
    EXPECT_GE(c.g_n_vplayer_sel, 0);
    EXPECT_LT(c.g_n_vplayer_sel, static_cast<int>(c.g_lis_vplayer.size()));
    EXPECT_NE(c.g_tex2d_vplayer, nullptr);

    auto* music = t.eng().component<vn_sfx_music>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->g_nReqPlay_Music_static, 0);
}

TEST(StartUp, AiHostSwitchSlowsTheApp) {
    TempDir dir;
    HoopAppOptions opt;
    opt.config.dataDir = dir.path();
    // The switch is set in the options before the app is built, because start-up acts on it.
    opt.config.aiAllow = true;
    // Declared before the app, the clock is also destroyed after it.
    engine::ManualClock clock;
    HoopApp app(clock, opt);
    ASSERT_TRUE(app.start(nullptr));
    EXPECT_TRUE(app.core().g_b_AI_RUN);
    EXPECT_EQ(app.core().g_n_AI_Stage, 1);
    // An ordinary start sets 30 frames per second, so this is half that rate.
    EXPECT_EQ(app.engine().time().targetFrameRate, 15);
    EXPECT_EQ(app.engine().time().windowWidth, 300);
    EXPECT_EQ(app.engine().time().windowHeight, 600);
}

TEST(StartUp, DamagedOrMissingTablesLeaveListsEmptyAndStartUpCompletes) {
    TempDir dir;
    TestApp t(dir.path());
    auto& res = t.eng().resources();
    // The first entry is complete, yet the list has to stay empty: a table that does not parse is
    // dropped as a whole.
    res.putText("xml/dat_countries", "<COUNTRIES><DATA Name=\"A\" ISO2=\"AA\"/><DATA"); // cut short
    // This table parses, so only the entry with "x" as its Type1 is lost and the one after it is
    // kept.
    res.putText(
        "xml/dat_achievement",
        "<A><DATA Type0=\"2\" Type1=\"x\" Title=\"bad\"/><DATA Type0=\"2\" Type1=\"0\" Title=\"ok\"/></A>");
    res.putText("xml/dat_vplayer", "");
    ASSERT_TRUE(t.start());
    auto& c = t.core();
    EXPECT_TRUE(c.g_lis_DAT_countries.empty());
    EXPECT_TRUE(c.pgAcc_DD_Region->options.empty());
    ASSERT_EQ(c.g_lis_AchieveSource.size(), 1u) << "an entry whose step is not a number is skipped";
    EXPECT_EQ(c.g_lis_AchieveSource[0].sTitle, "ok");
    EXPECT_FALSE(c.g_lis_vplayer.empty()) << "a stand-in keeps the virtual-player picks in range";
    auto log = t.logText();
    EXPECT_NE(log.find("xml/dat_countries is damaged"), std::string::npos) << log;
}

TEST(StartUp, CountryTableOfNEntriesGivesNOptionsInOrder) {
    TempDir dir;
    TestApp t(dir.path());
    // The names are out of alphabetical order on purpose, so a sorted list would fail, and one
    // starts with a non-ASCII letter.
    t.eng().resources().putText("xml/dat_countries", R"(<?xml version="1.0"?><C>
        <DATA Name="Zed" ISO2="ZZ"/><DATA Name="Åland" ISO2="AX"/><DATA Name="Mid" ISO2="MM"/></C>)");
    ASSERT_TRUE(t.start());
    std::vector<std::string> want{"Zed", "Åland", "Mid"};
    EXPECT_EQ(t.core().pgAcc_DD_Region->options, want);
    EXPECT_EQ(t.core().pgRank_DP_Country->options, want);
    EXPECT_EQ(t.core().g_lis_DAT_countries[1].iso2, "AX");
}

TEST(RequestQueue, TwentySixthRequestIsLostAndSlotsReuseInIndexOrder) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    auto& c = t.core();
    // Slot 0 is still taken from start-up, so request i lands in slot i and the last one, 24,
    // fills the queue.
    for (int i = 1; i < 25; ++i)
        c.SData_addChild(true, "Req" + std::to_string(i), i, 0, 0, "a", "b", "c");
    // With no free slot the call drops the request and leaves the taken slots as they were.
    c.SData_addChild(false, "Lost", 0, 0, 0, "", "", "");
    for (auto& s : c.g_lis_SData)
        EXPECT_NE(s.sType, "Lost");
    EXPECT_EQ(c.g_lis_SData[24].sType, "Req24");

    // Free slot 3 and slot 10: the next request takes slot 3, the lower one.
    c.g_lis_SData[10].bReq = false;
    c.g_lis_SData[3].bReq = false;
    c.g_lis_SData[3].sTex3 = "old";
    c.SData_addChild(false, "Eight", 1, 2, 3, "x", "y", "z");
    EXPECT_EQ(c.g_lis_SData[3].sType, "Eight");
    EXPECT_EQ(c.g_lis_SData[3].sTex3, "old") << "the eight-argument form leaves the fourth text";
    // Slot 3 is taken again although "Eight" passed false, so this request goes to slot 10. The
    // first argument is stored in bF0, while the call itself sets bReq.
    c.SData_addChild(true, "Nine", -99, -99, -99, "p", "q", "r", "s");
    auto& s = c.g_lis_SData[10];
    EXPECT_TRUE(s.bReq);
    EXPECT_TRUE(s.bF0);
    EXPECT_EQ(s.sType, "Nine");
    EXPECT_EQ(s.nV2, -99);
    EXPECT_EQ(s.sTex2, "r");
    EXPECT_EQ(s.sTex3, "s");
}

TEST(ShortenName, CutsAtSevenUnits) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"abcdefg", "abcdefg"},
        {"abcdefgh", "abcdefg~"},
        {"Jürgen Müller", "Jürgen ~"},
        {"名前が長いプレイヤー", "名前が長いプレ~"},
        // Each emoji is two units: three fit in six, the fourth would split at unit 7.
        {"😀😀😀😀", "😀😀😀~"},
    };
    // The limit counts UTF-16 units, and the "~" comes on top of it, only when something was cut.
    // "abcdefg" has exactly 7 and stays whole. Four emoji make 8 units, so the cut falls back to 6
    // to avoid splitting a pair.
    for (auto& c : cases)
        EXPECT_EQ(ShortenName(c.in), c.out) << c.in;
    // The second argument replaces the limit of 7.
    EXPECT_EQ(ShortenName("abcdefgh", 6), "abcdef~");
}

} // namespace
