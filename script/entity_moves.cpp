// One step of a movable BSP entity with the objects in its way: a slider carries what stands
// on it and pushes what it runs into, a turning entity stops at anything it would strike, and
// a step that cannot be made puts every object back and leaves the entity where it was.
#include "script/entity_moves.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/entity_push.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "script/entity_moves_local.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "shell/status_message.h"
#include "world/bsp.h"

int32_t gEntityBlocked;
int32_t gSpecialMoverFlag;
GOBJ*& gPushedList = gMovedChainHead;
int32_t& gMovingModel = gTraceSkipModel;

namespace {

constexpr int kTurningKind = 2;
constexpr float kEndlessTurn = 1024.0f;  // a maximum of +-1024 turns for ever one way
constexpr float kLocalUnit = 16.0f;      // world units per local unit
constexpr float kHeightToLocal = 0.0625f;
constexpr float kFixedMargin = 8.0f;  // added round every test box
constexpr int kCellReach = 2;         // object-grid cells on each side of the centre's cell
constexpr float kStandProbe = 4.0f;   // the standing test looks this far below a body
constexpr float kLiftStandRaise = 1.0f;
constexpr float kLiftStandProbe = 32.0f;  // and this far below one on a vertical slider
constexpr uint32_t kIgnoredObjectFlags = GOBJF_RECFLAG | GOBJF_NOPICK;
constexpr uint32_t kPressedFlag = MONF_CRUSH_PENDING;
constexpr uint32_t kSpecialPressedFlag = MONF_SEVERE_CRUSH;
constexpr uint32_t kDoesNotTurnMovers = MONF_AMBIENT;

// Margin rows: added to the model's bounds (min xyz, max xyz) to give the test box.
constexpr float kMarginRows[kMoveMarginRows][6] = {
    {0, 0, 0, 0, 0, 0}, {-32, -4, -32, 32, 2, 32}, {-6, -6, -6, 6, 6, 6}, {-8, -8, -8, 8, 8, 8}};

struct MoveRecord {
    GOBJ* obj;
    int row;  // creature row, -1 for an item or prop
    float position[3];
    bool flyer;           // a ledge-hanging creature moved to its ledge point for the step
    float flyerShift[3];  // its ledge point minus its position
};

MoveRecord s_records[kMaxMoveRecords];
int s_recordCount = 0;
std::vector<GOBJ*> s_visit;  // the objects of the step's cells, each listed once

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

bool IsTurning(const BSPEntity& e) { return e.kind == kTurningKind; }

// The entity's record, or null. `tableValue` is what the entity-number table holds.
BSPEntity* LookUp(int piece, int entity, BSPMap** mapOut, int* tableValue) {
    *tableValue = -1;
    BSPMap* map = (piece >= 0 && piece < MAX_BSP_PIECES) ? BSPMapTable[piece].map : nullptr;
    if (!map || entity < 0 || entity >= MAX_ENTITY_IDS) return nullptr;
    const int index = map->entityLookup[entity];
    *tableValue = index;
    if (index < 0 || index >= map->numEntities) return nullptr;
    *mapOut = map;
    return &map->entities[index];
}

// The record of an entity that can be moved: its model and axis name entries of their tables.
BSPEntity* MovableEntity(int piece, int entity, BSPMap** mapOut) {
    int tableValue = -1;
    BSPEntity* ent = LookUp(piece, entity, mapOut, &tableValue);
    if (!ent && tableValue < 0) {
        std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "ZORN4: MOVEENTITY<0 ENTNUM:%d MODELNUM:%d", entity, tableValue);
        ShowStatusMessage(gMessageBuffer);
        return nullptr;
    }
    if (!ent || ent->model < 0 || ent->model >= (*mapOut)->numModels || ent->axis < 0 || ent->axis > 2) {
        DebugLog("MOVEENTITY: piece %d entity %d has no movable model; step skipped", piece, entity);
        return nullptr;
    }
    return ent;
}

