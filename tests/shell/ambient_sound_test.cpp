// Ambient sounds and the loop sound.
#include <gtest/gtest.h>

#include "creatures/monster_data.h"
#include "shell/ambient_sound.h"
#include "shell/audio.h"
#include "shell/config.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "shell/spoke.h"
#include "tools/kit/sound_files.h"

namespace {
// Opens the demo sound files, mixer and sound table, then pins what the tests depend on: the
// random seed, so every run draws the same numbers, and a listener at a fixed point with an
// identity view. The files must be written before the sounds load.
void OpenAmbient() {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    SFXCache_Init();
    LoadSOUNDS();
    gAmbientSoundsOn = 1;
    gRandSeed = 12345;
    const float at[3] = {10000, 500, 20000};
    const float view[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Audio_UpdateListener(at, view);
}
}  // namespace

TEST(AmbientSound, PlaysNearTheCameraAsAnAmbientPoint) {
    OpenAmbient();
    for (int i = 0; i < 40; ++i) {
        int slot = AmbientSound_PlayNear(505, 6);
        ASSERT_GE(slot, 0);
        const int entry = gMonSound.handle[505];
        const SoundEmitter* e = Sound_Emitter(entry, slot);
        EXPECT_EQ(e->maxDistance, 65536.0f);
        // Stopping each instance before the next play keeps the forty rounds from overlapping.
        Sound_Stop(entry, slot);
    }
    // Three draws, one per axis.
    uint32_t seed = gRandSeed;
    // Each draw multiplies the seed by this constant, wrapping at 32 bits. Three steps must land
    // exactly on the seed that one play leaves, so an extra or missing draw fails the test.
    for (int i = 0; i < 3; ++i) seed *= 31415821u;
    Sound_Stop(gMonSound.handle[505], AmbientSound_PlayNear(505, 6));
    EXPECT_EQ(gRandSeed, seed);
}

TEST(AmbientSound, ChannelsKeepPlayingSoundsAndWaitUnderWater) {
    OpenAmbient();
    gSpokeNumber = 20;
    gDayPhase = 0;
    gCameraExtraPiece = -1;
    gFrameMs = 16;
    Ambient_Update(0);  // every channel is due at once
    EXPECT_EQ(gAmbientChannel[0].sound, 505);
    EXPECT_TRUE(gAmbientChannel[1].sound == 503 || gAmbientChannel[1].sound == 506);
    EXPECT_EQ(gAmbientChannel[2].sound, -1);
    EXPECT_GE(gAmbientChannel[0].timer, 3000);
    EXPECT_LT(gAmbientChannel[0].timer, 6000);
    // Due again while the sound still plays: a new timer, the same sound.
    gAmbientChannel[0].timer = 10;
    // The timer of 10 is less than the 16 ms frame, so it runs out in this update. An unchanged
    // instance shows that the sound was not restarted.
    const int instance = gAmbientChannel[0].instance;
    Ambient_Update(0);
    EXPECT_EQ(gAmbientChannel[0].sound, 505);
    EXPECT_EQ(gAmbientChannel[0].instance, instance);
    EXPECT_GE(gAmbientChannel[0].timer, 3000);

    // Under water nothing starts and the loop sound keeps its state.
    gSlowMotionState = 1;
    Ambient_Update(0);
    EXPECT_EQ(gLoopSound, kLoopSoundSlowMotion);
    EXPECT_EQ(gLoopSoundInstance, 0);
    gCameraUnderWater = 1;
    gSlowMotionState = 0;
    gAmbientChannel[1].timer = 0;
    // With slow motion off, the timer at 0 and the sound stopped, both the loop and channel 1
    // would change in air. Under water neither does.
    Sound_Stop(gMonSound.handle[gAmbientChannel[1].sound], gAmbientChannel[1].instance);
    Ambient_Update(0);
    EXPECT_EQ(gLoopSound, kLoopSoundSlowMotion);
    EXPECT_EQ(gAmbientChannel[1].timer, 0);
    gCameraUnderWater = 0;
    Ambient_Update(0);
    EXPECT_EQ(gLoopSound, -1);
    EXPECT_EQ(gLoopSoundInstance, -1);
}

TEST(AmbientSound, IndoorListsBySpoke) {
    OpenAmbient();
    gCameraExtraPiece = 2;
    gSpokeNumber = 44;
    gFrameMs = 16;
    Ambient_Update(0);
    EXPECT_GE(gAmbientChannel[0].sound, 530);
    EXPECT_LE(gAmbientChannel[0].sound, 538);
    EXPECT_GE(gAmbientChannel[1].sound, 554);
    EXPECT_LE(gAmbientChannel[1].sound, 558);
    EXPECT_GE(gAmbientChannel[2].sound, 559);
    EXPECT_LE(gAmbientChannel[2].sound, 561);
    for (AmbientChannel& ch : gAmbientChannel) ch.timer = 0;
    // A channel keeps a sound that is still playing, so these are stopped before the change to a
    // spoke without a list.
    for (AmbientChannel& ch : gAmbientChannel) Sound_Stop(gMonSound.handle[ch.sound], ch.instance);
    gSpokeNumber = 3;  // no indoor list
    Ambient_Update(0);
    for (const AmbientChannel& ch : gAmbientChannel) EXPECT_EQ(ch.sound, -1);
}
