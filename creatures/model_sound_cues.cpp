// The creature kinds' animation sound cues.
#include "creatures/model_sound_cues.h"

#include <cstdio>
#include <initializer_list>

#include "render/model_manager.h"
#include "shell/entry.h"
#include "shell/spoke_state.h"

namespace {

// Footstep entries.
enum CueEntry {
    // Fills the table that says which sounds a creature model makes at which frames of its
    // animations. SetupModelSoundCues clears the model's entries and picks a pattern by kind; the
    // helpers above it spread that pattern over the entries. Each entry is opened by a call that
    // gives its cycle and first sound, and further cues are added by number through
    // SetModelSoundCue, which checks the bounds and stores them. Kinds without a pattern are left
    // with cleared entries.
    kWalk = 0,
    kRun = 1,
    kBack = 2,
    kStrafeRight = 3,
    kStrafeLeft = 4,
    kLanding = 5,
    kIdle = 6,
    kAdvance = 7,
    kSidestepA = 8,
    kSidestepB = 9,
    kStepBack = 10,
    kWading = 11,
};

bool KindIn(int kind, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (k == kind) return true;
    return false;
}

// The six footstep entries: walk, run, back, both strafes and landing, each a cycle and the
// frames of the two feet.
struct Steps {
    // The brace lists below fill these by position, so moving a field would silently shift the
    // numbers of every pattern.
    int walk, w1, w2;
    int run, r1, r2;
    int back, b1, b2;
    int right, sr1, sr2;
    int left, sl1, sl2;
    int land, l1, l2;
};

// Sound a goes with the first frame of each group and b with the second, the same two sounds for
// all six entries.
void SetSteps(int index, int a, int b, const Steps& s) {
    SetModelSoundCuePair(index, kWalk, s.walk, a, s.w1, b, s.w2);
    SetModelSoundCuePair(index, kRun, s.run, a, s.r1, b, s.r2);
    SetModelSoundCuePair(index, kBack, s.back, a, s.b1, b, s.b2);
    SetModelSoundCuePair(index, kStrafeRight, s.right, a, s.sr1, b, s.sr2);
    SetModelSoundCuePair(index, kStrafeLeft, s.left, a, s.sl1, b, s.sl2);
    SetModelSoundCuePair(index, kLanding, s.land, a, s.l1, b, s.l2);
}

// The common footstep pattern with the run given.
void SetPair(int index, int a, int b, int run, int r1, int r2) {
    // The list reads in threes: walk has cycle 31 with sounds at frames 5 and 19, then the given
    // run, back, right, left and landing, where both sounds fall on frame 0.
    SetSteps(index, a, b, {31, 5, 19, run, r1, r2, 36, 10, 28, 17, 1, 13, 17, 1, 13, 23, 0, 0});
}

// An entry of two sounds with the same effect code.
void SetEffectPair(int index, int entry, int cycle, int a, int fa, int b, int fb, int effect) {
    SetModelSoundCueAnim(index, entry, cycle, a, effect, fa);
    SetModelSoundCue(index, entry, 1, b, effect, fb);
}

void SetPlayerSteps(int index, int kind) {
    // The sound base is chosen when the model is set up, so a later change of the terrain flag has
    // no effect until the setup runs again. Walking and running use s and s + 1; backward and
    // sideways steps use s + 4 and s + 5.
    const int s = gSpokeHasTerrain ? 370 : 608;
    const int t = s + 4;
    SetEffectPair(index, kWalk, 68, s, 3, s + 1, 20, 1);
    // The argument order differs between the helpers: here the effect code comes before the frame.
    // The walk cycle of 68 holds four steps, at frames 3, 20, 39 and 56.
    SetModelSoundCue(index, kWalk, 2, s, 1, 39);
    SetModelSoundCue(index, kWalk, 3, s + 1, 1, 56);
    if (kind == 30) {
        SetEffectPair(index, kRun, 96, s, 5, s + 1, 17, 1);
        const int more[6] = {29, 41, 53, 65, 77, 89};
        // Continues the 12-frame rhythm with alternating sounds: i = 0 sets cue 2 at frame 29, i =
        // 5 sets cue 7 at frame 89. That takes all eight cues, so one more would be fatal.
        for (int i = 0; i < 6; ++i) SetModelSoundCue(index, kRun, 2 + i, i % 2 ? s + 1 : s, 1, more[i]);
    } else {
        SetEffectPair(index, kRun, 24, s, 5, s + 1, 17, 1);
    }
    SetEffectPair(index, kBack, 28, t, 11, t + 1, 24, 1);
    SetEffectPair(index, kStrafeRight, 25, t, 1, t + 1, 12, 1);
    SetEffectPair(index, kStrafeLeft, 25, t, 1, t + 1, 12, 1);
    SetEffectPair(index, kLanding, 23, s, 0, s + 1, 0, 1);
    SetEffectPair(index, kAdvance, 30, t, 15, t + 1, 29, 1);
    SetEffectPair(index, kSidestepA, 30, t, 1, t + 1, 16, 1);
    SetEffectPair(index, kSidestepB, 30, t, 13, t + 1, 26, 1);
    SetEffectPair(index, kStepBack, 30, t, 1, t + 1, 12, 1);
    // Wading has the same sounds with or without terrain, and effect code 0 where the other
    // entries here use 1.
    SetModelSoundCuePair(index, kWading, 38, 394, 1, 395, 18);
}

}  // namespace

