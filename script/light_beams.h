// Light beams that event code draws between two points.
#pragma once

#include <cstdint>

constexpr int kMaxLightBeams = 32;  // beams at once; more are dropped

// One beam, kept packed in insertion order. The whole table is part of the spoke's saved
// state, written raw: all fields are 32-bit little-endian.
struct LightBeam {
    int32_t style;   // row of the beam style table
    int32_t key;     // the caller's id for removal
    float start[3];  // world point
    float end[3];    // world point
};
static_assert(sizeof(LightBeam) == 32);
extern LightBeam gLightBeam[kMaxLightBeams];
extern int32_t gLightBeamCount;

// Appends a beam; a 33rd is dropped.
void LightBeam_Add(const float* start, const float* end, int style, int key);
// Removes the first beam with the key and closes the gap; no match changes nothing.
void LightBeam_Remove(int key);
// Each drawn frame: every beam in the effects' view with its style's width and colour (a style
// outside the table is not drawn).
void LightBeams_Draw();
// Empties the table (scene load).
void LightBeams_Reset();
