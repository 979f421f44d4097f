// The visuals of hits, blocks and effects between creatures, and the places on a body where
// they sit: the chest height and the point of a shield or guard.
#pragma once

#include <cstdint>

float GetChestHeight(int row);
// The attachment point of the row's shield or guard, or -1.
int GetShieldAttachPoint(int row);
// A visual at the target, `distance` towards the attacker (or in front of the target without
// one); `a` and `b` are carried for the callers and have no effect.
void LaunchMonsterToMonsterEffect(int attacker, int target, int effect, int a, int b, float distance);
// The weapon-hit visual of hit kind 1..10 (0 and others: none).
void LaunchWeaponHitEffect(int attacker, int target, int hitKind);
// The flash of a block; `guard` set: the defender's guard or shield stopped the blow.
void LaunchBlockFlash(int attacker, int defender, int guard);
void LaunchCasterEffect(int caster, int target, int effect, int sound, int spellId);
void LaunchGroundEffect(int row, int effect, int sound, int spellId, float distance);
void LaunchEffectAtCreature(int source, int target, int effect);
void PlayDeathPuff(int row);
