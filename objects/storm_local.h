// Shared by the storm files: the type groups and the routines they call among themselves.
#pragma once

#include "objects/storm_spells.h"

// Ribbon types (22, 33) as against storm types.
bool StormSpell_IsRibbon(int type);
// Keeps the start and end points (and a storm's sweep axis) of a record on its owner and target.
int StormSpell_TrackEndpoints(StormSpell* storm);  // the target row or -1

// How a type looks and how far its sprites reach for hits.
struct StormLook {
    int textures[3];       // effect texture ids; the split types (31, 41, 91) use all three
    float sizeFactors[3];  // size factor of each texture of the split types
    int blend;             // Card_SetBlendMode mode
    bool sorted;           // drawn far to near
    float reach;           // widening of a sprite's step when it looks for creatures
    int vertical;          // the body test is a vertical one (type 135)
};
const StormLook& StormSpell_Look(int type);
// Frame count of an effect texture, 0 when it cannot be had.
int StormSpell_TextureFrames(int textureId);
