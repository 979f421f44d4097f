// Clears and the 2D screen draws. Quads are built on the stack and drawn from user
// memory: no vertex buffer and no allocation per draw.
#include "render/card_draw.h"

#include <cmath>

#include "render/card_device.h"
#include "render/card_state.h"

using namespace plat;

namespace {

// Clears the render target and draws 2D quads and triangles in screen coordinates. A textured draw
// sets its render states, binds stage 0, builds four corners, fills in texture coordinates and
// hands them to the device as a two-triangle strip. Card_DrawTextureQuad and Card_DrawColourRect
// set no render states, so their caller must have done it. Without a device the draw calls are
// skipped.
constexpr float k2DDepth = 0.5f;      // z and rhw of every 2D vertex
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Angles count 1024 to a full turn, so 256 is a quarter turn: 256 * pi / 512 = pi / 2.
constexpr float kAngleToRadians = 3.14159265358979f / 512.0f;

uint32_t ClearFlagsOf(int kind) {
    switch (kind) {
    case kClearDepthStencil: return CLEAR_ZBUFFER | CLEAR_STENCIL;
    case kClearTarget: return CLEAR_TARGET;
    // Any other kind clears colour, depth and stencil together.
    default: return CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL;
    }
}

uint32_t ClearColour(int r, int g, int b) {
    // Each channel keeps its low 8 bits, so values wrap instead of saturating: 256 becomes 0 and
    // -1 becomes 255.
    return 0xFF000000u | static_cast<uint32_t>(r & 255) << 16 | static_cast<uint32_t>(g & 255) << 8 |
           static_cast<uint32_t>(b & 255);
}

GfxTexture* Tex(VideoTexture* t) { return t ? t->texture : nullptr; }
// A missing texture or a zero width counts as 1, so the coordinate divisions never divide by zero.
float TexW(VideoTexture* t) { return t && t->width ? static_cast<float>(t->width) : 1.0f; }
float TexH(VideoTexture* t) { return t && t->height ? static_cast<float>(t->height) : 1.0f; }

// The four corners of a quad: (x, y), (x + w, y), (x, y + h), (x + w, y + h).
void Corners(CardVertex* v, float x, float y, float w, float h, uint32_t diffuse, uint32_t specular) {
    // Strip order: corners 0, 1, 2 form the first triangle and 1, 2, 3 the second. The coordinate
    // tables elsewhere follow the same order, so changing it here would twist the picture.
    const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) v[i] = CardVertex{xs[i], ys[i], k2DDepth, k2DDepth, diffuse, specular, 0, 0};
}

// Source-area texture coordinates: u from (sx + 0.5) / width to (sx + sw) / width.
void AreaUV(CardVertex* v, VideoTexture* t, float sx, float sy, float sw, float sh) {
    // The half texel puts the first edge on a texel centre. For sx = 64, sw = 32 and a width of
    // 256, u runs from 64.5 / 256 = 0.252 to 96 / 256 = 0.375.
    float u0 = (sx + 0.5f) / TexW(t), u1 = (sx + sw) / TexW(t);
    float v0 = (sy + 0.5f) / TexH(t), v1 = (sy + sh) / TexH(t);
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        v[i].u = us[i];
        v[i].v = vs[i];
    }
}

void DrawStrip(const CardVertex* v) {
    GfxDevice* d = Card_Device();
    if (!d) return;
    d->SetFVF(kFvfCardVertex);
    // The device reads the vertices during the call, so callers may keep them on the stack. The
    // FVF set above has to describe CardVertex exactly.
    d->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(CardVertex));
}

void SetStage0(GfxTexture* t) {
    if (GfxDevice* d = Card_Device()) d->SetTexture(0, t);
}

// The single-texture 2D preset shared by the area and whole-texture draws.
void Begin2DTextured(int blend) {
    Card_SetSingleTexture();
    if (blend) Card_SetBlendMode(5, 255);
    Card_Set2DAlphaTest(blend, 1);
}

// The preset, the texture and a white quad over a source area scaled by `scale`.
void BeginAreaQuad(CardVertex* v, VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                   float sw, float sh, float scale) {
    Begin2DTextured(blend);
    SetStage0(Tex(tex));
    Corners(v, x, y, w, h, kWhite, kWhite);
    // The scale applies to the size of the source area, not its origin: sx = 32, sw = 64 and scale
    // 0.5 read columns 32 to 64.
    AreaUV(v, tex, sx, sy, sw * scale, sh * scale);
}

}  // namespace

