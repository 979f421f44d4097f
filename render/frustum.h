// Frustum tests and clipped view-space polygons of a view: whether a bounding sphere can
// be seen, and flat camera-space polygons (decals, ground sprites, effect quads) clipped
// against the view's planes, projected and drawn as triangle fans.
#pragma once

#include <cstdint>

struct CardView;
struct GOBJ;
struct VideoTexture;

// One vertex of a clipped polygon: camera-space position, then u and v in texels.
struct ClipVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(ClipVertex) == 20, "five floats");

constexpr int kClipMaxVertices = 32;  // every clipping stage and the projected fan
// Six planes may each add one vertex: a larger input could outgrow the buffers.
constexpr int kClipMaxInput = kClipMaxVertices - 6;

// Inside flags: bit n set means the polygon lies inside plane n, which is not clipped
// against. Plane 1 (far) clips everything away, so callers always set its bit.
constexpr uint8_t CLIP_INSIDE_NEAR = 0x01;
constexpr uint8_t CLIP_INSIDE_FAR = 0x02;
constexpr uint8_t CLIP_INSIDE_ALL = 0x3F;

// 1 when the sphere (world centre, radius) is not wholly outside any of the six planes.
int SphereInFrustum(const float* centre, float radius, const CardView* view);
// The object's bounding sphere (base + centre offset, bound radius) against the view.
int ObjectInFrustum(const GOBJ* object, const CardView* view);
int ObjectInFrustumRadius(const GOBJ* object, const CardView* view, float radius);

// Clips `count` vertices against the planes whose inside bit is clear, in plane order, into
// `out` (room for kClipMaxVertices). Returns the vertex count left (0: nothing to draw).
// Inputs over kClipMaxInput vertices are refused with 0.
int Clip_Polygon(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside, ClipVertex* out);

// Textured fan; texture coordinates are scaled to the texture's size.
void ClipDrawPolygon(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside,
                     VideoTexture* texture);
// Fan in an opaque colour (0..255) with the texture the caller has bound; `texture` only
// scales the texture coordinates.
void ClipDrawPolygonLit(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside,
                        VideoTexture* texture, float red, float green, float blue);
// Untextured fan in an opaque colour (0..255).
void ClipDrawPolygonFlat(const ClipVertex* vertices, int count, const CardView* view, uint8_t inside, float red,
                         float green, float blue);
