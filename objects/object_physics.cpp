// The physics step of MoveObject: falls, floating and impulses of items and props; falls,
// swimming, jumps, ledge climbs, knock-back and slope sliding of creatures.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/net_state.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "objects/object_motion.h"
#include "objects/player_object_services.h"
#include "objects/entity_sweep.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/player_input.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/nav_points.h"
#include "world/terrain_map.h"
#include "world/world_collision.h"

// The direction of the latest jump. Jumps picks it from gMoveKeys when a jump starts, and JumpRise
// and CreatureFallFactor read it on the later frames of that jump. It is one global, not a field
// of each creature.
int32_t gJumpKind = JUMP_FORWARD;

namespace {

constexpr float kFallFactor = 8192.0f;
constexpr float kImpulseStop = 32.0f;
constexpr float kLiquidProbe = 32.0f;
constexpr float kSurfaceLift = 16.0f;
constexpr float kCosFortyFive = 0.70710677f;
constexpr float kKnockbackCap = 819.2f;
constexpr int kSecondLiquid = -5;
constexpr int kWater = -3;
constexpr uint32_t kConditionLight = 0x40000000;
constexpr int kMonsterKindSwimmer = 11;

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

// Null both when no piece holds the point and when the piece's map pointer is null, so callers
// need one test.
BSPMap* PieceAt(const float* p) {
    const int b = FindBSPAtPoint(p);
    return b >= 0 ? BSPMapTable[b].map : nullptr;
}

// A timer of 0 means "not falling". Seeding it with one frame's time makes the very first step
// move a little instead of by zero.
float StartFallTimer(GOBJ* o) {
    if (o->fallTimer == 0) o->fallTimer = gFrameSec;
    return o->fallTimer;
}

// Lowers a point by t x t x frame seconds x k along the gravity direction.
void Fall(GOBJ* o, float* p, float k, bool alongGravity) {
    const float t = StartFallTimer(o);
    // With t = 0.5, a 0.02 s frame and k = 8192 the drop is 0.25 x 0.02 x 8192 = 40.96 units.
    const float d = t * t * gFrameSec * k;
    if (!alongGravity) {
        p[1] -= d;
        return;
    }
    // gGravityDir may be tilted into the floor by FollowFloorPlane, so this path can move the
    // point sideways too.
    for (int i = 0; i < 3; ++i) p[i] += gGravityDir[i] * d;
}

uint32_t PropRecordFlags(const GOBJ* o) {
    const int index = ObjTag_ToWorldIndex(o->tag);
    return index >= 0 ? PropRec_Flags(gTerrObjRecNo[index]) : 0u;
}

void ItemStep(MoveRequest* r) {
    GOBJ* o = r->object;
    BSPMap* map = PieceAt(o->base);
    float probe[3] = {o->base[0], o->base[1] - kLiquidProbe, o->base[2]};
    if (map && BSP_PointContents(map, probe) == kSecondLiquid) {
        // The item is set 16 above the height found from the probe, not eased towards it. Zeroing
        // the timer makes a later fall start slowly again.
        o->base[1] = BSP_FloorHeight(probe) + kSurfaceLift;
        o->motionState |= MOTION_FLOATING;
        o->fallTimer = 0;
    } else {
        Fall(o, o->base, kFallFactor, false);
    }
    if (o->flags & GOBJF_IMPULSE) {
        // The item moves by s and the impulse loses the same s, so it slows down smoothly: 1000 at
        // a 0.02 s frame moves 20 units and leaves 980. The decay alone would only creep towards
        // zero, hence the cut-off at kImpulseStop.
        const float s = gFrameSec * o->impulse;
        for (int i = 0; i < 3; ++i) o->base[i] += o->impulseDir[i] * s;
        o->impulse -= s;
        if (o->impulse < kImpulseStop) {
            o->flags &= ~GOBJF_IMPULSE;
            o->impulse = 0;
            std::memset(o->impulseDir, 0, sizeof o->impulseDir);
        }
    }
}

void PropStep(MoveRequest* r) {
    GOBJ* o = r->object;
    if (o->flags & GOBJF_NOFALL) return;
    // Floating is decided afresh on each step; a GOBJF_NOFALL prop has already returned and keeps
    // its old bit.
    o->motionState &= static_cast<uint16_t>(~MOTION_FLOATING);
    // The test point lies halfHeight above the base, so a prop starts to float only when that
    // point is in liquid, not when its base gets wet.
    const float top[3] = {o->base[0], o->base[1] + o->halfHeight, o->base[2]};
    const bool floater = (PropRecordFlags(o) & PROPF_FLOATS) != 0;
    bool floats = false;
    float surface = 0;
    if (BSPMap* map = PieceAt(top)) {
        const int c = BSP_PointContents(map, top);
        // Contents -5 carry any prop, while -3 carries only those whose record has PROPF_FLOATS.
        if (c == kSecondLiquid || (c == kWater && floater)) {
            floats = true;
            // The base height that puts the test point at the surface: surface 1000 with
            // halfHeight 100 gives 900.
            surface = BSP_FloorHeight(top) - o->halfHeight;
        }
    } else {
        // Outside a BSP piece the terrain water is asked instead, and only for props that float.
        float height = 0;
        if (floater && PointUnderWater(top, &height)) {
            floats = true;
            surface = height - o->halfHeight;
        }
    }
    if (!floats) {
        Fall(o, o->base, kFallFactor, false);
        return;
    }
    o->motionState |= MOTION_FLOATING;
    const float t = StartFallTimer(o);
    // Rising uses the same t x t formula as falling, upwards. The cap below stops the prop at the
    // surface and clears the timer.
    o->base[1] += t * t * gFrameSec * kFallFactor;
    if (o->base[1] >= surface) {
        o->base[1] = surface;
        o->fallTimer = 0;
    }
}

// ---- Creatures ----

struct CreatureStep {
    MoveRequest* r;
    GOBJ* o;
    MonsterData* R;
    // Points at the creature's own position, so a write through it moves the creature at once.
    float* pos;
    bool pc;
    // y0 is the height on entry. yref is the height after slope slide and floor following but
    // before fall and jump; the ledge test measures from it.
    float y0, yref;
};

void RaiseToSurface(CreatureStep& c) {
    c.o->fallTimer = 0;
    // The maximum only lifts: a creature already higher than 16 above the surface stays where it
    // is.
    c.pos[1] = std::fmax(c.pos[1], c.R->liquidSurface + kSurfaceLift);
}

// Rises towards the surface: at it (swimming) or from below it (submerged).
void Surfacing(CreatureStep& c, bool atSurface) {
    MonsterData& R = *c.R;
    float depth = 0, rate = 0;
    const bool light = (R.conditionMask & kConditionLight) != 0;
    // These model kinds rise at 4 x 500 = 2000 units a second and stop 256 or 4 below the surface.
    // If already above that depth they are left alone, with the fall timer untouched.
    if (R.modelKind == 37 || R.modelKind == 29 || R.modelKind == 50) {
        depth = R.modelKind == 37 ? 256.0f : 4.0f;
        rate = 4.0f;
        if (!(c.pos[1] < R.liquidSurface - depth)) return;
    } else if (atSurface) {
        if (R.liquidFlags & CMOVE_NO_RISE) return;
        // Without the condition bit the resting depth is 0.8 of the height: a creature 1000 tall
        // comes to rest with its position 800 below the surface.
        depth = light ? 1.0f : 0.8f * R.height;
        rate = light ? 1.0f : 3.0f;
        // Applies only if the step began with less than the full height under the surface. Deeper
        // swimmers are not raised here.
        if (!(c.r->start[1] > R.liquidSurface - R.height)) return;
    } else {
        if (!light || (R.liquidFlags & (CMOVE_SURFACE | CMOVE_NO_RISE))) return;
        depth = 1.0f;
        rate = 1.0f;
    }
    c.o->fallTimer = 0;
    c.pos[1] += 500.0f * rate * gFrameSec;
    // The minimum works both ways: a creature that is above its resting depth is brought down to
    // it.
    c.pos[1] = std::fmin(c.pos[1], R.liquidSurface - depth);
}

// Upward speed in units per second, first match wins. It stays constant through the jump; the arc
// comes from the fall, which grows with the square of fallTimer and in the end outweighs it.
float JumpRise(const CreatureStep& c) {
    const uint16_t ms = c.o->motionState;
    if (c.R->liquidFlags & CMOVE_SURFACE) return 1000.0f;
    if (ms & MOTION_RUNNING_JUMP) return 3200.0f;
    if (gJumpKind == JUMP_LEFT || gJumpKind == JUMP_RIGHT) return 512.0f;
    if (gJumpKind == JUMP_BACK) return 5120.0f;
    return 2560.0f;
}

float CreatureFallFactor(const CreatureStep& c) {
    const MonsterData& R = *c.R;
    const uint16_t ms = c.o->motionState;
    // The order of these tests is their priority: slow fall beats knock-back, and knock-back beats
    // the jump factors.
    if (R.liquidFlags & CMOVE_SLOW_FALL) return 1638.4f;
    if (R.liquidFlags & CMOVE_KNOCKBACK) return kFallFactor;
    if (ms & MOTION_AIRBORNE) {
        if (!c.pc) return 24576.0f;
        if (ms & MOTION_RUNNING_JUMP) return kFallFactor * 1.3f;
        if (gJumpKind == JUMP_LEFT || gJumpKind == JUMP_RIGHT) return kFallFactor * 0.8f;
        if (gJumpKind == JUMP_BACK) return kFallFactor * 1.7f;
        // A plain forward jump rises 2560 a second against 12288 x t x t, so with gravity straight
        // down it turns downwards once t passes about 0.46 s.
        return kFallFactor * 1.5f;
    }
    if (R.conditionMask & kConditionLight) return 10649.6f;
    return gSpokeHasTerrain ? kFallFactor : kFallFactor * 4.0f;
}

// Any of these values being nonzero makes VerticalMotion use its first branch, ahead of all
// movement flags.
bool HeldByState(const MonsterData& R) {
    return R.statuses[0].value || R.statuses[3].value || R.statuses[12].value || R.statuses[13].value ||
           R.lifeState;
}

// Returns false when the step skips on to the jump-request clean-up.
bool VerticalMotion(CreatureStep& c) {
    MonsterData& R = *c.R;
    GOBJ* o = c.o;
    const uint16_t cf = R.liquidFlags;
    if (HeldByState(R)) {
        // In this branch the creature floats up if MOTION_FLOATING is set, sinks at a steady 500 a
        // second if submerged, and otherwise falls straight down whatever gGravityDir says.
        if (o->motionState & MOTION_FLOATING)
            RaiseToSurface(c);
        else if (cf & CMOVE_SUBMERGED)
            c.pos[1] -= 500.0f * gFrameSec;
        else
            Fall(o, c.pos, (cf & CMOVE_DESCEND) ? kFallFactor : 16384.0f, false);
    } else if (cf & CMOVE_HELD) {
        if (o->motionState & MOTION_FLOATING)
            RaiseToSurface(c);
        else if (!(cf & CMOVE_KNOCKBACK))
            o->fallTimer = 0;
        // MOTION_LANDED must be set before the next statement clears MOTION_AIRBORNE, or the
        // landing would go unrecorded.
        if (o->motionState & MOTION_AIRBORNE) o->motionState |= MOTION_LANDED;
        o->motionState &= static_cast<uint16_t>(~(MOTION_JUMP_REQUEST | MOTION_AIRBORNE | MOTION_DESCENDING |
                                                  MOTION_RUNNING_JUMP | MOTION_NO_HORIZONTAL));
        // False also skips Jumps and the ledge test in CreatureStepRun, but knock-back still
        // follows.
        return false;
    } else if (cf & CMOVE_NOFALL) {
        o->fallTimer = 0;
    } else if ((cf & CMOVE_SURFACE) && !(o->motionState & MOTION_AIRBORNE)) {
        // An airborne swimmer does not get here: it goes on to the later branches, so a jump out
        // of the liquid can follow a falling arc.
        if (o->motionState & MOTION_FLOATING) {
            RaiseToSurface(c);
        } else {
            // Wholly under the surface the swimmer sinks at 500 a second unless CMOVE_NO_SINK is
            // set.
            if (!(cf & CMOVE_NO_SINK) && c.pos[1] < R.liquidSurface - R.height) c.pos[1] -= 500.0f * gFrameSec;
            o->fallTimer = 0;
            Surfacing(c, true);
        }
    } else if (cf & CMOVE_DESCEND) {
        o->fallTimer = 0;
        c.pos[1] -= 1000.0f * gFrameSec;
    } else {
        Fall(o, c.pos, CreatureFallFactor(c), true);
        // Surfacing comes after the fall, so when it applies it outweighs this frame's drop and
        // clears the timer for the next.
        if (cf & CMOVE_SUBMERGED) Surfacing(c, false);
    }
    return true;
}

bool MayStartJump(CreatureStep& c) {
    const MonsterData& R = *c.R;
    const uint16_t ms = c.o->motionState;
    const float* s = c.r->start;
    // A blocked swimmer may jump only if its full height reached the surface at the start of the
    // step. This is the sole way to start a jump with CMOVE_SURFACE set.
    if (ms & MOTION_BLOCKED) return !(R.liquidFlags & CMOVE_SURFACE) || s[1] >= R.liquidSurface - R.height;
    if (R.liquidFlags & CMOVE_SURFACE) return false;
    if (ms & MOTION_GROUND) return true;
    float floor[3];
    // The drop moves the point it is given, so it works on a copy of the start.
    Copy3(floor, s);
    DropPointToFloor(gWorldGrid, floor, 0);
    // Off the ground a jump is still allowed within 256 units of the floor, so small steps and
    // gaps do not refuse it.
    if (s[1] - floor[1] <= 256.0f) return true;
    const float from[3] = {s[0], s[1] + c.o->halfHeight, s[2]};
    float end[3];
    Copy3(end, floor);
    // Second chance when the point drop finds the floor too far down: the creature trace must hit
    // something, again within 256 units.
    return TraceCreatureSegment(c.o, from, end) > 0 && s[1] - end[1] <= 256.0f;
}

void Jumps(CreatureStep& c) {
    GOBJ* o = c.o;
    uint16_t& ms = o->motionState;
    // VerticalMotion has already applied the fall, so a height below y0 after adding the rise
    // means the jump has passed its top.
    auto rise = [&] {
        c.pos[1] += JumpRise(c) * gFrameSec;
        if (c.pos[1] < c.y0) ms |= MOTION_DESCENDING;
    };
    if (ms & MOTION_AIRBORNE) {
        rise();
        // Undoes the horizontal part of the move on each airborne frame of a jump that began on
        // steep ground.
        if (ms & MOTION_NO_HORIZONTAL) {
            c.pos[0] = c.r->start[0];
            c.pos[2] = c.r->start[2];
        }
        return;
    }
    if (!(ms & MOTION_JUMP_REQUEST) || !MayStartJump(c)) return;
    ms &= static_cast<uint16_t>(~(MOTION_JUMP_REQUEST | MOTION_DESCENDING | MOTION_LANDED));
    ms |= MOTION_AIRBORNE;
    if (ms & MOTION_RUNNING)
        ms |= MOTION_RUNNING_JUMP;
    else
        ms &= static_cast<uint16_t>(~MOTION_RUNNING_JUMP);
    if (gMoveKeys[MOVE_FORWARD]) {
        gJumpKind = JUMP_FORWARD;
    } else {
        // Only a forward jump can be a running jump. Without the forward key the bit set just
        // above is dropped, and left wins over right, right over back.
        ms &= static_cast<uint16_t>(~MOTION_RUNNING_JUMP);
        gJumpKind = gMoveKeys[MOVE_LEFT]    ? JUMP_LEFT
                    : gMoveKeys[MOVE_RIGHT] ? JUMP_RIGHT
                    : gMoveKeys[MOVE_BACK]  ? JUMP_BACK
                                            : JUMP_FORWARD;
    }
    // Must follow the choice of gJumpKind and MOTION_RUNNING_JUMP, since JumpRise reads both.
    rise();
    if (ms & MOTION_STEEP) {
        ms |= MOTION_NO_HORIZONTAL;
        c.pos[0] = c.r->start[0];
        c.pos[2] = c.r->start[2];
    }
}

void KnockBack(CreatureStep& c) {
    MonsterData& R = *c.R;
    if (!(R.liquidFlags & CMOVE_KNOCKBACK)) return;
    KnockBackState& k = R.knockBack;
    // The cap limits one long frame: force 50000 at 0.02 s would move 1000 units and is held to
    // 819.2.
    const float s = std::fmin(gFrameSec * k.force, kKnockbackCap);
    float d[3];
    Copy3(d, k.direction);
    Vec3_NormalizeSafe(d);
    Vec3_Scale(d, s);
    // A creature already in the air gets no further lift from the push, only its level or downward
    // part.
    if ((c.o->motionState & MOTION_AIRBORNE) && d[1] > 0) d[1] = 0;
    if (R.liquidFlags & CMOVE_SUBMERGED) {
        d[0] *= 0.5f;
        d[2] *= 0.5f;
        // The upward push may not carry the creature past its swimming depth, 0.8 of its height
        // under the surface. The outer maximum keeps this limit from turning into a push
        // downwards.
        if (d[1] > 0) d[1] = std::fmax(0.0f, std::fmin(d[1], R.liquidSurface - 0.8f * R.height - c.pos[1]));
    }
    Vec3_Add(c.pos, d);
    // gGroundSlide is nonzero only for a party row that CreatureStepRun has just tested for slope
    // sliding. The call may cut the force and turn the direction downhill before the loss below.
    if (gGroundSlide != 0) PushKnockbackDownSlope(c.R, c.r, gGroundSlide);
    k.force -= 2.0f * s;
    // The end depends on the step length, not the force alone: at 0.02 s the push stops once the
    // force is below 800. A force driven negative by the loss ends here too.
    if (gFrameSec * k.force < 16.0f) {
        R.liquidFlags &= static_cast<uint16_t>(~CMOVE_KNOCKBACK);
        k.force = 0;
        std::memset(k.direction, 0, sizeof k.direction);
    }
}

void CreatureStepRun(MoveRequest* r) {
    // The creature comes from gContactCreature, not from the request, so the caller must have set
    // it to the one that owns r->object. Null means no step.
    MonsterData* R = gContactCreature;
    if (!R) return;
    CreatureStep c{r, r->object, R, R->position, (R - Monster) < kPartyRows, 0, 0};
    GOBJ* o = c.o;
    if (R->liquidFlags & CMOVE_DAMP_FALL) {
        // Used once, then the flag is cleared. As the fall goes with the square of the timer, the
        // drop per frame shrinks to about 0.11 of what it was.
        o->fallTimer *= 0.33f;
        R->liquidFlags &= static_cast<uint16_t>(~CMOVE_DAMP_FALL);
    }
    c.y0 = c.pos[1];
    // Both globals are cleared first so that nothing from the previous creature carries over when
    // the block below is skipped.
    gBSPSteepSlopeCheck = 0;
    gGroundSlide = 0;
    if (!(R->liquidFlags & (CMOVE_SURFACE | CMOVE_HELD | CMOVE_NOFALL))) {
        if (c.pc) {
            if (R->liquidFlags & CMOVE_SUBMERGED) {
                R->slopeSlide = 0;
            } else {
                float height = 0;
                // Sliding is half as strong where the start point has terrain water.
                gGroundSlide = TerrainWaterHeight(r->start, &height) ? 4096.0f : 8192.0f;
                SlideOnTerrainSlope(R, r, gGroundSlide);
            }
        }
        // Must run before VerticalMotion, because it may tilt gGravityDir, which the ordinary fall
        // uses.
        FollowFloorPlane(r, c.pos);
        gBSPSteepSlopeCheck = 1;
    }
    c.yref = c.pos[1];
    if (VerticalMotion(c)) {
        Jumps(c);
        if ((o->motionState & MOTION_BLOCKED) && TryLedgeClimb(r, c.yref)) {
            if (c.pc) {
                // TryLedgeClimb has stored the target in climb.point; the phase and flags set here
                // put the creature into its ledge state.
                o->motionState &= static_cast<uint16_t>(~(MOTION_MOVE_A | MOTION_MOVE_B));
                R->climb.phase = -1;
                R->liquidFlags &= static_cast<uint16_t>(~CMOVE_LEDGE_CLEAR);
                o->motionState |= MOTION_LEDGE;
            } else if (R->rec && R->rec->data.creatureType == kMonsterKindSwimmer && (R->liquidFlags & CMOVE_SUBMERGED)) {
                c.pos[1] = std::fmax(std::fmin(c.pos[1], R->liquidSurface - 0.8f * R->height), c.y0);
            }
        }
    }
    // A jump request lives for one step only, whether it was granted or not.
    o->motionState &= static_cast<uint16_t>(~MOTION_JUMP_REQUEST);
    KnockBack(c);
    // In a network game on terrain, party members are held inside the bounds of the current
    // terrain window, after all other motion.
    if (gNetState.running && gSpokeHasTerrain && c.pc) {
        int x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        TerrQuad_GetBlockWindowBounds(gTerrWindowX, gTerrWindowZ, &x0, &z0, &x1, &z1);
        c.pos[0] = std::clamp(c.pos[0], static_cast<float>(x0), static_cast<float>(x1));
        c.pos[2] = std::clamp(c.pos[2], static_cast<float>(z0), static_cast<float>(z1));
    }
}

// The terrain cell under the row with its downhill direction; false where slopes do nothing.
bool SlopeUnder(const MonsterData* R, const float* start, float* s, float* c) {
    if (!gSpokeHasTerrain || !g_TerrMap) return false;
    int cx = 0, cz = 0;
    const TerrPlane* cell = TerrainCellAt(R->position, &cx, &cz);
    if (!cell) return false;
    const float* n = cell->n;
    *c = n[1];
    const float up[3] = {0, 1, 0};
    float a[3];
    // Two cross products give the downhill direction: the normal (0.8, 0.6, 0) yields (0.48,
    // -0.64, 0), which normalizes to (0.6, -0.8, 0).
    Vec3_Cross(n, up, a);
    Vec3_Cross(n, a, s);
    Vec3_NormalizeSafe(s);
    // For a unit normal c is the cosine of the slope angle, so ground less steep than 45 degrees
    // never slides.
    if (*c > kCosFortyFive) return false;
    // The terrain must also give a height for a point 512 units back up the slope and 512 lower.
    float probe[3] = {start[0] - 512.0f * s[0], start[1] - 512.0f * s[1] - 512.0f, start[2] - 512.0f * s[2]};
    return TerrainHeightAt(probe, 0) != 0;
}

}  // namespace