float PoseOf(const BSPMap* map, const BSPEntity& e) {
    return IsTurning(e) ? e.move : map->models[e.model].origin[e.axis];
}

void TurnMatrix(int axis, float angle, float* m) {
    Mat3_Identity(m);
    if (axis == 0)
        Mat3_RotateX(m, angle);
    else if (axis == 1)
        Mat3_RotateY(m, angle);
    else
        Mat3_RotateZ(m, angle);
}

// Puts the entity into a pose; the slider's pose is mirrored in `move`.
void SetPose(BSPMap* map, BSPEntity& e, float pose) {
    e.move = pose;
    if (IsTurning(e))
        TurnMatrix(e.axis, pose, e.rotation);
    else
        map->models[e.model].origin[e.axis] = pose;
}

// The axis delta of a step toward the mode's end, and the end bit when it is reached.
float StepDelta(const BSPEntity& e, float pose, float step, int mode, int32_t* result) {
    const float m = e.maxMove;
    if (IsTurning(e) && m == kEndlessTurn) return step;
    if (IsTurning(e) && m == -kEndlessTurn) return -step;
    if (m >= 0) {
        if (mode == 1) {
            if (pose + step < m) return step;
            *result = kMoveOpenEnd;
            return m - pose;
        }
        if (pose - step > 0) return -step;
        *result = kMoveClosedEnd;
        return -pose;
    }
    if (mode == 1) {
        if (pose - step > m) return -step;
        *result = kMoveOpenEnd;
        return m - pose;
    }
    if (pose + step < 0) return step;
    *result = kMoveClosedEnd;
    return -pose;
}

// What an object offers the step: its test point (world), its height (local), its row.
bool TakesPart(GOBJ* o, const float** at, float* height, int* row) {
    *row = -1;
    if (o->radius < 1.0f || (o->flags & kIgnoredObjectFlags)) return false;
    if (o->tag & OBJTAG_MONSTER) {
        *row = ObjTag_ToRow(o->tag);
        if (*row < 0) return false;
        const MonsterData& R = Monster[*row];
        if (!R.inUse || R.lifeState >= LIFE_DEAD || R.riddenMount != -1) return false;
        *at = R.position;
        *height = R.height * kHeightToLocal;
        return true;
    }
    if (!(o->tag & (OBJTAG_ITEM | OBJTAG_PROP))) return false;
    *at = o->base;
    *height = 0.0f;
    return true;
}

struct StepTest {
    BSPMap* map;
    const BSPEntity* ent;
    float d;       // the axis delta (local units; 1024ths of a turn for a turning entity)
    int hull;      // the margin row, which is also the clip hull traced
    float box[6];  // the slider's test box
};

// A slider's carry or push of one object: false when the object is in the way and cannot be
// moved (true when it is moved or not in the way).
bool PushOne(const StepTest& t, GOBJ* o, const float* p, float height) {
    const BSPEntity& e = *t.ent;
    if (!MoveEntity_PointInBox(p, height, t.box)) return true;
    float s[3], down[3] = {0.0f, -kStandProbe, 0.0f};
    Copy3(s, p);
    if (e.axis == 1) {
        s[1] += kLiftStandRaise;
        down[1] = -kLiftStandProbe;
    }
    float distance = t.d * kLocalUnit;
    int carried = 1;
    if (BSP_TraceMoveEntity(t.map, e.model, s, down, 0.0f, t.hull, e.kind) <= 0) {
        float m[3], back[3] = {0.0f, 0.0f, 0.0f};
        Copy3(m, p);
        back[e.axis] = -t.d;
        if (BSP_TraceMoveEntity(t.map, e.model, m, back, height, t.hull, e.kind) <= 0) return true;
        // The entity first closes the gap the trace travelled, then pushes the rest.
        distance = (t.d + (m[e.axis] - p[e.axis])) * kLocalUnit;
        carried = 0;
    }
    gMovingModel = e.model;
    const int pushed = PushEntity(o, e.axis, distance, carried);
    gMovingModel = -1;
    return pushed != 0;
}

