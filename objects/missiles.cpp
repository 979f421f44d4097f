// Missiles: item objects flying from a shooter toward an aim point until they stick in a
// creature or come to rest in the world.
#include "objects/missiles.h"

#include <cstring>

#include "characters/item_def.h"
#include "creatures/missile_hit.h"
#include "creatures/monster_data.h"
#include "net/effect_messages.h"
#include "net/item_messages.h"
#include "net/net_state.h"
#include "objects/creature_attach_points.h"
#include "objects/gobj.h"
#include "objects/model_trace.h"
#include "objects/object_attach.h"
#include "objects/object_create.h"
#include "objects/object_grid.h"
#include "objects/spoke_object_services.h"
#include "objects/world_items.h"
#include "render/model_manager.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/terr_objects.h"
#include "world/world_trace.h"

Missile gMissiles[kMaxMissiles];

namespace {

constexpr float kHitBoneReach = 1024.0f;
constexpr float kModelTraceRadius = 128.0f;
constexpr float kFallLift = -1024.0f;  // units a second a missed missile drops
constexpr int32_t kStuckMs = 15000;    // a stuck missile hangs this long
constexpr uint32_t kMissileFlags = GOBJF_MARKED | GOBJF_RESTING;

// Hit-zone bones, tried in order.
const char* const kZoneBones[6][4] = {
    {"ArrowBack", "ArrowButt", nullptr, nullptr},
    {"ArrowRArm", nullptr, nullptr, nullptr},
    {"ArrowChest", "ArrowHeart", "ArrowThigh", "ArrowHead"},
    {"ArrowLArm", nullptr, nullptr, nullptr},
    {"ArrowLShoulder", "ArrowRShoulder", nullptr, nullptr},
    {"ArrowShieldA", "ArrowShieldB", nullptr, nullptr},
};

bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

int FindFreeMissile() {
    for (int i = 0; i < kMaxMissiles; ++i)
        if (!gMissiles[i].active) return i;
    return -1;
}

// Item models that fly turned: these stand on their tip, one flies sideways.
void AdjustAimForModel(int item, float* pitch, float* heading) {
    static constexpr int kUpright[] = {19, 793, 825, 826, 891, 892, 893, 894, 895};
    const int model = Item_Def(item).modelId;
    for (int m : kUpright)
        if (m == model) *pitch += 256.0f;
    if (model == 1213) *heading -= 256.0f;
}

// Adding OBJTAG_MISSILE keeps the item bit and index in the tag, so clearing it later gives back
// the plain item tag. Each change is also sent out by world object index.
void SetMissileFlag(const Missile& m, bool on) {
    GOBJ* o = m.object;
    if (on) {
        o->flags |= kMissileFlags;
        o->tag |= OBJTAG_MISSILE;
    } else {
        o->flags &= ~GOBJF_RESTING;
        o->tag &= ~OBJTAG_MISSILE;
    }
    NetMsg_NEWMISSILE(m.index, on ? 1 : 0);
}

// The flight is over where the missile stands: it stays in the world as an item.
void RestAsWorldItem(Missile& m) {
    m.active = 0;
    m.hitKind = MISSILEHIT_NONE;
    SetMissileFlag(m, false);
    AddWorldItemList(m.index);
    TerrQuad_AddItemObject(m.index);
}

// One step along the orientation; `lift` (units a second) drops the missile in its own frame.
void MissileFlightStep(Missile& m, float lift) {
    GOBJ* o = m.object;
    // The object leaves the grid before its base changes and is linked again at the new base
    // below.
    REMOLIST(o, o->base);
    const float ms = static_cast<float>(gFrameMs);
    float step[3] = {0.0f, 0.0f, m.speed * ms};
    Vec3_Transform(step, m.orientation);
    if (lift != 0.0f) {
        // The frame's up row, turned to point up, so that a negative lift always drops.
        float up[3] = {m.orientation[3], m.orientation[4], m.orientation[5]};
        if (up[1] < 0.0f) Vec3_Negate(up);
        for (int k = 0; k < 3; ++k) step[k] += up[k] * lift * 0.001f * ms;
    }
    float T[3];
    Vec3_AddOut(o->base, step, T);
    if (gWorldGrid && (TraceWorld(gWorldGrid, o->base, T, 0, 0, 0) & TRACE_STOPPED)) {
        m.target = 0;
        m.hitKind = MISSILEHIT_WORLD;
    }
    // Joins the shooter's creature tag with the missile bit: row 5 gives 0x22000005, and no
    // shooter gives 0x02000000.
    const int32_t ignore = (m.owner >= 0 ? OBJTAG_MONSTER + m.owner : 0) + OBJTAG_MISSILE;
    float P[3] = {T[0], T[1], T[2]};
    const int32_t hit = TraceObjectModels(ignore, o->base, P, kModelTraceRadius, TRACEOBJ_NO_UNPICKABLE);
    // The body already missed does not stop the flight: the end point goes back to the one from
    // the world trace, and a world hit found there still stands.
    if (hit != 0 && hit == m.passedTag) {
        std::memcpy(P, T, sizeof P);
    } else if (hit != 0) {
        // A model hit replaces a world hit from the same step, as it is recorded later.
        m.target = hit;
        m.hitKind = MISSILEHIT_OBJECT;
    }
    std::memcpy(o->base, P, sizeof P);
    ADDOLIST(o, o->base);
    GOBJ_SetPosition(o, o->base);
    RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
    NetMsg_MISSILESTREAM(m.index);
}

// Sticks the missile in a living creature's bone if it can, otherwise leaves it in the world as an
// item. StickMissileInCreature may free the object, so after this call m.object must not be used.
void EndMissileFlight(Missile& m, int shield) {
    m.active = 0;
    const int item = m.item;
    const int row = (m.target & OBJTAG_MONSTER) ? (m.target & 0xFFFF) : -1;
    const bool sticks = item != 324 && item != 356 && item != 923 && RowInUse(row) && Monster[row].lifeState < 3;
    // FindNearestHitBone moves the point onto the bone it picks, so it is given a copy and the
    // object's own base stays put.
    float p[3] = {m.object->base[0], m.object->base[1], m.object->base[2]};
    const int key = sticks ? FindNearestHitBone(row, p, kHitBoneReach, shield) : -1;
    if (key < 0) {
        RestAsWorldItem(m);
        return;
    }
    m.hitKind = MISSILEHIT_NONE;
    StickMissileInCreature(m.object, m.index, row, key);
    NetMsg_MSLATTACH(m.index, row, key);
}

void ResolveMissileContact(Missile& m) {
    if (m.hitKind == MISSILEHIT_OBJECT) {
        const int r = ResolveMissileHit(m.owner, static_cast<uint32_t>(m.target), 0, m.item);
        if (r == MISSILE_GUARDED || r == MISSILE_HIT) {
            EndMissileFlight(m, r == MISSILE_GUARDED ? 1 : 0);
            m.active = 0;
            m.hitKind = MISSILEHIT_NONE;
            return;
        }
        // Missed: fly on past the body, falling, and never hit it again.
        m.passedTag = m.target;
        GOBJ* o = m.object;
        REMOLIST(o, o->base);
        // Goes back to where this update began and repeats the whole step, this time through the
        // body. The fall starts with the next update, as this step has no lift.
        std::memcpy(o->base, m.previous, sizeof m.previous);
        ADDOLIST(o, o->base);
        MissileFlightStep(m, 0.0f);
        m.state = MISSILE_FALLING;
        m.hitKind = MISSILEHIT_NONE;
    } else if (m.hitKind == MISSILEHIT_WORLD) {
        RestAsWorldItem(m);
    }
}

void UpdateMissile(Missile& m) {
    if (m.state <= 1) m.state = MISSILE_STRAIGHT;
    if (m.state > MISSILE_FALLING) return;
    // Saved before the step, because a miss rewinds the object to this point.
    std::memcpy(m.previous, m.object->base, sizeof m.previous);
    MissileFlightStep(m, m.state == MISSILE_FALLING ? kFallLift : 0.0f);
    ResolveMissileContact(m);
}

}  // namespace

