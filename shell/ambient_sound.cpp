/*
 * Keeps background sound running from one update per frame. Each update first settles the looping
 * sound, then counts down the timers of the random channels; a channel whose timer has run out and
 * whose last sound has ended gets a new pick, played at a random offset from the listener. Indoor
 * pieces choose from a table by spoke, while outdoors the choice depends on the day phase or on
 * one corner of spoke 0. Both paths share the same channels, so a sound begun outdoors holds its
 * channel indoors until it ends.
 */
#include "shell/ambient_sound.h"

#include "creatures/monster_data.h"
#include "shell/audio.h"
#include "shell/config.h"
#include "shell/control_pc.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/sound_table.h"
#include "shell/spoke.h"

// A timer of 0 makes a channel due on the first update.
AmbientChannel gAmbientChannel[kAmbientChannels] = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
int32_t gLoopSound = -1;
int32_t gLoopSoundInstance = -1;

namespace {

constexpr float kAmbientStep = 768.0f;  // world units per step of the random offset

struct SoundList {
    int size;
    const int32_t* members;
};

constexpr int32_t kI6[] = {530, 531, 532, 536, 537, 538};
constexpr int32_t kI9[] = {530, 531, 532, 536, 537, 538, 533, 534, 535};
constexpr int32_t kI10[] = {530, 531, 532, 536, 537, 538, 550, 551, 552, 553};
constexpr int32_t kW5[] = {554, 555, 556, 557, 558};
constexpr int32_t kD5[] = {543, 544, 545, 539, 540};
constexpr int32_t kE5[] = {546, 547, 548, 541, 542};
constexpr int32_t kF7[] = {543, 544, 545, 546, 547, 548, 549};
constexpr int32_t kG4[] = {539, 540, 541, 542};
constexpr int32_t kH3[] = {559, 560, 561};
constexpr int32_t kZ3[] = {562, 563, 564};
// 538 is listed twice, so it is drawn 2 times in 8 and each other member once in 8.
constexpr int32_t kZ8[] = {542, 538, 543, 544, 545, 547, 549, 538};
constexpr int32_t kN6[] = {508, 509, 510, 511, 512, 513};

#define LIST(a) SoundList{static_cast<int>(sizeof(a) / sizeof(a[0])), a}
// The size of 0 marks a silent channel and must be tested before Pick, which would otherwise index
// a null list.
constexpr SoundList kNone{0, nullptr};

struct IndoorRow {
    int spoke;
    SoundList channel[kAmbientChannels];
};
const IndoorRow kIndoor[] = {
    {9, {LIST(kI6), kNone, kNone}},          {11, {LIST(kI6), kNone, kNone}},
    {36, {LIST(kI6), kNone, kNone}},         {37, {LIST(kI6), kNone, kNone}},
    {40, {LIST(kI6), kNone, kNone}},         {41, {LIST(kI6), kNone, kNone}},
    {42, {LIST(kI6), kNone, kNone}},         {12, {LIST(kI6), LIST(kE5), kNone}},
    {35, {LIST(kI9), kNone, kNone}},         {38, {LIST(kI9), LIST(kD5), kNone}},
    {43, {LIST(kI9), LIST(kD5), kNone}},     {48, {LIST(kI9), LIST(kD5), kNone}},
    {44, {LIST(kI9), LIST(kW5), LIST(kH3)}}, {45, {LIST(kI6), LIST(kE5), LIST(kH3)}},
    {46, {LIST(kI6), LIST(kG4), kNone}},     {47, {LIST(kI10), LIST(kF7), LIST(kH3)}},
    {49, {LIST(kI6), kNone, LIST(kH3)}},     {50, {LIST(kI10), LIST(kE5), kNone}},
};
#undef LIST

// A number outside the table, including -1 for "none", becomes entry -1 and never indexes the
// handle array.
int EntryOf(int sound) { return sound >= 0 && sound < MAXIMUM_MSOUNDS ? gMonSound.handle[sound] : -1; }

// Counts the channel's timer down; true when it ran out (and got a new one) and its
// sound has finished, so a new sound is due.
bool ChannelDue(AmbientChannel& ch) {
    ch.timer -= gFrameMs;
    if (ch.timer > 0) return false;
    // The new wait is 3000 to 5999 ms and is set even if the old sound is still playing. A long
    // sound therefore puts off the next attempt by a full wait instead of being polled each frame.
    ch.timer = 3000 + static_cast<int32_t>(Rand_Below(3000));
    if (Sound_IsFinished(EntryOf(ch.sound), ch.instance) == 0) return false;
    ch.sound = -1;
    return true;
}

// With -1 the channel is marked as having no sound, nothing is played, and `instance` keeps its
// old value.
void Start(AmbientChannel& ch, int sound, int n) {
    ch.sound = sound;
    if (sound >= 0) ch.instance = AmbientSound_PlayNear(sound, n);
}

int Pick(const int32_t* list, int size) { return list[Rand_Below(static_cast<uint32_t>(size))]; }

}  // namespace