// A turning entity's test of one object: true when the turn would strike it.
bool TurnStrikes(const StepTest& t, const float* turn, const float* p, float height) {
    const BSPEntity& e = *t.ent;
    float rel[3], delta[3], s[3];
    Vec3_SubOut(p, e.pivot, rel);
    Vec3_Transform(rel, turn);
    for (int i = 0; i < 3; ++i) delta[i] = e.pivot[i] + rel[i] - p[i];
    Copy3(s, p);
    return BSP_TraceMoveEntity(t.map, e.model, s, delta, height, t.hull, e.kind) > 0;
}

// Visits the objects of the step's cells; false when the step is refused or abandoned (every
// recorded object is back where it was).
bool ClearTheWay(const StepTest& t) {
    const BSPEntity& e = *t.ent;
    float turn[9];
    if (IsTurning(e)) TurnMatrix(e.axis, t.d, turn);
    for (GOBJ* o : s_visit) {
        const float* at = nullptr;
        float height = 0.0f;
        int row = -1;
        if (!TakesPart(o, &at, &height, &row)) continue;
        float p[3];
        BSP_WorldToLocal(t.map, at, p);
        if (IsTurning(e)) {
            if (!TurnStrikes(t, turn, p, height)) continue;
            MoveEntity_RestoreObjects();
            return false;
        }
        if (PushOne(t, o, p, height)) continue;
        MoveEntity_RestoreObjects();
        gMovingModel = -1;
        gEntityBlocked = MoveEntity_MarkBlocker(row >= 0 ? row : ObjTag_ToWorldIndex(o->tag), row >= 0);
        return false;
    }
    return true;
}

}  // namespace

bool MoveEntity_PointInBox(const float* point, float height, const float* box) {
    for (int i = 0; i < 3; ++i) {
        const float low = point[i] + (i == 1 ? height : 0.0f);
        if (low < box[i] || point[i] > box[i + 3]) return false;
    }
    return true;
}

int MoveEntity_RecordObjects(const float* centre) {
    s_recordCount = 0;
    s_visit.clear();
    int cx = 0, cz = 0;
    if (!OLIST_CellOf(centre, &cx, &cz)) return 0;
    OLIST_ForCells(cx - kCellReach, cx + kCellReach, cz - kCellReach, cz + kCellReach, [](GOBJ* o) {
        s_visit.push_back(o);
        return true;
    });
    if (s_visit.size() > static_cast<size_t>(kMaxMoveRecords)) return 0;
    for (GOBJ* o : s_visit) {
        MoveRecord& r = s_records[s_recordCount++];
        r.obj = o;
        r.row = ObjTag_ToRow(o->tag);
        r.flyer = false;
        Copy3(r.position, r.row >= 0 ? Monster[r.row].position : o->base);
    }
    for (int i = 0; i < s_recordCount; ++i) {
        MoveRecord& r = s_records[i];
        if (r.row < 0 || !(r.obj->motionState & MOTION_LEDGE)) continue;
        MonsterData& R = Monster[r.row];
        Vec3_SubOut(R.climb.point, R.position, r.flyerShift);
        Copy3(R.position, R.climb.point);
        r.flyer = true;
    }
    return s_recordCount;
}

void MoveEntity_RestoreObjects() {
    for (int i = 0; i < s_recordCount; ++i) {
        const MoveRecord& r = s_records[i];
        GOBJ* o = r.obj;
        OLIST_Unlink(o);
        if (r.row >= 0) {
            MonsterData& R = Monster[r.row];
            Copy3(R.position, r.position);
            Copy3(o->base, r.position);
            GOBJ_SetPosition(o, R.position);
            ADDOLIST(o, R.position);
            if (R.mountIndex != -1) MoveMountRiders(r.row, R.mountIndex);
        } else {
            Copy3(o->base, r.position);
            o->flags &= ~GOBJF_PLACED;
            RemoveFromBspLeaves(o);
            GOBJ_SetPosition(o, o->base);
            ADDOLIST(o, o->base);
        }
    }
    s_recordCount = 0;
}

