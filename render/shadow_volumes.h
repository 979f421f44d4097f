// Stencil shadow volumes: the grow-only dynamic buffers (default pool).
#pragma once

#include <cstdint>

int32_t Shadow_IndexCapacity();
int32_t Shadow_VertexCapacity();
void Shadow_ReserveIndices(int32_t count);
void Shadow_ReserveVertices(int32_t count);
void Shadow_ReleaseBuffers();

// Returns the frame's queued shadow casters to the free list and clears the shadow rectangles.
void Shadow_ClearQueue();
// Draws the volumes of the queued casters into the stencil and darkens the shadowed pixels.
void Shadow_DrawVolumes();

struct ZEMModel;
struct ZEMShadowRec;
struct ZEMShadowPlanes;

// The instance's smoothed light point (world), updated for this frame.
const float* Shadow_UpdateLightPoint(ZEMModel* instance);
// Queues one mesh as a shadow caster: its shadow record, light point, extrusion length, the
// ground-shadow planes and its vertices (`stride` bytes each, positions first).
void Shadow_AddCaster(ZEMShadowRec* shadow, const float* lightPoint, float length, const ZEMShadowPlanes* planes,
                      const void* vertices, int stride);

struct GOBJ;
// Registers a creature's screen rectangle that softens the shadow darkening over its body.
void ShadowRect_Add(GOBJ* obj, float topFactor, float splitFraction, float splitFactor);
