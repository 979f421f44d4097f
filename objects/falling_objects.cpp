// The per-frame fall passes over the world objects of the segment.
#include "objects/falling_objects.h"

#include <cmath>
#include <cstring>

#include "net/object_stream_messages.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "objects/object_emitters.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "objects/player_object_services.h"
#include "objects/script_object_services.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/world_collision.h"

namespace {

constexpr float kPropProbe = 16.0f;
constexpr float kPropRest = 1.0f;
constexpr float kItemProbe = 128.0f;
constexpr float kItemRest = 2.0f;
constexpr float kMovedDistance = 0.5f;
constexpr float kEmitterRise = 64.0f;


// How far the object would drop within `probe` below its base.
float DropBelow(GOBJ* o, float probe) {
    // The probe moves this copy of the base point, and the result is how far it got. With nothing
    // below, that is the full probe length.
    float end[3] = {o->base[0], o->base[1] - probe, o->base[2]};
    MoveWithCollision(gWorldGrid, o->base, end, 1, 0, 0);
    return o->base[1] - end[1];
}

// One fall move; the distance the object went.
float FallMove(GOBJ* o) {
    MoveRequest r{};
    std::memcpy(r.start, o->base, sizeof r.start);
    r.object = o;
    r.stepHeight = 0;
    // An object already flagged as moved is sent without MOVEREQ_BOX. Both callers clear that flag
    // after the move, so it has to be set anew for each pass.
    r.flags = static_cast<uint8_t>(MOVEREQ_PHYSICS | ((o->flags & GOBJF_MOVED) ? 0 : MOVEREQ_BOX));
    MoveObject(&r);
    float d[3];
    return Vec3_Length(Vec3_SubOut(o->base, r.start, d));
}

}  // namespace

void UpdateFallingProps() {
    for (int i = gFirstTerrObject; i < gTerrObjCount && i < MAX_WORLDOBJECTS; ++i) {
        GOBJ* o = gTerrObj[i];
        if (!o || !ObjTag_IsProp(o->tag)) continue;
        // Skips a single pass: the flag is used up here.
        if (o->flags & GOBJF_SKIP_FALL) {
            o->flags &= ~GOBJF_SKIP_FALL;
            continue;
        }
        if (o->flags & GOBJF_NOFALL) continue;
        if (PropRec_FallValue(gTerrObjRecNo[i]) == 0) {
            o->flags &= ~GOBJF_MOVED;
            continue;
        }
        // The cheap probe is for props at rest. A running fall timer, an impulse or floating goes
        // straight to a full move, even with ground right below.
        if (o->fallTimer == 0 && !(o->flags & GOBJF_IMPULSE) && !(o->motionState & MOTION_FLOATING) &&
            DropBelow(o, kPropProbe) < kPropRest) {
            o->flags &= ~GOBJF_MOVED;
            continue;
        }
        // The chain must be up to date before the next two calls, which stream it and carry its
        // riders along.
        if (FallMove(o) > kMovedDistance)
            AddToMovedChain(o);
        else
            RemoveFromMovedChain(o);
        if (Net_IsNetworkHost()) NetMsg_ADDOBJSTREAMLIST(gMovedChainHead);
        MoveMovedChainRiders(gMovedChainHead);
        o->flags &= ~GOBJF_MOVED;
    }
}

void UpdateFallingItems() {
    for (int i = gFirstTerrObject; i < gTerrObjCount && i < MAX_WORLDOBJECTS; ++i) {
        GOBJ* o = gTerrObj[i];
        if (!o || !ObjTag_IsItem(o->tag) || (o->flags & GOBJF_RESTING)) continue;
        // Items use a longer probe than props and rest with less than 2 units to drop. Floating is
        // not considered here.
        if (o->fallTimer == 0 && !(o->flags & GOBJF_IMPULSE) && DropBelow(o, kItemProbe) < kItemRest) {
            o->flags &= ~GOBJF_MOVED;
            continue;
        }
        const float moved = FallMove(o);
        // The host sends just moves above half a unit, so small settling causes no traffic.
        if (Net_IsNetworkHost() && moved > kMovedDistance) NetMsg_ADDOBJSTREAM(o);
        // The emitter follows after every fall move, however short, and sits 64 above the base.
        if (o->emitter >= 0) {
            const float at[3] = {o->base[0], o->base[1] + kEmitterRise, o->base[2]};
            MoveObjectEmitter(o->emitter, at);
        }
        o->flags &= ~GOBJF_MOVED;
    }
}
