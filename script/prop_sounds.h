// Looping sounds attached to props: each plays while the listener is inside its radius.
#pragma once

#include <cstdint>

struct GOBJ;

constexpr int kMaxPropSounds = 1024;  // list entries; the last one is never filled

// One prop proximity sound. Run-time only: never saved or sent.
struct PropSound {
    int32_t object;   // world object index
    int16_t sound;    // sound table row (the prop record's sound number)
    int16_t playing;  // 1 while the loop plays
    int32_t radius;   // world units
    int32_t handle;   // instance of the playing loop
};
extern PropSound gPropSound[kMaxPropSounds];
extern int32_t gPropSoundCount;

// Registers a sound table row on a prop (the prop loader, which has registered the row);
// a radius of 0 or less adds nothing.
void PropSounds_Add(int objectIndex, int sound, int radius);
// Per frame: starts the loop of each sound whose prop is nearer to the listener's creature row
// than its radius, stops it once the listener is at the radius or beyond; entries whose object
// is gone are dropped. A row outside the creature table changes nothing.
void PropSounds_Update(int listenerRow);
// Removes every entry of the object without stopping its sound (the object is being freed).
void PropSounds_RemoveObject(GOBJ* obj);
// Stops every playing loop and empties the list.
void PropSounds_StopAll();
// Empties the list (spoke load).
void PropSounds_Reset();