void ObjectPhysicsStep(MoveRequest* r) {
    // Reset for each object, since FollowFloorPlane may have tilted the direction for the one
    // before.
    gGravityDir[0] = 0;
    gGravityDir[1] = -1;
    gGravityDir[2] = 0;
    switch (GetObjectMotionKind(r->object)) {
        case OBJTAG_ITEM:
            ItemStep(r);
            break;
        case OBJTAG_PROP:
            PropStep(r);
            break;
        case OBJTAG_MONSTER:
            CreatureStepRun(r);
            break;
        default:
            break;
    }
}

void FollowFloorPlane(MoveRequest* r, float* P) {
    float d[3];
    Vec3_SubOut(P, r->start, d);
    // The length of the wanted move, kept so that climbing or descending a slope covers the same
    // distance as level ground.
    const float L = Vec3_Length(d);
    float below[3] = {r->start[0], r->start[1] - 32.0f, r->start[2]};
    BSPMap* map = PieceAt(r->start);
    // Called for gBSPFloorHit and gBSPFloorPlane; the moved end point is not used. With no floor
    // within 32 units P keeps its value and gravity stays straight down.
    MoveWithCollision(gWorldGrid, r->start, below, 0, 0, 0);
    if (!map || !gBSPFloorHit) return;
    const float* n = gBSPFloorPlane.normal;
    if (n[1] == 1.0f || n[1] == -1.0f) {
        P[1] = r->start[1];
        return;
    }
    float local[3];
    BSP_WorldToLocal(map, P, local);
    // The plane's y at the local x and z of P.
    local[1] = (gBSPFloorPlane.dist - n[0] * local[0] - n[2] * local[2]) / n[1];
    BSP_LocalToWorld(map, local, P);
    Vec3_SubOut(P, r->start, d);
    Vec3_NormalizeSafe(d);
    // A level move of 100 on a 45 degree slope becomes about 70.7 along and 70.7 up or down.
    for (int i = 0; i < 3; ++i) P[i] = r->start[i] + d[i] * L;
    // Gravity now presses into the floor instead of straight down, so the fall does not drag the
    // creature along the slope. The sign is chosen so that it does not point upwards.
    for (int i = 0; i < 3; ++i) gGravityDir[i] = n[1] > 0 ? -n[i] : n[i];
}

