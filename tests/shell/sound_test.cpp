// The sound-effect cache and positional sound, on the layer's silent or wave output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "creatures/monster_data.h"
#include "net/effect_messages.h"
#include "net/net_state.h"
#include "objects/missiles.h"
#include "objects/object_create.h"
#include "objects/object_use.h"
#include "platform/audio/audio.h"
#include "shell/audio.h"
#include "shell/config.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "tests/objects/world_objects_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/wave_reader.h"
#include "tools/kit/datakit.h"
#include "tools/kit/sound_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/terrain_map.h"

namespace {

void OpenSound() {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    SFXCache_Init();
    gVolumeMaster = gVolumeEffects = gVolumeAmbient = gVolumeKinds78 = 1.0f;
}

plat::Voice VoiceOf(int entry, int slot) {
    SfxRecord* r = SFXCache_HasVoice(entry, slot);
    return r ? gSoundVoices[r->voice[slot]] : -1;
}

int CountLines(const std::string& line) {
    int n = 0;
    for (const std::string& l : vxtest::ReadLines("debug.log")) n += l == line;
    return n;
}

// Waits (bounded) until the instance's voice has played out.
void WaitUntilDone(int entry, int slot) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (plat::Voice_Status(VoiceOf(entry, slot)) == plat::VOICE_PLAYING &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

}  // namespace

TEST(SfxCache, NinthInstanceOfOneEntryFindsNoSlot) {
    OpenSound();
    int entry = SFXCache_Register("sounds/slowmo_hum.wav", 22050);
    ASSERT_EQ(entry, 0);
    for (int i = 0; i < kSfxInstances; ++i) EXPECT_EQ(Sound_Play(entry, 1), i);
    EXPECT_EQ(SFXCache_GetInstanceRef(entry), -2);
    EXPECT_EQ(Sound_Play(entry, 1), -3);
    // A stopped instance frees its slot for the next play.
    Sound_Stop(entry, 3);
    EXPECT_EQ(Sound_Play(entry, 1), 3);
}

TEST(SfxCache, SixtyBusySamplesBlockTheNextUntilOneStops) {
    OpenSound();
    ASSERT_EQ(gSoundVoiceCount, kMaxSoundVoices);
    int entries[kSfxRecords + 1];
    for (int& e : entries) e = SFXCache_Register("sounds/ui_click.wav", 22050);
    for (int i = 0; i < kSfxRecords; ++i) ASSERT_EQ(Sound_Play(entries[i], 1), 0) << i;
    EXPECT_EQ(SFXCache_LoadedCount(), kSfxRecords);
    EXPECT_EQ(Sound_Play(entries[kSfxRecords], 0), -3);
    EXPECT_EQ(gSfxEntries[entries[kSfxRecords]].state, SFX_NO_SAMPLE);

    Sound_Stop(entries[7], 0);
    EXPECT_EQ(Sound_Play(entries[kSfxRecords], 1), 0);
    EXPECT_EQ(gSfxEntries[entries[kSfxRecords]].state, SFX_LOADED);
    EXPECT_EQ(gSfxEntries[entries[7]].state, SFX_NO_SAMPLE);  // gave way
    EXPECT_EQ(gSfxEntries[entries[7]].record, nullptr);
}

TEST(SfxCache, LeastRecentlyUsedGoesFirstAndLoopsAreKept) {
    OpenSound();
    int loop = SFXCache_Register("sounds/slowmo_hum.wav", 22050);
    int a = SFXCache_Register("sounds/creature_grunt.wav", 22050);
    int b = SFXCache_Register("sounds/creature_hit_adpcm.wav", 22050);
    ASSERT_EQ(Sound_Play(loop, 1), 0);
    // Loaded without playing: idle samples.
    ASSERT_EQ(SFXCache_GetInstanceRef(a), 0);
    ASSERT_EQ(SFXCache_GetInstanceRef(b), 0);
    EXPECT_EQ(SFXCache_LeastRecent()->owner, loop);
    const int32_t total = SFXCache_TotalSize();
    // The looping sample moved to the recent end on the way.
    EXPECT_EQ(SFXCache_LeastRecent()->owner, a);
    // ADPCM decodes to 16-bit PCM: a whole number of 505-frame blocks.
    EXPECT_EQ(gSfxEntries[b].record->size % (505 * 2), 0);
    EXPECT_EQ(total, gSfxEntries[loop].record->size + gSfxEntries[a].record->size + gSfxEntries[b].record->size);

    SFXCache_Trim(gSfxEntries[loop].record->size + 1);
    EXPECT_EQ(gSfxEntries[a].state, SFX_NO_SAMPLE);
    EXPECT_EQ(gSfxEntries[b].state, SFX_NO_SAMPLE);
    EXPECT_EQ(gSfxEntries[loop].state, SFX_LOADED);
    EXPECT_EQ(Sound_IsPlaying(loop, 0), 0);
    // Under the budget nothing goes.
    ASSERT_EQ(SFXCache_GetInstanceRef(a), 0);
    SFXCache_Trim(kSfxBudgetBytes);
    EXPECT_EQ(gSfxEntries[a].state, SFX_LOADED);
}

TEST(SfxCache, RegistrationDeletionAndLoadErrors) {
    OpenSound();
    DeleteInstance(5);  // a free entry: nothing happens
    EXPECT_EQ(gSfxEntries[5].name, nullptr);
    int a = SFXCache_Register("sounds/ui_click.wav", 22050);
    int b = SFXCache_Register("sounds/ui_low.wav", 11025);
    ASSERT_EQ(Sound_Play(a, 0), 0);
    DeleteInstance(a);
    EXPECT_EQ(gSfxEntries[a].name, nullptr);
    EXPECT_EQ(gSfxEntries[a].state, SFX_NO_SAMPLE);
    EXPECT_EQ(SFXCache_LoadedCount(), 0);
    EXPECT_EQ(SFXCache_Register("sounds/ambient_wind.wav", 11025), a);  // the same index again
    EXPECT_STREQ(gSfxEntries[b].name, "sounds/ui_low.wav");

    int missing = SFXCache_Register("sounds/nothere.wav", 22050);
    const std::string line = "SOUND LOAD ERROR ON: sounds/nothere.wav";
    EXPECT_EQ(Sound_Play(missing, 0), -3);
    const int once = CountLines(line);
    EXPECT_GE(once, 1);
    EXPECT_EQ(Sound_Play(missing, 0), -3);
    EXPECT_EQ(CountLines(line), 2 * once);
    EXPECT_EQ(SFXCache_LoadedCount(), 0);  // the record went back

    EXPECT_EQ(Sound_Play(-1, 0), -1);
    EXPECT_EQ(Sound_Play(kSfxEntries, 0), -1);
    EXPECT_EQ(SFXCache_IsPlaying(a, kSfxInstances), -1);
    EXPECT_EQ(SFXCache_IsPlaying(b, 0), -2);

    for (int i = 0; i < kSfxEntries; ++i) SFXCache_Register("sounds/ui_click.wav", 22050);
    EXPECT_EQ(SFXCache_Register("sounds/ui_click.wav", 22050), -1);

    SFXCache_Reset();
    EXPECT_EQ(SFXCache_LoadedCount(), 0);
    EXPECT_STREQ(gSfxEntries[b].name, "sounds/ui_low.wav");
}

TEST(PositionalSound, KindsSetDistancesAndTracking) {
    OpenSound();
    Monster[20].inUse = 1;
    Monster[21].inUse = 0;
    struct Case {
        int kind;
        int index;
        float min, max;
        bool tracked;
    } cases[] = {
        {EMIT_LISTENER, -1, 0, 0, false},        {EMIT_CREATURE, 20, 5120, 98304, true},
        {EMIT_POINT_TRACKED, -1, 5120, 98304, true}, {EMIT_POINT_FLAT, -1, 0, 0, false},
        {EMIT_CREATURE_FLAT, 21, 0, 0, true},    {EMIT_SPEAKER, 20, 5120, 98304, true},
        {EMIT_SPEECH_FLAT, -1, 0, 0, false},     {EMIT_AMBIENT, -1, 2048, 65536, false},
        {EMIT_POINT_WIDE, -1, 2048, 98304, true}, {42, -1, 5120, 98304, false},
    };
    const float offset[3] = {100, 200, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        int entry = SFXCache_Register("sounds/creature_grunt.wav", 22050);
        int slot = Sound_PlayAt(entry, 1, c.kind, c.index, offset);
        ASSERT_EQ(slot, 0);
        const SoundEmitter* e = Sound_Emitter(entry, slot);
        EXPECT_EQ(e->minDistance, c.min);
        EXPECT_EQ(e->maxDistance, c.max);
        EXPECT_EQ(e->tracked, c.tracked ? 1 : 0);
    }
    // A creature row not in use: kind 1 plays nothing and answers 0.
    int entry = SFXCache_Register("sounds/creature_grunt.wav", 22050);
    EXPECT_EQ(Sound_PlayAt(entry, 0, EMIT_CREATURE, 21, offset), 0);
    EXPECT_EQ(SFXCache_HasVoice(entry, 0), nullptr);
    EXPECT_EQ(Sound_PlayAt(entry, 0, EMIT_CREATURE, 240, offset), 0);
    EXPECT_EQ(Sound_PlayKind(entry, EMIT_POINT_FLAT), entry * kSfxInstances);
}

TEST(PositionalSound, SlowMotionRateAndVolumeClasses) {
    OpenSound();
    Monster[20].inUse = 1;
    int fast = SFXCache_Register("sounds/slowmo_hum.wav", 22050);
    int slow = SFXCache_Register("sounds/ui_low.wav", 11025);
    int flat = SFXCache_Register("sounds/slowmo_hum.wav", 22050);
    int ambient = SFXCache_Register("sounds/ambient_wind.wav", 11025);
    ASSERT_EQ(Sound_PlayAt(fast, 1, EMIT_CREATURE, 20, nullptr), 0);
    ASSERT_EQ(Sound_PlayAt(slow, 1, EMIT_CREATURE, 20, nullptr), 0);
    ASSERT_EQ(Sound_PlayAt(flat, 1, EMIT_CREATURE_FLAT, 20, nullptr), 0);
    ASSERT_EQ(Sound_PlayAt(ambient, 1, EMIT_AMBIENT, -1, nullptr), 0);
    EXPECT_EQ(plat::Voice_Rate(VoiceOf(fast, 0)), 22050);
    EXPECT_EQ(plat::Voice_Rate(VoiceOf(slow, 0)), 11025);

    gTimeScale = 0.35f;
    const float at[3] = {0, 0, 0};
    const float view[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Audio_UpdateListener(at, view);
    EXPECT_EQ(gSoundPlaybackRate, 7717);
    EXPECT_EQ(plat::Voice_Rate(VoiceOf(fast, 0)), 7717);
    EXPECT_EQ(plat::Voice_Rate(VoiceOf(slow, 0)), 3858);
    EXPECT_EQ(plat::Voice_Rate(VoiceOf(flat, 0)), 22050);  // carried sounds keep their rate

    // Volumes apply as sounds start (and every frame to followed ones).
    gVolumeAmbient = 0.0f;
    int quiet = SFXCache_Register("sounds/ambient_wind.wav", 11025);
    ASSERT_EQ(Sound_PlayAt(quiet, 1, EMIT_AMBIENT, -1, nullptr), 0);
    EXPECT_EQ(plat::Voice_Volume(VoiceOf(quiet, 0)), 0.0f);
    EXPECT_EQ(plat::Voice_Volume(VoiceOf(fast, 0)), 1.0f);
    gVolumeAmbient = 1.0f;
    gVolumeMaster = 0.0f;
    Audio_UpdateListener(at, view);
    EXPECT_EQ(plat::Voice_Volume(VoiceOf(fast, 0)), 0.0f);  // followed: silenced at once
    for (int kind : {EMIT_LISTENER, EMIT_CREATURE, EMIT_POINT_FLAT, EMIT_SPEAKER, EMIT_SPEECH_FLAT, EMIT_AMBIENT,
                     EMIT_POINT_WIDE}) {
        int e = SFXCache_Register("sounds/ui_click.wav", 22050);
        ASSERT_EQ(Sound_PlayAt(e, 1, kind, 20, nullptr), 0) << kind;
        EXPECT_EQ(plat::Voice_Volume(VoiceOf(e, 0)), 0.0f) << kind;
    }

    // A followed creature that leaves: its sound stays where it was.
    Monster[20].inUse = 0;
    Audio_UpdateListener(at, view);
    EXPECT_EQ(Sound_Emitter(fast, 0)->tracked, 1);
}

// What the listener hears: a creature on the right is louder on the right, and the same
// sound far away on the left is quieter and on the left. The mixer runs in real time, so
// the test waits (bounded) for each short sound to end.
TEST(PositionalSound, CreatureHeardOnItsSideAndFadingWithDistance) {
    setenv("VORNAK_AUDIO", "wave:heard.wav", 1);
    OpenSound();
    const float listener[3] = {1000, 0, 1000};
    const float view[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // facing +z
    Audio_UpdateListener(listener, view);
    int entry = SFXCache_Register("sounds/creature_grunt.wav", 22050);
    Monster[30].inUse = 1;
    Monster[30].position[0] = 1000 + 6000;  // to the right (+x), near
    Monster[30].position[1] = 0;
    Monster[30].position[2] = 1000;
    ASSERT_EQ(Sound_PlayAt(entry, 0, EMIT_CREATURE, 30, nullptr), 0);
    WaitUntilDone(entry, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // silence between the two
    Audio_UpdateListener(listener, view);
    Monster[30].position[0] = 1000 - 60000;  // to the left, ten times as far
    ASSERT_EQ(Sound_PlayAt(entry, 0, EMIT_CREATURE, 30, nullptr), 0);
    WaitUntilDone(entry, 0);
    Audio_Close();

    vxtest::WaveData wave;
    ASSERT_TRUE(vxtest::ReadWave("heard.wav", &wave));
    ASSERT_EQ(wave.channels, 2);
    auto ranges = vxtest::SoundingRanges(wave, 0.002f, static_cast<size_t>(wave.rate / 50));
    ASSERT_EQ(ranges.size(), 2u);
    auto [nearFrom, nearTo] = ranges[0];
    auto [farFrom, farTo] = ranges[1];
    const double nearLeft = vxtest::Energy(wave, 0, nearFrom, nearTo);
    const double nearRight = vxtest::Energy(wave, 1, nearFrom, nearTo);
    const double farLeft = vxtest::Energy(wave, 0, farFrom, farTo);
    const double farRight = vxtest::Energy(wave, 1, farFrom, farTo);
    EXPECT_GT(nearRight, 2.0 * nearLeft);
    EXPECT_GT(farLeft, 2.0 * farRight);
    EXPECT_LT(farLeft + farRight, 0.25 * (nearLeft + nearRight));
}

namespace {

constexpr float kBlock = 131072.0f;
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
constexpr int kSpillSound = 64;   // the sound of a container's contents spilling
constexpr int kMissileSound = 15;

// Flat ground with the demo objects, the listener at the viewer, and two sound slots (the
// spill and one more) on cache entries of their own.
class PlacedSound : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        vxtest::LoadFlatSpoke(vxtest::FlatTerrain(), kViewer);
        ClearMissiles();
        OpenSound();
        InitPlayers();
        gNetState.location = PLOC_WORLD;
        for (int32_t& h : gMonSound.handle) h = -1;
        static char spill[] = "creature_grunt.wav", hum[] = "slowmo_hum.wav";
        spillEntry = Slot(kSpillSound, spill);
        missileEntry = Slot(kMissileSound, hum);
        const float view[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        Audio_UpdateListener(kViewer, view);
    }
    void TearDown() override {
        Audio_Close();
        ClearMissiles();
        Terrain_Free();
    }

    static int Slot(int slot, char* name) {
        const int entry = SFXCache_Register((std::string("sounds/") + name).c_str(), 22050);
        gMonSound.handle[slot] = entry;
        gMonSound.name[slot] = name;
        return entry;
    }

    // Where instance 0 of `entry` plays, in world units (the voice is placed from the listener).
    static void HeardAt(int entry, float out[3]) {
        ASSERT_NE(SFXCache_HasVoice(entry, 0), nullptr) << "nothing plays";
        plat::Voice_Position(VoiceOf(entry, 0), out);
        for (int i = 0; i < 3; ++i) out[i] += kViewer[i];
    }

    int spillEntry = -1, missileEntry = -1;
};

}  // namespace

// Opening a container plays its spill at the object, raised by the object's half height, with
// the audible range the object sounds carry, and follows it.
TEST_F(PlacedSound, AnOpenedContainerSoundsAtTheObject) {
    const float at[3] = {kViewer[0] + 3000.0f, 0.0f, kViewer[2] + 1000.0f}, angles[3] = {0, 0, 0};
    const int barrel = CreatePROPObject(kit::kDemoBarrelProp, at, angles, 1);
    ASSERT_GE(barrel, 0);
    const GOBJ* o = gTerrObj[barrel];
    OpenContainerObject(0, o->tag, 0, 0);
    float heard[3];
    HeardAt(spillEntry, heard);
    EXPECT_NEAR(heard[0], o->base[0], 0.5f);
    EXPECT_NEAR(heard[1], o->base[1] + o->halfHeight, 0.5f);
    EXPECT_NEAR(heard[2], o->base[2], 0.5f);
    const SoundEmitter* e = Sound_Emitter(spillEntry, 0);
    EXPECT_EQ(e->minDistance, 1024.0f);
    EXPECT_EQ(e->maxDistance, 2.0f * 24576.0f);
    EXPECT_EQ(e->tracked, 1);
    EXPECT_EQ(e->index, barrel);
    // An empty world object entry plays nothing and answers 0.
    const float offset[3] = {0, 0, 24576.0f};
    EXPECT_EQ(Sound_PlayAt(spillEntry, 0, EMIT_WORLD_OBJECT, MAX_WORLDOBJECTS - 1, offset), 0);
    EXPECT_EQ(SFXCache_HasVoice(spillEntry, 1), nullptr);
    EXPECT_EQ(Sound_PlayAt(spillEntry, 0, EMIT_WORLD_OBJECT, -1, offset), 0);
}

// A sound sent to a flying missile starts where the missile's object is, plus its offset,
// placed once; a missile whose flight has ended plays nothing.
TEST_F(PlacedSound, ASoundOnAMissileStartsAtTheMissile) {
    const float from[3] = {kViewer[0] - 2000.0f, 900.0f, kViewer[2] + 500.0f};
    const float to[3] = {kViewer[0] + 8000.0f, 900.0f, kViewer[2] + 500.0f};
    LaunchMissile(-1, 0, 86, nullptr, 0, from, to, 0, 16384.0f, 0);  // a wood arrow
    ASSERT_TRUE(gMissiles[0].active);
    const float* base = gMissiles[0].object->base;
    const float offset[3] = {10.0f, 20.0f, 30.0f};
    NetMsg_SFX(kMissileSound, EMIT_MISSILE, 0, offset);
    float heard[3];
    HeardAt(missileEntry, heard);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(heard[i], base[i] + offset[i], 0.5f) << i;
    const SoundEmitter* e = Sound_Emitter(missileEntry, 0);
    EXPECT_EQ(e->minDistance, 5120.0f);
    EXPECT_EQ(e->maxDistance, 98304.0f);
    EXPECT_EQ(e->tracked, 0) << "placed once";
    // The flight ends: the record is free and a sound sent to it plays nothing.
    RemoveMissilesOfObject(gMissiles[0].index);
    NetMsg_SFX(kMissileSound, EMIT_MISSILE, 0, offset);
    EXPECT_EQ(SFXCache_HasVoice(missileEntry, 1), nullptr);
    EXPECT_EQ(Sound_PlayAt(missileEntry, 0, EMIT_MISSILE, kMaxMissiles, offset), 0);
}
