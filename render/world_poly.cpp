// World polygon drawing: BSP faces with their lightmaps, the face triangulation, sky, star
// and terrain fans, single triangles of clipped polygons, and screen points.
#include "render/world_poly.h"

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/video_texture.h"
#include "render/world_cache.h"
#include "shell/debug_log.h"

using namespace plat;

// Turns polygons that are already projected to the screen into pre-transformed vertices and sends
// them to the device from fixed-size buffers. A BSP face goes through Card_SplitPolyFan, which
// leaves index triples in gCardTriangles; both lightmap routines read that table right afterwards,
// before the next face overwrites it. Sky, star and terrain fans are built by BuildFan and single
// triangles by TriangleAt. Stage 0 is shared by all of these, so gCardBoundTexture has to follow
// what the device holds, and the two-pass face drawing also brings gCardState level after writing
// render states directly.
int32_t gCardTriangles[kCardFacePolyMax][3];
int32_t gCardTriangleCount = 0;
int32_t gCardAmbientLit = 0;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr float kBspDepthScale = 16.0f;  // BSP depths are in 1/16 world units
// Triangulation steps before giving up on a face: the walk ends within a turn for any flags.
constexpr int kSplitStepsMax = 2 * kCardFacePolyMax;

// Three expanded vertices per triangle of the multitexture path.
CardVertex2 s_faceTriangles[kCardFacePolyMax * 3];

// Guards the vertex arrays of 32 and keeps the `count - 2` triangles of a fan at 1 or more.
bool DrawnCount(int count) { return count >= kCardFacePolyMin && count <= kCardFacePolyMax; }

// A null texture record gives a null device texture, so binding it leaves stage 0 untextured
// instead of reading through null.
GfxTexture* Tex(VideoTexture* t) { return t ? t->texture : nullptr; }

// Channels are masked, not clamped: 256 wraps to 0 and -1 to 255, so callers keep them within
// 0..255. The top byte stays 0 for the caller to fill with alpha or fog.
uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r & 255) << 16 | static_cast<uint32_t>(g & 255) << 8 | static_cast<uint32_t>(b & 255);
}

// The fog value of a vertex in the specular alpha, over the given low 24 bits.
uint32_t FogOver(float rhw, uint32_t rgb) { return (Fog_VertexSpecular(rhw) & 0xFF000000u) | (rgb & 0xFFFFFFu); }

// Stage 0 emptied on the device, and the bound-texture cell with it.
void UnbindStage0(GfxDevice* d) {
    // Both must change together: if the cell still named the old texture, a later bind of that
    // texture would be taken as already done and skipped.
    d->SetTexture(0, nullptr);
    gCardBoundTexture = nullptr;
}

// Triangles past the 32nd are dropped, which bounds both gCardTriangles and the 96 vertices of
// s_faceTriangles.
void AppendTriangle(int a, int b, int c) {
    if (gCardTriangleCount >= kCardFacePolyMax) return;
    int32_t* t = gCardTriangles[gCardTriangleCount++];
    t[0] = a;
    t[1] = b;
    t[2] = c;
}

// Draws every triangle of the table as its own one-triangle list.
void DrawTableTriangles(GfxDevice* d, const CardVertex* v) {
    // Reads the table left by the last Card_SplitPolyFan, so `v` has to hold the vertices of that
    // same face in the same order. An empty table draws nothing.
    d->SetFVF(kFvfCardVertex);
    for (int i = 0; i < gCardTriangleCount; ++i) {
        const int32_t* t = gCardTriangles[i];
        const CardVertex tri[3] = {v[t[0]], v[t[1]], v[t[2]]};
        d->DrawPrimitiveUP(PT_TRIANGLELIST, 1, tri, sizeof(CardVertex));
    }
}

void DrawOneTriangle(GfxDevice* d, const CardVertex* tri) {
    d->SetFVF(kFvfCardVertex);
    d->DrawPrimitiveUP(PT_TRIANGLELIST, 1, tri, sizeof(CardVertex));
}

