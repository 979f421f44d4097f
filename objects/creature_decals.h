// Creature decal hooks: a table of 32 decal records kept beside the bone emitters, visited by
// the frame and cleared with the spoke. Nothing in the game puts a record in use, so the hooks
// show nothing; a record in use holds only its sound.
#pragma once

#include <cstdint>

constexpr int kMaxCreatureDecals = 32;

struct CreatureDecal {
    int16_t flags;        // bit 0 in use
    int32_t soundIndex;   // sound table row
    int32_t soundHandle;  // playing instance, -1 for none
};
extern CreatureDecal gCreatureDecals[kMaxCreatureDecals];

void InitDecals();
void UpdateDecals();
void DrawDecals();
// Releases the records in use and stops their sounds.
void FreeDecals();
