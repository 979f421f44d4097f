// The lightning effects over the engine's lightning object: the settings each type hands
// the engine, the bolt kept on its end points and clipped by the world and by bodies, the
// bursts at the struck end, the spell the bolt holds on its victim, and the triangles the
// engine builds drawn in screen space.
#include "objects/storm_spells.h"

#include <cstring>

#include "creatures/lasting_spells.h"
#include "creatures/monster_data.h"
#include "engine/fx_bridge.h"
#include "engine/ge_lightning_fx.h"
#include "net/net_state.h"
#include "objects/effect_factory.h"
#include "objects/effect_missiles.h"
#include "objects/effects.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "objects/model_trace.h"
#include "objects/particles.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "render/world_poly.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/status_message.h"
#include "shell/view_projection.h"
#include "world/bsp.h"
#include "world/terrain_map.h"
#include "world/world_memory.h"
#include "world/world_trace.h"

int32_t gLightningViewSet = 0;

namespace {

constexpr float kRaise = 32.0f;  // the bolt leaves the effect point this far up
constexpr int32_t kLightningLifeMs = 2400;
constexpr int32_t kBurstDelayMs = 350;  // the end bursts and the spell start after this
constexpr int kLightningDrawTexture = 12;
constexpr float kBodyRadius = 128.0f;

struct LightningLook {
    int texture;  // emitter texture of the end bursts
    uint8_t colours[3][4];
};

const LightningLook& LookOf(int type) {
    static const LightningLook k92 = {126, {{32, 0, 160, 255}, {16, 0, 96, 128}, {32, 0, 160, 255}}};
    static const LightningLook k93 = {115, {{160, 120, 0, 255}, {96, 80, 0, 128}, {160, 120, 0, 255}}};
    static const LightningLook k137 = {95, {{0, 24, 160, 255}, {0, 24, 96, 128}, {0, 24, 160, 255}}};
    return type == 92 ? k92 : type == 93 ? k93 : k137;
}

void RaisedStart(const EffectRecord* e, float* out) {
    out[0] = e->position[0];
    out[1] = e->position[1] + kRaise;
    out[2] = e->position[2];
}

bool StartEngineEffect(EffectRecord* e) {
    const LightningLook& look = LookOf(e->type);
    LightningParams p;
    std::memset(&p, 0, sizeof p);
    std::strncpy(p.texture, kLightningTextureName, sizeof p.texture - 1);
    e->lifeMs = kLightningLifeMs;
    EFX_TrackEndpoints(e);
    RaisedStart(e, p.start);
    for (int i = 0; i < 3; ++i) p.end[i] = e->direction[i];
    std::memcpy(p.startColour, look.colours[0], 4);
    std::memcpy(p.endColour, look.colours[1], 4);
    std::memcpy(p.coreColour, look.colours[2], 4);
    p.widthScale = 1.0f;
    p.jitterScale = 0.2f;
    p.fadeIn = 0.3f;
    p.hold = 2.0f;
    p.fadeOut = 0.1f;
    p.scrollScale = 1.5f;
    p.lengthScale = 0.5f;
    p.restrikeInterval = 0.19f;
    e->fxHandle = cpp_fx_AddEffect(0, kLightningParamAll, &p);
    if (e->fxHandle != -1) return true;
    ShowStatusMessage("cpp_fx_AddEffect() FAILURE!");
    e->state = 2;
    return false;
}

// The end bursts, made once, stand at the end point facing the start.
void PlaceBursts(EffectRecord* e, const float* from, const float* end) {
    float back[3];
    for (int i = 0; i < 3; ++i) back[i] = from[i] - end[i];
    if (!e->emitter) {
        const int t = LookOf(e->type).texture;
        e->emitter = CreateEmitter(80, end, back, t, t, t, 2.0f, 0);
        e->emitter2 = CreateEmitter(81, end, back, t, t, t, 3.0f, 0);
    }
    SetEmitterById(e->emitter, EMITOP_MOVE | EMITOP_DIRECTION, end, back);
    SetEmitterById(e->emitter2, EMITOP_MOVE | EMITOP_DIRECTION, end, back);
}

}  // namespace

