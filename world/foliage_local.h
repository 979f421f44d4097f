// The foliage code's shared shapes: the leaf quad's corners and the quad index pattern.
#pragma once

#include <cstdint>

struct FoliageQuadCorner {
    float x, y;  // in the card's plane, a unit square round its centre
    float u, v;
};
// Top left, top right, bottom left, bottom right: a two-triangle strip.
inline constexpr FoliageQuadCorner kFoliageLeafQuad[4] = {
    {-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}, {-0.5f, -0.5f, 0.0f, 1.0f}, {0.5f, -0.5f, 1.0f, 1.0f}};
// The six indices of quad 0 in the shared pattern (the strip's two triangles as a list).
inline constexpr int kFoliageQuadCorners[6] = {0, 1, 2, 3, 2, 1};

// kFoliageQuadIndices indices: quad i is 4i, 4i + 1, 4i + 2, 4i + 3, 4i + 2, 4i + 1.
const uint16_t* Foliage_QuadPattern();
