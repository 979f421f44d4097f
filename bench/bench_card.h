// The card brought up once per benchmark program on the offscreen display, at 1280 x 1024.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/screen.h"
#include "render/world_cache.h"
#include "shell/entry.h"
#include "tools/kit/bsp_writer.h"
#include "world/bsp.h"
#include "world/texlist.h"

namespace benchcard {

// False when no offscreen display can be had (the benchmark then skips).
inline bool OpenOffscreenCard() {
    static bool open = false;
    if (open) return true;
    setenv("VORNAK_VIDEO", "offscreen", 0);
    if (!plat::Sys_Init()) return false;
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    gScreenRefresh = 60;
    gHWnd = plat::Window_Create("Vornak", gScreenWidth, gScreenHeight, nullptr);
    open = gHWnd && Screen_Open(kScreenModeFull, gScreenWidth, gScreenHeight) && Card_Initialize();
    return open;
}

// The demo building written into the working folder and loaded as piece 1 of a BSP spoke,
// once per program; null when it cannot be written or read.
inline BSPMap* DemoBuildingHere() {
    static BSPMap* map = nullptr;
    if (map) return map;
    std::string error;
    if (!kit::WriteBspPiece(".", kit::kDemoBuildingName, kit::BuildBsp(kit::DemoBuilding()),
                            kit::BuildTwd(kit::DemoTextures(), true), &error))
        return nullptr;
    Terrain_InitBuffers();
    Card_CreateWorldCache(0);
    gWorldGrid = Terrain_Null(0, 0);
    AddNullBSP();
    const int* g = kit::kDemoBuildingGrid;
    TerrainBSPLoad(gWorldGrid, kit::kDemoBuildingName, g[0], g[1], g[2], g[3], 0, 0, 0, g[4], g[5], 0);
    map = BSPMapTable[1].map;
    return map;
}

}  // namespace benchcard
