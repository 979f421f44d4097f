// Prop fades and placement holds: a table of 64 entries for the running spoke, advanced once
// per frame by the scene update on every machine.
#pragma once

#include <cstdint>

constexpr int kMaxPropFades = 64;  // fades and holds at once
constexpr int16_t PROPFADE_FREE = 0;
constexpr int16_t PROPFADE_ALPHA = 1;  // the model's first fade word moves toward a limit
constexpr int16_t PROPFADE_HOLD = 3;   // the model is re-placed every frame

// One fade or hold. Run-time only: never saved or sent.
struct PropFadeEntry {
    int16_t kind;        // PROPFADE_...
    int32_t object;      // world object index
    int32_t tag;         // the object's tag when the entry was made
    uint8_t alpha;       // fade: current value
    int8_t direction;    // fade: above 0 in, below 0 out, 0 finished (only the sign counts)
    uint8_t limit;       // fade: the value it stops at
    int32_t firstFrame;  // fade: 1 until updated once
    int32_t time;        // fade: ms not yet turned into steps; hold: ms left (0 or less: while the object lives)
};
extern PropFadeEntry gPropFade[kMaxPropFades];

// A fade of an existing object with a model, from `start` toward `limit` at 64 steps a second;
// the model takes the start value at once. A full table drops it.
void PropFade_Start(int objectIndex, int direction, int start, int limit);
// Keeps the object's model re-placed for `ms` milliseconds (0 or less: while the object lives):
// the hold of the same object is given the new time, else one is made (a full table drops it).
void PropAnim_SetValue(int objectIndex, int ms);
// Per frame: advances every fade and hold; entries whose object is gone or replaced end.
void PropFades_Update();
// Empties the table (scene load).
void PropFades_Reset();
