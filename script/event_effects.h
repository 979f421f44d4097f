// What event code does to creatures: timed pools and hazards that heal, revive, poison or hurt
// the PCs standing in them, moving a creature into another BSP piece, teleporting a creature or
// the whole party, turning, pushing and pulling creatures, and the missiles event code launches.
// Single player or host only, as the event code that calls them.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

// One row of the pool and hazard tables: base + count dice of `sides`, what it does, the
// poison strength it gives and the milliseconds between two effects.
struct EventEffectKind {
    int32_t count, sides, base;
    int16_t type;
    int16_t poison;
    int32_t period;
};
constexpr int kPoolKinds = 3;
constexpr int kHazardKinds = 6;
extern const EventEffectKind PoolKind[kPoolKinds];
extern const EventEffectKind HazardKind[kHazardKinds];

// The per-PC pool and hazard marks and timers (ms), by PC row.
struct EventPoolState {
    int32_t poolMark;
    int32_t poolTimer;
    int32_t hazardMark;
    int32_t hazardTimer;
};
constexpr int32_t kPoolFirstDelay = 2000;  // ms a PC stands in a pool before its first effect
extern EventPoolState gEventPoolState[kPartySize];

// The world tag of the object a scripted missile comes from (0 when none).
extern int32_t gEventMissileSourceTag;

// One frame of pool `kind` (0..2) or hazard `kind` (0..5) for creature `row` around `centre`;
// a radius above 0 fades the effect out to twice the radius. Only PC rows in use are touched;
// an unknown kind is dropped with one logged line.
void EventPool_Apply(int kind, int row, float radius, const float* centre);
void EventHazard_Apply(int kind, int row, float radius, const float* centre);
// Moves the row from the BSP piece it stands in into `piece`, keeping its place relative to
// the piece's origin and searching a free spot near it; navigation points a and b start its path.
void Event_XlateToBSP(int row, int piece, int navA, int navB);
// Places the row at the free spot nearest the world point (searched in BSP piece `piece`, -1
// outdoors), dropped to the floor with `dropFlag`; the point is overwritten with the result.
void Creature_Teleport(int row, int piece, float* point, int dropFlag);
// Puts the row's body at `point` and settles it on what lies there.
void Creature_PlaceAt(int row, const float* point);
// Puts every party member at the world point (a circle round it in a network game).
void Party_Teleport(const float* point);
void Creature_FacePoint(int row, const float* point);
// One frame of pushing the row away from the centre line of the box (along x with `axis`
// nonzero, else z) while it stands inside it.
void Creature_PushFromAxis(int row, const float* boxMin, const float* boxMax, float speed, int axis);
// One frame of pulling the row toward `point` at `speed` units per second, with collision.
void MoveCreatureToward(int row, const float* point, float speed, int turn, int pushed);
// Plays `sound` (above 0) at the target point and spawns effect `kind` (0 or above) flying
// from `from` to `to`, or to creature `targetRow` when that is 0 or above.
void LaunchEventMissile(int kind, int sound, int spell, const float* from, int targetRow, const float* to, int flag);
// The per-PC pool state of a fresh scene: no marks, hazard timers 0, pool timers 2000 ms.
void EventPools_Reset();
// Once a frame before the scene rules: a PC that stood in no pool since the previous frame
// waits 2000 ms again, one that stood in no hazard is hit at once; the marks are cleared.
void EventPools_FrameStep();