void MoveEntity_ReplaceFlyers() {
    for (int i = 0; i < s_recordCount; ++i) {
        const MoveRecord& r = s_records[i];
        if (!r.flyer) continue;
        MonsterData& R = Monster[r.row];
        Copy3(R.climb.point, R.position);
        Vec3_SubOut(R.climb.point, r.flyerShift, R.position);
    }
}

int32_t MoveEntity_MarkBlocker(int index, bool isCreature) {
    if (!isCreature || !Monster_RowInTable(index)) return 1;
    MonsterData& R = Monster[index];
    R.flags |= kPressedFlag;
    if (gSpecialMoverFlag) R.flags |= kSpecialPressedFlag;
    return (R.flags & kDoesNotTurnMovers) ? 0 : 1;
}

int32_t MOVEENTITY(int piece, int entity, float step, int marginRow, int mode, float* pose) {
    float scratch = 0.0f;
    float& out = pose ? *pose : scratch;
    out = 0.0f;
    gEntityBlocked = 0;
    ClearMovedChain();
    BSPMap* map = nullptr;
    BSPEntity* ent = MovableEntity(piece, entity, &map);
    if (!ent) return -1;
    const float before = PoseOf(map, *ent);
    if (mode == 2) {
        out = before;
        return 0;
    }
    if (mode == 3) {
        SetPose(map, *ent, step);
        out = step;
        return 0;
    }
    if (mode != 0 && mode != 1) return 0;

    int32_t result = 0;
    StepTest t{map, ent, StepDelta(*ent, before, step, mode, &result), 0, {}};
    out = before;
    if (IsTurning(*ent)) {
        t.d = std::floor(t.d + 0.5f);
        if (t.d == 0.0f) return result;
    }
    t.hull = (marginRow >= 0 && marginRow < kMoveMarginRows) ? marginRow : 0;
    const BSPModel& model = map->models[ent->model];
    const float* margin = kMarginRows[t.hull];
    float local[3];
    for (int i = 0; i < 3; ++i) {
        t.box[i] = model.mins[i] + margin[i];
        t.box[i + 3] = model.maxs[i] + margin[i + 3];
        local[i] = (model.mins[i] + model.maxs[i]) * 0.5f;
    }
    if (!IsTurning(*ent)) {
        t.box[ent->axis] += before;
        t.box[ent->axis + 3] += before;
        t.box[t.d > 0 ? ent->axis + 3 : ent->axis] += t.d;
    }
    for (int i = 0; i < 3; ++i) {
        t.box[i] -= kFixedMargin;
        t.box[i + 3] += kFixedMargin;
    }
    BSP_LocalToWorld(map, local, gPusherCentre);

    MoveEntity_RecordObjects(gPusherCentre);
    // A step that is not made reaches no end, even when it would have: the mover tries again
    // or turns back instead of taking the end as reached.
    if (!ClearTheWay(t)) return 0;
    MoveEntity_ReplaceFlyers();
    if (IsTurning(*ent)) {
        float angle = before + t.d;
        if (std::fabs(ent->maxMove) == kEndlessTurn) {
            angle = std::fmod(angle, kEndlessTurn);
            if (angle < 0.0f) angle += kEndlessTurn;
        }
        std::memset(map->models[ent->model].origin, 0, sizeof model.origin);
        SetPose(map, *ent, angle);
    } else {
        SetPose(map, *ent, before + t.d);
    }
    out = ent->move;
    return result;
}

void BSPEntity_GetCentre(int piece, int entity, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    BSPMap* map = nullptr;
    int tableValue = -1;
    BSPEntity* ent = LookUp(piece, entity, &map, &tableValue);
    if (!ent || ent->model < 0 || ent->model >= map->numModels) return;
    const BSPModel& m = map->models[ent->model];
    float local[3];
    for (int i = 0; i < 3; ++i) local[i] = (m.mins[i] + m.maxs[i]) * 0.5f + m.origin[i];
    BSP_LocalToWorld(map, local, out);
}