void LoopSound_Set(int sound) {
    // The update calls this every frame, so the same sound must return early or the loop would
    // restart each time.
    if (sound == gLoopSound) return;
    // The stop needs the old sound number to find its entry, so it comes before gLoopSound is
    // overwritten.
    if (gLoopSoundInstance >= 0) Sound_Stop(EntryOf(gLoopSound), gLoopSoundInstance);
    gLoopSoundInstance = -1;
    gLoopSound = sound;
    if (sound == -1) return;
    static const float kZero[3] = {0, 0, 0};
    gLoopSoundInstance = Sound_PlayAt(EntryOf(sound), 1, EMIT_CREATURE_FLAT, gControlPC, kZero);
}

void LoopSound_Stop() { LoopSound_Set(-1); }

void WeatherLoop_Update() {
    if (gSlowMotionState == 1) LoopSound_Set(kLoopSoundSlowMotion);
    else LoopSound_Stop();
}

int Sound_IsFinished(int entry, int instance) { return Sound_IsPlaying(entry, instance) == -1 ? 1 : 0; }

int AmbientSound_PlayNear(int sound, int n) {
    float point[3];
    for (float& axis : point) axis = 0.0f;
    const uint32_t below = static_cast<uint32_t>(n);
    for (int i = 0; i < 3; ++i) {
        uint32_t r = Rand_Below(below);
        // Each axis moves by n to 2n - 1 steps. With n = 6 that is 6 to 11 steps, or 4608 to 8448
        // units, so a larger n places the sound farther away.
        point[i] = gSoundListener.position[i] + static_cast<float>(static_cast<int>(r) + n) * kAmbientStep;
    }
    return Sound_PlayAt(EntryOf(sound), 0, EMIT_AMBIENT, -1, point);
}

void Ambient_Update(int row) {
    // Returning here also freezes the channel timers and leaves the looping sound as it was.
    if (!gAmbientSoundsOn || gCameraUnderWater) return;
    WeatherLoop_Update();
    if (gCameraExtraPiece != -1) {
        IndoorAmbient_Update();
        return;
    }
    const float* at = row >= 0 && row < MAX_MONSTER ? Monster[row].position : nullptr;
    const bool zone = gSpokeNumber == 0 && at && at[0] < 393216.0f && at[2] < 786432.0f;
    for (int c = 0; c < kAmbientChannels; ++c) {
        AmbientChannel& ch = gAmbientChannel[c];
        if (!ChannelDue(ch)) continue;
        // Removing this draw would shift every later number taken from the random generator.
        Rand_Below(3);  // drawn and not used
        int sound = -1;
        int n = 0;
        if (zone) {
            if (c == 0) {
                n = static_cast<int>(Rand_Below(3));
                // The coin toss comes before the list pick, so each member of kW5 has a chance of
                // 1 in 10 and each of kZ3 1 in 6.
                sound = Rand_Below(2) == 0 ? Pick(kW5, 5) : Pick(kZ3, 3);
            } else if (c == 1) {
                n = static_cast<int>(Rand_Below(3)) + 3;
                sound = Pick(kZ8, 8);
            }
        } else {
            // Gives n from 6 to 8, farther off than the 0 to 5 used in the zone. The third channel
            // has no outdoor case and stays silent, as does a day phase outside 0 to 5.
            n = static_cast<int>(Rand_Below(3)) + 6;
            if (c == 0) {
                if (gDayPhase == 2 || gDayPhase == 3) sound = 500 + static_cast<int>(Rand_Below(3));
                else if (gDayPhase == 5) sound = 507;
                else if (gDayPhase == 0 || gDayPhase == 1 || gDayPhase == 4) sound = 505;
            } else if (c == 1) {
                if (gDayPhase == 2 || gDayPhase == 3) sound = Rand_Below(2) == 1 ? 506 : 504;
                else if (gDayPhase == 5) sound = Pick(kN6, 6);
                else if (gDayPhase == 0 || gDayPhase == 1 || gDayPhase == 4) sound = Rand_Below(2) == 1 ? 503 : 506;
            }
        }
        Start(ch, sound, n);
    }
}

void IndoorAmbient_Update() {
    const IndoorRow* row = nullptr;
    for (const IndoorRow& r : kIndoor)
        if (r.spoke == gSpokeNumber) row = &r;
    for (int c = 0; c < kAmbientChannels; ++c) {
        AmbientChannel& ch = gAmbientChannel[c];
        if (!ChannelDue(ch)) continue;
        // ChannelDue has already run, so timers keep counting in spokes without a row and on
        // channels with an empty list.
        if (!row || row->channel[c].size == 0) continue;
        int sound = Pick(row->channel[c].members, row->channel[c].size);
        int n = static_cast<int>(Rand_Below(3)) + 6;
        Start(ch, sound, n);
    }
}
