// MoveObject, the moved chain and the impulse entry points.
#include "objects/object_motion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "creatures/monster_data.h"
#include "characters/pc_record.h"
#include "creatures/monster_records.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/world_collision.h"

// Moves a creature, prop or item from the request's start towards the end already stored in it.
// MoveObject finds the kind, runs the physics step if asked, unlists the object and calls the
// mover for that kind, which stops the move at the world and then at other entities and lists the
// object again; the contact bits gathered on the way then become its motion state. The creature
// row travels in gContactCreature, which is why the kind must be found first. The impulse
// functions only store a push and move nothing themselves.
GOBJ* gMovedChainHead = nullptr;
MonsterData* gContactCreature = nullptr;
float gGravityDir[3] = {0, -1, 0};
float gGroundSlide = 0;

namespace {

constexpr int kFirstMonsterRow = 8;
constexpr float kMassCap = 200.0f;
constexpr float kImpulseCap = 8192.0f;
constexpr float kImpulseFloor = 0.1f;

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

// True when the world stops a straight move from `from` to `to` (`to` becomes the stop).
bool WorldHit(const float* from, float* to) {
    return (MoveWithCollision(gWorldGrid, from, to, 0, 0, 0) & MOVE_STOPPED) != 0;
}

// Keeps a point inside the object grid (cells 0..255 on both axes): a body pushed or thrown
// over its edge stops at it instead of ending the program.
void ClampToObjectGrid(float* p) {
    // Height is left alone. With a cell size of 100 and 256 cells the limits would be -99 and
    // 25599; divided by the cell size and cut towards zero they give cells 0 and 255.
    constexpr float kLow = -OLIST_CELL_SIZE + 1.0f, kHigh = OLIST_CELL_SIZE * OLIST_CELLS - 1.0f;
    p[0] = std::clamp(p[0], kLow, kHigh);
    p[2] = std::clamp(p[2], kLow, kHigh);
}

void Land(GOBJ* o) {
    // The airborne bit must be read before the mask below clears it, since only a body that was in
    // the air is marked as landed.
    if (o->motionState & MOTION_AIRBORNE) o->motionState |= MOTION_LANDED;
    o->motionState &= static_cast<uint16_t>(
        ~(MOTION_JUMP_REQUEST | MOTION_AIRBORNE | MOTION_DESCENDING | MOTION_RUNNING_JUMP | MOTION_NO_HORIZONTAL));
}

// The item and prop move: world, then entities, then back into the grid and lists.
void MoveThing(MoveRequest* r, bool prop, int* contact) {
    GOBJ* o = r->object;
    ClampToObjectGrid(o->base);
    // The result bits and the contact come from this first move; the corrective move after an
    // entity block changes neither.
    r->result = MoveWithCollision(gWorldGrid, r->start, o->base, 1, 0, r->stepHeight);
    *contact = gTraceHitKind;
    float kept[3], offset[3];
    // The old centre has to be saved before GOBJ_SetPosition moves it, because the entity sweep
    // runs from the old centre to the new one.
    Copy3(kept, o->centre);
    GOBJ_SetPosition(o, o->base);
    Vec3_SubOut(o->centre, o->base, offset);
    r->blockTag = MoveEntityVsEntities(o, kept, r->stepHeight, SWEEP_FREE);
    if (r->blockTag) {
        // The sweep corrects the centre, so the base is derived from it: centre height 25 with
        // offset 15 gives base height 10. The world is then tested again, as the new spot may lie
        // beyond a wall, and the centre follows the final base.
        Vec3_SubOut(o->centre, offset, o->base);
        MoveWithCollision(gWorldGrid, r->start, o->base, 0, 0, 0);
        Vec3_AddOut(o->base, offset, o->centre);
    }
    ClampToObjectGrid(o->base);
    if (prop) RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
    ADDOLIST(o, o->base);
    GOBJ_SetPosition(o, o->base);
    if (!prop) RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
    if (!(r->flags & MOVEREQ_KEEP_CHAIN)) ClearMovedChain();
}

// Raises the creature by its height and moves it across, then down again: true with P at the
// foot of the drop when nothing was met on the way down.
bool RaisedMove(MoveRequest* r, const float* D, float H, float* P) {
    // With start (0,0,0), H 40 and D (10,0,0) the move runs from (0,40,0) to (10,40,0), then down
    // to (10,0,0). P is written only when the way down is free.
    float A[3] = {r->start[0], r->start[1] + H, r->start[2]};
    float B[3];
    Vec3_AddOut(A, D, B);
    MoveWithCollision(gWorldGrid, A, B, r->flags & MOVEREQ_BOX, 0, 0);
    // Vertical walls are switched off for the drop alone; the caller's setting is put back because
    // MoveCreature turns it on around its second try.
    const int savedWalls = gBSPVerticalWalls;
    gBSPVerticalWalls = 0;
    float down[3] = {B[0], B[1] - H, B[2]};
    const bool hit = WorldHit(B, down);
    gBSPVerticalWalls = savedWalls;
    if (hit) return false;
    Copy3(P, down);
    return true;
}

void MoveCreature(MoveRequest* r, MonsterData* R, int* contact, bool* stepped) {
    GOBJ* o = r->object;
    float* P = R->position;
    const float H = R->height;
    ClampToObjectGrid(P);
    float wanted[3];
    Copy3(wanted, P);
    // Off the ground only half the step height applies: 768 becomes 384.
    const float step = (o->motionState & MOTION_GROUND) ? r->stepHeight : r->stepHeight * 0.5f;
    r->result = MoveWithCollision(gWorldGrid, r->start, P, 1, 0, step);
    *contact = gTraceHitKind;
    const bool freeSpoke = gSpokeNumber == kNoCollisionSpoke;

    if (!freeSpoke) {
        // A trace from the feet up to the creature's height finds ceilings too low for it. If one
        // is hit, the clipped end is dropped and other ways are tried from the wanted one.
        float head[3] = {P[0], P[1] + H, P[2]};
        if (WorldHit(P, head)) {
            *stepped = true;
            Copy3(P, wanted);
            bool done = false;
            if (!(o->motionState & (MOTION_AIRBORNE | MOTION_LEDGE))) {
                P[1] = r->start[1];
                done = SlideAroundOverhang(r, R) == 1;
            }
            if (!done) {
                // A jump that meets a ceiling turns into a descent.
                if (o->motionState & MOTION_AIRBORNE) o->motionState |= MOTION_DESCENDING;
                float D[3];
                Vec3_SubOut(P, r->start, D);
                float end[3];
                // A held creature first tries the raised move with the wall setting as it is; if
                // that fails, it gets the same second try as the others, with vertical walls on.
                if ((R->liquidFlags & CMOVE_HELD) && RaisedMove(r, D, H, end)) {
                    Copy3(P, end);
                } else {
                    gBSPVerticalWalls = 1;
                    const bool clear = RaisedMove(r, D, H, end);
                    gBSPVerticalWalls = 0;
                    if (clear) {
                        Copy3(P, end);
                    } else {
                        // Last resort: the horizontal move is given up and only the height
                        // changes. Start (5,0,5) and wanted (9,-3,5) make the target (5,-3,5).
                        P[0] = r->start[0];
                        P[1] = wanted[1];
                        P[2] = r->start[2];
                        MoveWithCollision(gWorldGrid, r->start, P, 0, 0, 0);
                    }
                }
            }
        }
    }

    float kept[3], offset[3];
    Copy3(kept, o->centre);
    GOBJ_SetPosition(o, P);
    Vec3_SubOut(o->centre, P, offset);
    // Cleared before the sweep so that a set value can only come from this move; standing on an
    // entity then counts as floor contact.
    gEntityFloorContact = 0;
    r->blockTag = MoveEntityVsEntities(o, kept, step, SWEEP_FREE);
    // On the spoke without collision the swept centre sets the position even when nothing blocked,
    // and the world tests after a block are skipped.
    if (freeSpoke) Vec3_SubOut(o->centre, offset, P);
    if (gEntityFloorContact) *contact |= BSPTRACE_FLOOR;
    if (r->blockTag) {
        if (R - Monster >= kFirstMonsterRow) Land(o);
        if (!freeSpoke) {
            Vec3_SubOut(o->centre, offset, P);
            MoveWithCollision(gWorldGrid, r->start, P, 0, 0, 0);
            float head[3] = {P[0], P[1] + H, P[2]};
            if (WorldHit(P, head)) {
                // The entity correction may have put the creature under a low ceiling, so the head
                // test is repeated, with the height-only move as its fallback.
                P[0] = r->start[0];
                P[1] = wanted[1];
                P[2] = r->start[2];
                MoveWithCollision(gWorldGrid, r->start, P, 0, 0, 0);
            }
            Vec3_AddOut(P, offset, o->centre);
        }
    }
    // Clamping comes before the base copy and ADDOLIST so that both use the same point inside the
    // grid.
    ClampToObjectGrid(P);
    Copy3(o->base, P);
    ADDOLIST(o, P);
    if ((*contact & BSPTRACE_FLOOR) && (R->liquidFlags & CMOVE_DESCEND)) {
        R->liquidFlags |= CMOVE_FLIGHT_LANDED;
        R->liquidFlags &= static_cast<uint16_t>(~CMOVE_DESCEND);
    }
    if (!(r->flags & MOVEREQ_KEEP_CHAIN)) ClearMovedChain();
}

void UpdateMotionState(GOBJ* o, int contact, bool stepped, bool noFall, bool prop) {
    uint16_t& ms = o->motionState;
    auto set = [&](uint16_t bit, bool on) { ms = static_cast<uint16_t>(on ? (ms | bit) : (ms & ~bit)); };
    set(MOTION_BLOCKED, (contact & BSPTRACE_VERTICAL) || stepped);
    // For a prop that does not fall, the landing and steep bits keep their old values.
    if (noFall) {
        set(MOTION_ON_ENTITY, false);
        set(MOTION_GROUND, false);
        o->fallTimer = 0;
        return;
    }
    set(MOTION_ON_ENTITY, contact & BSPTRACE_ENTITY);
    const bool floating = prop && (ms & MOTION_FLOATING);
    if (contact & BSPTRACE_FLOOR) {
        set(MOTION_GROUND, true);
        Land(o);
        // A floating prop that touches the floor still ends its airborne state, but is not
        // grounded and its fall time keeps running.
        if (floating) {
            set(MOTION_GROUND, false);
            o->fallTimer += gFrameSec;
        } else {
            o->fallTimer = 0;
        }
    } else {
        set(MOTION_GROUND, false);
        o->fallTimer += gFrameSec;
    }
    // Must follow the floor test: on a steep contact alone, the branch above has just added the
    // frame time, which is reset here.
    if (contact & BSPTRACE_STEEP) {
        set(MOTION_STEEP, true);
        Land(o);
        if (floating)
            set(MOTION_STEEP, false);
        else
            o->fallTimer = 0;
    } else {
        set(MOTION_STEEP, false);
    }
}

}  // namespace