void SlideOnTerrainSlope(MonsterData* R, MoveRequest* r, float scale) {
    float s[3], c = 1;
    if (!gSpokeHasTerrain || !g_TerrMap) {
        R->slopeSlide = 0;
        return;
    }
    int cx = 0, cz = 0;
    if (!TerrainCellAt(R->position, &cx, &cz)) return;
    if (!SlopeUnder(R, r->start, s, &c)) {
        R->slopeSlide = 0;
        return;
    }
    float moved[3];
    Vec3_SubOut(R->position, r->start, moved);
    // Slide builds up by 2 a second while the creature moves or is knocked back, and loses a
    // quarter on each step while it stands still.
    if ((R->liquidFlags & CMOVE_KNOCKBACK) || Vec3_Length(moved) > 0.05f)
        R->slopeSlide += 2.0f * gFrameSec;
    else
        R->slopeSlide *= 0.75f;
    // At 45 degrees the last factor is 1, and it grows with steepness. Scale 8192, slide 0.5, a
    // 0.02 s frame and c = 0.5 give about 116 units.
    const float a = scale * R->slopeSlide * gFrameSec * kCosFortyFive / c;
    for (int i = 0; i < 3; ++i) R->position[i] += s[i] * a;
}

void PushKnockbackDownSlope(MonsterData* R, MoveRequest* r, float scale) {
    float s[3], c = 1;
    if (!SlopeUnder(R, r->start, s, &c)) return;
    R->slopeSlide += 2.0f * gFrameSec;
    const float a = R->slopeSlide * scale * gFrameSec * kCosFortyFive / c;
    for (int i = 0; i < 3; ++i) R->position[i] += s[i] * a;
    // The force is cut to at most this step's slide distance. With a = 116 and a 0.02 s frame that
    // is 2.3 a frame, under the limit of 16 at which KnockBack ends the push.
    R->knockBack.force = std::fmin(R->knockBack.force, a);
    Copy3(R->knockBack.direction, s);
}

