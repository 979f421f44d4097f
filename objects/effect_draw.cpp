// The drawing routines of the effects: camera-facing sprite quads, one random frame of an
// effect texture, the queued creature sprites, the target marker, beams and flat quads.
#include <cstring>
#include <vector>

#include "creatures/burning.h"
#include "creatures/monster_data.h"
#include "objects/effect_missiles.h"
#include "objects/effects_frame.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "objects/object_effects.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/frustum.h"
#include "render/image_load.h"
#include "render/sprite_quads.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "render/world_poly.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/view_projection.h"

namespace {

constexpr float kNearestSprite = 256.0f;
constexpr int kBeamTexture = 101;
constexpr int kMarkerTexture = 141;
constexpr int kQueuedSpriteAlpha = 180;
constexpr int kMarkerAlpha = 224;

// The translucent bracket every sprite draw of the effects shares.
void BeginSprites(int blend, int alpha) {
    Card_EnableFog(0);
    Card_SetBlendMode(blend, alpha);
    Card_BeginTranslucent();
}
void EndSprites() {
    Card_EndTranslucent();
    Card_EnableFog(1);
}

// The four corners a + s, b + s, b - s, a - s in camera space.
void BeamCorners(const CardView* view, const float* a, const float* b, const float* s, const float* uv,
                 ClipVertex* out) {
    const float* ends[4] = {a, b, b, a};
    const float signs[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        float w[3];
        for (int k = 0; k < 3; ++k) w[k] = ends[i][k] + signs[i] * s[k];
        float c[3];
        Card_WorldToCamera(view, w, c);
        out[i] = ClipVertex{c[0], c[1], c[2], uv[2 * i], uv[2 * i + 1]};
    }
}

void DrawBeamQuad(const CardView* view, const float* a, const float* b, const float* s, VideoTexture* texture, int red,
                  int green, int blue) {
    const float W = static_cast<float>(texture->width - 1), H = static_cast<float>(texture->height - 1);
    const float uv[8] = {0, 0, 0, H, W, H, W, 0};
    ClipVertex quad[4];
    BeamCorners(view, a, b, s, uv, quad);
    ClipDrawPolygonLit(quad, 4, view, CLIP_INSIDE_FAR, texture, static_cast<float>(red), static_cast<float>(green),
                       static_cast<float>(blue));
}

// The open sprite batch: consecutive sprites of one texture (and, unless the fade rides in the
// vertex alpha, one texture alpha) gathered into one triangle list. Frames of an animation
// packed into a sheet count as one texture: their vertices carry the frame's layer.
struct SpriteRun {
    int depth;
    bool vertexAlpha;
    bool swapped;  // the alpha arguments were turned from the texture factor to the vertex colour
    uint32_t savedArg1, savedArg2;
    bool sheets;                // frames packed into a sheet draw from it
    plat::GfxTexture* texture;  // the run's: a frame's own texture or its animation's sheet
    int alpha;      // of the run gathered
    int lastAlpha;  // of the last sprite
    std::vector<CardVertex> vertices;
    std::vector<CardLayerVertex> layered;  // the run's vertices while it draws from a sheet
};
SpriteRun s_run = {};

void FlushRun() {
    SpriteRun& r = s_run;
    plat::GfxDevice* d = Card_Device();
    if ((r.vertices.empty() && r.layered.empty()) || !d) {
        r.vertices.clear();
        r.layered.clear();
        return;
    }
    if (r.vertexAlpha && !r.swapped) {
        r.savedArg1 = gCardState.alphaArg1;
        r.savedArg2 = gCardState.alphaArg2;
        if (r.savedArg1 == plat::TA_TFACTOR) Card_SetMirroredStage0(plat::TSS_ALPHAARG1, plat::TA_DIFFUSE);
        if (r.savedArg2 == plat::TA_TFACTOR) Card_SetMirroredStage0(plat::TSS_ALPHAARG2, plat::TA_DIFFUSE);
        r.swapped = true;
    }
    Card_BindStage0(r.texture);
    if (!r.layered.empty()) {
        d->SetFVF(kFvfCardLayerVertex);
        gEffectSpriteStats.draws += Card_DrawSpriteTriangles(d, r.layered);
    } else {
        d->SetFVF(kFvfCardVertex);
        gEffectSpriteStats.draws += Card_DrawSpriteTriangles(d, r.vertices);
    }
    r.vertices.clear();
    r.layered.clear();
}

const CardView* SpriteView() { return gEffectView ? gEffectView : &gMainView; }

}  // namespace

EffectSpriteStats gEffectSpriteStats = {};

