// Burning weapons, bone emitters and missiles stuck in creatures, as the effect and missile
// messages start them. Least forms until the bone-emitter and missile work lands: each notes
// its call. The spell visuals themselves are in objects/effects.h.
#pragma once

#include <cstdint>

#include "objects/bone_emitters.h"
#include "objects/fire_swords.h"
#include "objects/effects.h"

struct GOBJ;
struct GOBJAttachSlot;

constexpr int kEffectParams = 9;     // words of a spell visual's parameter block

// Forget creature row `row` as the target of missiles.
void ClearMissileTarget(int row);
void StickMissileInCreature(GOBJ* missile, int objectIndex, int row, int32_t key);

