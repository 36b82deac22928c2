// The sound player's mailboxes, settings and music keeping, on the real
// scene's clip lists with the null audio backend.
#include "tests/modes/modes_fixture.h"

class SoundPlayer : public ModesTest {
protected:
    // Clips started during the next frame.
    std::vector<std::string> served() {
        size_t before = app.eng().audio().history().size();
        frames(1);
        auto& h = app.eng().audio().history();
        return {h.begin() + static_cast<long>(before), h.end()};
    }
    bool playing(int track) { return sfx().g_ar_Music[static_cast<size_t>(track)]->isPlaying(); }
};

TEST_F(SoundPlayer, ClipListsComeFromTheScene) {
    EXPECT_EQ(sfx().g_ar_SFX.size(), 17u);
    EXPECT_EQ(sfx().g_ar_Voice.size(), 32u);
    ASSERT_EQ(sfx().g_ar_Music.size(), 2u);
    EXPECT_EQ(sfx().g_ar_Music[0]->clip, "sound/music_game");
    // Every clip named in the scene ships with the app.
    for (auto* list : {&sfx().g_ar_SFX, &sfx().g_ar_Voice, &sfx().g_ar_Music})
        for (auto* s : *list)
            EXPECT_TRUE(
                std::filesystem::exists(std::filesystem::path(HOOP_RESOURCE_DIR) / (s->clip + ".wav")))
                << s->clip;
}

TEST_F(SoundPlayer, OneRequestOfEachKindPerFrameTheLastWins) {
    sfx().PlaySnd(5);
    sfx().PlaySnd(8);
    sfx().PlayVoice(14);
    sfx().PlayVoice(6);
    EXPECT_EQ(served(), (std::vector<std::string>{"sound/sfx_08", "sound/voice_06"}));
    EXPECT_EQ(sfx().g_nReqPlay_SFX_static, -1);
    EXPECT_EQ(sfx().g_nReqPlay_Voice_static, -1);
    // Out of range and negative requests play nothing; -2 waits unserved.
    sfx().g_nReqPlay_SFX_static = 99;
    sfx().g_nReqPlay_Voice_static = -2;
    EXPECT_TRUE(served().empty());
    EXPECT_EQ(sfx().g_nReqPlay_SFX_static, -1);
    EXPECT_EQ(sfx().g_nReqPlay_Voice_static, -2);
}

TEST_F(SoundPlayer, SoundOffDropsVoicesAndEffects) {
    core().g_n_SoundPlayAllow = 0;
    sfx().g_nReqPlay_SFX_static = 8;
    sfx().g_nReqPlay_Voice_static = 6;
    EXPECT_TRUE(served().empty());
    EXPECT_EQ(sfx().g_nReqPlay_SFX_static, -1);
    EXPECT_EQ(sfx().g_nReqPlay_Voice_static, -1);
    sfx().PlayVoice(9); // not even requested
    EXPECT_EQ(sfx().g_nReqPlay_Voice_static, -1);
    // The settings' sound-off request is ignored.
    sfx().g_nReqPlay_SFX_static = -99;
    EXPECT_TRUE(served().empty());
}

TEST_F(SoundPlayer, MusicOffClearsRequestsButStopStillStops) {
    sfx().g_nReqPlay_Music_static = 1;
    frames(1);
    ASSERT_TRUE(playing(vn_sfx_music::kGameTrack));
    EXPECT_FALSE(playing(vn_sfx_music::kMenuTrack));
    core().g_n_MusicPlayAllow = 0;
    sfx().g_nReqPlay_Music_static = 0;
    frames(1);
    EXPECT_EQ(sfx().g_nReqPlay_Music_static, -1);
    EXPECT_TRUE(playing(vn_sfx_music::kGameTrack));
    EXPECT_FALSE(playing(vn_sfx_music::kMenuTrack));
    sfx().PlayMusic(); // not even requested
    EXPECT_EQ(sfx().g_nReqPlay_Music_static, -1);
    sfx().StopMusicAll();
    frames(1);
    EXPECT_FALSE(playing(vn_sfx_music::kGameTrack));
    EXPECT_EQ(sfx().g_nReqPlay_Music_static, -1);
}

TEST_F(SoundPlayer, TheGameTrackLastsFromPlayToTheReturn) {
    sp().g_fTime_Arcade = 5;
    press("pgSingle_btn_Arcade");
    frames(2);
    EXPECT_FALSE(playing(vn_sfx_music::kGameTrack));
    EXPECT_FALSE(playing(vn_sfx_music::kMenuTrack)); // stopped when the game started
    ASSERT_TRUE(untilStep(99, 20));
    seconds(4); // the track is kept (and loops) well past its first frame
    EXPECT_TRUE(playing(vn_sfx_music::kGameTrack));
    EXPECT_FALSE(playing(vn_sfx_music::kMenuTrack));
    ASSERT_TRUE(untilStep(290, 5));
    seconds(1); // time's up stops it, and it stays stopped
    EXPECT_FALSE(playing(vn_sfx_music::kGameTrack));
    EXPECT_FALSE(playing(vn_sfx_music::kMenuTrack));
    ASSERT_TRUE(untilStep(320, 40));
    frames(2);
    EXPECT_TRUE(playing(vn_sfx_music::kMenuTrack));
}

TEST_F(SoundPlayer, KeepingFollowsTheLastMusicAskedFor) {
    sfx().g_nReqPlay_Music_static = 1;
    frames(1);
    ASSERT_TRUE(playing(vn_sfx_music::kGameTrack));
    // Someone asked for the menu music and the request was lost.
    sfx().g_n_LastPlayMusicID = 0;
    frames(1);
    EXPECT_TRUE(playing(vn_sfx_music::kMenuTrack));
    EXPECT_FALSE(playing(vn_sfx_music::kGameTrack));
}

// Leaving the results early by the back button: the menus have their
// music again, as after the results' own return.
TEST_F(SoundPlayer, TheMenuMusicComesBackWhenTheResultsAreLeftEarly) {
    sp().g_fTime_Arcade = 5;
    press("pgSingle_btn_Arcade");
    ASSERT_TRUE(untilStep(310, 40));
    frames(2);
    ASSERT_EQ(core().g_str_Menu_Cur, "3.0.0.0");
    EXPECT_FALSE(playing(vn_sfx_music::kGameTrack));
    EXPECT_FALSE(playing(vn_sfx_music::kMenuTrack));
    press("plbtn_btn_return");
    frames(3);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0");
    EXPECT_TRUE(playing(vn_sfx_music::kMenuTrack));
    EXPECT_FALSE(playing(vn_sfx_music::kGameTrack));
    // And a second game starts in silence as the first did.
    press("pgSingle_btn_Arcade");
    frames(2);
    EXPECT_FALSE(playing(vn_sfx_music::kMenuTrack));
}
