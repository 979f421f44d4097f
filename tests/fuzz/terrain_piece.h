// The terrain targets: the demo spoke 0 terrain set up around a viewer with one of its
// files replaced by the input, the window moved once, heights asked for and the quad
// textures of the loaded nodes read (the texture file alone over a terrain set up once).
#pragma once

#include <string>
#include <vector>

#include "objects/object_grid.h"
#include "render/view.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "world/bsp.h"
#include "world/terrain_map.h"

namespace fuzz {

constexpr float kTerrainBlock = 131072.0f;  // 128 cells of 1024 units

// The demo spoke 0 terrain set up around a viewer and the window moved once.
inline void LoadTerrain() {
    static CardView view;
    gSpokeNumber = 0;
    gSpokeHasTerrain = 1;
    const float start[3] = {8.5f * kTerrainBlock, 0.0f, 8.5f * kTerrainBlock};
    TERRQUAD_INITTERRAIN(&view, start);
    const float moved[3] = {10.5f * kTerrainBlock, 0.0f, 6.5f * kTerrainBlock};
    TerrQuad_UpdateWindow(moved);
}

// A few of the loaded nodes' quad textures read.
inline void ReadQuadTextures() {
    for (int X = 1; X < 512; X += 130)
        for (int Z = 1; Z < 512; Z += 170)
            if (const TerrQuadNode* n = TerrQuad_GridNode(X, Z)) TerrQuad_GetQuadTexture(n->texWord, X & 1);
}

inline int RunTerrainFile(const char* file, const uint8_t* data, size_t size) {
    const std::string name = std::string("Spoke0/") + file;
    Start({name});
    WriteInput(name.c_str(), data, size);
    return RunInput(
        [] {
            LoadTerrain();
            for (float x : {6.2f, 8.5f, 10.9f})
                for (float z : {5.1f, 7.5f, 9.9f}) {
                    float p[3] = {x * kTerrainBlock, 0.0f, z * kTerrainBlock};
                    TerrainHeightAt(p, 1);
                    float water;
                    TerrainWaterHeight(p, &water);
                }
            ReadQuadTextures();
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

// The quad textures "TERRDATA.TEX" are read only as the nodes that use them come: the
// terrain is set up once per process with the demo's own file, which is then closed. Each
// input is opened as the spoke opens the file, every node of the window has its texture id
// checked against it as a block load checks it, and a few quad textures are read; the file
// is closed and the texture cache emptied afterwards.
inline int RunTerrainTextures(const uint8_t* data, size_t size) {
    const char* name = "Spoke0/TERRDATA.TEX";
    Start({name});
    static bool loaded = false;
    if (!loaded) {
        const std::vector<uint8_t> demo = DemoFile(name);
        WriteInput(name, demo.data(), demo.size());
        LoadTerrain();
        TerrQuad_CloseQuadTextures();
        loaded = true;
    }
    WriteInput(name, data, size);
    return RunInput(
        [name] {
            TerrQuad_OpenQuadTextures(name);
            for (auto& column : gTerrSlots)
                for (const TerrSlot& slot : column)
                    for (int i = 0; i < kTerrBlockNodes; ++i) TerrQuad_CheckQuadTextureId(slot.nodes[i].texWord);
            ReadQuadTextures();
        },
        [] {
            TerrQuad_CloseQuadTextures();
            Terrain_ResetTextureCache();
        });
}

}  // namespace fuzz