void Card_Clear(int kind, int, int, int, int, int r, int g, int b, float depth) {
    // The rectangle arguments are ignored: a count of 0 and a null pointer clear the whole
    // viewport.
    if (GfxDevice* d = Card_Device()) d->Clear(0, nullptr, ClearFlagsOf(kind), ClearColour(r, g, b), depth, 0);
}

void Card_ClearRect(int kind, int x, int y, int w, int h, int r, int g, int b, float depth) {
    // Rect takes right and bottom edges, not a size: x = 10 and w = 20 give 10 to 30.
    Rect rect{x, y, x + w, y + h};
    if (GfxDevice* d = Card_Device()) d->Clear(1, &rect, ClearFlagsOf(kind), ClearColour(r, g, b), depth, 0);
}

void Card_DrawTextureArea(VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                          float sw, float sh) {
    Card_DrawTextureAreaScaled(tex, blend, x, y, w, h, sx, sy, sw, sh, 1.0f);
}

void Card_DrawTextureAreaScaled(VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                                float sw, float sh, float scale) {
    CardVertex v[4];
    BeginAreaQuad(v, tex, blend, x, y, w, h, sx, sy, sw, sh, scale);
    DrawStrip(v);
}

void Card_DrawTextureAreaRotated(VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                                 float sw, float sh, float scale, int angle) {
    CardVertex v[4];
    BeginAreaQuad(v, tex, blend, x, y, w, h, sx, sy, sw, sh, scale);
    float cx = x + w / 2, cy = y + h / 2;
    // The offsets are 225, 315, 135 and 45 degrees, which at angle 0 are top-left, top-right,
    // bottom-left and bottom-right, as y grows downwards. Corners lie at w and h times the cosine
    // and sine, so w = 100 puts them 70.7 either side of the centre. Angle 256 moves the top-left
    // corner to 896, the place of the top-right: a clockwise quarter turn.
    const int offsets[4] = {640, 896, 384, 128};
    for (int i = 0; i < 4; ++i) {
        float a = static_cast<float>(angle + offsets[i]) * kAngleToRadians;
        v[i].x = cx + w * std::cos(a);
        v[i].y = cy + h * std::sin(a);
    }
    DrawStrip(v);
}

void Card_DrawTextureAreaMasked(VideoTexture* tex, int blend, float x, float y, float w, float h, float sx, float sy,
                                float sw, float sh, float scale, VideoTexture* mask, float mx, float my) {
    CardVertex v[4];
    BeginAreaQuad(v, tex, blend, x, y, w, h, sx, sy, sw, sh, scale);
    // Comes after the single-texture preset set by BeginAreaQuad, which would otherwise replace
    // the two-texture states.
    Card_BeginMaskedStates();
    GfxDevice* d = Card_Device();
    if (!d) return;
    d->SetTexture(1, Tex(mask));
    // The mask has its own origin and its own size to divide by, and its area is sw by sh without
    // the scale.
    float mu0 = (mx + 0.5f) / TexW(mask), mu1 = (mx + sw) / TexW(mask);
    float mv0 = (my + 0.5f) / TexH(mask), mv1 = (my + sh) / TexH(mask);
    const float us[4] = {mu0, mu1, mu0, mu1}, vs[4] = {mv0, mv0, mv1, mv1};
    // CardVertex carries one pair of coordinates, so the corners are copied into the wider vertex
    // with the mask's pair added; the FVF and stride below must change with it.
    CardVertex2 v2[4];
    for (int i = 0; i < 4; ++i)
        v2[i] = CardVertex2{v[i].x, v[i].y, v[i].z, v[i].rhw, v[i].diffuse, v[i].specular, v[i].u, v[i].v, us[i], vs[i]};
    d->SetFVF(kFvfCardVertex2);
    d->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v2, sizeof(CardVertex2));
    Card_EndMaskedStates();
}

