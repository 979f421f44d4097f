// Missile hit resolution: what an arrow, bolt, thrown weapon or other projectile item does to
// the creature it reaches. The missile twin of the melee hit; single player or host only.
#pragma once

#include <cstdint>

// Results of ResolveMissileHit.
enum : int {
    MISSILE_PASSES = 0,   // the target cannot be hit; the missile flies on
    MISSILE_MISSED = 1,   // missed, dodged, shield-blocked or no effect; flies on
    MISSILE_HIT = 2,      // hit (or not a creature): stops in the target
    MISSILE_GUARDED = 3,  // stopped by a blocking target's guard
};

// `owner` is the shooter's row (-1 for none, e.g. a trap), `targetTag` the object reached;
// `unused` is carried from the missile record and ignored; `itemId` the missile's item.
int ResolveMissileHit(int owner, uint32_t targetTag, int unused, int itemId);
