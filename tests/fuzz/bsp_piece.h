// The BSP piece targets: the demo building loaded the way a BSP spoke loads it (an empty
// grid, the empty slot 0, the piece in slot 1) with one of its files replaced by the input,
// and a few point queries over what was loaded.
#pragma once

#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/kit/bsp_writer.h"
#include "world/bsp.h"

namespace fuzz {

inline int RunBspPiece(const char* extension, const uint8_t* data, size_t size) {
    const std::string name = std::string(kit::kDemoBuildingName) + extension;
    Start({name});
    WriteInput(name.c_str(), data, size);
    return RunInput(
        [] {
            gWorldGrid = Terrain_Null(0, 0);
            AddNullBSP();
            const int* g = kit::kDemoBuildingGrid;
            TerrainBSPLoad(gWorldGrid, kit::kDemoBuildingName, g[0], g[1], g[2], g[3], 0, 0, 0, g[4], g[5], 0);
            BSPMap* map = BSPMapTable[1].map;
            for (float dx : {-3000.0f, 0.0f, 2500.0f})
                for (float dy : {-200.0f, 0.0f, 300.0f}) {
                    float local[3] = {dx, dy, dx * 0.5f}, world[3];
                    BSP_LocalToWorld(map, local, world);
                    BSP_PointContents(map, world);
                    BSP_LeafAtPoint(map, world);
                }
        },
        [] {
            for (int i = 0; i < gBSPCount; ++i)
                if (BSPMapTable[i].map) BSP_ClearLeafLinks(BSPMapTable[i].map);
            FreeSegmentBSPs(gWorldGrid);
            gWorldGrid = nullptr;
        });
}

}  // namespace fuzz
