// Sprite quads appended to triangle lists and the lists drawn in batches.
#include "render/sprite_quads.h"

#include <algorithm>

#include "platform/gfx/gfx.h"
#include "render/card_state.h"
#include "render/video_texture.h"
#include "render/view.h"

// Clips a quad, projects what is left and appends it as a fan around its first corner; the
// gathered list is later drawn in batches. Clipping can add corners: five give the triangles
// 0-1-2, 0-2-3 and 0-3-4, nine vertices in all. Without a texture both coordinates become 0.
// Fogged vertices take the top specular byte from the fog and the rest from specularRgb.
int Card_AppendSpriteQuad(const ClipVertex* quad, const CardView* view, uint8_t inside, const VideoTexture* texture,
                          uint32_t diffuse, bool fogged, uint32_t specularRgb, std::vector<CardVertex>* out) {
    ClipVertex v[kClipMaxVertices];
    const int n = Clip_Polygon(quad, 4, view, inside, v);
    if (n < 3) return 0;
    const float su = texture && texture->width > 0 ? texture->uScale / static_cast<float>(texture->width) : 0.0f;
    const float sv = texture && texture->height > 0 ? texture->vScale / static_cast<float>(texture->height) : 0.0f;
    CardVertex fan[kClipMaxVertices];
    for (int i = 0; i < n; ++i) {
        const float c[3] = {v[i].x, v[i].y, v[i].z};
        float x, y, z;
        Card_ProjectVertex(view, c, &x, &y, &z);
        const float rhw = 1.0f / z;
        const uint32_t specular =
            fogged ? (Fog_VertexSpecular(rhw) & 0xFF000000u) | (specularRgb & 0xFFFFFFu) : 0xFFFFFFFFu;
        fan[i] = CardVertex{x, y, rhw, rhw, diffuse, specular, v[i].u * su, v[i].v * sv};
    }
    for (int i = 1; i + 1 < n; ++i) {
        out->push_back(fan[0]);
        out->push_back(fan[i]);
        out->push_back(fan[i + 1]);
    }
    return n - 2;
}

namespace {

template <typename Vertex>
int DrawTriangleList(plat::GfxDevice* d, const std::vector<Vertex>& vertices) {
    int calls = 0;
    // The batch limit divides by three, so no batch cuts a triangle in two. A list of 9000
    // vertices goes out as 4095, 4095 and 810, three calls; an empty list makes none. The list
    // length itself must be a multiple of three.
    for (size_t first = 0; first < vertices.size(); first += kSpriteBatchVertices) {
        const size_t n = std::min<size_t>(kSpriteBatchVertices, vertices.size() - first);
        d->DrawPrimitiveUP(plat::PT_TRIANGLELIST, static_cast<uint32_t>(n / 3), vertices.data() + first,
                           sizeof(Vertex));
        ++calls;
    }
    return calls;
}

}  // namespace

int Card_DrawSpriteTriangles(plat::GfxDevice* d, const std::vector<CardVertex>& vertices) {
    return DrawTriangleList(d, vertices);
}

int Card_DrawSpriteTriangles(plat::GfxDevice* d, const std::vector<CardLayerVertex>& vertices) {
    return DrawTriangleList(d, vertices);
}
