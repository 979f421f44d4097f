// Creature services the player's movement, targeting and actions call whose full forms come
// with the creature update and combat. Least forms until then.
#pragma once

#include <cstdint>

// Set to a creature row by FindMeleeTarget when a hostile creature is close; the player's
// targeting resets it to -1 every frame.
extern int32_t gNearHostile;
constexpr int kMarkedMax = 32;
extern int32_t gMarkedRows[kMarkedMax];  // filled by MarkMonstersInFront
extern int32_t gMarkedCount;

// The nearest hostile creature (rows 8 and up, alive) within `range` of `row`, or -1.
int FindMeleeTarget(int row, float range, int flags);
// The tag of the nearest creature in front of `row` within `farRange` (0 for none).
int32_t FindActionTarget(int row, float nearRange, float farRange);
// Lists the hostile creatures in front of `row` within `range`, in row order.
void MarkMonstersInFront(int row, float range);
void StopMonsterBlocking(int row);
void PCUseItemOnContact(int row, int target);