// Three vertices at the points with z = rhw = 1 / depth.
void TriangleAt(CardVertex* tri, const float points[3][3], const float uvs[3][2], uint32_t diffuse, uint32_t specular) {
    // Null `uvs` gives coordinates of 0, for untextured triangles. The depth is a divisor and must
    // not be zero.
    for (int i = 0; i < 3; ++i) {
        const float rhw = 1.0f / points[i][2];
        tri[i] = CardVertex{points[i][0],           points[i][1],          rhw, rhw, diffuse, specular,
                            uvs ? uvs[i][0] : 0.0f, uvs ? uvs[i][1] : 0.0f};
    }
}

// The fan vertices in reversed winding (the first kept), coloured and fogged.
void BuildFan(CardVertex* out, int count, const CardFanVertex* in) {
    for (int i = 0; i < count; ++i) {
        // Vertex 0 stays the hub and the rest run backwards: four vertices are taken in the order
        // 0, 3, 2, 1.
        const CardFanVertex& s = in[i == 0 ? 0 : count - i];
        const float rhw = 1.0f / s.depth;
        const uint32_t rgb = Rgb(s.r, s.g, s.b);
        out[i] = CardVertex{s.x, s.y, rhw, rhw, kOpaque | rgb, FogOver(rhw, rgb), s.u, s.v};
    }
}

}  // namespace

// ---------------------------------------------------------------- BSP faces

int Card_SplitPolyFan(CardFacePoly* poly) {
    // Works in two stages: triangles are cut off against the last vertex until at most three flags
    // are left with both `cur` and `last` flagged, then the remainder is closed. Four flagged
    // vertices give (0,1,3) and then (1,2,3). The edge flags in `poly` are changed on the way, so
    // a second call on the same face can give other triangles; callers that draw twice reuse the
    // table.
    gCardTriangleCount = 0;
    if (!poly || !DrawnCount(poly->count)) return 0;
    const int n = poly->count;
    CardFacePolyVertex* v = poly->v;
    int flagged = 0, open = 0;
    for (int i = 0; i < n; ++i) {
        // Flags become exactly 0 or 1, because the walk below tests for a pair of them by their
        // sum being 2.
        v[i].edge = v[i].edge != 0 ? 1 : 0;
        if (v[i].edge)
            ++flagged;
        else
            ++open;
    }
    // The table was emptied above, so callers draw no triangle for a face without flags.
    if (flagged == 0) return 0;
    const int last = n - 1;
    int prev = 0, cur = 1;
    // A fan around the last vertex while more than three flags remain...
    for (int step = 0;; ++step) {
        // Ends the walk after 64 steps for flag patterns that never meet the break below; the
        // triangles found so far stay in the table.
        if (step == kSplitStepsMax) return gCardTriangleCount;
        if (v[cur].edge + v[last].edge == 2 && flagged <= 3) break;
        // `flagged` counts what is left to use up: each triangle costs one, and each open vertex
        // it touches is flagged and moves from `open` to `flagged`. With only vertex 0 of four
        // flagged, the first step goes 1, 0, then 1 and 2 as vertices 1 and 3 are flagged.
        --flagged;
        if (v[cur].edge == 0) {
            v[cur].edge = 1;
            --open;
            ++flagged;
        }
        if (v[last].edge == 0) {
            v[last].edge = 1;
            --open;
            ++flagged;
        }
        AppendTriangle(prev, cur, last);
        prev = cur;
        // The wrap keeps `cur` a valid index when the walk passes the last vertex.
        cur = (cur + 1) % n;
        if (flagged == 0) return gCardTriangleCount;
    }
    // ...then the rest as a fan around `prev`.
    if (open == 0) {
        AppendTriangle(prev, cur, last);
        return gCardTriangleCount;
    }
    // Gives open + 1 triangles. With vertices 1 and 3 of four flagged the walk stops at once with
    // `open` = 2, giving (0,1,2), (0,2,3) and the degenerate (0,3,0).
    for (int k = 0; k <= open; ++k) {
        const int c = (cur + k) % n;
        AppendTriangle(prev, c, (c + 1) % n);
    }
    return gCardTriangleCount;
}

