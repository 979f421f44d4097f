// Hit reactions: the flinch or stagger of a hurt creature, the push of a blow, stuns and
// rests, raising and lowering the guard, reviving a fallen party member, the goal that leads
// a creature away from another and the item a party member uses on the creature it reached.
// Host or single player, except the blocking pair, which also runs for the local PC.
#pragma once

#include <cstdint>

// The flinch or stagger of a hit of `amount` (damage mode -3 staggers hardest); a held spell
// is pushed back instead.
void PlayMonsterHurtAnim(int row, int amount, int damageMode);
// Pushes the row away from the attacker, or from `origin` without one (-1).
void ReactMonsterToHit(int attacker, int row, int amount, const float* origin);
// Stuns the row for `time` ms with state animation `stateAnim` (party rows; monsters use 0).
void StunMonster(int row, int32_t time, int stateAnim);
void SetMonsterRestState(int row, int32_t time, int stateAnim);
void StartMonsterBlocking(int row);
void StopMonsterBlocking(int row);
// Revives a dead or downed party member with the revival item in `slot` (-1 searches, -2
// uses none and costs an attribute point); the slot used, or -1.
int RevivePC(int row, int slot);
// Sends the row away from `other` by `distance` (flag bit 0: to a random side of it).
void SetMoveAwayGoal(int row, int other, float distance, int flags);
// The party member uses its item 660 on the creature it walked to; -1 without one.
int PCUseItemOnContact(int row, int target);
