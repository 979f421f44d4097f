// The model trace: a straight move tested against every model of a piece (the world model and
// the brush entities in their current poses). It keeps the world traces' results intact, so
// it may run while a world trace's stop, hit model and trace map are still in use.
#include <cstring>

#include "shell/game_math.h"
#include "world/bsp.h"

int BSP_ClipMoveModelsInMap(BSPMap* map, const float* from, float* to, int hull, int mode) {
    if (!map) return 0;
    float start[3], end[3];
    BSP_WorldToLocal(map, from, start);
    BSP_WorldToLocal(map, to, end);
    if (Vec3_Equal(start, end)) return 0;

    BSPMap* const savedMap = gBSPTraceMap;
    const int32_t savedMode = gBSPTraceMode, savedRecord = gBSPRecordHitNormal;
    const int32_t savedBehind = gBSPHitBehind, savedModel = gBSPHitModel;
    float savedDelta[3];
    std::memcpy(savedDelta, gBSPLastMoveDelta, sizeof savedDelta);
    gBSPTraceMode = mode;
    gBSPRecordHitNormal = 0;
    const int bits = BSP_TracePoint(map, start, end, hull);
    gBSPTraceMap = savedMap;
    gBSPTraceMode = savedMode;
    gBSPRecordHitNormal = savedRecord;
    gBSPHitBehind = savedBehind;
    gBSPHitModel = savedModel;
    std::memcpy(gBSPLastMoveDelta, savedDelta, sizeof savedDelta);
    if (bits == 0) return 0;
    BSP_LocalToWorld(map, end, to);
    return 1;
}
