/*
 * Gives the vn_core fields that the engine's inspector names a changed value, runs Reset_Value,
 * and compares each with the changed value or with a second app that was only started. kKept
 * decides which comparison applies, so a field missing from that list is expected to return to its
 * start value. The remaining tests check the hooks that the reset calls and which state outlives a
 * scene reload.
 */
#include <set>

#include "app_fixture.h"
#include "engine/engine.h"

namespace {

// What an account reset keeps: the screen codes, the settings, the request
// key and room header, the last ladder game's score, the virtual opponent's score, a
// few game timers, the ladder replay record, the AI and virtual-player
// fields, the room filters, and the instance fields outside the account.
const std::set<std::string> kKept = {
    "g_str_Menu_Cur", "g_str_Menu_Pre", "g_str_Key", "g_str_OnlineRoom_Header", "g_n_SoundPlayAllow",
    "g_n_MusicPlayAllow", "g_n_LD_Score", "g_n_Score_Cur_vPlayer", "g_f_Time_LDSB", "g_f_3sec_Countdown",
    "g_n_3sec_emptyshotPlayVoice", "g_n_Voice_SingleBallFlag", "g_b_FirstSlumDrunk", "deltaTime",
    "m_totalAccumulatedTime", "g_str_LadderChallengeProcess", "g_n_VRoomAllow", "g_b_AI_RUN", "g_n_AI_Stage",
    "g_n_AI_Level", "g_n_Sel_MultiRoomType", "g_b_MP_Room_Locked", "g_n_vplayer_sel", "g_n_vplayer_stage",
    "g_n_vplayer_AI_Level", "g_n_vplayer_target_score", "g_f_vplayer_wait_time", "g_f_vplayer_target_time",
    "g_f_vplayer_throw_time",
    // per instance
    "g_str_Ver", "g_str_workmode", "g_b_AI_Allow", "g_n_Rank_ShowQty", "g_str_AI_ID", "g_f_AI_Time",
    "g_f_AI_Time2", "g_f_AI_InRoomWaitTimeOut", "g_str_OSPID", "g_f_Time2RoomInPlayingPeriodUpdate",
    "g_fTime2ChkBLE"};

// A value of the same type that differs from `v`.
std::string otherValue(const std::string& v) {
    if (v == "true") return "false";
    if (v == "false") return "true";
    // The first character decides: "-99" and "0.5" both become "4242", while an empty text falls
    // through and becomes "-changed".
    if (!v.empty() && (std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-')) return "4242";
    return v + "-changed";
}

TEST(ResetValue, ResetsTheAccountStateAndKeepsTheRest) {
    TempDir dir;
    // Left alone after its start, this app supplies the start values, so it has to live until the
    // last comparison.
    TestApp fresh(dir.path());
    ASSERT_TRUE(fresh.start());
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    auto& insp = t.eng().inspector();

    std::vector<std::string> fields;
    for (auto& name : insp.names())
        if (name.rfind("vn_core.", 0) == 0) fields.push_back(name);
    // Without this check an inspector that lists no vn_core fields would let the loops below pass
    // over nothing.
    for (auto* name : {"vn_core.g_str_GID", "vn_core.g_ACH_nTotalScore", "vn_core.g_l_Time2ServerDelta",
                       "vn_core.g_float_sfactr_countdown", "vn_core.g_str_Menu_Cur"})
        ASSERT_TRUE(insp.has(name)) << name;

    std::map<std::string, std::string> changed;
    for (auto& f : fields) {
        std::string v = otherValue(*insp.get(f));
        ASSERT_TRUE(insp.set(f, v)) << f;
        // The value is read back instead of keeping v, so the later comparison does not depend on
        // how a field formats what it was given.
        changed[f] = *insp.get(f);
    }
    t.core().infield_logon_uname->text = "typed";
    t.core().g_lis_DatRank.push_back({});
    t.core().pgSet_btn_AccSetting->SetActive(false);

    t.core().Reset_Value();

    for (auto& f : fields) {
        // The prefix "vn_core." has 8 characters, so "vn_core.g_str_Key" becomes "g_str_Key", the
        // form used in kKept.
        std::string shortName = f.substr(8);
        if (kKept.count(shortName))
            EXPECT_EQ(*insp.get(f), changed[f]) << f << " should be kept";
        else
            EXPECT_EQ(*insp.get(f), *fresh.eng().inspector().get(f))
                << f << " should be back to its start value";
    }
    EXPECT_EQ(t.core().infield_logon_uname->text, "typed") << "typed texts stay";
    EXPECT_EQ(t.core().g_lis_DatRank.size(), 1u) << "shared lists stay";
    EXPECT_TRUE(t.core().pgSet_btn_AccSetting->activeSelf()) << "the account button is shown again";
    // Fixed numbers here, because the comparison with the fresh app would also pass if both apps
    // held the same wrong value.
    EXPECT_EQ(t.core().g_n_ArcadeStage, 1);
    EXPECT_FLOAT_EQ(t.core().g_fTime_Arcade, 60);
    EXPECT_FLOAT_EQ(t.core().g_fTime_Training, 10);
    EXPECT_FLOAT_EQ(t.core().g_f_Time2PeriodUpdate, 10);
}

TEST(ResetValue, CallsTheHooksOfOtherSubsystems) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    int device = 0, social = 0;
    t.core().onResetDeviceCounter = [&] { ++device; };
    t.core().onResetSocial = [&] { ++social; };
    t.core().g_b_ReqGetNotice = true;
    t.core().Reset_Value();
    EXPECT_EQ(device, 1);
    EXPECT_EQ(social, 1);
    EXPECT_FALSE(t.core().g_b_ReqGetNotice);
}

TEST(SceneReload, KeepsClassLevelStateAndResetsInstanceState) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    auto& c = t.core();
    c.g_str_GID = "P1234";
    c.g_n_Score_Highest_A = 310;
    c.g_n_NetStatus = 1;
    c.g_n_Rank_ShowQty = 50;
    c.pghm_tex_ver->text = "scribbled";
    // The reference c is used again after the reload, so the vn_core object itself has to survive
    // it.
    t.eng().services().ReloadScene();
    t.frames(1);
    EXPECT_EQ(c.g_str_GID, "P1234");
    EXPECT_EQ(c.g_n_Score_Highest_A, 310);
    EXPECT_EQ(c.g_n_NetStatus, 0);
    EXPECT_EQ(c.g_n_Rank_ShowQty, 20);
    // The text without a blank is start-up's form, so after this one frame the home page has not
    // yet written its own.
    EXPECT_EQ(c.pghm_tex_ver->text, "Ver. :1.3.7") << "widgets rebuilt and start-up ran again";
}

} // namespace
