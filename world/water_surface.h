// Water surfaces of the BSP pieces: every face with the water flag is cut at segment load
// into a mesh on a grid of 1024-unit cells, so that waves can move it vertex by vertex, and
// the surfaces the BSP drawing has reached are drawn after the world with a moving texture
// and their face lightmap. The same device set-up serves the terrain water, whose quads are
// coloured here with the sky's water tint. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

struct BSPMap;
struct BSPMapSlot;
struct BSPFace;
struct CardView;
namespace plat {
class GfxBuffer;
}

constexpr float kWaterCell = 1024.0f;        // the mesh grid
constexpr float kWaterTexRepeat = 16384.0f;  // world units of one texture repeat
constexpr int kWaterShaderVertexBytes = 28;  // position, texture, lightmap
constexpr int kWaterFixedVertexBytes = 32;   // position, colour, texture, lightmap
constexpr int kWaterMaxVertices = 65535;     // 16-bit indices

struct WaterVertex {
    float p[3];  // relative to the surface's centre
    uint32_t colour;
    float u, v;    // texture
    float lu, lv;  // face lightmap
};

struct WaterSurface {
    const BSPFace* face;
    int32_t faceIndex;
    std::vector<const BSPFace*> neighbours;  // per face edge: the water face sharing it, or null
    float mins[3], maxs[3], centre[3];       // world units
    float radius;
    float heightMinZ, heightMaxZ, heightMinX, heightMaxX;  // world y at the extreme vertices
    int32_t triangleCount;
    plat::GfxBuffer* indexBuffer;
    int32_t vertexCount;
    plat::GfxBuffer* vertexBuffer;
    uint8_t seen;
    int32_t axis;                       // 0 level face, 1 facing x, 2 facing z
    std::vector<WaterVertex> vertices;  // the mesh as built (positions relative to the centre)
    std::vector<uint16_t> indices;
    std::vector<float> restHeights;  // fixed-function path: the built relative heights
};

extern int32_t gWaterMapCount;
extern WaterSurface*** gWaterSurfaces;  // per piece, per face index: the surface or null
extern int32_t* gWaterFaceCount;        // per piece
extern uint8_t gWaterAnySeen;
extern uint8_t gWaterMeshShaders;  // the vertex layout the meshes were built for

// Builds the surfaces of every water face of the pieces (the old set is freed first).
void BuildWaterSurfaces(BSPMapSlot* pieces, int count);
void FreeWaterSurfaces();
// The BSP face drawing reports a water face it drew; the surface stays drawn from then on.
void Water_MarkFaceSeen(const BSPFace* face, int faceIndex);
// Draws every surface seen so far, pieces and faces in order; nothing before the first is seen.
void DrawWaterSurfaces(BSPMapSlot* pieces);
// Device set-up shared with the terrain water (terrain flag 1) and its end.
void Water_BeginDraw(int terrain);
void Water_EndDraw();

// Whether world point (x, z) lies inside the face (an edge counts as inside); `onEdge` is
// set when it lies on an edge.
int BSPFacePointInside(const BSPMap* map, int face, float x, float z, int* onEdge);
// The x where the edge (x1, z1)-(x2, z2) meets the line at z, or -3.4028235e38 when it does not.
float BSP_EdgeCrossX(float x1, float z1, float x2, float z2, float z);
// Fills a surface from its face and builds its mesh.
void WaterSurface_Init(WaterSurface* surface, BSPMap* map, const BSPFace* face, int faceIndex);
float WaterSurface_HeightAt(const WaterSurface* surface, float x, float z);
void WaterSurface_BuildMesh(WaterSurface* surface, BSPMap* map);
void WaterSurface_Free(WaterSurface* surface);
// Triangulates a polygon of n vertices by its corner flags into `out` (three indices a
// triangle); nothing when no vertex is flagged.
void Water_TriangulateFlagged(const int* flags, int n, std::vector<int>* out);

// Wave height 0..2 at world (x, z) at model-clock time t.
float Water_WaveHeight(float x, float z, float t);
// Fixed-function path: the waved heights, colours and texture coordinates of a surface for
// the camera (its position and forward axis).
void WaterSurface_UpdateVertices(WaterSurface* surface, const float* camera, const float* forward);

// The terrain quad drawing hands over the four water corners of a quad (window-local).
void Sky_DrawTerrainWaterQuad(const CardView* view, const float corners[4][3]);
