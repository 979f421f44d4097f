// Least form until terrain drawing is built: a flat placeholder floor of grey squares
// under the followed creature, then every creature and world object with a model through
// the object drawing, unsorted. The calls are noted.
#include "world/terrain_draw.h"

#include <cmath>
#include <vector>

#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/model_draw.h"
#include "render/object_draw.h"
#include "render/view.h"
#include "shell/level_services.h"
#include "shell/service_calls.h"
#include "world/terrain_map.h"

namespace {

constexpr float kFloorTile = 1024.0f;
constexpr int kFloorTiles = 48;  // squares a side, around the camera
constexpr uint32_t kFloorLight = 0xFF707068u;
constexpr uint32_t kFloorDark = 0xFF50504Au;

struct FloorVertex {
    float x, y, z;
    uint32_t colour;
};

float FloorHeight() {
    const int row = gFollowedCreature;
    if (row >= 0 && row < MAX_MONSTER && Monster[row].inUse && Monster[row].obj) return Monster[row].obj->base[1];
    return 0.0f;
}

void DrawPlaceholderFloor() {
    plat::GfxDevice* d = Card_Device();
    if (!d) return;
    const float y = FloorHeight();
    const float x0 = std::floor(gMainView.position[0] / kFloorTile) * kFloorTile - kFloorTiles / 2 * kFloorTile;
    const float z0 = std::floor(gMainView.position[2] / kFloorTile) * kFloorTile - kFloorTiles / 2 * kFloorTile;
    std::vector<FloorVertex> v;
    v.reserve(kFloorTiles * kFloorTiles * 6);
    for (int i = 0; i < kFloorTiles; ++i)
        for (int k = 0; k < kFloorTiles; ++k) {
            const float ax = x0 + static_cast<float>(i) * kFloorTile, az = z0 + static_cast<float>(k) * kFloorTile;
            const float bx = ax + kFloorTile, bz = az + kFloorTile;
            const uint32_t c = ((i + k) & 1) ? kFloorLight : kFloorDark;
            for (const FloorVertex& p :
                 {FloorVertex{ax, y, az, c}, FloorVertex{bx, y, az, c}, FloorVertex{bx, y, bz, c},
                  FloorVertex{ax, y, az, c}, FloorVertex{bx, y, bz, c}, FloorVertex{ax, y, bz, c}})
                v.push_back(p);
        }
    Card_SetWorldStates();
    Card_SetMirroredState(plat::RS_LIGHTING, 0);
    Card_SetMirroredState(plat::RS_CULLMODE, plat::CULL_NONE);
    Card_SetMirroredState(plat::RS_FOGENABLE, 0);
    Card_BindStage0(nullptr);
    d->SetTransform(plat::TS_WORLD, plat::Matrix4{});
    ZEMGranny_SetViewTransform();
    d->SetFVF(plat::FVF_XYZ | plat::FVF_DIFFUSE);
    d->DrawPrimitiveUP(plat::PT_TRIANGLELIST, static_cast<uint32_t>(v.size() / 3), v.data(), sizeof(FloorVertex));
    Card_SetMirroredState(plat::RS_CULLMODE, plat::CULL_CCW);
    Card_SetMirroredState(plat::RS_FOGENABLE, 1);
}

}  // namespace

void DrawTerrainFrame() {
    ServiceCall_Note("DrawTerrainFrame()");
    // The window follows the local player's creature (the host's window moves for everyone).
    const int row = gFollowedCreature;
    if (Net_HasWorldAuthority() && row >= 0 && row < MAX_MONSTER && Monster[row].inUse && Monster[row].obj)
        TerrQuad_UpdateWindow(Monster[row].obj->base);
    DrawPlaceholderFloor();
    for (int row = 0; row < gMonsterCount && row < MAX_MONSTER; ++row)
        if (Monster[row].inUse && Monster[row].obj && Monster[row].obj->model)
            DrawObjectModel(&gMainView, Monster[row].obj);
    for (int i = 0; i < gTerrObjCount && i < MAX_WORLDOBJECTS; ++i)
        if (gTerrObj[i] && gTerrObj[i]->model) DrawObjectModel(&gMainView, gTerrObj[i]);
}
void DrawTerrainWater() { ServiceCall_Note("DrawTerrainWater()"); }