void EFX_BeginSpriteBatch(bool frameSheets) {
    SpriteRun& r = s_run;
    if (r.depth++ > 0) return;
    r.sheets = frameSheets;
    // The fade rides in the vertex alpha when the alpha stage takes the texture factor and not
    // the vertex colour: then sprites of differing alpha share a draw.
    const uint32_t a1 = gCardState.alphaArg1, a2 = gCardState.alphaArg2;
    r.vertexAlpha = (a1 == plat::TA_TFACTOR || a2 == plat::TA_TFACTOR) && a1 != plat::TA_DIFFUSE &&
                    a2 != plat::TA_DIFFUSE && gCardState.colorOp != plat::TOP_BLENDDIFFUSEALPHA;
    r.swapped = false;
    r.texture = nullptr;
    r.alpha = -1;
    r.lastAlpha = -1;
}

void EFX_EndSpriteBatch() {
    SpriteRun& r = s_run;
    if (r.depth <= 0 || --r.depth > 0) return;
    FlushRun();
    if (r.swapped) {
        Card_SetMirroredStage0(plat::TSS_ALPHAARG1, r.savedArg1);
        Card_SetMirroredStage0(plat::TSS_ALPHAARG2, r.savedArg2);
    }
    // The texture factor is left as drawing the sprites one by one leaves it.
    if (r.lastAlpha >= 0 && r.vertexAlpha) Card_SetTextureAlpha(r.lastAlpha);
}

void DrawSpriteQuad(const float* centre, const float* frameSize, const void* frameTexture, float halfWidth,
                    float halfHeight, const CardView* view, int alpha) {
    if (!gD3DActive || !frameTexture || !view) return;
    if (centre[2] < kNearestSprite || centre[2] > gViewFarDistance) return;
    const float x = centre[0], y = centre[1], z = centre[2];
    const float W = frameSize[0] - 1.0f, H = frameSize[1] - 1.0f;
    const ClipVertex quad[4] = {{x - halfWidth, y + halfHeight, z, 0, 0},
                                {x + halfWidth, y + halfHeight, z, W, 0},
                                {x + halfWidth, y - halfHeight, z, W, H},
                                {x - halfWidth, y - halfHeight, z, 0, H}};
    const auto* texture = static_cast<const VideoTexture*>(frameTexture);
    const bool alone = s_run.depth == 0;
    if (alone) EFX_BeginSpriteBatch();
    SpriteRun& r = s_run;
    plat::GfxTexture* sheet = r.sheets ? texture->sheet : nullptr;
    plat::GfxTexture* drawn = sheet ? sheet : texture->texture;
    if (drawn != r.texture || (!r.vertexAlpha && alpha != r.alpha)) FlushRun();
    r.texture = drawn;
    if (!r.vertexAlpha && alpha != r.alpha) Card_SetTextureAlpha(alpha);
    r.alpha = alpha;
    r.lastAlpha = alpha;
    // Unlit sprites are white; lit ones take the ambient colour and fog, as a clipped
    // triangle does.
    const uint32_t rgb = gCardAmbientLit ? (static_cast<uint32_t>(gCardAmbient[0] & 255) << 16 |
                                            static_cast<uint32_t>(gCardAmbient[1] & 255) << 8 |
                                            static_cast<uint32_t>(gCardAmbient[2] & 255))
                                         : 0xFFFFFFu;
    const uint32_t a = r.vertexAlpha ? static_cast<uint32_t>(alpha) << 24 : 0xFF000000u;
    const size_t first = r.vertices.size();
    const int triangles =
        Card_AppendSpriteQuad(quad, view, CLIP_INSIDE_FAR, texture, a | rgb, gCardAmbientLit != 0, rgb, &r.vertices);
    if (sheet && !sheet->isArray()) {
        // A strip as wide as the frame: the frame's own u, and its rows moved down to the
        // frame's place. Whole rows in a strip of a power of two rows keep v as exact as the
        // sum allows.
        const float rows = static_cast<float>(texture->height), top = static_cast<float>(texture->layer);
        const float toStrip = 1.0f / static_cast<float>(sheet->height());
        for (size_t i = first; i < r.vertices.size(); ++i) r.vertices[i].v = (r.vertices[i].v * rows + top) * toStrip;
    } else if (sheet) {
        // The frame's own texel coordinates, on its layer of the sheet.
        const float layer = static_cast<float>(texture->layer);
        for (size_t i = first; i < r.vertices.size(); ++i) {
            const CardVertex& v = r.vertices[i];
            r.layered.push_back(CardLayerVertex{v.x, v.y, v.z, v.rhw, v.diffuse, v.specular, v.u, v.v, layer});
        }
        r.vertices.resize(first);
    }
    if (triangles > 0) ++gEffectSpriteStats.sprites;
    if (alone) EFX_EndSpriteBatch();
}

