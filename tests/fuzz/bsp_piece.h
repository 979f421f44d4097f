// The BSP piece targets: the demo building loaded the way a BSP spoke loads it (an empty
// grid, the empty slot 0, the piece in slot 1) with one of its files replaced by the input,
// and a few point queries over what was loaded.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/object_grid.h"
#include "render/card_device.h"
#include "render/frame_lights.h"
#include "render/world_cache.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/kit/bsp_writer.h"
#include "world/bsp.h"
#include "world/nav_points.h"
#include "world/texlist.h"

namespace fuzz {

// The demo building as a BSP spoke loads it: an empty grid, the empty slot 0, the piece in
// slot 1.
inline void LoadDemoBuilding() {
    gWorldGrid = Terrain_Null(0, 0);
    AddNullBSP();
    const int* g = kit::kDemoBuildingGrid;
    TerrainBSPLoad(gWorldGrid, kit::kDemoBuildingName, g[0], g[1], g[2], g[3], 0, 0, 0, g[4], g[5], 0);
}

// As the spoke's unload: the leaf links, then the pieces and the grid.
inline void FreeDemoBuilding() {
    for (int i = 0; i < gBSPCount; ++i)
        if (BSPMapTable[i].map) BSP_ClearLeafLinks(BSPMapTable[i].map);
    if (gWorldGrid && gWorldGrid->nBsps > 0) TileList_Clear(gWorldGrid);
    FreeSegmentBSPs(gWorldGrid);
    gWorldGrid = nullptr;
}

// The point queries and traces every piece target asks of what was loaded.
inline void QueryPiece(BSPMap* map) {
    for (float dx : {-3000.0f, 0.0f, 2500.0f})
        for (float dy : {-200.0f, 0.0f, 300.0f}) {
            float local[3] = {dx, dy, dx * 0.5f}, world[3];
            BSP_LocalToWorld(map, local, world);
            BSP_PointContents(map, world);
            BSP_LeafAtPoint(map, world);
            // Traces through every hull's tree, from the point across the piece.
            for (int hull = 0; hull < BSP_HULLS; ++hull) {
                float end[3] = {-local[0], local[1] * 0.5f, -local[2] + 40.0f};
                if (hull == 0)
                    BSP_TracePoint(map, local, end, 0);
                else
                    BSP_TraceBox(map, local, end, hull);
            }
        }
}

// The ".bsp" itself: the whole piece loaded from the input.
inline int RunBspPiece(const char* extension, const uint8_t* data, size_t size) {
    const std::string name = std::string(kit::kDemoBuildingName) + extension;
    Start({name});
    WriteInput(name.c_str(), data, size);
    return RunInput(
        [] {
            LoadDemoBuilding();
            QueryPiece(BSPMapTable[1].map);
        },
        [] { FreeDemoBuilding(); });
}

// A side file of the piece and the part of the piece the game's loader makes of it.
struct BspSide {
    const char* extension;
    void (*load)(BSPMap* map);     // that loader
    void (*release)(BSPMap* map);  // the game's free of what it made
    // What the building is first loaded with in place of the demo's own file (null: the
    // demo's), and what then keeps the parts of the piece the loader changes besides its own.
    const std::vector<uint8_t>* firstFile = nullptr;
    void (*keep)(BSPMap* map) = nullptr;
};

// The side file targets: the building is loaded once per process, with the demo's own copy
// of the side file, and that file's part released again. Each input then goes through the
// side file's loader alone and is released afterwards, so every input meets the same piece
// and a saved input reproduces by itself.
inline int RunBspSide(const BspSide& side, const uint8_t* data, size_t size) {
    const std::string name = std::string(kit::kDemoBuildingName) + side.extension;
    Start({name});
    static BSPMap* map = nullptr;
    if (!map) {
        const std::vector<uint8_t> first = side.firstFile ? *side.firstFile : DemoFile(name.c_str());
        WriteInput(name.c_str(), first.data(), first.size());
        LoadDemoBuilding();
        map = BSPMapTable[1].map;
        if (side.keep) side.keep(map);
        side.release(map);
    }
    WriteInput(name.c_str(), data, size);
    return RunInput(
        [&side] {
            side.load(map);
            QueryPiece(map);
        },
        [&side] { side.release(map); });
}

// The lightmaps ".ls" and ".lf", as the render half loads them.
inline void LoadLightmaps(BSPMap* map) {
    BSP_LoadLightmaps(map, map->name);
    if (gD3DActive && map->faceLightmaps) BSP_FloorEntityLightmaps(map, 2, 4, 3);
}
inline void FreeLightmaps(BSPMap* map) {
    if (gD3DActive) Card_FlushLightmapCache();
    BSP_FreeLightmaps(map);
}
inline constexpr BspSide kLightmapTexels{".ls", LoadLightmaps, FreeLightmaps};
inline constexpr BspSide kLightmapFaces{".lf", LoadLightmaps, FreeLightmaps};

// The texture archive ".twd". The building is first loaded with an empty archive, so that
// its texture records are kept as the ".bsp" has them; the loader points them at the list's
// slots, and every release puts them back and empties the list as a new segment finds it.
inline std::vector<BSPTexInfo> s_keptTexInfo;
inline const std::vector<uint8_t> kEmptyTextureArchive(4, 0);  // no textures
inline void KeepTexInfo(BSPMap* map) { s_keptTexInfo.assign(map->texInfo, map->texInfo + map->numTexInfo); }
inline void LoadTextures(BSPMap* map) {
    if (!Texlist_LoadTWD(map)) {
        char message[BSP_NAME_BYTES + 64];
        std::snprintf(message, sizeof message, "ZORN4: Unable To Load TWAD %s", map->name);
        FatalError(message);
    }
}
inline void FreeTextures(BSPMap* map) {
    Texlist_FreeAll();
    std::copy(s_keptTexInfo.begin(), s_keptTexInfo.end(), map->texInfo);
}
inline const BspSide kTextures{".twd", LoadTextures, FreeTextures, &kEmptyTextureArchive, KeepTexInfo};

// The navigation points ".nvs" and their leaf table ".l2n".
inline void LoadNavPoints(BSPMap* map) {
    Nav_LoadPoints(map, map->name);
    ClassifyBspPoints(map, 1);
}
inline constexpr BspSide kNavPoints{".nvs", LoadNavPoints, Nav_FreePoints};
inline constexpr BspSide kNavLeafs{".l2n", LoadNavPoints, Nav_FreePoints};

// The map lights ".lgt", their colours ".rgb" and intensities ".int".
inline constexpr BspSide kLights{".lgt", Card_LoadLights, Card_FreeLights};
inline constexpr BspSide kLightColours{".rgb", Card_LoadLights, Card_FreeLights};
inline constexpr BspSide kLightIntensities{".int", Card_LoadLights, Card_FreeLights};

}  // namespace fuzz
