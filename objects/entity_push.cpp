// PushEntity: one body moved along an axis, pushing the bodies in line.
#include "objects/entity_push.h"

#include <cmath>
#include <cstring>

#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/spoke_creature_services.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/world_collision.h"

// Moves a body along one axis, first against the world and then against other bodies, and pushes
// those that stand in the way by the distance still left. PushEntity checks the arguments and Push
// does the work, calling itself for each blocker. gPusherCentre must hold the pusher's centre
// beforehand, as blocked items are moved aside away from it.
float gPusherCentre[3];

namespace {

constexpr float kAsideMinimum = 0.03125f;
constexpr float kAsideDistance = 2048.0f;
constexpr int kDeepSpoke = 45;
constexpr int kDeepSpokeTag = 100093;

int gPushDepth = 0;

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

// The object a blocking tag names: a creature's body or a world object.
GOBJ* ObjectOfTag(int32_t tag) {
    if (const int row = ObjTag_ToRow(tag); row >= 0) return Monster[row].obj;
    if (const int index = ObjTag_ToWorldIndex(tag); index >= 0) return gTerrObj[index];
    return nullptr;
}

int Push(GOBJ* o, int axis, float distance, int mayPush) {
    MonsterData* R = nullptr;
    if (const int row = ObjTag_ToRow(o->tag); row >= 0) R = &Monster[row];
    const bool creature = R != nullptr;
    const bool item = ObjTag_IsItem(o->tag);
    float B[3];
    Copy3(B, creature ? R->position : o->base);
    // The body leaves the object list at its old position and rejoins it at the end, so the steps
    // between set done instead of returning early.
    REMOLIST(o, B);
    float offset[3];
    Vec3_SubOut(o->centre, B, offset);

    float T[3];
    Copy3(T, B);
    T[axis] += distance;
    const int bits = MoveWithCollision(gWorldGrid, B, T, 0, 0, 0);
    int result = 0;
    bool done = false;
    if (bits & MOVE_STOPPED) {
        float aside[3];
        Vec3_SubOut(o->centre, gPusherCentre, aside);
        // Only the sideways part counts: a push along x leaves just the z offset, a push along y
        // leaves x and z.
        aside[axis] = 0;
        aside[1] = 0;
        const float len = Vec3_Length(aside);
        if (item && len > kAsideMinimum) {
            float T2[3];
            for (int i = 0; i < 3; ++i) T2[i] = B[i] + aside[i] / len * (len + kAsideDistance);
            MoveWithCollision(gWorldGrid, B, T2, 0, 0, 0);
            Vec3_AddOut(T2, offset, o->centre);
            result = 1;
            done = true;
        } else if (!mayPush || (axis == PUSH_AXIS_Y && distance > 0)) {
            result = 0;
            done = true;
        }
    }
    if (!done && creature) {
        float head[3] = {T[0], T[1] + R->height, T[2]};
        // A creature without head room stays where it was, since its centre has not been changed
        // yet, and the answer is mayPush.
        if (MoveWithCollision(gWorldGrid, T, head, 0, 0, 0) & MOVE_STOPPED) {
            result = mayPush;
            done = true;
        }
    }
    if (!done) {
        Vec3_AddOut(T, offset, o->centre);
        AddToMovedChain(o);
        const int32_t deepTag = gSpokeNumber == kDeepSpoke ? WorldTag_Lookup(kDeepSpokeTag) : 0;
        // These count as moved without any test against other bodies.
        if (item || (deepTag && o->tag == deepTag)) {
            result = 1;
            done = true;
        }
    }
    if (!done) {
        float remaining = distance, target[3];
        Copy3(target, o->centre);
        for (;;) {
            float S[3];
            Copy3(o->centre, target);
            Copy3(S, target);
            // Each pass sweeps only the stretch still to go. With 10 left to reach 110 the sweep
            // starts at 100; a stop at 104 leaves 6, the blocker is pushed by 6 and the next sweep
            // starts at 104.
            S[axis] -= remaining;
            const int32_t tag = MoveEntityVsEntities(o, S, 0, axis);
            if (!tag) {
                result = 1;
                break;
            }
            remaining -= o->centre[axis] - S[axis];
            GOBJ* blocker = ObjectOfTag(tag);
            // The depth limit ends long or circular chains of blockers.
            if (!blocker || blocker == o || gPushDepth >= kMaxPushDepth) {
                result = 0;
                break;
            }
            ++gPushDepth;
            const int pushed = Push(blocker, axis, remaining, 0);
            --gPushDepth;
            if (!pushed) {
                result = 0;
                break;
            }
        }
    }

    // Runs after a failed push too, and takes the new position from wherever the centre ended up.
    if (creature) {
        Vec3_SubOut(o->centre, offset, R->position);
        Copy3(o->base, R->position);
        GOBJ_SetPosition(o, R->position);
        ADDOLIST(o, R->position);
        if (R->mountIndex != -1) MoveMountRiders(static_cast<int>(R - Monster), R->mountIndex);
    } else {
        o->flags &= ~GOBJF_PLACED;
        Vec3_SubOut(o->centre, offset, o->base);
        RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
        GOBJ_SetPosition(o, o->base);
        ADDOLIST(o, o->base);
    }
    return result;
}

}  // namespace

int PushEntity(GOBJ* o, int axis, float distance, int mayPush) {
    // The axis indexes three-element vectors, so other values are refused here.
    if (!o || axis < PUSH_AXIS_X || axis > PUSH_AXIS_Z) return 0;
    return Push(o, axis, distance, mayPush);
}
