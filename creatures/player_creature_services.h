// Creature services the player's movement, targeting and actions call whose full forms come
// with the creature update and combat. Least forms until then.
#pragma once

#include <cstdint>

// The last candidate FindMeleeTarget saw (-1 none); the player's targeting reads it.
extern int32_t gNearHostile;
constexpr int kMarkedMax = 32;
extern int32_t gMarkedRows[kMarkedMax];  // filled by MarkMonstersInFront
extern int32_t gMarkedCount;

// The melee soft lock of `row`: the seen creature within `range` (kinds: bit 1 party rows,
// bit 2 creatures siding with the party) that is its target, else the one nearest its facing
// within 192; -1 for none.
int FindMeleeTarget(int row, float range, int kinds);
// The aim pick of a player: the tag of the best creature or object in front within its range
// (objects within `objectRange`, creatures within `creatureRange`); 0 for none.
int32_t FindActionTarget(int row, float objectRange, float creatureRange);
// Lists the hostile creatures in front of `row` within `range`, in row order.
void MarkMonstersInFront(int row, float range);
