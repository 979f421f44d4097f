// Ground sprite drawing: each visible sprite of a queued group becomes a camera-facing quad,
// faded near the far distance, lit by the ground under it and swayed at its top by the grass
// wind. The quads are clipped and projected here and gathered per kind image, so a frame's
// sprites cost one draw per image (two when some are fading) instead of one per triangle.
#include <algorithm>
#include <cmath>
#include <vector>

#include "objects/object_defs.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/frustum.h"
#include "render/image_load.h"
#include "render/sprite_quads.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "shell/environment.h"
#include "world/foliage_buffers.h"
#include "world/sprite_groups.h"
#include "world/terrain_map.h"

SpriteDrawStats gSpriteDrawStats = {};

namespace {

constexpr float kTileSide = 4096.0f;
constexpr float kTileRadius = 2896.3093f;  // half a tile's diagonal
constexpr float kSqrt2 = 1.41421356f;
constexpr int kTurn = 1024;

struct SpriteBatch {
    VideoTexture* texture;
    std::vector<CardVertex> opaque;
    std::vector<CardVertex> faded;
};
std::vector<SpriteBatch> s_batches;

float Sin1024(float a) { return std::sin(a * 6.28318530718f / static_cast<float>(kTurn)); }

// The batch of an image; batches emptied by the last flush are taken again (their storage
// stays from frame to frame).
SpriteBatch& BatchFor(VideoTexture* texture) {
    SpriteBatch* idle = nullptr;
    for (SpriteBatch& b : s_batches) {
        if (b.texture == texture) return b;
        if (!b.texture && !idle) idle = &b;
    }
    if (idle) {
        idle->texture = texture;
        return *idle;
    }
    s_batches.push_back(SpriteBatch{texture, {}, {}});
    return s_batches.back();
}

// The ground's light at the sprite in the world light colour, blended towards the lights'
// blue by the ground's dynamic light.
uint32_t SpriteColour(const float* pos) {
    uint8_t dyn = 0;
    const float light = static_cast<float>(TerrainColourAt(pos, &dyn));
    float rgb[3];
    for (int k = 0; k < 3; ++k) rgb[k] = light * gWorldLightColour[k] / 255.0f;
    const float i = static_cast<float>(dyn) * gDynamicLightFactor;
    if (i > 0) {
        static constexpr float kLit[3] = {81.0f, 91.8f, 191.25f};
        for (int k = 0; k < 3; ++k) rgb[k] = (rgb[k] * (255.0f - i) + kLit[k] * i) / 255.0f;
    }
    uint32_t out = 0;
    for (float c : rgb) out = (out << 8) | static_cast<uint32_t>(std::clamp(static_cast<int>(c), 0, 255));
    return out;
}

}  // namespace