int32_t GetObjectMotionKind(GOBJ* o) {
    gContactCreature = nullptr;
    if (o->tag & OBJTAG_MONSTER) {
        const int row = ObjTag_ToRow(o->tag);
        if (row < 0) return -1;
        gContactCreature = &Monster[row];
        return OBJTAG_MONSTER;
    }
    if (o->tag & OBJTAG_PROP) return OBJTAG_PROP;
    if (o->tag & OBJTAG_ITEM) return OBJTAG_ITEM;
    return -1;
}

void MoveObject(MoveRequest* r) {
    GOBJ* o = r->object;
    gBSPSteepSlopeCheck = 0;
    bool stepped = false, noFall = false, prop = false;
    const int32_t kind = GetObjectMotionKind(o);
    if (kind == -1) return;  // only creatures, props and items move
    if (r->flags & MOVEREQ_PHYSICS) ObjectPhysicsStep(r);
    // Unlisted at the start point; the movers list it again at the final one, so no path between
    // may return early.
    REMOLIST(o, r->start);
    if (!(r->flags & MOVEREQ_KEEP_CHAIN)) ClearMovedChain();
    int contact = 0;
    if (kind == OBJTAG_ITEM) {
        MoveThing(r, false, &contact);
    } else if (kind == OBJTAG_PROP) {
        prop = true;
        noFall = (o->flags & GOBJF_NOFALL) != 0;
        MoveThing(r, true, &contact);
    } else {
        MoveCreature(r, gContactCreature, &contact, &stepped);
    }
    UpdateMotionState(o, contact, stepped, noFall, prop);
}

