// Spell visuals, burning weapons, bone emitters and missiles stuck in creatures, as the effect
// and missile messages start them. Least forms until the effect system and the missiles land:
// each notes its call.
#pragma once

#include <cstdint>

struct GOBJ;
struct GOBJAttachSlot;

constexpr int kEffectParams = 9;     // words of a spell visual's parameter block
constexpr int kFireSwordParams = 9;  // words of a burning weapon's parameters
constexpr int kBoneEmitterTextures = 3;

void SPELLEFF_Start(int type, const float* start, const float* target, const int32_t* params, int32_t ownerTag,
                    int32_t targetTag, int32_t value, int32_t extra, int32_t flags);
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
// Forget creature row `row` as the target of storms, of running effects and of missiles.
void ClearStormTargets(int row);
void ClearEffectTargets(int row);
void ClearMissileTarget(int row);
void StickMissileInCreature(GOBJ* missile, int objectIndex, int row, int32_t key);

