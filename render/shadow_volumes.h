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