void Lightning_Update(EffectRecord* e) {
    if (e->phase != 0) return;
    if (e->fxHandle == -1 && !StartEngineEffect(e)) return;

    int row = EFX_TrackEndpoints(e);
    float start[3];
    RaisedStart(e, start);
    float* end = e->direction;
    if (gWorldGrid) TraceWorld(gWorldGrid, start, end, 0, 0, 0);
    const int32_t struck = TraceObjectModels(e->ownerTag, start, end, kBodyRadius, TRACEOBJ_NO_MARKED);
    const int struckRow = ObjTag_ToRow(struck);
    if (struckRow >= 0 && Net_HasWorldAuthority()) row = struckRow;
    const float points[6] = {start[0], start[1], start[2], end[0], end[1], end[2]};
    cpp_fx_SetEffectParams(e->fxHandle, kLightningParamEndpoints, points);

    e->elapsedMs += gFrameMs;
    if (e->elapsedMs > kBurstDelayMs) {
        PlaceBursts(e, start, end);
        if (row >= 0 && e->spellId != -1 && Net_HasWorldAuthority())
            StartLastingSpell(e->spellId, e->ownerTag, OBJTAG_MONSTER + row, end, 0.0f, 0.0f);
    }

    if (cpp_fx_IsEffectDone(e->fxHandle)) {
        SetEmitterById(e->emitter, EMITOP_STOP, nullptr, nullptr);
        SetEmitterById(e->emitter2, EMITOP_STOP, nullptr, nullptr);
        cpp_fx_RemoveEffect(e->fxHandle);
        e->fxHandle = -1;
        e->state = 2;
    }
}

namespace {

// Fetches one part's triangles into the record's buffer, growing it to what the part needs;
// the number of triangles (0: nothing to draw) and the stride in words.
int FetchPart(EffectRecord* e, int part, uint32_t* stride) {
    uint32_t words = 0, format = 0;
    cpp_fx_GetTriangleGeometryFVF(e->fxHandle, part, nullptr, &words, stride, &format);
    if (words == 0) return 0;
    // `count` keeps the words the buffer holds: every part must fit, not only the first.
    if (!e->fxBuffer || static_cast<uint32_t>(e->count) < words) {
        FreeBlock(e->fxBuffer);
        e->fxBuffer = Z4Malloc(words * sizeof(uint32_t));
        e->count = static_cast<int32_t>(words);
    }
    return cpp_fx_GetTriangleGeometryFVF(e->fxHandle, part, static_cast<uint32_t*>(e->fxBuffer), &words, stride,
                                         &format, static_cast<uint32_t>(e->count));
}

}  // namespace

void Lightning_Draw(EffectRecord* e, const CardView* view) {
    if (e->fxHandle == -1) return;
    if (!gLightningViewSet) {
        gLightningViewSet = 1;
        float axes[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < 3; ++i) axes[r][i] = view->matrix[r * 3 + i];
            Vec3_NormalizeSafe(axes[r]);
        }
        // Rows of the camera matrix: 0 right, 1 up, 2 forward.
        cpp_fx_SetFrameView(gFrameSec, view->position, axes[2], axes[1], axes[0], view->zoom, 0.0f, gViewFarDistance,
                            static_cast<float>(view->w), static_cast<float>(view->h));
    }
    const AnimTex* texture = EFXCACHE_GetItemData(kLightningDrawTexture);
    cpp_fx_UpdateEffect(e->fxHandle);
    Card_SetEffectBlend(1);
    const EffectSettings* info = cpp_fx_GetEffectInfo(e->fxHandle);
    VideoTexture* frameTexture = texture && texture->count > 0 && texture->textures ? &texture->textures[0] : nullptr;
    if (info && frameTexture) {
        for (int part = 0; part < info->count && part < kEffectTextureSlots; ++part) {
            uint32_t stride = 0;
            const int triangles = FetchPart(e, part, &stride);
            if (triangles <= 0 || stride < 6) continue;
            if (info->slots[part].slot == 0)
                Card_SetEffectBlend(2);
            else if (info->slots[part].slot == 1)
                Card_SetEffectBlend(3);
            const uint32_t* v = static_cast<const uint32_t*>(e->fxBuffer);
            for (int t = 0; t < triangles; ++t) {
                float points[3][3], uvs[3][2];
                uint32_t colours[3];
                for (int k = 0; k < 3; ++k, v += stride) {
                    float world[3];
                    std::memcpy(world, v, sizeof world);
                    ProjectToScreenClamped(view, world, points[k]);
                    colours[k] = v[3];
                    std::memcpy(uvs[k], v + 4, sizeof uvs[k]);
                }
                Card_DrawTexturedTriangle(points, uvs, colours, frameTexture);
            }
        }
    }
    Card_SetEffectBlend(0);
}

void Effect_FreeOwnedVisuals(EffectRecord* e) {
    if (e->fxHandle != -1 && (e->type == 92 || e->type == 93 || e->type == 137)) cpp_fx_RemoveEffect(e->fxHandle);
    e->fxHandle = -1;
    FreeBlock(e->fxBuffer);
    e->fxBuffer = nullptr;
    if (e->type == 30) EFXModel_Free(e->model);  // the vines' model is their own
    e->model = nullptr;
}