void LaunchMissile(int owner, int32_t targetTag, int item, GOBJ* object, uint8_t state, const float* start,
                   const float* point, int kind, float speed, int) {
    // The slot is found before an item is created, so a full table leaves no stray object behind.
    const int slot = FindFreeMissile();
    if (slot < 0) return;
    // A creature row no longer in use is dropped as a target; the missile still flies toward the
    // point.
    if ((targetTag & OBJTAG_MONSTER) && !RowInUse(targetTag & 0xFFFF)) targetTag = 0;
    const float* from = object ? object->base : start;
    float pitch = -PitchTo(from, point);
    float heading = HeadingTo(from, point);
    if (kind == 1) AdjustAimForModel(item, &pitch, &heading);
    pitch = AngleNormalize(pitch);
    heading = AngleNormalize(heading);
    int index;
    if (!object) {
        const float angles[3] = {pitch, heading, 0.0f};
        index = CreateItemObject(item, start, angles, 0);
        object = WorldObject_Get(index);
        if (!object) return;
        // The item is announced before SetMissileFlag reports the same index as a missile.
        NetMsg_NEWITEM(index, 0);
    } else {
        // The missile bit is masked off so that the rest of the tag has to name an item or prop by
        // itself.
        index = ObjTag_ToWorldIndex(object->tag & ~OBJTAG_MISSILE);
        if (index < 0 || gTerrObj[index] != object) return;  // only world items fly
        object->angles[0] = pitch;
        object->angles[1] = heading;
        object->angles[2] = 0.0f;
        GOBJ_SetMatrixFromAngles(object);
    }
    Missile& m = gMissiles[slot];
    // Clears what an earlier flight left in the slot, above all passedTag and hitKind.
    m = Missile{};
    m.object = object;
    m.index = index;
    Mat3_LookAt(object->base, point, m.orientation);
    m.target = targetTag;
    m.owner = owner;
    m.item = item;
    // From units a second to units a millisecond, to match the frame time in MissileFlightStep.
    m.speed = speed * 0.001f;
    m.active = 1;
    m.state = state;
    std::memcpy(m.previous, object->base, sizeof m.previous);
    SetMissileFlag(m, true);
}

