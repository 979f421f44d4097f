// Prop walks and circles started by event code, advanced once per frame on the host or in
// single player; the joining machines see the props move through the push pack and the
// object stream.
#include "script/prop_walks.h"

#include <cmath>
#include <cstring>

#include "net/effect_messages.h"
#include "net/net_message.h"
#include "net/object_stream_messages.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "objects/object_emitters.h"
#include "objects/object_grid.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "world/bsp.h"

PropWalk gPropWalk[kMaxPropWalks];
int32_t gPropWalkCount;

namespace {

constexpr int kCircleSpoke = 45;           // the spoke whose circling platform carries riders
constexpr int kRiderPlatformRecord = 285;  // prop record of that platform
constexpr int kGlowItemRecord = 212;       // item record that glows while circling there
constexpr int kGlowSpoke = 40;             // every circling object glows here
constexpr float kCircleLightRadius = 360.0f;
constexpr float kCircleLightReach = 32.0f;
constexpr float kArrivalDistance = 1.0f;

GOBJ* ObjectAt(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

float Distance(const float* a, const float* b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float FrameStep(int speed) { return static_cast<float>(speed) * static_cast<float>(gFrameMs) * 0.001f; }

// The emitter's offset from the object's base, noted before a move.
void EmitterOffset(const GOBJ* obj, float* offset) {
    offset[0] = offset[1] = offset[2] = 0.0f;
    if (obj->emitter < 0) return;
    GetObjectEmitterPos(obj->emitter, offset);
    for (int k = 0; k < 3; ++k) offset[k] -= obj->base[k];
}

// Links the object again where its base now is: position, tiles or leaves, the object grid and
// the emitter kept at its offset. False (and the object's moves end) when the new base lies
// outside the object grid, which event code may ask for but no object may stand in.
bool Relink(GOBJ* obj, const float* newBase, const float* emitterOffset) {
    if (!OLIST_PointInGrid(newBase)) {
        DebugLog("PROPWALK: object %d would leave the object grid at %g, %g", obj->tag, newBase[0], newBase[2]);
        if (obj->gridCell < 0) ADDOLIST(obj, obj->base);
        PropWalk_RemoveObject(obj);
        return false;
    }
    std::memcpy(obj->base, newBase, sizeof obj->base);
    GOBJ_SetPosition(obj, obj->base);
    RelinkTerrObject(gWorldGrid, obj, obj->base, obj->angles);
    ADDOLIST(obj, obj->base);
    if (obj->emitter >= 0) {
        float at[3];
        Vec3_AddOut(obj->base, emitterOffset, at);
        MoveObjectEmitter(obj->emitter, at);
    }
    return true;
}

void RemoveAt(int i) {
    for (int k = i + 1; k < gPropWalkCount; ++k) gPropWalk[k - 1] = gPropWalk[k];
    --gPropWalkCount;
}

// Circling objects on two spokes glow in the BSP piece they stand in.
void CircleLight(int index, const GOBJ* obj) {
    float colour[3];
    if (gSpokeNumber == kCircleSpoke && ObjTag_IsItem(obj->tag) && gTerrObjRecNo[index] == kGlowItemRecord) {
        colour[0] = 200.0f, colour[1] = 128.0f, colour[2] = 255.0f;
    } else if (gSpokeNumber == kGlowSpoke) {
        colour[0] = colour[1] = 224.0f, colour[2] = 255.0f;
    } else {
        return;
    }
    const int piece = FindBSPAtPoint(obj->base);
    if (piece < 0 || piece >= MAX_BSP_PIECES || !BSPMapTable[piece].map) return;
    BSP_AddDynamicLight(BSPMapTable[piece].map, obj->base, kCircleLightRadius, kCircleLightReach, colour, 0);
}

}  // namespace

void PropWalk_Start(int objectIndex, int speed, const float* target) {
    if (!ObjectAt(objectIndex)) return;
    int i = PropWalk_Find(objectIndex);
    if (i < 0) {
        if (gPropWalkCount >= kMaxPropWalks) return;
        i = gPropWalkCount++;
    }
    gPropWalk[i] = PropWalk{
        objectIndex, static_cast<int16_t>(speed), PROPWALK_TO_POINT, {target[0], target[1], target[2]}, 0.0f, 0.0f};
}

void PropCircle_Start(int objectIndex, int speed, const float* centre, int radius, int angle) {
    if (!ObjectAt(objectIndex) || gPropWalkCount >= kMaxPropWalks - 1) return;
    gPropWalk[gPropWalkCount++] = PropWalk{objectIndex,
                                           static_cast<int16_t>(speed),
                                           PROPWALK_CIRCLE,
                                           {centre[0], centre[1], centre[2]},
                                           static_cast<float>(radius),
                                           static_cast<float>(angle)};
}

int PropWalk_Find(int objectIndex) {
    for (int i = 0; i < gPropWalkCount; ++i)
        if (gPropWalk[i].object == objectIndex) return i;
    return -1;
}

void PropWalk_RemoveObject(GOBJ* obj) {
    if (!obj) return;
    for (int i = 0; i < gPropWalkCount;) {
        if (ObjectAt(gPropWalk[i].object) == obj)
            RemoveAt(i);
        else
            ++i;
    }
}

void PropWalks_Update() {
    for (int i = 0; i < gPropWalkCount; ++i) {
        PropWalk& w = gPropWalk[i];
        if (!ObjectAt(w.object)) continue;
        if (w.kind == PROPWALK_TO_POINT)
            PropWalk_Step(w.object, w.speed, w.point);
        else if (w.kind == PROPWALK_CIRCLE) {
            // A circle that leaves the object grid removes its entries and the next entry
            // moves down into this index: the new angle is kept only while the entry lives.
            const int count = gPropWalkCount;
            const float angle = PropCircle_Step(w.object, w.speed, w.point, w.radius, w.angle, i);
            if (gPropWalkCount == count) w.angle = angle;
        }
    }
}

void PropWalk_Step(int objectIndex, int speed, const float* target) {
    GOBJ* obj = ObjectAt(objectIndex);
    if (!obj) return;
    float dir[3];
    Vec3_SubOut(target, obj->base, dir);
    const float left = Vec3_Length(dir);
    float step = FrameStep(speed);
    if (step > left) step = left;
    OLIST_Unlink(obj);
    float offset[3];
    EmitterOffset(obj, offset);
    float base[3] = {obj->base[0], obj->base[1], obj->base[2]};
    if (left > 0.0f)
        for (int k = 0; k < 3; ++k) base[k] += dir[k] / left * step;
    if (!Relink(obj, base, offset)) return;
    if (Net_IsNetworkHost()) NetMsg_ADDPUSHPACKLIST(obj);
    if (Distance(obj->base, target) < kArrivalDistance) PropWalk_RemoveObject(obj);
}

float PropCircle_Step(int objectIndex, int speed, const float* centre, float radius, float angle, int entry) {
    GOBJ* obj = ObjectAt(objectIndex);
    if (!obj) return angle;
    const float step = FrameStep(speed);
    const float old[3] = {obj->base[0], obj->base[1], obj->base[2]};
    OLIST_Unlink(obj);
    float offset[3];
    EmitterOffset(obj, offset);
    angle = AngleNormalize(angle) + step;
    float base[3];
    PointAtHeading(centre, base, angle, radius, 0.0f);
    const bool rider =
        gSpokeNumber == kCircleSpoke && ObjTag_IsProp(obj->tag) && gTerrObjRecNo[objectIndex] == kRiderPlatformRecord;
    if (!rider) {
        const float i = static_cast<float>(entry);
        obj->angles[0] = AngleNormalize(i * step / 128.0f + i * 128.0f + angle);
    }
    obj->angles[1] = angle;
    GOBJ_SetMatrixFromAngles(obj);
    if (!Relink(obj, base, offset)) return angle;
    CircleLight(objectIndex, obj);
    if (rider) {
        float move[3];
        Vec3_SubOut(obj->base, old, move);
        NetMsg_RIDEOBJ(obj->tag, move);
    } else if (Net_IsNetworkHost()) {
        NetMsg_ADDOBJSTREAM(obj);
    }
    return angle;
}

void PropWalks_Reset() { gPropWalkCount = 0; }