// Looks for a ledge ahead of an airborne party member by tracing up, forward and down. Returns 1
// with climb.point set, or 0 with the creature unchanged.
int TryLedgeClimb(MoveRequest* r, float yref) {
    MonsterData* R = gContactCreature;
    GOBJ* o = r->object;
    if (!R || (R - Monster) >= kPartyRows || !(o->motionState & MOTION_AIRBORNE) ||
        (o->motionState & (MOTION_LEDGE | MOTION_NO_LEDGE)))
        return 0;
    if (gSpokeNumber == 41 && FindBSPAtPoint(gMainView.position) == 3) return 0;
    float d[3] = {R->position[0] - r->start[0], 0, R->position[2] - r->start[2]};
    const float len = Vec3_Length(d);
    // Without horizontal movement there is no direction to search, and the scaling below would
    // divide by zero.
    if (!(len > 0)) return 0;
    // Headings use 1024 units a turn, so a move along +x gives 256. The limit of 96 is 33.75
    // degrees either side of the facing.
    const int heading = static_cast<int>(std::atan2(d[0], d[2]) * 1024.0f / 6.2831853f);
    if (std::abs(AngleDifference(static_cast<float>(heading), R->angles[1])) > 96.0f) return 0;
    const int b = FindBSPAtPoint(r->start);
    if (b < 0 || !BSPMapTable[b].map) return 0;
    BSPMap* map = BSPMapTable[b].map;
    // Extends the search 768 units beyond the attempted move.
    Vec3_Scale(d, (len + 768.0f) / len);

    const float H = R->height;
    float top[3] = {r->start[0], yref + H, r->start[2]};
    const float base[3] = {r->start[0], yref, r->start[2]};
    // h is the free height above yref: the full body height, or 16 short of whatever the upward
    // trace hits, and never below zero.
    const float h = BSP_ClipMoveModels(gWorldGrid, base, top, 1, 0) ? std::fmax(top[1] - 16.0f, yref) - yref : H;
    const float A[3] = {r->start[0], yref + h, r->start[2]};
    float B[3];
    Vec3_AddOut(A, d, B);
    float la[3], lb[3];
    if (!BSP_PointInEmpty(map, BSP_WorldToLocal(map, A, la), 0, 0) ||
        !BSP_PointInEmpty(map, BSP_WorldToLocal(map, B, lb), 0, 0) || !BSP_ClearLine(map, A, B))
        return 0;
    float Q[3] = {B[0], B[1] - h, B[2]};
    // Dropping from the far point must hit something within h, or there is nothing to stand on.
    // The trace leaves the hit point in Q.
    if (!BSP_ClipMoveModels(gWorldGrid, B, Q, 1, 0)) return 0;
    // Aiming 16 below the surface found makes the line from A run into the ledge itself; face then
    // holds where it was hit.
    float face[3] = {B[0], Q[1] - 16.0f, B[2]};
    if (!BSP_ClipMoveModels(gWorldGrid, A, face, 1, 0)) return 0;
    float dir[3];
    Vec3_SubOut(face, A, dir);
    const float faceLen = Vec3_Length(dir);
    if (!(faceLen > 0)) return 0;
    float A2[3];
    for (int i = 0; i < 3; ++i) A2[i] = A[i] + dir[i] * (faceLen + 192.0f) / faceLen;
    // The result is ignored on purpose of use: A2 serves as the end point whether or not something
    // stopped the trace. The next drop from it finds the final ledge point.
    BSP_ClipMoveModels(gWorldGrid, A, A2, 1, 0);
    float Q2[3] = {A2[0], A2[1] - h, A2[2]};
    if (!BSP_ClipMoveModels(gWorldGrid, A2, Q2, 1, 0)) return 0;
    float floor[3] = {r->start[0], -65536.0f, r->start[2]};
    BSP_ClipMoveModels(gWorldGrid, r->start, floor, 1, 0);
    const float need = (gSpokeNumber == 50 && b == 2) ? 1024.0f : 1280.0f;
    // The ledge must lie well above the floor under the start, so low steps are not treated as
    // climbs.
    if (!(Q2[1] - floor[1] > need)) return 0;
    Copy3(R->climb.point, Q2);
    return 1;
}