void UpdateMissiles() {
    if (!Net_HasWorldAuthority()) return;
    for (Missile& m : gMissiles)
        if (m.active) UpdateMissile(m);
}

void ClearMissileTarget(int row) {
    for (Missile& m : gMissiles)
        if (m.active && m.target == OBJTAG_MONSTER + row) m.target = 0;
}

void StickMissileInCreature(GOBJ* missile, int objectIndex, int row, int32_t key) {
    if (!missile || objectIndex < 0 || objectIndex >= MAX_WORLDOBJECTS) return;
    // Takes off whatever already hangs under this attach code, before the missile is put there.
    DetachItem(row, key, 1);
    missile->timer = kStuckMs;
    // The record number and extension must be copied before the table entries are cleared. From
    // here the object alone holds the extension, and GOBJ_Free releases it.
    missile->tag = gTerrObjRecNo[objectIndex] + OBJTAG_ATTACH;
    missile->ext = gTerrObjExt[objectIndex];
    gTerrObj[objectIndex] = nullptr;
    gTerrObjRecNo[objectIndex] = 0;
    gTerrObjExt[objectIndex] = nullptr;
    // The index is free again: no list may keep naming it.
    RemoveWorldItemList(objectIndex);
    if (TerrQuad_FindListObjectByIndex(TOBJ_ITEM, objectIndex) >= 0) TerrQuad_RemoveListObject(TOBJ_ITEM, objectIndex);
    // The object leaves the grid, the leaf lists and the tile list before it becomes an
    // attachment.
    REMOLIST(missile, missile->base);
    RemoveFromBspLeaves(missile);
    if (missile->tileX >= 0 && missile->tileZ >= 0 && gWorldGrid) TileList_Remove(gWorldGrid, missile);
    if (AttachObjectToCreature(row, missile, key) < 0) GOBJ_Free(missile);  // no room on the body
}

void RemoveMissilesInBox(float x0, float x1, float z0, float z1) {
    if (!Net_HasWorldAuthority()) return;
    for (Missile& m : gMissiles) {
        if (!m.active) continue;
        const float* b = m.object->base;
        // The upper edges are excluded, so a missile exactly on the border of two adjoining boxes
        // belongs to only one of them.
        if (b[0] < x0 || b[0] >= x1 || b[2] < z0 || b[2] >= z1) continue;
        m.active = 0;
        // The object is destroyed only if its index still names it; otherwise just the record
        // ends.
        if (gTerrObj[m.index] != m.object) continue;
        TerrQuad_AddRelease(m.index, TOBJ_ITEM);
        DestroyTerrObject(m.index);
    }
}

// Only the records are freed; the object itself is left to the caller that is destroying it.
void RemoveMissilesOfObject(int index) {
    for (Missile& m : gMissiles)
        if (m.active && m.index == index) m.active = 0;
}

void ClearMissiles() {
    for (Missile& m : gMissiles) m.active = 0;
}

int GetHitZone(const float* point, int row) {
    const MonsterData& c = Monster[row];
    const GOBJ* body = c.obj;
    const float base = body ? body->base[1] : c.position[1];
    // Without a body the record's full height is halved, since the test below doubles it again.
    const float halfHeight = body ? body->halfHeight : 0.5f * c.height;
    if (point[1] > base + 2.0f * halfHeight) return HITZONE_ABOVE;
    // Compares the direction from the missile to the creature with the creature's heading. Adding
    // 128, half a zone, centres each zone on its side: a difference of 0 gives 128 / 256 = 0, the
    // back, and 512 gives 640 / 256 = 2, the front.
    const int a = static_cast<int>(AngleNormalize(HeadingTo(point, c.position) - c.angles[1] + 128.0f));
    const int zone = a / 256;
    return zone < 0 ? 0 : (zone > 3 ? 3 : zone);
}

int FindNearestHitBone(int row, float* point, float maxDist, int shield) {
    if (!RowInUse(row) || !Monster[row].obj || !Monster[row].obj->model) return -1;
    const int zone = shield ? HITZONE_SHIELD : GetHitZone(point, row);
    const ZEMModel* model = Monster[row].obj->model;
    int best = -1;
    float bestDist = maxDist, bestAt[3] = {};
    for (const char* name : kZoneBones[zone]) {
        if (!name) break;
        const int bone = FindZEMModelBone(model, name);
        if (bone < 0) continue;
        float at[3], matrix[9];
        if (GetCreatureBoneTransform(row, bone | ATTACH_BONE, at, matrix) != 0) continue;
        float delta[3];
        const float dist = Vec3_Length(Vec3_SubOut(at, point, delta));
        // A bone exactly at maxDist does not count, and of two equally near bones the one named
        // first wins.
        if (dist < bestDist) {
            bestDist = dist;
            best = bone;
            std::memcpy(bestAt, at, sizeof at);
        }
    }
    if (best < 0) return -1;
    // The point moves only on success; each return of -1 leaves it as it was.
    std::memcpy(point, bestAt, sizeof bestAt);
    return best + ATTACH_BONE;
}
