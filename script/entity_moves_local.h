// The steps of one entity move, shared by the mover and its tests.
#pragma once

#include <cstdint>

struct GOBJ;

// At most this many objects are recorded for one step; the next one empties the record.
constexpr int kMaxMoveRecords = 512;

// True when the local point lies in the box (min xyz, max xyz): on every axis the point,
// raised by `height` on y for the lower bound, is at least the minimum, and the unraised
// point is at most the maximum.
bool MoveEntity_PointInBox(const float* point, float height, const float* box);
// Records the objects of the 5 x 5 object-grid cells round the world point with their
// positions, then moves ledge-hanging creatures to their ledge point for the step. Returns
// the number recorded (0 when there were more than kMaxMoveRecords).
int MoveEntity_RecordObjects(const float* centre);
// Puts every recorded object back where it was recorded and empties the record.
void MoveEntity_RestoreObjects();
// Gives each recorded ledge-hanging creature its position back, with its (possibly pushed)
// step position as its ledge point.
void MoveEntity_ReplaceFlyers();
// What a refused step means for the mover: 1 turn back, 0 stay. A creature is marked as
// having been pressed by an entity.
int32_t MoveEntity_MarkBlocker(int index, bool isCreature);
