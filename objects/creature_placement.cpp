// Creature settling, placement tests and body traces through models.
#include "objects/creature_placement.h"

#include <cstring>

#include "creatures/monster_data.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/model_trace.h"
#include "objects/object_grid.h"
#include "shell/game_math.h"
#include "shell/spoke.h"

namespace {

constexpr int kFirstOwnSpoke = 4;  // below it party bodies are always swept down
constexpr float kPlacementStep = 768.0f;
constexpr float kBodyTraceRadius = 1.0f;

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

GOBJ* BodyOf(int row) { return Monster_RowInTable(row) ? Monster[row].obj : nullptr; }

// Picks what the body trace ignores. An object that is not a creature uses mode 0; a creature's
// mode depends on whether it is itself flagged GOBJF_NOPICK.
int TraceMode(const GOBJ* o) {
    if (!(o->tag & OBJTAG_MONSTER)) return 0;
    return (o->flags & GOBJF_NOPICK) ? TRACEOBJ_NO_CREATURES : TRACEOBJ_NO_UNPICKABLE;
}

}  // namespace

void SettleCreatureHeight(int row, float lift, float drop) {
    GOBJ* o = BodyOf(row);
    if (!o) return;
    float* base = Monster[row].position;
    GOBJ_SetPosition(o, base);
    // Height of the centre above the base, used to turn the settled centre back into a position.
    // With base 100 and centre 164 it is 64, so a centre stopped at 180 gives base 116.
    const float offset = o->centre[1] - base[1];
    float C0[3];
    Copy3(C0, o->centre);
    o->centre[1] += lift;
    // Sweeps from C0 to the raised centre. A block means something overlaps or lies just above,
    // and then the body is swept down onto it.
    const int32_t blocked = MoveEntityVsEntities(o, C0, 0, SWEEP_VERTICAL);
    if (!blocked) Copy3(o->centre, C0);
    if (blocked || (row < kPartyRows && gSpokeNumber < kFirstOwnSpoke)) {
        float start[3] = {o->centre[0], o->centre[1] + drop, o->centre[2]};
        Copy3(o->centre, C0);
        // The sweep ends at the original centre, so the body comes to rest between there and
        // `drop` above it.
        MoveEntityVsEntities(o, start, 0, SWEEP_VERTICAL);
    } else {
        Copy3(o->centre, C0);
    }
    base[0] = o->centre[0];
    base[1] = o->centre[1] - offset;
    base[2] = o->centre[2];
    OLIST_NoteBounds(o);
}

int32_t MoveCreatureObject(int row, const float* target) {
    GOBJ* o = BodyOf(row);
    if (!o) return 0;
    float base[3], C0[3];
    Copy3(base, Monster[row].position);
    // Taken off and put back under the same saved base, so the grid entry matches even though the
    // sweep moves the centre. Where the sweep stopped is discarded; only the tag is returned.
    REMOLIST(o, base);
    Copy3(C0, o->centre);
    Copy3(o->centre, target);
    const int32_t tag = MoveEntityVsEntities(o, C0, 0, SWEEP_FREE);
    Copy3(Monster[row].position, base);
    ADDOLIST(o, base);
    GOBJ_SetPosition(o, base);
    return tag;
}

int32_t TestCreaturePlacement(int row, const float* from, const float* to) {
    GOBJ* o = BodyOf(row);
    if (!o) return 0;
    float* pos = Monster[row].position;
    float kept[3], start[3];
    Copy3(kept, pos);
    Copy3(pos, from);
    GOBJ_SetPosition(o, pos);
    // Both ends are given as base points, so GOBJ_SetPosition is used twice to get the centres the
    // sweep needs.
    Copy3(start, o->centre);
    GOBJ_SetPosition(o, to);
    // This global is set by the sweep and must be cleared first, or an earlier contact would count
    // for this test.
    gEntityFloorContact = 0;
    int32_t tag = MoveEntityVsEntities(o, start, kPlacementStep, SWEEP_FREE);
    if ((tag & OBJTAG_PROP) && !(tag & OBJTAG_MONSTER) && gEntityFloorContact) tag = 0;
    Copy3(pos, kept);
    GOBJ_SetPosition(o, pos);
    return tag;
}

int32_t TraceCreatureSegment(GOBJ* o, const float* start, float* end) {
    float kept[3];
    Copy3(kept, o->centre);
    Copy3(o->centre, end);
    const int32_t tag = TraceObjectModels(o->tag, start, o->centre, kBodyTraceRadius, TraceMode(o));
    // Only the stop height is passed back; x and z of `end` stay as the caller gave them.
    if (tag > 0) end[1] = o->centre[1];
    Copy3(o->centre, kept);
    return tag;
}

void TraceCreatureToPoint(GOBJ* o, float* point) {
    float end[3] = {o->centre[0], point[1], o->centre[2]};
    const float start[3] = {o->centre[0], o->centre[1], o->centre[2]};
    if (TraceCreatureSegment(o, start, end) > 0) point[1] = end[1];
}