// The lightmap goes down first without blending or depth writes, then the base texture is blended
// over the same positions and writes the depth. Both passes share one triangulation and one vertex
// array; only the texture coordinates are replaced between them.
int Card_DrawLightmapPoly(CardFacePoly* poly, const float (*baseUV)[2], const float (*lightmapUV)[2],
                          TexlistTexture* texture, int mipLevel, BSPFaceLightmap* lightmap) {
    if (!poly || !DrawnCount(poly->count)) return 1;
    GfxDevice* d = Card_Device();
    VideoTexture* lm = Card_GetFaceLightmap(lightmap);
    if (!lm || !d) return 1;
    const int n = poly->count;
    Card_BindStage0(lm->texture);
    CardVertex v[kCardFacePolyMax] = {};
    for (int i = 0; i < n; ++i) {
        const CardFacePolyVertex& p = poly->v[i];
        // A BSP depth of 10 counts as 160, so z and rhw become 1 / 160 = 0.00625. The depth must
        // not be zero.
        const float rhw = 1.0f / (kBspDepthScale * p.depth);
        v[i] = CardVertex{p.x, p.y, rhw, rhw, kWhite, Fog_VertexSpecular(rhw), lightmapUV[i][0], lightmapUV[i][1]};
    }
    // Straight to the device: the mirror learns the values after the second pass.
    d->SetRenderState(RS_ALPHABLENDENABLE, 0);
    d->SetRenderState(RS_ZWRITEENABLE, 0);
    Card_SplitPolyFan(poly);
    DrawTableTriangles(d, v);
    // Stays 0 when there is no base texture, matching the blend and depth-write states the first
    // pass left on the device.
    uint32_t written = 0;
    if (VideoTexture* base = Card_GetFaceTexture(texture, mipLevel)) {
        Card_BindStage0(base->texture);
        for (int i = 0; i < n; ++i) {
            v[i].u = baseUV[i][0];
            v[i].v = baseUV[i][1];
        }
        d->SetRenderState(RS_ALPHABLENDENABLE, 1);
        d->SetRenderState(RS_ZWRITEENABLE, 1);
        DrawTableTriangles(d, v);
        written = 1;
    }
    // Records what the device now holds. If these were left stale, a later state change that
    // compares against them could be skipped wrongly.
    gCardState.alphaBlendEnable = written;
    gCardState.zWriteEnable = written;
    return 1;
}

int Card_DrawTexturedLightmapPoly(CardFacePoly* poly, const float (*baseUV)[2], const float (*lightmapUV)[2],
                                  TexlistTexture* texture, int mipLevel, BSPFaceLightmap* lightmap) {
    if (!poly || !DrawnCount(poly->count)) return 1;
    // The base is looked up before the lightmap, so a face that returns 0 here has claimed no
    // lightmap slot and changed no device state.
    VideoTexture* base = Card_GetFaceTexture(texture, mipLevel);
    if (!base) return 0;
    // Without a lightmap (a piece that has none) stage 1 samples white: the base alone.
    VideoTexture* lm = lightmap ? Card_GetFaceLightmap(lightmap) : nullptr;
    GfxDevice* d = Card_Device();
    // A lightmap that was asked for but is not on the card skips the face, and still returns 1.
    if ((lightmap && !lm) || !d) return 1;
    Card_BindStage0(base->texture);
    // Stage 1 is set for each face, since gCardBoundTexture covers stage 0 alone; a null here also
    // clears the lightmap of the face before.
    d->SetTexture(1, lm ? lm->texture : nullptr);
    CardVertex2 v[kCardFacePolyMax] = {};
    for (int i = 0; i < poly->count; ++i) {
        const CardFacePolyVertex& p = poly->v[i];
        const float rhw = 1.0f / (kBspDepthScale * p.depth);
        // `lightmapUV` is read for each vertex even when `lightmap` is null, so it must point to
        // `count` pairs in that case too.
        v[i] = CardVertex2{p.x,
                           p.y,
                           rhw,
                           rhw,
                           kWhite,
                           Fog_VertexSpecular(rhw),
                           baseUV[i][0],
                           baseUV[i][1],
                           lightmapUV[i][0],
                           lightmapUV[i][1]};
    }
    const int triangles = Card_SplitPolyFan(poly);
    if (triangles == 0) return 1;
    // Expands the index triples into plain vertices so that the whole face goes out in one call; a
    // face of two triangles fills the first six entries.
    for (int i = 0; i < triangles; ++i)
        for (int k = 0; k < 3; ++k) s_faceTriangles[i * 3 + k] = v[gCardTriangles[i][k]];
    d->SetFVF(kFvfCardVertex2);
    d->DrawPrimitiveUP(PT_TRIANGLELIST, static_cast<uint32_t>(triangles), s_faceTriangles, sizeof(CardVertex2));
    return 1;
}

