// Drawing of the outdoor terrain and its water, and the reset of its light patches.
//
// The window is drawn as a level-of-detail mesh refined from the root node (window vertex
// 256, 256) down to leaves of 2 or 4 cells by distance and each node's detail error; every
// leaf is a screen-space fan around its centre with its quad texture. Game thread only.
#pragma once

#include <cstdint>

struct CardView;

constexpr float kTerrLodFactor = 14.0f;
constexpr float kTerrNearTexture = 12288.0f;
constexpr int kTerrTileSide = 129;
constexpr int kTerrWaterListMax = 12288;  // vertices of the terrain water list

// Tile flags over the window's 4096-unit tiles (index tile x * 129 + tile z): bit 0 its
// objects are drawn, bit 1 its sprites.
extern uint8_t gTerrTileFlags[kTerrTileSide * kTerrTileSide];

struct TerrWaterVertex {
    float x, y, z;  // world position
    uint32_t colour;
};
extern TerrWaterVertex gTerrWaterList[kTerrWaterListMax];
extern int32_t gTerrWaterCount;

// What the last terrain pass drew (for tests).
struct TerrDrawStats {
    int32_t leaves;
    int32_t fans;
    int32_t clipped;
};
extern TerrDrawStats gTerrDrawStats;

void DrawTerrainFrame();
void DrawTerrainWater();
void Terrain_RestoreLightPatches();

void TerrQuad_DrawTerrain(CardView* view);
// 1 inside, 0 crossing, -1 outside, 2 only below the view's lower edge (cells, window-local).
int TerrQuad_NodeInView(int x, int z, int half, const CardView* view);
int TerrQuad_Outcode(const float* point, const CardView* view);
int TerrQuad_TriangleClass(const int* outcodes, int a, int b, int c);
// A polygon vertex in the view's world space with its texture coordinates and colour.
struct TerrClipVertex {
    float p[3];
    float u, v, r, g, b;
};
struct CardFanVertex;
// Clips a polygon against the view's six planes (keeping normal . p >= distance; positions,
// u and v interpolated, colours truncated) and projects the result onto the screen. The
// number of fan vertices written to `out` (at most 32), 0 when fewer than three remain or
// one falls off the screen.
int TerrQuad_ClipAndProject(const TerrClipVertex* in, int count, const CardView* view, CardFanVertex* out);
void TerrQuad_SelectDetail(int x, int z, int s, int mode);
void TerrQuad_RestrictLevels(int x, int z, int s, int mode);
// A value geomorphed towards the coarser level's `target` by a split weight: 255 keeps it,
// 1 moves it onto the target.
float TerrQuad_Morph(float value, float target, int weight);
// Appends four water vertices when the list holds at most 12,284; else drops them.
void TerrQuad_AddWaterQuad(const TerrWaterVertex* four);
