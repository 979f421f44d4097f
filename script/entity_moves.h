// Movable BSP entities (doors, gates, lifts, platforms, drawbridges, wheels): one step of a
// slide along the entity's axis or of a turn about it, carrying what stands on the entity and
// pushing what it meets, or refusing the step and putting everything back. Also the walk over
// the triggers' event code that names the entities whose poses are saved and sent.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

class ByteWriter;

struct GOBJ;

constexpr int32_t kMoveOpenEnd = static_cast<int32_t>(0x80000000u);
constexpr int32_t kMoveClosedEnd = 0x40000000;
constexpr int kMoveMarginRows = 4;  // rows of the margin table the fourth argument selects

extern int32_t gEntityBlocked;     // the last step was refused and the mover must turn back
extern int32_t gSpecialMoverFlag;  // set by the queue for the special movers of spoke 50
// The objects moved by the last step, linked through `movedNext` (the motion's moved chain).
extern GOBJ*& gPushedList;
// The model being moved while objects are pushed, -1 otherwise; every trace skips it.
extern int32_t& gMovingModel;

// Mode 0 toward closed, 1 toward open, 2 read, 3 set the pose to `step`. Bit 31 of the
// result: the open end was reached; bit 30: the closed end; -1 for an unknown entity (a
// status message is shown). `pose` receives the pose before the step (0 and 1; the new pose
// when the step was made), the current pose (2) or the new pose (3). A slider's pose is its
// model's offset on its axis, a turning entity's its angle in 1024ths of a turn.
int32_t MOVEENTITY(int piece, int entity, float step, int marginRow, int mode, float* pose);
// World centre of the entity model's bounds (zero for an unknown entity).
void BSPEntity_GetCentre(int piece, int entity, float* out);

// One entity pose as saved in the segment state and sent to a joining player.
struct EntityStateRecord {
    int32_t piece;
    int32_t entity;
    float pose;
    int32_t navIndex;    // the navigation point the code names beside the entity, 0 for none
    int32_t navBlocked;  // bit 0 of that point's flags
};
static_assert(sizeof(EntityStateRecord) == 20);

// Walks the code of every trigger 1..n to its end command and gives one record for each
// entity move the code names (commands 5, 6, 47, 35, 36 and 105) in a loaded piece; an entity
// named twice is given twice.
void Scene_ForEachEntityState(const std::function<void(const EntityStateRecord&)>& emit);
// Sends the poses to a joining player (the entity-state pack).
void Scene_SendEntityStates(int playerId);
// Writes the poses as records of the segment state file.
void Scene_SaveEntityStates(ByteWriter* file);
