// Camera-facing sprite quads gathered into triangle lists: a quad clipped, projected and
// appended as triangles, and a gathered list drawn in as few calls as the card's batch limit
// allows. Ground sprites and effect sprites share them.
#pragma once

#include <cstdint>
#include <vector>

#include "render/card_draw.h"
#include "render/frustum.h"

namespace plat {
class GfxDevice;
}

struct CardView;
struct VideoTexture;

// Whole triangles within the card's batch limit of vertices.
constexpr int kSpriteBatchVertices = 4095;

// Clips the four camera-space corners of `quad` against the planes whose inside bit is clear,
// projects them and appends the fan as triangles, texel coordinates scaled to `texture`.
// Every vertex takes `diffuse`; the specular is white, or with `fogged` the vertex fog over
// `specularRgb`. Returns the triangles appended (0 when nothing is left after clipping).
int Card_AppendSpriteQuad(const ClipVertex* quad, const CardView* view, uint8_t inside, const VideoTexture* texture,
                          uint32_t diffuse, bool fogged, uint32_t specularRgb, std::vector<CardVertex>* out);
// Draws a triangle list of card vertices (the caller has set their vertex format) in calls
// of at most kSpriteBatchVertices vertices; returns the number of calls.
int Card_DrawSpriteTriangles(plat::GfxDevice* d, const std::vector<CardVertex>& vertices);
int Card_DrawSpriteTriangles(plat::GfxDevice* d, const std::vector<CardLayerVertex>& vertices);
