// The demo building written into the test's scratch folder and loaded as piece 1 of a BSP
// spoke, with helpers to turn building-local points into world points.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <cstdint>
#include <string>
#include <vector>

#include "render/view.h"
#include "render/world_cache.h"
#include "shell/spoke.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"
#include "world/bsp.h"
#include "world/texlist.h"

namespace vxtest {

// The debug log of the working folder, whole.
inline std::string DebugLogText() {
    std::ifstream in("debug.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Death-test predicate: the process ended with a nonzero status.
inline bool FailedExit(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

inline kit::BspFiles DemoFiles() { return kit::BuildBsp(kit::DemoBuilding()); }
inline std::vector<uint8_t> DemoTwd() { return kit::BuildTwd(kit::DemoTextures(), true); }

inline void WriteDemo(const kit::BspFiles& files, const std::vector<uint8_t>& twd) {
    std::string error;
    ASSERT_TRUE(kit::WriteBspPiece(".", kit::kDemoBuildingName, files, twd, &error)) << error;
}

// Loads the building the way a BSP spoke does: empty grid, empty slot 0, the piece in slot 1.
inline BSPMap* LoadDemoSpoke() {
    gWorldGrid = Terrain_Null(0, 0);
    AddNullBSP();
    const int* g = kit::kDemoBuildingGrid;
    TerrainBSPLoad(gWorldGrid, kit::kDemoBuildingName, g[0], g[1], g[2], g[3], 0, 0, 0, g[4], g[5], 0);
    return BSPMapTable[1].map;
}

// The building's spoke 4 ready to draw: its textures and lightmaps cached by the card, and
// the main view on a 640 x 480 screen.
inline BSPMap* OpenDemoBuildingSpoke() {
    Terrain_InitBuffers();
    Card_CreateWorldCache(0);
    WriteDemo(DemoFiles(), DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    gSpokeNumber = 4;
    Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    return map;
}

inline void UnloadDemoSpoke() {
    for (int i = 0; i < gBSPCount; ++i) BSP_ClearLeafLinks(BSPMapTable[i].map);
    FreeSegmentBSPs(gWorldGrid);
    gWorldGrid = nullptr;
}

// World point of a building-local point.
struct WorldPoint {
    float v[3];
};
inline WorldPoint AtLocal(const BSPMap* map, float x, float y, float z) {
    float local[3] = {x, y, z};
    WorldPoint w;
    BSP_LocalToWorld(map, local, w.v);
    return w;
}

// Little-endian patching of stored bytes.
inline int32_t ReadI32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (static_cast<uint32_t>(b[at + 3]) << 24));
}
inline void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
inline size_t LumpOffset(const std::vector<uint8_t>& bsp, int lump) {
    return static_cast<size_t>(ReadI32(bsp, kit::BspLumpEntryOffset(lump)));
}
inline size_t LumpLengthAt(int lump) { return kit::BspLumpEntryOffset(lump) + 4; }

}  // namespace vxtest