// ---------------------------------------------------------------- fans

void Card_DrawTexturedFan(VideoTexture* texture, int count, const CardFanVertex* vertices) {
    GfxDevice* d = Card_Device();
    if (!texture || !d || !vertices || !DrawnCount(count)) return;
    CardVertex v[kCardFacePolyMax] = {};
    BuildFan(v, count, vertices);
    Card_BindStage0(texture->texture);
    d->SetFVF(kFvfCardVertex);
    d->DrawPrimitiveUP(PT_TRIANGLEFAN, static_cast<uint32_t>(count - 2), v, sizeof(CardVertex));
}

// Builds the fan like Card_DrawTexturedFan, then rewrites its texture coordinates in place before
// drawing. Device failures are logged and not returned to the caller.
void Card_RenderTerrainFan(VideoTexture* texture, int quarterTurns, int mirror, int count,
                           const CardFanVertex* vertices) {
    if (!texture) {
        DebugLog("Card_RenderTerrainFan::*tex==NULL failure");
        return;
    }
    GfxDevice* d = Card_Device();
    if (!d || !vertices || !DrawnCount(count)) return;
    CardVertex v[kCardFacePolyMax] = {};
    BuildFan(v, count, vertices);
    // Four quarter turns bring the coordinates back.
    const int turns = quarterTurns > 0 ? quarterTurns & 3 : 0;
    for (int i = 0; i < count; ++i) {
        float u = v[i].u, t = v[i].v;
        // Mirroring comes first and the turns then run the other way round. For one turn, (0.25,
        // 0) becomes (0, 0.75) plain, but mirrored it goes through (0.75, 0) to (1, 0.75).
        if (mirror) {
            u = 1.0f - u;
            for (int q = 0; q < turns; ++q) {
                const float nu = 1.0f - t;
                t = u;
                u = nu;
            }
        } else {
            for (int q = 0; q < turns; ++q) {
                const float nu = t;
                t = 1.0f - u;
                u = nu;
            }
        }
        v[i].u = u;
        v[i].v = t;
    }
    if (gCardBoundTexture != texture->texture) {
        // On failure the cell is cleared, so the next draw binds again instead of trusting an
        // uncertain stage; the fan is still drawn.
        if (Gfx_Failed(d->SetTexture(0, texture->texture))) {
            DebugLog("Card_RenderTerrainFan::SetTexture failure");
            gCardBoundTexture = nullptr;
        } else {
            gCardBoundTexture = texture->texture;
        }
    }
    // A failed SetFVF skips the draw, and either failure logs the same message.
    if (Gfx_Failed(d->SetFVF(kFvfCardVertex)) ||
        Gfx_Failed(d->DrawPrimitiveUP(PT_TRIANGLEFAN, static_cast<uint32_t>(count - 2), v, sizeof(CardVertex))))
        DebugLog("Card_RenderTerrainFan::DrawPrimitiveUP failure");
}