void DrawEffectFrame(int texture, int frame, const float* world, const CardView* view, float halfWidth,
                     float halfHeight, int alpha) {
    const AnimTex* tex = EFXCACHE_GetItemData(texture);
    if (!tex || tex->count <= 0 || !view) return;
    const int f = ((frame % tex->count) + tex->count) % tex->count;
    const float size[2] = {static_cast<float>(tex->frames[f].width), static_cast<float>(tex->frames[f].height)};
    float c[3];
    Card_WorldToCamera(view, world, c);
    DrawSpriteQuad(c, size, tex->textures ? &tex->textures[f] : nullptr, halfWidth, halfHeight, view, alpha);
}

void DrawEffectSprite(int texture, const float* position, const CardView* view, float width, float height, int alpha) {
    const AnimTex* tex = EFXCACHE_GetItemData(texture);
    if (!tex || tex->count <= 0 || !view) return;
    BeginSprites(2, alpha);
    DrawEffectFrame(texture, static_cast<int>(Rand_Below(static_cast<uint32_t>(tex->count))), position, view, width,
                    height, alpha);
    EndSprites();
}

void DrawQueuedSprites() {
    const CardView* view = SpriteView();
    BeginSprites(2, kQueuedSpriteAlpha);
    const int count = gQueuedSpriteCount < kQueuedSpritesMax ? gQueuedSpriteCount : kQueuedSpritesMax;
    EFX_BeginSpriteBatch();
    for (int i = 0; i < count; ++i) {
        const QueuedSprite& s = gQueuedSprites[i];
        DrawEffectFrame(s.kind == 0 ? 8 : s.kind, s.variant, s.position, view, s.size, s.size, kQueuedSpriteAlpha);
    }
    EFX_EndSpriteBatch();
    EndSprites();
    gQueuedSpriteCount = 0;
}

void DrawTargetMarker(int row, CardView* view) {
    static float bob = 0.0f;
    static bool rising = true;
    static int frame = 0;
    if (row < 0 || !Monster_RowInTable(row) || !Monster[row].inUse || !view) return;
    const AnimTex* tex = EFXCACHE_GetItemData(kMarkerTexture);
    if (!tex || tex->count <= 0) return;
    bob += (rising ? 512.0f : -512.0f) * gFrameSec;
    if (bob >= 256.0f) bob = 256.0f, rising = false;
    if (bob <= 0.0f) bob = 0.0f, rising = true;
    const MonsterData& m = Monster[row];
    const float half = m.obj ? m.obj->halfHeight : 0.5f * m.height;
    const float at[3] = {m.position[0], m.position[1] + 2.0f * half + 256.0f + bob, m.position[2]};
    // The state reset at the start of the next frame restores fog and the translucent state.
    Card_EnableFog(0);
    Card_SetBlendMode(2, kMarkerAlpha);
    Card_BeginTranslucent();
    frame = (frame + 1) % tex->count;
    DrawEffectFrame(kMarkerTexture, frame, at, view, 128.0f, 128.0f, kMarkerAlpha);
}

void DrawBeam(const CardView* view, const float* start, const float* end, float width, int red, int green, int blue,
              int alpha) {
    if (!view) return;
    float d[3];
    Vec3_SubOut(end, start, d);
    const float L = Vec3_Length(d);
    if (L <= 0.0f) return;
    Vec3_Scale(d, 1.0f / L);
    float e[3];
    Vec3_SubOut(view->position, start, e);
    const float along = Vec3_Dot(e, d);
    for (int k = 0; k < 3; ++k) e[k] -= along * d[k];
    if (e[0] == 0.0f && e[1] == 0.0f && e[2] == 0.0f) return;  // the camera is on the beam's line
    Vec3_Normalize(e);
    float s[3];
    Vec3_Cross(d, e, s);
    Vec3_Scale(s, width);
    const AnimTex* tex = EFXCACHE_GetItemData(kBeamTexture);
    if (!tex || tex->count <= 0 || !tex->textures) return;
    int n = static_cast<int>(L / (width * 128.0f));
    if (n < 1) n = 1;
    float step[3];
    Vec3_ScaleOut(d, step, L / static_cast<float>(n));
    Card_EnableFog(0);
    Card_SetBlendMode(3, alpha);
    Card_BeginTranslucentTexture(tex->textures[0].texture);
    float a[3] = {start[0], start[1], start[2]};
    for (int i = 0; i < n; ++i) {
        float b[3];
        Vec3_AddOut(a, step, b);
        DrawBeamQuad(view, a, b, s, &tex->textures[0], red, green, blue);
        std::memcpy(a, b, sizeof a);
    }
    Card_EndTranslucentTexture();
    Card_EnableFog(1);
}

void DrawFlatQuad(const CardView* view, const float* a, const float* b, const float* side, int red, int green,
                  int blue) {
    const float uv[8] = {};
    ClipVertex quad[4];
    BeamCorners(view, a, b, side, uv, quad);
    ClipDrawPolygonFlat(quad, 4, view, CLIP_INSIDE_FAR, static_cast<float>(red), static_cast<float>(green),
                        static_cast<float>(blue));
}
