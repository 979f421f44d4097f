// Burning weapons, bone emitters and missiles stuck in creatures, as the effect and missile
// messages start them. Least forms until the bone-emitter and missile work lands: each notes
// its call. The spell visuals themselves are in objects/effects.h.
#pragma once

#include <cstdint>

#include "objects/effects.h"

struct GOBJ;
struct GOBJAttachSlot;

constexpr int kEffectParams = 9;     // words of a spell visual's parameter block
constexpr int kFireSwordParams = 9;  // words of a burning weapon's parameters
constexpr int kBoneEmitterTextures = 3;

void StartFireSword(int row, const int32_t* params);
// The index (0..15) of the row's active burning weapon, or -1 (least form: none burns).
int FindFireSword(int row);
// The to-hit and damage bonuses, hit kind and fire kind of the row's burning weapon; false
// when none burns.
bool FireSwordValues(int row, int* toHit, int* damage, int* hitKind, int* fireKind);
// True while a bone emitter started on the row's `key` has not been stopped.
bool IsBoneEmitterActive(int row, int32_t key);
void StartBoneEmitter(int row, int32_t preset, int32_t key, const int32_t* textures, int32_t sound, int32_t value);
// Stops the row's bone emitters of `key` (-1: every key).
void StopBoneEmitters(int row, int32_t key);
// Ends the row's burning-weapon effect.
void StopFireSword(int row);
// Forget creature row `row` as the target of missiles.
void ClearMissileTarget(int row);
void StickMissileInCreature(GOBJ* missile, int objectIndex, int row, int32_t key);

