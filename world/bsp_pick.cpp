// The cursor pick: the camera ray through a screen pixel traced into the world, and the test
// whether a point lies in the solid of a piece's world model.
#include <cstring>

#include "render/view.h"
#include "shell/view_projection.h"
#include "world/bsp.h"
#include "world/world_collision.h"
#include "world/world_trace.h"

int BSP_PointInSolid(const float* world, int hull) {
    const int piece = FindBSPAtPoint(world);
    const BSPMap* map = piece >= 0 && piece < MAX_BSP_PIECES ? BSPMapTable[piece].map : nullptr;
    if (!map || map->numModels < 1 || hull < 0 || hull >= BSP_HULLS) return 0;
    float p[3];
    BSP_WorldToLocal(map, world, p);
    int contents;
    if (hull == 0) {
        contents = map->leafs[BSP_PointLeaf(map, p, map->models[0].headNode[0])].contents;
    } else {
        contents = BSP_WalkClipHull(map, map->models[0].headNode[hull], p);
    }
    return contents == CONTENTS_SOLID ? 1 : 0;
}

void PickWorldPoint(const CardView* view, int x, int y, float* out) {
    // The ray's far point half the view's far distance ahead, through the pixel.
    const float d = gViewFarDistance * 0.5f;
    const float cx = (static_cast<float>(x) - view->centreX) / view->focal * d;
    const float cy = -(static_cast<float>(y) - view->centreY) / view->focal * d;
    const float* m = view->matrix;
    float end[3];
    for (int i = 0; i < 3; ++i) end[i] = cx * m[i] + cy * m[3 + i] + d * m[6 + i] + view->position[i];
    gBSPRecordHitNormal = 1;
    // From inside a wall the pick passes through the solid that holds the camera.
    if (BSP_PointInSolid(view->position, 0))
        TraceWorldPick(gWorldGrid, view->position, end, 0, 0, 0);
    else
        TraceWorld(gWorldGrid, view->position, end, 0, 0, 0);
    gBSPRecordHitNormal = 0;
    std::memcpy(out, end, sizeof end);
}
