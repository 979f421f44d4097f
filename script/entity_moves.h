// Movable BSP entities (doors, lifts, turning parts) as the event queue drives them. Least
// form until the scene work builds them: the pose moves between 0 (closed) and the entity's largest
// move without carrying or pushing anything; every call is noted.
#pragma once

#include <cstdint>

constexpr int32_t kMoveOpenEnd = static_cast<int32_t>(0x80000000u);
constexpr int32_t kMoveClosedEnd = 0x40000000;

extern int32_t gEntityBlocked;      // the last step was blocked
extern int32_t gSpecialMoverFlag;
// Test hook: the next this-many steps report a block and do not move.
extern int32_t gEntityBlockSteps;

// Mode 0 toward closed, 1 toward open, 2 read, 3 set the pose to `step`. Bit 31 of the
// result: the open end was reached; bit 30: the closed end; -1 for an unknown entity.
int32_t MOVEENTITY(int piece, int entity, float step, int marginRow, int mode, float* pose);
// World centre of the entity model's bounds (zero for an unknown entity).
void BSPEntity_GetCentre(int piece, int entity, float* out);
