// Whom a creature looks at: the melee soft lock and the aim pick of the player, the list of
// hostile creatures in front of the controlled hero, and the target scans of monsters (the
// hostile scan and the scan of creatures siding with the party). Each scan reads the creature
// table and writes only the target fields of the row it serves; the scans share the radius
// list of the creature search, so none may run inside another radius query.
#pragma once

#include <cstdint>

// The last candidate FindMeleeTarget saw (-1 none); the player's targeting reads it.
extern int32_t gNearHostile;

// The creatures in front of the controlled hero, nearest first.
constexpr int kMarkedMax = 12;
struct MarkedMonster {
    int32_t row;
    float distance;
};
extern MarkedMonster gMarkedList[kMarkedMax];
extern int32_t gMarkedCount;

// The melee soft lock of `row`: the seen creature within `range` (kinds: bit 1 party rows,
// bit 2 creatures siding with the party) that is its target, else the one nearest its facing
// within 192; -1 for none.
int FindMeleeTarget(int row, float range, int kinds);
// The aim pick of a player: the tag of the best creature or object in front within its range
// (objects within `objectRange`, creatures within `creatureRange`); 0 for none.
int32_t FindActionTarget(int row, float objectRange, float creatureRange);
// Refills the marked list with the hostile creatures `row` sees within `range` and 192 of its
// facing; returns their count (0..12).
int MarkMonstersInFront(int row, float range);
// Inserts `row` in the marked list by rising distance; a full list drops its farthest entry,
// and a creature no nearer than all twelve is not added.
void AddMarkedMonster(int row, float distance);

// The rows the hostile scan can take within `radius` of `centre` (the party rows, and the
// monsters siding with the party or confused), linked through the radius links in the order
// ListMonstersInRadius would list them; the first row, -1 for none. Costs a pass over the
// creature table instead of a walk over every grid cell in reach.
int ListHostileCandidates(const float* centre, float radius);
// The hostile scan of a monster (single player or host): keeps or replaces its target with
// the best seen creature in front within 49152 (65536 for hunters), else behind within 4096,
// weighing targeting bias and the stealth of heroes. Sets the target and its distance.
void UpdateMonsterTargeting(int row);
// The scan of a creature siding with a hero, or confused: the best monster within `range`.
void ChooseMonsterTarget(int row, float range);
