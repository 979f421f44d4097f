// Stencil shadow volumes: a closed shadow mesh with an edge list per model mesh (built when
// the model file is read), casters queued while models are drawn, and once per frame the
// volumes counted into the stencil buffer and the stencilled screen darkened, softened over
// creatures by their screen rectangles. Game thread only.
#pragma once

#include <cstdint>

struct ZEMModel;
struct ModelInfo;
struct ZEMShadowRec;
struct ZEMShadowPlanes;
struct GOBJ;

// Settings. gShadowSwitch (shell/config.h) turns the whole feature on (nonzero) or off.
extern float gShadowRange;           // largest distance from the camera to a caster
extern float gShadowDarkness;        // alpha of the darkening pass
extern float gShadowLightDistance;   // distance of a model's light point
extern float gShadowLightElevation;  // radians from straight up

constexpr int kShadowCasters = 128;   // casters queued between two draws
constexpr int kShadowRects = 8;       // creature rectangles a frame
constexpr int kShadowHoleEdges = 32;  // longest open edge chain a mesh may close
constexpr float kShadowMinExtrusion = 1024.0f;

// Build flags (the model load flags).
constexpr int SHADOWBUILD_ALLMATERIALS = 4;  // keep masked, two-sided, alpha and unlit groups

// Empties the caster queue and builds its free list; part of the model manager start-up.
void Shadow_Init();
// Builds the shadow mesh of one mesh of a part into the part's shadow array; returns it, or
// null when the mesh casts no shadow (the record then stays zero).
ZEMShadowRec* Shadow_BuildMesh(ZEMModel* instance, ModelInfo* info, int part, int mesh, int flags);
// Frees the mesh's arrays and zeroes it.
void Shadow_FreeMesh(ZEMShadowRec* shadow);

// The shared dynamic buffers (default pool), grown only: indices (16-bit) and vertex bytes
// (12-byte positions).
int32_t Shadow_IndexCapacity();
int32_t Shadow_VertexCapacity();
void Shadow_ReserveIndices(int32_t count);
void Shadow_ReserveVertices(int32_t bytes);
void Shadow_ReleaseBuffers();

// The instance's light point (world), smoothed toward its lights for this frame; kept in
// the instance (groundRef) and returned.
const float* Shadow_UpdateLightPoint(ZEMModel* instance);
// Queues one mesh as a caster with the device's current world, view and projection: its
// shadow mesh, light point (world), extrusion length, the ground-shadow planes (may be
// null) and its vertices (the deformed 32-byte vertices of a deformed mesh, else 12-byte
// positions).
void Shadow_AddCaster(ZEMShadowRec* shadow, const float* lightPoint, float length, const ZEMShadowPlanes* planes,
                      const void* vertices);
// Registers a creature's screen rectangle that softens the darkening over its body.
void ShadowRect_Add(GOBJ* obj, float topFactor, float splitFraction, float splitFactor);
// Registers a rectangle of screen pixels: the split line lies at the fraction (strictly
// between 0 and 1) of its height with the split factor, else at its bottom with factor 1.
void ShadowRect_AddScreen(float left, float right, float top, float bottom, float topFactor, float splitFraction,
                          float splitFactor);
// Returns every queued caster to the free list and clears the shadow rectangles.
void Shadow_ClearQueue();
// Draws the volumes of the queued casters into the stencil, darkens the stencilled pixels
// and empties the queue.
void Shadow_DrawVolumes();

// ---- Looks into the queue and the darkening grid (tests) ------------------------------------

int Shadow_QueuedCasters();
int ShadowRect_Count();
// The darkening grid of the registered rectangles on a w x h screen: the vertical and
// horizontal lines (whole pixels, ascending); returns their counts through the pointers.
constexpr int kShadowGridLines = 2 + 4 * kShadowRects;
void ShadowGrid_Lines(int w, int h, float* xs, int* nx, float* ys, int* ny);
// The darkening alpha of the grid point (x, y).
int ShadowGrid_Alpha(float x, float y);
