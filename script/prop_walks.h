// Props that event code moves: a straight walk to a point or a circle round a centre. The list
// is advanced once per frame by the scene update, on the host or in single player.
#pragma once

#include <cstdint>

struct GOBJ;

constexpr int kMaxPropWalks = 128;        // prop moves at once
constexpr int16_t PROPWALK_TO_POINT = 4;  // kind: walk to the point
constexpr int16_t PROPWALK_CIRCLE = 8;    // kind: circle round the point

// One prop move. Kept in the spoke's segment state file (28 bytes and 8 reserved zero bytes).
struct PropWalk {
    int32_t object;  // world object index
    int16_t speed;   // world units per second
    int16_t kind;    // PROPWALK_...
    float point[3];  // walk target or circle centre
    float radius;    // circle radius
    float angle;     // current circle angle, 1024ths of a turn
};
extern PropWalk gPropWalk[kMaxPropWalks];
extern int32_t gPropWalkCount;

// A walk of an existing object toward `target`: the object's first entry (of either kind) is
// retargeted, else one is appended; a full list drops the walk.
void PropWalk_Start(int objectIndex, int speed, const float* target);
// A circle of an existing object round `centre`; refused once 127 entries are in use. An
// object may circle more than once.
void PropCircle_Start(int objectIndex, int speed, const float* centre, int radius, int angle);
// The first entry of the object, or -1.
int PropWalk_Find(int objectIndex);
// Removes every entry of the object (a null object: nothing).
void PropWalk_RemoveObject(GOBJ* obj);
// Per frame: advances every entry in index order; an entry that moves down into a removed
// entry's index waits for the next frame.
void PropWalks_Update();
// One frame of a walk: moves the object toward the target by its speed, at most the distance
// left; below 1 unit left the object's entries end.
void PropWalk_Step(int objectIndex, int speed, const float* target);
// One frame of entry `entry`'s circle: places the object on the circle and returns the new angle.
float PropCircle_Step(int objectIndex, int speed, const float* centre, float radius, float angle, int entry);
// Empties the list (spoke load).
void PropWalks_Reset();
