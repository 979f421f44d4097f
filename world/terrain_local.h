// State shared by the terrain's own files: the open terrain files and their heads.
#pragma once

#include <cstdint>
#include <cstdio>

#include "world/terrain_map.h"

struct TerrFile {
    std::FILE* f = nullptr;
    int64_t length = 0;
    char path[512] = {};
};

struct TerrFiles {
    TerrFile grid, quad, tex, obj;
    int32_t gridOffset = 0;  // byte offset of block 0's vertices
    int32_t quadOffset = 0;  // byte offset of block 0's node records
    int32_t objOffset[kTerrBlocks] = {};
    int32_t objCount[kTerrBlocks] = {};
    int32_t objMost = 0;
    int32_t texOffset[kQuadTexIds] = {};
};
extern TerrFiles gTerrFiles;

// One positioned read each, of block `block`'s record in "TERRDATA.GRD" (decoded into the
// block's 129 x 129 vertices) and in "TERRDATA.QAD" (its node records, raw, into `buffer`
// of kTerrBlockNodes records); fatal when the record does not lie wholly in its file.
void TerrQuad_ReadGridBlock(int block, TerrainVertex* verts);
void TerrQuad_ReadQuadBlock(int block, uint8_t* buffer);
