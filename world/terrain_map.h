// The outdoor terrain of a spoke: a 2048 x 2048-cell height field in 16 x 16 blocks of
// 128 x 128 cells, of which a window of 4 x 4 blocks around the viewer is held in memory
// (vertices, quad-tree nodes with their triangle planes, the trees and sprites of each
// block). Everything here works in window-local coordinates: world minus gTerrOrigin.
#pragma once

#include <cstdint>
#include <cstdio>

struct CardView;
struct VideoTexture;
struct AnimTex;
struct Bitmap;
struct Bmp16;

constexpr int kTerrCellUnits = 1024;          // world units of one cell
constexpr int kTerrBlockCells = 128;          // cells of a block side
constexpr int kTerrBlockVerts = 129;          // vertices of a block side (the last repeats the next block's first)
constexpr int kTerrBlockVertexCount = 16641;  // 129 x 129
constexpr int kTerrBlockNodes = 5461;         // quad-tree nodes of a block (sizes 2 .. 128)
constexpr int kTerrBlockUnits = 131072;       // world units of a block side
constexpr int kTerrBlocksPerSide = 16;        // blocks of a world side
constexpr int kTerrBlocks = 256;              // blocks of the world
constexpr int kTerrWindowBlocks = 4;          // blocks of a window side
constexpr int kTerrWindowCells = 512;         // cells of a window side
constexpr int kTerrGridSide = 513;            // vertices of a window side (node grid side)
constexpr int kTerrWindowMaxOrigin = 12;      // largest window origin block
constexpr int QUAD_MASTERGROUPS_NUMOF = 3;    // master levels above the blocks (two are made)

// File record sizes.
constexpr int kTerrGridHeadBytes = 24;
constexpr int kTerrVertexBytes = 10;
constexpr int kTerrGridBlockBytes = kTerrBlockVertexCount * kTerrVertexBytes;  // 166,410
constexpr int kTerrQuadHeadBytes = 20;
constexpr int kTerrQuadRecordBytes = 20;
constexpr int kTerrObjHeadBytes = 2048;
constexpr int kTerrObjRecordBytes = 32;

// Node flags.
constexpr uint16_t kTerrNodeWater = 0x1000;
constexpr uint16_t kTerrNodeForceSplit = 0x4000;
constexpr uint16_t kTerrNodeRoad = 0x8000;
constexpr int kTerrRoadFrames = 14;  // road layer frames a node may name

// One vertex: stored as 10 packed bytes (height, water height, static light, dynamic light).
struct TerrainVertex {
    float height;
    float water;
    uint8_t light;     // static light 0..255
    uint8_t dynLight;  // dynamic light of this frame, 0 at load
};

// A triangle plane: unit normal (y > 0) and distance, n . p = d in block-local coordinates.
struct TerrPlane {
    float n[3];
    float d;
};

struct TerrQuadNode {
    float lodError;
    float maxHeight;
    int32_t frameStamp;
    int32_t visibility;
    uint16_t parentX, parentZ;  // window vertex of the parent's centre
    uint32_t texWord;
    uint16_t flags;
    uint8_t weight;
    TerrPlane planes[8];
};

struct TerrMap {
    int32_t width, depth;            // cells, 2048
    int32_t blockWidth, blockDepth;  // cells, 128
};

// One window slot: one block's vertices, nodes and placed trees and sprites.
struct TerrSlot {
    TerrainVertex* verts;
    TerrQuadNode* nodes;
    uint16_t* objects;  // object indexes; bit 15 marks a sprite group
    int32_t objectCount;
};

extern TerrMap* g_TerrMap;  // null while the spoke has no terrain
extern int32_t gTerrWindowX, gTerrWindowZ;
extern float gTerrOrigin[3];
extern int32_t gTerrWindow[kTerrWindowBlocks][kTerrWindowBlocks];      // [x][z] block numbers
extern int32_t gTerrPrevWindow[kTerrWindowBlocks][kTerrWindowBlocks];  // -1 where empty
extern TerrSlot gTerrSlots[kTerrWindowBlocks][kTerrWindowBlocks];
extern int32_t gTerrFrameStamp;
extern int32_t gTerrForceWindow;
extern int32_t gTerrFirstWindow;
extern int32_t gTerrWindowMoved;
extern float gTerrLowHeight, gTerrHighHeight;  // bounds of the spoke's heights (grid head)
extern int32_t gTerrBlocksLoaded;              // blocks read since set-up (for tests and logs)

// Set-up of a terrain spoke around `position` (world); every failure is fatal.
void TERRQUAD_INITTERRAIN(CardView* view, const float* position);
// Releases everything TERRQUAD_INITTERRAIN made; nothing without terrain.
void Terrain_Free();

void TerrQuad_OpenFiles();
void TerrQuad_CloseFiles();
void TerrQuad_ResetWindow();
// Keeps the window around a world position; loads and releases blocks when it moves.
void TerrQuad_UpdateWindow(const float* position);
// Moves the window to origin (wx, wz) (0..12 each; others are refused) and reloads it.
void TerrQuad_CheckMapBlocking(int wx, int wz);
// World rectangle inside which the players must stay for the window at (bx, bz).
void TerrQuad_GetBlockWindowBounds(int bx, int bz, int* x0, int* z0, int* x1, int* z1);
// Host: widens the window origin (wx, wz) so that the connected players in the world stand in
// it: in an axis where they and the viewer's block (bx, bz) span exactly two adjacent blocks,
// the origin becomes the lower block - 1 (0..12).
void TerrQuad_FitWindowToPlayers(int bx, int bz, int* wx, int* wz);
// 1 when every connected player in the world lies inside the bounds of the window at (wx, wz).
int TerrQuad_PlayersInWindow(int wx, int wz);
// Sum of (128 / b)^2 over b = 128, 64, ..., 2 for `blockCells` 128: 5,461.
int TerrQuad_NodeCount(int blockCells);
// Node number of the block node centred at block vertex (x, z), or -1 when none is.
int TerrQuad_NodeIndex(int x, int z);
void TerrQuad_BuildGrid();

