// Placing a creature's body among the other entities without the world collision: settling
// it onto what it overlaps, testing whether it fits or can slide to a point, and tracing it
// through the animated models of props and creatures. Each routine restores what it changes
// for its sweep, so nothing else may read the row or its object meanwhile.
#pragma once

#include <cstdint>

struct GOBJ;

// Lifts the row's body onto an entity it overlaps (searching `lift` up), or sweeps it down
// from `drop` above onto one; the row's position may change.
void SettleCreatureHeight(int row, float lift, float drop);
// Traces the body's centre straight up or down to the height of `point`; on a hit point.y
// becomes the stop height.
void TraceCreatureToPoint(GOBJ* obj, float* point);
// Traces the body from `start` to `end` through the models: the tag of the model hit (end.y
// takes the stop height), 0 without a hit.
int32_t TraceCreatureSegment(GOBJ* obj, const float* start, float* end);
// Tests the way of the row's body to a target centre without moving it: the tag of the entity
// that blocks, 0 when free.
int32_t MoveCreatureObject(int row, const float* target);
// Whether the row's body fits on the way from one base point to another: the blocking tag, 0
// when it fits (standing on a prop's top counts as fitting).
int32_t TestCreaturePlacement(int row, const float* from, const float* to);