// ---------------------------------------------------------------- triangles and points

void Card_DrawTexturedTriangle(const float points[3][3], const float uvs[3][2], const uint32_t colours[3],
                               VideoTexture* texture) {
    GfxDevice* d = Card_Device();
    if (!d) return;
    Card_BindStage0(Tex(texture));
    CardVertex tri[3];
    // The white diffuse is a placeholder that the loop below replaces; the white specular stays,
    // so its alpha is full instead of holding a fog value.
    TriangleAt(tri, points, uvs, kWhite, kWhite);
    for (int i = 0; i < 3; ++i) tri[i].diffuse = colours[i];
    DrawOneTriangle(d, tri);
}

void Card_DrawClippedTriangle(const float points[3][3], const float uvs[3][2], VideoTexture* texture) {
    GfxDevice* d = Card_Device();
    if (!d) return;
    Card_BindStage0(Tex(texture));
    CardVertex tri[3];
    TriangleAt(tri, points, uvs, kWhite, kWhite);
    // Each vertex gets its own fog from its rhw, while the ambient colour is the same for all
    // three and also fills the low bits of the specular.
    if (gCardAmbientLit) {
        const uint32_t rgb = Rgb(gCardAmbient[0], gCardAmbient[1], gCardAmbient[2]);
        for (CardVertex& c : tri) {
            c.diffuse = kOpaque | rgb;
            c.specular = FogOver(c.rhw, rgb);
        }
    }
    DrawOneTriangle(d, tri);
}

void Card_DrawColouredTriangle(const float points[3][3], const float uvs[3][2], float r, float g, float b) {
    GfxDevice* d = Card_Device();
    if (!d) return;
    CardVertex tri[3];
    // The floats are cut to whole numbers before packing, so 127.9 becomes 127. Stage 0 is left
    // alone and keeps whatever the caller bound.
    TriangleAt(tri, points, uvs, kOpaque | Rgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)), kWhite);
    DrawOneTriangle(d, tri);
}

void Card_DrawFlatTriangle(const float points[3][3], float r, float g, float b) {
    GfxDevice* d = Card_Device();
    if (!d) return;
    // Translucent state is opened after the device check and closed at the end with no return
    // between, so the pair stays balanced.
    Card_BeginTranslucent();
    UnbindStage0(d);
    const uint32_t colour = kOpaque | Rgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
    CardVertex tri[3];
    TriangleAt(tri, points, nullptr, colour, colour);
    DrawOneTriangle(d, tri);
    Card_EndTranslucent();
}

void Card_DrawPoints(const float (*points)[3], int count, const uint32_t* colours) {
    GfxDevice* d = Card_Device();
    if (!d || !points || !colours) return;
    // Fog is turned off after the argument checks, so the early return has nothing to undo. It is
    // turned on again at the end even when `count` is zero or less and no point is drawn.
    Card_EnableFog(0);
    Card_Set2DPointStates(0);
    UnbindStage0(d);
    const int n = count < kCardFacePolyMax ? count : kCardFacePolyMax;
    if (n > 0) {
        CardPointVertex v[kCardFacePolyMax];
        for (int i = 0; i < n; ++i) {
            const float rhw = 1.0f / points[i][2];
            v[i] = CardPointVertex{points[i][0], points[i][1], rhw, rhw, colours[i]};
        }
        d->SetRenderState(RS_POINTSPRITEENABLE, 0);
        d->SetRenderState(RS_POINTSCALEENABLE, 0);
        // Render states take 32-bit integers, so the float size is passed as its bit pattern.
        d->SetRenderState(RS_POINTSIZE, Gfx_FloatBits(1.0f));
        d->SetRenderState(RS_POINTSIZE_MIN, Gfx_FloatBits(1.0f));
        d->SetFVF(kFvfCardPointVertex);
        d->DrawPrimitiveUP(PT_POINTLIST, static_cast<uint32_t>(n), v, sizeof(CardPointVertex));
    }
    Card_EnableFog(1);
}