// Tries the move at foot and head height, then fits the body beside whichever stopped sooner.
// Returns 1 when the position is accepted, 0 when the body does not fit; a request without
// MOVEREQ_BOX is accepted untouched.
int SlideAroundOverhang(MoveRequest* r, MonsterData* R) {
    if (!(r->flags & MOVEREQ_BOX)) return 1;
    const float H = R->height;
    float* P = R->position;
    gAltBoxTrace = 1;
    const int32_t savedRecord = gBSPRecordHitNormal;
    gBSPRecordHitNormal = 1;
    float foot[3];
    Copy3(foot, P);
    // Cleared before each trace so that a trace without a hit leaves a zero normal, and so no push
    // from the wall.
    std::memset(gBSPHitNormal, 0, sizeof gBSPHitNormal);
    MoveWithCollision(gWorldGrid, r->start, foot, 1, 0, 0);
    float footNormal[3];
    Copy3(footNormal, gBSPHitNormal);
    const float headFrom[3] = {r->start[0], r->start[1] + H, r->start[2]};
    float head[3] = {P[0], P[1] + H, P[2]};
    std::memset(gBSPHitNormal, 0, sizeof gBSPHitNormal);
    MoveWithCollision(gWorldGrid, headFrom, head, 1, 0, 0);
    float headNormal[3];
    Copy3(headNormal, gBSPHitNormal);
    gBSPRecordHitNormal = savedRecord;
    gAltBoxTrace = 0;
    gBSPVerticalWalls = 1;
    float df[3], dh[3];
    Vec3_SubOut(foot, r->start, df);
    Vec3_SubOut(head, headFrom, dh);
    bool hit = false;
    float result[3];
    // The head was stopped sooner: start from its end point, step 16 off the wall and sweep down
    // by the height to place the feet. Otherwise, ties included, the feet lead and the sweep goes
    // up.
    if (Vec3LengthSq(df) > Vec3LengthSq(dh)) {
        float pushed[3];
        for (int i = 0; i < 3; ++i) pushed[i] = head[i] + headNormal[i] * 16.0f;
        MoveWithCollision(gWorldGrid, head, pushed, 1, 0, 0);
        // Vertical walls apply only to the sideways push; the setting must be off before the
        // vertical sweep.
        gBSPVerticalWalls = 0;
        float down[3] = {pushed[0], pushed[1] - H, pushed[2]};
        hit = (MoveWithCollision(gWorldGrid, pushed, down, 0, 0, 0) & MOVE_STOPPED) != 0;
        Copy3(result, down);
    } else {
        float pushed[3];
        for (int i = 0; i < 3; ++i) pushed[i] = foot[i] + footNormal[i] * 16.0f;
        MoveWithCollision(gWorldGrid, foot, pushed, 1, 0, 0);
        gBSPVerticalWalls = 0;
        float up[3] = {pushed[0], pushed[1] + H, pushed[2]};
        hit = (MoveWithCollision(gWorldGrid, pushed, up, 0, 0, 0) & MOVE_STOPPED) != 0;
        Copy3(result, pushed);
    }
    gBSPVerticalWalls = 0;
    // A blocked vertical sweep means the body does not fit there, and P is left as it was.
    if (hit) return 0;
    Copy3(P, result);
    return 1;
}