void SetModelSoundCue(int index, int entry, int cue, int sound, int effect, int frame) {
    // Tested before the index, so too many cues are fatal even for a model that would be skipped
    // below.
    if (cue >= kZEMCues) {
        char text[96];
        std::snprintf(text, sizeof text, "MODEL:%d ANIM:%d TOO MANY SOUND CUES!", index, entry);
        FatalError(text);
    }
    // Keeps writes inside the table; a bad index, entry or negative cue is dropped without a
    // message.
    if (index < 0 || index >= kSoundCueKinds || entry < 0 || entry >= kSoundCueEntries || cue < 0) return;
    ModelSoundCue& e = gModelSoundCues[index][entry];
    e.sound[cue] = static_cast<int16_t>(sound);
    e.extra[cue] = static_cast<int16_t>(effect);
    e.frame[cue] = static_cast<int16_t>(frame);
}

void SetModelSoundCuePair(int index, int entry, int cycle, int soundA, int frameA, int soundB, int frameB) {
    SetModelSoundCueAnim(index, entry, cycle, soundA, 0, frameA);
    SetModelSoundCue(index, entry, 1, soundB, 0, frameB);
}

void SetupModelSoundCues(int index, int kind) {
    if (index < 0 || index >= kSoundCueKinds) return;
    // Clearing first keeps cues of an earlier kind at this index from surviving in entries the new
    // pattern does not set.
    ClearModelSoundCues(index);
    if (kind == 7)
        SetPair(index, 151, 152, 24, 4, 16);
    else if (kind == 8)
        SetPair(index, 182, 183, 24, 4, 16);
    else if (KindIn(kind, {10, 12, 13, 21, 26}))
        SetPair(index, 84, 85, 24, 4, 16);
    else if (kind == 11)
        SetPair(index, 47, 48, 24, 4, 16);
    else if (KindIn(kind, {14, 15, 17, 23, 24, 27, 28, 47, 53, 54, 55, 56, 77}))
        SetPair(index, 92, 93, 21, 9, 20);
    else if (kind == 18)
        SetPair(index, 88, 89, 21, 9, 20);
    else if (kind == 19)
        SetSteps(index, 84, 85, {41, 7, 27, 22, 9, 18, 36, 15, 33, 30, 16, 28, 28, 15, 26, 23, 0, 0});
    else if (KindIn(kind, {20, 31, 155}))
        SetSteps(index, 84, 85, {81, 5, 23, 39, 20, 37, 36, 9, 26, 26, 14, 20, 26, 14, 20, 23, 0, 0});
    else if (KindIn(kind, {16, 34, 36, 44, 48, 73, 146, 151})) {
        // Walking and running use different sound pairs, which SetSteps cannot express with its
        // single pair, so the entries are written one by one.
        SetModelSoundCuePair(index, kWalk, 31, 101, 12, 103, 27);
        SetModelSoundCuePair(index, kRun, 46, 102, 12, 104, 35);
        SetModelSoundCuePair(index, kBack, 29, 101, 13, 103, 28);
        SetModelSoundCuePair(index, kStrafeRight, 29, 101, 13, 103, 24);
        SetModelSoundCuePair(index, kStrafeLeft, 29, 101, 13, 103, 24);
        SetModelSoundCuePair(index, kLanding, 31, 102, 0, 104, 0);
    } else if (kind == 25 || kind == 152) {
        SetSteps(index, 182, 183, {53, 25, 47, 53, 25, 47, 47, 22, 40, 46, 25, 45, 46, 25, 45, 23, 0, 0});
        // Only the first cue carries a sound; the second holds -1 at frame 999, past the cycle of
        // 198.
        SetModelSoundCuePair(index, kIdle, 198, 116, 142, -1, 999);
        // A single sound needs just the opening call, and cue 1 stays as cleared.
        SetModelSoundCueAnim(index, kSidestepA, 51, 116, 0, 18);
        SetModelSoundCuePair(index, kSidestepB, 351, 117, 88, 118, 158);
        SetModelSoundCue(index, kSidestepB, 2, 116, 0, 225);
        SetModelSoundCuePair(index, kStepBack, 137, 118, 26, 117, 60);
        SetModelSoundCue(index, kStepBack, 2, 116, 0, 94);
        // Cues need not follow frame order: cue 3 falls on frame 25, just before cue 0 on 26.
        SetModelSoundCue(index, kStepBack, 3, 419, 0, 25);
        SetModelSoundCue(index, kStepBack, 4, 420, 0, 61);
    } else if (kind == 35) {
        // Both entries get the same four steps in a cycle of 79, while the run below has two
        // sounds in that cycle and effect code 0.
        for (int entry : {kWalk, kAdvance}) {
            SetEffectPair(index, entry, 79, 182, 4, 183, 23, 2);
            SetModelSoundCue(index, entry, 2, 182, 2, 43);
            SetModelSoundCue(index, entry, 3, 183, 2, 63);
        }
        SetModelSoundCuePair(index, kRun, 79, 182, 23, 183, 43);
        SetModelSoundCuePair(index, kBack, 36, 182, 10, 183, 28);
        SetModelSoundCuePair(index, kStrafeRight, 17, 182, 1, 183, 13);
        SetModelSoundCuePair(index, kStrafeLeft, 17, 182, 1, 183, 13);
        SetModelSoundCuePair(index, kLanding, 23, 182, 0, 183, 0);
    } else if (kind == 72) {
        SetEffectPair(index, kWalk, 40, 182, 1, 183, 20, 2);
        SetEffectPair(index, kAdvance, 40, 182, 1, 183, 20, 2);
        SetModelSoundCuePair(index, kRun, 40, 182, 1, 183, 20);
        SetModelSoundCuePair(index, kBack, 40, 182, 1, 183, 20);
        SetModelSoundCuePair(index, kStrafeRight, 32, 182, 1, 183, 16);
        SetModelSoundCuePair(index, kStrafeLeft, 32, 182, 1, 183, 16);
        SetModelSoundCuePair(index, kLanding, 180, 182, 0, 183, 0);
        SetModelSoundCueAnim(index, kStepBack, 80, 116, 0, 42);
    } else if (KindIn(kind, {30, 32, 33, 49, 64, 65, 66, 75, 76})) {
        SetPlayerSteps(index, kind);
    }
}
