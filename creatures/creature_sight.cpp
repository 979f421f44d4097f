// Line of sight between creatures and toward objects.
#include "creatures/creature_sight.h"

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "world/bsp.h"
#include "world/world_collision.h"

namespace {
// Share of a creature's height at which its eyes sit: a height of 2000 puts them 1700 above the
// base.
constexpr float kEyeHeight = 0.85f;

// One sight test between the viewer's point `a` and the other point `b`.
bool ClearBetween(const float* a, const float* b) {
    const int pa = FindBSPAtPoint(a);
    const int pb = FindBSPAtPoint(b);
    // With both points outside every piece only the terrain can block the view, and without a
    // world grid nothing does.
    if (pa < 0 && pb < 0) {
        if (!gWorldGrid) return true;
        float end[3] = {b[0], b[1], b[2]};
        return TerrainMoveBlocked(gWorldGrid, a, end) == 0;
    }
    // Two different pieces never see each other, whatever lies between them.
    if (pa >= 0 && pb >= 0 && pa != pb) return false;
    // The segment runs from the point inside the piece to the other one.
    const int piece = pa >= 0 ? pa : pb;
    const float* inside = pa >= 0 ? a : b;
    float far[3];
    const float* other = pa >= 0 ? b : a;
    far[0] = other[0];
    far[1] = other[1];
    far[2] = other[2];
    const BSPMap* map = piece < MAX_BSP_PIECES ? BSPMapTable[piece].map : nullptr;
    if (!map) return true;
    // With one point outside, the far end is clipped to the piece's rectangle, so the piece's map
    // is asked only about the stretch it covers. The clip changes the local copy, not the caller's
    // point.
    if (gWorldGrid && piece < gWorldGrid->nBsps && pa != pb) ClipToBSPRect(map, inside, far);
    return BSP_LineOfSight(map, inside, far);
}

int SeeBetween(const float* a, const float* b, const float* a2, const float* b2) {
    // One clear line is enough. The second, higher pair is tried only when the first is blocked,
    // so a low obstacle between the centres need not hide the target.
    if (ClearBetween(a, b)) return 1;
    return ClearBetween(a2, b2) ? 1 : 0;
}

void Raised(const float* base, float by, float* out) {
    out[0] = base[0];
    out[1] = base[1] + by;
    out[2] = base[2];
}
}  // namespace

int CanMonsterSee(int viewer, int target) {
    if (!Monster_RowInTable(viewer) || !Monster_RowInTable(target) || !Monster[target].inUse) return 0;
    const MonsterData& v = Monster[viewer];
    const MonsterData& t = Monster[target];
    if (!v.obj || !t.obj) return 0;
    float eyeV[3], eyeT[3];
    Raised(v.obj->base, v.height * kEyeHeight, eyeV);
    Raised(t.obj->base, t.height * kEyeHeight, eyeT);
    return SeeBetween(v.obj->centre, t.obj->centre, eyeV, eyeT);
}

int CanMonsterSeeObject(int viewer, const GOBJ* object) {
    if (!object || !Monster_RowInTable(viewer) || !Monster[viewer].obj) return 0;
    const GOBJ* v = Monster[viewer].obj;
    float point[3], topV[3], topO[3];
    // The middle and top are measured up from the base: a half height of 400 gives 400 for the
    // first line and 800 for the second.
    Raised(object->base, object->halfHeight, point);
    Raised(v->base, 2.0f * v->halfHeight, topV);
    Raised(object->base, 2.0f * object->halfHeight, topO);
    return SeeBetween(v->centre, point, topV, topO);
}
