// The music player over real streams on the silent output, driven pass by pass with a
// fixed frame time (the end of a track is reached through the layer's test hook).
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio.h"
#include "shell/audio.h"
#include "shell/config.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/music.h"
#include "shell/spoke.h"
#include "tests/support/game_run.h"
#include "tools/kit/sound_files.h"

namespace {
void OpenMusic() {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    gMusicOn = 1;
    gVolumeMaster = 1.0f;
    gVolumeMusic = 1.0f;
}
// One idle-service pass of the music.
void Pass(int ms = 16) {
    gFrameMs = ms;
    if (gMusicOn && Music_IsStreaming()) {
        Streams_Service();
        Music_Update();
    }
}
std::string Playing(int slot) {
    return (gStreamSlots[slot].flags & STREAMF_OPEN) ? gStreamSlots[slot].fileName : "";
}
void EndTrack(int slot) { plat::Stream_FinishForTest(gStreamSlots[slot].handle); }
}  // namespace

TEST(Music, MenuThemeStreamsAndReturnsAfterItsGap) {
    OpenMusic();
    Music_PlayMenuTheme();
    EXPECT_EQ(Playing(0), "MUSIC/KX_MainMenuTheme.mp3");
    EXPECT_EQ(Stream_GetState(), 1);
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_GT(plat::Stream_FramesQueued(gStreamSlots[0].handle), 0);
    EXPECT_EQ(gStreamSlots[0].volume, 127);

    EndTrack(0);
    Pass();  // the finished stream closes; the gap starts
    EXPECT_EQ(Playing(0), "");
    int waited = 16;
    while (Playing(0).empty() && waited < 5000) {
        Pass();
        waited += 16;
    }
    EXPECT_EQ(Playing(0), "MUSIC/KX_MainMenuTheme.mp3");
    EXPECT_GE(waited, 2000);
    EXPECT_LT(waited, 2000 + 3 * 16);
}

TEST(Music, EnteringASpokeFadesToItsTrack) {
    OpenMusic();
    Music_PlayMenuTheme();
    Pass();
    gSpokeNumber = 20;
    Music_EnterSpoke(20);
    int passes = 0;
    int last = gStreamSlots[0].volume;
    while (Playing(0) == "MUSIC/KX_MainMenuTheme.mp3" && passes < 500) {
        Pass(100);
        ++passes;
        if (Playing(0) != "MUSIC/KX_MainMenuTheme.mp3") break;
        EXPECT_LE(gStreamSlots[0].volume, last);
        last = gStreamSlots[0].volume;
    }
    // 127 steps at 64 a second: two seconds of fading, then the spoke's track.
    EXPECT_NEAR(passes, 21, 2);
    EXPECT_EQ(Playing(0), "MUSIC/Dephts.mp3");
    EndTrack(0);
    for (int i = 0; i < 200 && Playing(0).empty() == false; ++i) Pass();
    for (int i = 0; i < 200 && Playing(0).empty(); ++i) Pass();
    EXPECT_EQ(Playing(0), "MUSIC/Tension.mp3");
}

// The menu theme has played out and its gap runs when the world opens (no stream to fade):
// the spoke's own track starts at once, never the theme again.
TEST(Music, EnteringASpokeInTheThemesGapPlaysTheSpokesTrack) {
    OpenMusic();
    Music_PlayMenuTheme();
    Pass();
    EndTrack(0);
    Pass();
    ASSERT_EQ(Playing(0), "");
    gSpokeNumber = 20;
    Music_EnterSpoke(20);
    EXPECT_EQ(Playing(0), "MUSIC/Dephts.mp3");
    EXPECT_EQ(gMusic.menuMode, 0);
}

TEST(Music, CombatInterruptsAndHandsBackWithAFade) {
    OpenMusic();
    gSpokeNumber = 20;
    Music_LeaveSpoke();
    gMusic.active = 1;
    gMusic.menuMode = 0;
    gMusic.lastTrack = 3;
    PLAYSAM(20);
    ASSERT_EQ(Playing(0), "MUSIC/Tension.mp3");
    Music_StartCombat(7);
    EXPECT_EQ(plat::Stream_Status(gStreamSlots[0].handle), plat::STREAM_STOPPED);
    EXPECT_EQ(Playing(1), "MUSIC/Fight.mp3");
    EXPECT_EQ(Music_IsCombat(), 1);
    Music_EndCombat();
    EXPECT_EQ(Playing(1), "");
    EXPECT_EQ(gStreamCurrent, 0);
    EXPECT_EQ(gStreamSlots[0].volume, 0);
    Pass(1000);
    EXPECT_EQ(gStreamSlots[0].volume, 64);
    Pass(1000);
    EXPECT_EQ(gStreamSlots[0].volume, 127);
    EXPECT_EQ(Playing(0), "MUSIC/Tension.mp3");

    // Track 11 ends combat music by itself when it has played.
    Music_StartCombat(11);
    EXPECT_EQ(Playing(1), "MUSIC/Enigma_flute.mp3");
    EndTrack(1);
    Pass();
    Pass();
    EXPECT_EQ(Music_IsCombat(), 0);
    EXPECT_EQ(gStreamCurrent, 0);
}

TEST(Music, TrackChoiceBySpoke) {
    struct Case {
        int code, last, menu, expect;
    } cases[] = {
        {20, 3, 0, 4}, {20, 4, 0, 3}, {20, -1, 0, 3}, {0, 1, 0, 2}, {0, 2, 0, 0}, {0, 0, 0, 1},
        {5, 3, 0, 13}, {10, 3, 0, 13}, {11, 3, 0, 3}, {42, 3, 0, 6}, {40, 3, 0, 5}, {20, 3, 1, 0},
    };
    for (const Case& c : cases) {
        gMusic.combat = 0;
        gMusic.lastTrack = c.last;
        gMusic.menuMode = c.menu;
        EXPECT_EQ(Music_SelectTrack(c.code), c.expect) << c.code << " after " << c.last;
        EXPECT_EQ(gMusic.lastTrack, c.expect);
    }
}

TEST(Music, MissingTrackAndMusicSwitchedOff) {
    OpenMusic();
    std::remove("MUSIC/Credits.mp3");
    gMusic.menuMode = 0;
    PLAYSAM(14);
    EXPECT_EQ(Playing(0), "");
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "PLAYSAM: UNABLE TO FIND MUSIC TRACK: MUSIC/Credits.mp3");
    Audio_Close();

    gSoundSwitches = 1;  // "-QM"
    ASSERT_EQ(Audio_Open(0), 0);
    EXPECT_FALSE(Music_IsStreaming());
    Music_PlayMenuTheme();
    EXPECT_EQ(Playing(0), "");
    EXPECT_EQ(Stream_Play("MUSIC/Tension.mp3"), 0);
}