void Card_DrawTextureAreaColoured(VideoTexture* tex, uint32_t colour, float x, float y, float w, float h, float sx,
                                  float sy, float sw, float sh, int alpha, int quarterTurns) {
    Card_Begin2D(1);
    Card_SetBlendMode(2, alpha);
    SetStage0(Tex(tex));
    CardVertex v[4];
    // The alpha fills the top byte and is not masked: 255 is opaque, but 256 would be shifted out
    // and leave 0.
    Corners(v, x, y, w, h, static_cast<uint32_t>(alpha) << 24 | (colour & 0xFFFFFFu), 0xFF000000u | colour);
    AreaUV(v, tex, sx, sy, sw, sh);
    // Each quarter turn moves every corner's coordinates to the next corner clockwise:
    // top-left -> top-right -> bottom-right -> bottom-left -> top-left.
    if (quarterTurns > 0) {
        static const int kNext[4] = {1, 3, 0, 2};  // corner index of the next corner clockwise
        // Full turns drop out, so 5 turns equal 1; zero and negative counts leave the picture
        // upright.
        for (int t = 0; t < quarterTurns % 4; ++t) {
            // The moved values go through temporaries, because writing in place would overwrite
            // coordinates that have still to be moved.
            float u[4], vv[4];
            for (int i = 0; i < 4; ++i) {
                u[kNext[i]] = v[i].u;
                vv[kNext[i]] = v[i].v;
            }
            for (int i = 0; i < 4; ++i) {
                v[i].u = u[i];
                v[i].v = vv[i];
            }
        }
    }
    DrawStrip(v);
}

void Card_DrawTextureQuad(VideoTexture* tex, float x, float y, float w, float h) {
    SetStage0(Tex(tex));
    CardVertex v[4];
    Corners(v, x, y, w, h, kWhite, kWhite);
    // Half a texel is taken off each side, so that filtering doesn't reach past the edge: a width
    // of 64 gives u from 0.0078 to 0.9922.
    float du = 1.0f / (2.0f * TexW(tex)), dv = 1.0f / (2.0f * TexH(tex));
    const float us[4] = {du, 1 - du, du, 1 - du}, vs[4] = {dv, dv, 1 - dv, 1 - dv};
    for (int i = 0; i < 4; ++i) {
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    DrawStrip(v);
}

void Card_DrawTexture(VideoTexture* tex, int blend, float x, float y, float w, float h) {
    Begin2DTextured(blend);
    Card_DrawTextureQuad(tex, x, y, w, h);
}

void Card_DrawColourRect(float x, float y, float w, float h, uint32_t argb) {
    // With no texture bound the colour comes from the vertices. The alpha in argb shows only if
    // the caller has switched blending on.
    SetStage0(nullptr);
    CardVertex v[4];
    Corners(v, x, y, w, h, argb, 0xFF000000u | (argb & 0xFFFFFFu));
    DrawStrip(v);
}

void Card_DrawFilledRect(float x, float y, float w, float h, uint32_t rgb, int alpha) {
    Card_EnableFog(0);
    Card_SetFillStates();
    SetStage0(nullptr);
    CardVertex v[4];
    Corners(v, x, y, w, h, static_cast<uint32_t>(alpha) << 24 | (rgb & 0xFFFFFFu), 0xFF000000u | rgb);
    if (GfxDevice* d = Card_Device()) {
        d->SetFVF(kFvfCardVertex);
        const CardVertex first[3] = {v[0], v[1], v[3]};
        const CardVertex second[3] = {v[0], v[3], v[2]};  // both triangles share the first corner
        d->DrawPrimitiveUP(PT_TRIANGLELIST, 1, first, sizeof(CardVertex));
        d->DrawPrimitiveUP(PT_TRIANGLELIST, 1, second, sizeof(CardVertex));
    }
    // Fog is switched on here whatever it was before, so a caller that wants it off must switch it
    // off again after this call.
    Card_EnableFog(1);
}

uint32_t Card_MakeARGB(int r, int g, int b, int a) {
    // The arguments come as r, g, b, a but alpha goes on top: 255, 128, 0, 255 gives 0xFFFF8000.
    // Each is cut to its low 8 bits.
    return static_cast<uint32_t>(a & 255) << 24 | static_cast<uint32_t>(r & 255) << 16 |
           static_cast<uint32_t>(g & 255) << 8 | static_cast<uint32_t>(b & 255);
}

void Card_DrawTriangles2D(VideoTexture* tex, int linear, int triangles, const CardVertex* vertices) {
    // Tested before any state is touched, so an empty list changes nothing. Otherwise the array
    // must hold three vertices for each triangle, already in screen coordinates.
    if (triangles <= 0 || !vertices) return;
    Card_Begin2D(linear);
    Card_SetBlendMode(2, 255);
    SetStage0(Tex(tex));
    if (GfxDevice* d = Card_Device()) {
        d->SetFVF(kFvfCardVertex);
        d->DrawPrimitiveUP(PT_TRIANGLELIST, static_cast<uint32_t>(triangles), vertices, sizeof(CardVertex));
    }
    // Called even without a device, so that Card_Begin2D is always paired with its end.
    Card_End2D();
}