// The node centred at window vertex (X, Z), or null.
TerrQuadNode* TerrQuad_GridNode(int X, int Z);
// The vertex at window vertex (X, Z), 0..512 each.
TerrainVertex* TerrQuad_WindowVertex(int X, int Z);
// Triangle number (0..7) of a point at offsets (fx, fz) inside cell (cx, cz) of its 2-cell node.
int TerrQuad_CellTriangle(int cx, int cz, float fx, float fz);

// The terrain view: a camera held in window-local coordinates.
CardView* TerrQuad_View();

// ---------------------------------------------------------------- queries
// Plane of the triangle under a world point, null outside the window; writes the centre vertex.
const TerrPlane* TerrainCellAt(const float* point, int* centreX, int* centreZ);
// Ground height under `point`: force 0 lifts a point below the ground, force 1 puts it on
// the ground. 1 when y was written.
int TerrainHeightAt(float* point, int force);
// Static light under a world point (0..255), smoothed over the eight neighbours; the dynamic
// light byte goes to `dynamicLight` (may be null).
int TerrainColourAt(const float* point, uint8_t* dynamicLight);
// 1 with the water surface height when the cell under the point holds water; else 0 and 0.
int TerrainWaterHeight(const float* point, float* height);
// 0 no hit, 1 hit (end moved to it) or start outside the window, 2 end outside the window.
int TerrQuad_RayCast(const float* start, float* end);
// 1 with the crossing when a and b lie more than 1/32 unit on opposite sides of the plane.
int TerrQuad_SegmentPlane(const TerrPlane* plane, const float* a, const float* b, float* out);
// Projects a world point to the screen, holding it inside the screen (device mode size);
// 1 when it fell off the screen (x or y at -1 or less, or at the width or height or more).
int ProjectToScreenClamped(const CardView* view, const float* world, float* screen);
// With `gTerrRecordHitNormal` set, each nearest ray hit stores its plane normal in gTerrHitNormal.
extern int32_t gTerrRecordHitNormal;
extern float gTerrHitNormal[3];

// ---------------------------------------------------------------- quad textures, light
constexpr int kQuadTexIds = 2560;  // quad texture ids of a spoke
constexpr int kQuadTexCacheEntries = 224;
constexpr int kTerrTexHeadBytes = 20484;
constexpr int kTerrTexOffsetTable = 10244;  // first byte of the id offset table in the head
constexpr int kQuadTexBytes = 256 * 256 * 2 + 128 * 128 * 2;
constexpr int kTerrLightPatches = 16;
constexpr int kTerrLightPatchBytes = 16384;

struct QuadTexEntry {
    int32_t id;      // -1 free
    uint32_t stamp;  // gTerrFrameStamp of the last use, 0 free
    VideoTexture* tex256;
    VideoTexture* tex128;
};
extern QuadTexEntry gQuadTexCache[kQuadTexCacheEntries];
extern int32_t gQuadTexMap[kQuadTexIds];  // id -> cache entry, -1 absent
extern int32_t gQuadTexLoads;             // textures read from the file since set-up

// Opens the quad texture file and reads its head; fatal on failure. Ids are checked when
// the blocks that use them load (TerrQuad_CheckQuadTextureId).
void TerrQuad_OpenQuadTextures(const char* path);
void TerrQuad_CloseQuadTextures();
void TerrQuad_CheckQuadTextureId(uint32_t texWord);
// A staging image of width x height 16-bit pixels (zeroed); its owner frees the pixels.
Bmp16 TerrQuad_CreateImage16(int width, int height);
// Reads quad texture `id` (both sizes) from the texture file, brightens its saturation and
// copies it into the two video textures (either may be null); fatal on a read error.
void TerrQuad_LoadQuadTexture(int id, VideoTexture* t256, VideoTexture* t128);
// Converts every RGB565 pixel of `image` through AdjustTextureColour with these settings,
// then puts the settings back to brightness 0, contrast 1 and saturation 1.
void TerrQuad_SaturateImage(Bmp16* image, float brightness, float contrast, float saturation);
void TerrQuad_CreateQuadTexCache();
void TerrQuad_FreeQuadTexCache();
void Terrain_ResetTextureCache();
// The cached texture of a node's texture word (128 x 128 when `farFlag`), loading it on a miss.
VideoTexture* TerrQuad_GetQuadTexture(uint32_t texWord, int farFlag);

// The road layer's frames ("roadway/roadway.al8"); null without the 3D card.
extern AnimTex* gTerrRoadTex;
void TerrQuad_LoadRoadTexture();
void TerrQuad_FreeRoadTexture();
// The colour-noise bitmap ("terrmap/<name>") with its size; null until loaded.
extern Bitmap* gTerrNoiseMap;
extern int32_t gTerrNoiseWidth, gTerrNoiseHeight;
void TerrQuad_LoadNoiseMap(const char* name);
void TerrQuad_FreeNoiseMap();
constexpr const char* kTerrNoiseMapName = "RGBBUMPMAP.BMP";

void TerrQuad_InitDynamicLights();
void TerrQuad_FreeDynamicLights();
int TerrQuad_LightPatchCount();
// Lights the terrain around a world point for this frame (at most 16 lights a frame); the
// colour is not used by the ground.
void Terrain_AddDynamicLight(const float* point, int r, int g, int b, float radius);
// Undoes this frame's light patches.
void Terrain_RestoreLightPatches();
