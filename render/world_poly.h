// World polygon drawing: the screen-space result of the software projection of BSP faces,
// sky, stars, terrain, models and effects, drawn as pre-transformed vertices.
//
// Points are screen x, y and camera depth; z = rhw = 1 / depth (1 / (16 x depth) for BSP
// faces, whose depth is in BSP scale). Every draw comes from stack or static buffers (no
// allocation); stage 0 is rebound only when the texture differs from the bound one.
// Game thread only.
#pragma once

#include <cstdint>

struct VideoTexture;
struct TexlistTexture;   // the BSP texture record (world/texlist.h)
struct BSPFaceLightmap;  // the lightmap record of a BSP face (world/bsp.h)

constexpr int kCardFacePolyMax = 32;  // vertices of a drawn face polygon, fan or point batch
constexpr int kCardFacePolyMin = 3;

// One vertex of a projected BSP face.
struct CardFacePolyVertex {
    float x, y;     // screen pixels
    float depth;    // camera depth in BSP scale
    int32_t spare;  // not read here
    int32_t edge;   // 0 or 1; rewritten by the triangulation
};
static_assert(sizeof(CardFacePolyVertex) == 20);

// A projected and clipped BSP face, built by the BSP drawing.
struct CardFacePoly {
    int32_t count;  // 3 to 32 are drawn
    CardFacePolyVertex v[kCardFacePolyMax];
};
static_assert(sizeof(CardFacePoly) == 4 + 20 * kCardFacePolyMax);

// One vertex of a sky, star or terrain fan.
struct CardFanVertex {
    float x, y, depth;  // screen pixels, camera depth
    float u, v;
    int32_t r, g, b;  // 0..255
};
static_assert(sizeof(CardFanVertex) == 32);

// The triangle table of the last triangulated face: index triples into its vertices.
extern int32_t gCardTriangles[kCardFacePolyMax][3];
extern int32_t gCardTriangleCount;

// Set by the particle, effect and terrain-object drawing around their clipped polygons:
// clipped triangles then take the ambient colour (gCardAmbient) and fog.
extern int32_t gCardAmbientLit;

// A lit face in two passes: the lightmap, then the base texture multiplied over it by the
// lightmap blend in force. Returns 1, also when a pass is skipped (no lightmap: nothing is
// drawn; no base texture: the lightmap stays alone).
int Card_DrawLightmapPoly(CardFacePoly* poly, const float (*baseUV)[2], const float (*lightmapUV)[2],
                          TexlistTexture* texture, int mipLevel, BSPFaceLightmap* lightmap);
// A lit face in one pass (base on stage 0, lightmap on stage 1) while the multitexture
// states are in force: one draw call a face. 0 when the base texture is missing, else 1.
// A null lightmap (a piece without lightmaps) draws the base texture alone, lit white; a
// lightmap the cache cannot supply draws nothing.
int Card_DrawTexturedLightmapPoly(CardFacePoly* poly, const float (*baseUV)[2], const float (*lightmapUV)[2],
                                  TexlistTexture* texture, int mipLevel, BSPFaceLightmap* lightmap);
// Triangulates a face by its edge flags into gCardTriangles; returns the triangle count
// (0 when no vertex is flagged). Some flag patterns give degenerate triangles.
int Card_SplitPolyFan(CardFacePoly* poly);

// One triangle fan of 3..32 vertices (sky domes, star layers), the winding reversed.
void Card_DrawTexturedFan(VideoTexture* texture, int count, const CardFanVertex* vertices);
// One terrain fan of 3..32 vertices, its texture turned by quarter turns and mirrored.
void Card_RenderTerrainFan(VideoTexture* texture, int quarterTurns, int mirror, int count,
                           const CardFanVertex* vertices);

// One textured triangle with three vertex colours (0xAARRGGBB).
void Card_DrawTexturedTriangle(const float points[3][3], const float uvs[3][2], const uint32_t colours[3],
                               VideoTexture* texture);
// One textured triangle of a clipped view-space polygon: white, or with gCardAmbientLit the
// ambient colour and fog.
void Card_DrawClippedTriangle(const float points[3][3], const float uvs[3][2], VideoTexture* texture);
// With the texture already bound, in an opaque colour (0..255).
void Card_DrawColouredTriangle(const float points[3][3], const float uvs[3][2], float r, float g, float b);
// Untextured, in an opaque colour (0..255).
void Card_DrawFlatTriangle(const float points[3][3], float r, float g, float b);
// Up to 32 one-pixel points (x, y, depth) with their colours; more are cut.
void Card_DrawPoints(const float (*points)[3], int count, const uint32_t* colours);