void DrawSpriteGroup(CardView* view, GOBJ* obj) {
    SpriteGroupObj* group = SpriteGroup_Of(obj);
    if (!group || group->count < 1) return;
    const float* first = group->sprites[0].pos;
    const float centre[3] = {std::trunc(first[0] / kTileSide) * kTileSide + kTileSide / 2, first[1],
                             std::trunc(first[2] / kTileSide) * kTileSide + kTileSide / 2};
    if (!Foliage_SphereInView(centre, view, kTileRadius)) return;
    // Billboard axes: the view's right axis laid flat, and straight up.
    float right[3] = {view->matrix[0], 0.0f, view->matrix[2]};
    const float len = std::sqrt(right[0] * right[0] + right[2] * right[2]);
    if (len <= 0) return;
    right[0] /= len;
    right[2] /= len;
    for (int i = 0; i < group->count; ++i) {
        const SpriteRecord& s = group->sprites[i];
        const SpriteKindImage& kind = gSpriteKindImages[s.kind];
        if (!kind.image || kind.image->count < 1 || !kind.image->textures) continue;
        const AnimFrame& frame = kind.image->frames[0];
        if (frame.width <= 0) continue;
        const float hw = s.size * 0.5f;
        const float hh = static_cast<float>(frame.height / frame.width) * s.size * 0.5f;
        if (!Foliage_SphereInView(s.pos, view, std::max(hw, hh) * kSqrt2)) continue;
        const int fade = Foliage_DistanceFade(s.pos, view);
        if (fade >= 255) continue;
        const uint32_t rgb = SpriteColour(s.pos);
        // Sway: a phase from the sprite's place, so neighbours move a little apart.
        const int k = static_cast<int>((s.pos[0] + s.pos[2]) / 12.0f) % kTurn;
        const float m = static_cast<float>(k) + gGrassWind.swayPhase;
        const float sx = Sin1024(m) * gGrassWind.amplitude * kind.second;
        const float sy = Sin1024(m + 768.0f) * gGrassWind.amplitude * 1.5f * kind.second;
        const float corner[4][2] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
        const float w1 = static_cast<float>(frame.width - 1), h1 = static_cast<float>(frame.height - 1);
        float texel[4][2] = {{0, 0}, {w1, 0}, {w1, h1}, {0, h1}};
        if (i & 1)
            for (auto& t : texel) t[0] = w1 - t[0];
        ClipVertex quad[4];
        for (int c = 0; c < 4; ++c) {
            const float world[3] = {s.pos[0] + corner[c][0] * right[0], s.pos[1] + corner[c][1],
                                    s.pos[2] + corner[c][0] * right[2]};
            float cam[3];
            Card_WorldToCamera(view, world, cam);
            if (c < 2) {
                cam[0] += sx;
                cam[2] += sy;
            }
            quad[c] = ClipVertex{cam[0], cam[1], cam[2], texel[c][0], texel[c][1]};
        }
        VideoTexture* tex = &kind.image->textures[0];
        SpriteBatch& batch = BatchFor(tex);
        Card_AppendSpriteQuad(quad, view, CLIP_INSIDE_FAR, tex, static_cast<uint32_t>(255 - fade) << 24 | rgb, true,
                              rgb, fade > 0 ? &batch.faded : &batch.opaque);
        ++gSpriteDrawStats.sprites;
        if (fade > 0) ++gSpriteDrawStats.faded;
    }
}

void SpriteGroup_FlushBatch() {
    plat::GfxDevice* d = Card_Device();
    bool any = false;
    for (const SpriteBatch& b : s_batches) any = any || !b.opaque.empty() || !b.faded.empty();
    if (d && any) {
        Card_SetTwoSided(1);
        d->SetFVF(kFvfCardVertex);
        for (const SpriteBatch& b : s_batches) {
            if (!b.texture || (b.opaque.empty() && b.faded.empty())) continue;
            Card_BindStage0(b.texture->texture);
            if (!b.opaque.empty()) {
                Card_SetAlphaTestMode(1, 0);
                Card_SetTextureAlpha(255);
                gSpriteDrawStats.draws += Card_DrawSpriteTriangles(d, b.opaque);
            }
            if (!b.faded.empty()) {
                // Blended: each vertex's alpha carries its sprite's fade. The blend factors go
                // to the device itself, whatever an earlier pass left there behind the mirror.
                Card_SetAlphaTestMode(1, 1);
                Card_SetMirroredStage0(plat::TSS_ALPHAARG2, plat::TA_DIFFUSE);
                d->SetRenderState(plat::RS_SRCBLEND, plat::BLEND_SRCALPHA);
                d->SetRenderState(plat::RS_DESTBLEND, plat::BLEND_INVSRCALPHA);
                gSpriteDrawStats.draws += Card_DrawSpriteTriangles(d, b.faded);
            }
        }
        Card_SetTwoSided(0);
    }
    for (SpriteBatch& b : s_batches) {
        b.texture = nullptr;
        b.opaque.clear();
        b.faded.clear();
    }
}