// ---- Moved chain ----

void AddToMovedChain(GOBJ* o) {
    // One walk both looks for a duplicate and finds the tail; going by link pointers, an empty
    // chain needs no special case.
    GOBJ** link = &gMovedChainHead;
    for (; *link; link = &(*link)->movedNext)
        if (*link == o) return;
    o->movedNext = nullptr;
    *link = o;
}

void RemoveFromMovedChain(GOBJ* o) {
    for (GOBJ** link = &gMovedChainHead; *link; link = &(*link)->movedNext)
        if (*link == o) {
            *link = o->movedNext;
            o->movedNext = nullptr;
            return;
        }
}

void ClearMovedChain() {
    while (GOBJ* o = gMovedChainHead) {
        gMovedChainHead = o->movedNext;
        o->movedNext = nullptr;
    }
}

// ---- Impulses ----

void AddCreatureImpulse(int row, const float* dir, float m) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& R = Monster[row];
    float u[3];
    Copy3(u, dir);
    Vec3_NormalizeSafe(u);
    KnockBackState& k = R.knockBack;
    if (!(R.liquidFlags & CMOVE_KNOCKBACK)) {
        Copy3(k.direction, u);
        k.force = m;
        R.liquidFlags |= CMOVE_KNOCKBACK;
        return;
    }
    float v[3], old[3];
    Copy3(old, k.direction);
    Vec3_NormalizeSafe(old);
    // Pushes add as vectors: 30 along x and 40 along z become force 50 in direction (0.6, 0, 0.8).
    for (int i = 0; i < 3; ++i) v[i] = old[i] * k.force + u[i] * m;
    k.force = std::fmin(Vec3_Length(v), kImpulseCap);
    Vec3_NormalizeSafe(v);
    Copy3(k.direction, v);
}

void ApplyCreatureImpulse(int row, const float* dir, float force) {
    if (!Monster_RowInTable(row)) return;
    float mass = 0;
    if (row < kPartyRows)
        mass = gPCData[row].mass;
    else if (Monster[row].rec)
        mass = Monster[row].rec->data.mass;
    mass = std::fmin(mass, kMassCap);
    // Mass takes off at most 16 percent: at the cap of 200, force 100 loses 4 * 4 and leaves 84. A
    // creature without a record counts as mass 0 and gets the full force.
    const float f = force - mass * 0.02f * (force * 0.04f);
    if (f > kImpulseFloor) AddCreatureImpulse(row, dir, f);
}

void SetObjectImpulse(GOBJ* o, const float* dir, float m) {
    // One impulse at a time: a new one is dropped while the flag is set. The negated test also
    // turns away a NaN magnitude.
    if (!(m > kImpulseFloor) || (o->flags & GOBJF_IMPULSE)) return;
    Copy3(o->impulseDir, dir);
    Vec3_NormalizeSafe(o->impulseDir);
    o->impulse = m;
    o->flags |= GOBJF_IMPULSE;
}
