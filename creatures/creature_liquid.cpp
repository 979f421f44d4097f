// The liquid test of a creature row: whether its feet and head are in water or the other
// liquid, indoors from the BSP piece's contents, outdoors from the terrain's water.
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"

namespace {

constexpr float kHeadFraction = 0.75f;  // the head point, as a share of the body height
constexpr float kProbeBelow = 32.0f;    // how far below the feet an empty point is probed

// Feet and head bits and the surface height inside BSP piece `map`.
uint16_t IndoorLiquid(const BSPMap* map, MonsterData& m, float* surface) {
    GOBJ* obj = m.obj;
    if (obj) obj->flags &= ~GOBJF_IN_LIQUID;
    const float* feet = m.position;
    uint16_t bits = 0;
    switch (BSP_PointContents(map, feet)) {
        case CONTENTS_WATER: {
            bits |= LIQF_FEET;
            *surface = BSP_FloorHeight(feet);
            const float head[3] = {feet[0], feet[1] + kHeadFraction * m.height, feet[2]};
            if (BSP_PointContents(map, head) == CONTENTS_WATER) bits |= LIQF_HEAD;
            break;
        }
        case CONTENTS_LIQUID2: {
            bits |= LIQF_FEET;
            *surface = BSP_FloorHeight(feet);
            if (obj) {
                obj->flags |= GOBJF_IN_LIQUID;
                const float top[3] = {feet[0], obj->centre[1] + obj->halfHeight, feet[2]};
                if (BSP_PointContents(map, top) == CONTENTS_LIQUID2) bits |= LIQF_HEAD;
            }
            break;
        }
        case CONTENTS_EMPTY: {
            const float below[3] = {feet[0], feet[1] - kProbeBelow, feet[2]};
            if (BSP_PointContents(map, below) == CONTENTS_LIQUID2) {
                bits |= LIQF_FEET;
                if (obj) obj->flags |= GOBJF_IN_LIQUID;
                *surface = BSP_FloorHeight(below);
            }
            break;
        }
        default:
            break;
    }
    return bits;
}

uint16_t OutdoorLiquid(const MonsterData& m, float* surface) {
    uint16_t bits = 0;
    float height = 0;
    if (PointUnderWater(m.position, &height)) {
        bits |= LIQF_FEET;
        *surface = height;
    }
    const float head[3] = {m.position[0], m.position[1] + kHeadFraction * m.height, m.position[2]};
    if (PointUnderWater(head, &height)) bits |= LIQF_HEAD;
    return bits;
}

}  // namespace

void UpdateMonsterLiquidFlags(int row, int* flags, int* headChanged) {
    if (flags) *flags = 0;
    if (headChanged) *headChanged = 0;
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (m.liquidFlags & LIQF_FLYING)
        m.liquidFlags |= LIQF_FLYING_MIRROR;
    else
        m.liquidFlags &= static_cast<uint16_t>(~LIQF_FLYING_MIRROR);
    const int piece = FindBSPAtPoint(m.position);
    const BSPMap* map = piece >= 0 ? BSPMapTable[piece].map : nullptr;
    const uint16_t bits = map ? IndoorLiquid(map, m, &m.liquidSurface) : OutdoorLiquid(m, &m.liquidSurface);
    if (flags) *flags = bits;
    if (headChanged) *headChanged = ((bits ^ m.liquidFlags) & LIQF_HEAD) ? 1 : 0;
    m.liquidFlags = static_cast<uint16_t>((m.liquidFlags & ~(LIQF_HEAD | LIQF_FEET)) | bits);
}
