// Moving brush entities (doors, lifts, platforms) push the bodies in their way: one entity
// moves along one world axis with world collision, a blocked item steps aside, and whatever
// it runs into is pushed on in turn. Every pushed body joins the moved chain.
#pragma once

#include <cstdint>

struct GOBJ;

// World point of the brush entity that is pushing; a blocked item moves away from it.
extern float gPusherCentre[3];

constexpr int PUSH_AXIS_X = 0;
constexpr int PUSH_AXIS_Y = 1;
constexpr int PUSH_AXIS_Z = 2;
// A chain of pushes deeper than this counts as stuck.
constexpr int kMaxPushDepth = 16;

// Moves the entity `distance` along the axis: 1 when the push counts as done, 0 when it
// cannot go (it stays where it got to). mayPush lets a world-blocked entity still move as far
// as the world allows (and a creature whose head would hit count as pushed).
int PushEntity(GOBJ* obj, int axis, float distance, int mayPush);
