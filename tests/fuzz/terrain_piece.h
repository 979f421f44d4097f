// The terrain targets: the demo spoke 0 terrain set up around a viewer with one of its
// files replaced by the input, the window moved once, heights asked for and the quad
// textures of the loaded nodes read.
#pragma once

#include <string>

#include "render/view.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "objects/object_grid.h"
#include "world/bsp.h"
#include "world/terrain_map.h"

namespace fuzz {

inline int RunTerrainFile(const char* file, const uint8_t* data, size_t size) {
    const std::string name = std::string("Spoke0/") + file;
    Start({name});
    WriteInput(name.c_str(), data, size);
    return RunInput(
        [] {
            constexpr float kBlock = 131072.0f;  // 128 cells of 1024 units
            static CardView view;
            gSpokeNumber = 0;
            gSpokeHasTerrain = 1;
            const float start[3] = {8.5f * kBlock, 0.0f, 8.5f * kBlock};
            TERRQUAD_INITTERRAIN(&view, start);
            const float moved[3] = {10.5f * kBlock, 0.0f, 6.5f * kBlock};
            TerrQuad_UpdateWindow(moved);
            for (float x : {6.2f, 8.5f, 10.9f})
                for (float z : {5.1f, 7.5f, 9.9f}) {
                    float p[3] = {x * kBlock, 0.0f, z * kBlock};
                    TerrainHeightAt(p, 1);
                    float water;
                    TerrainWaterHeight(p, &water);
                }
            for (int X = 1; X < 512; X += 130)
                for (int Z = 1; Z < 512; Z += 170)
                    if (const TerrQuadNode* n = TerrQuad_GridNode(X, Z)) TerrQuad_GetQuadTexture(n->texWord, X & 1);
        },
        [] {
            // As the spoke's unload: the terrain, then the world grid it made.
            Terrain_Free();
            gSpokeHasTerrain = 0;
            if (gWorldGrid && gWorldGrid->nBsps > 0) TileList_Clear(gWorldGrid);
            FreeSegmentBSPs(gWorldGrid);
            gWorldGrid = nullptr;
        });
}

}  // namespace fuzz
