// Flat rings: the rings that rise from the ground under a creature while its spell holds,
// and the novas that spread out from a spot. The record's work block holds three rings:
// phase, height and fade for the ground rings, radius, speed and fade for the novas.
#include <algorithm>

#include "creatures/monster_data.h"
#include "objects/aura_local.h"
#include "objects/effect_missiles.h"
#include "objects/effects.h"
#include "objects/efx_cache.h"
#include "render/card_state.h"
#include "render/view.h"
#include "shell/frame_clock.h"

namespace {

constexpr float kRingFrameMs = 62.5f;                    // 16 frames a second
constexpr float kRingTurn = 64.0f;                       // yaw per second
constexpr float kRingRise = 256.0f;                      // height of one ring phase
constexpr int kMaxRing = 2;                              // rings 0..2
constexpr int kRingTextures[] = {1, 2, 16, 17, 18, 19};  // types 50..55

// The last ring starts at 150 ms and grows for 3000, so 3150 ms is when it is done.
constexpr int kNovaLifeMs = 3150;
constexpr float kNovaStartRadius = 512.0f;
constexpr int kNovaRingDelayMs = 75;  // between the rings of a nova
constexpr int kNovaSpellMs = 250;
constexpr int kNovaGrowMs = 3000;
constexpr float kNovaPull = 320.0f;
constexpr float kNovaRingTurn = 341.33f;

int NovaTexture(int type) {
    switch (type) {
        case 27:
            return 5;
        case 28:
            return 6;
        case 29:
            return 7;
        default:
            return 4;  // 20, 26
    }
}

float NovaSpeed(int type) { return type == 20 ? 12288.0f : type == 28 ? 16384.0f : 32768.0f; }

}  // namespace

// Each ring keeps its phase in a, world height in b and fade in c, where 0 is fully shown and 255
// gone. Phases advance first, then fade and height are worked out from them, and the closing fade
// is added last; since c is recomputed on each update, that addition does not pile up. The type
// must be 50..55, because it indexes kRingTextures.
void EFX_UpdateGroundRings(EffectRecord* e) {
    e->elapsedMs += gFrameMs;
    if (e->elapsedMs >= kRingFrameMs) {
        e->elapsedMs = 0;
        const int frames = EFX_TextureFrames(kRingTextures[e->type - 50]);
        e->frame = frames > 0 ? (e->frame + 1) % frames : 0;
    }
    if (e->phase == 1) e->state = 2;
    if (e->phase >= 1) return;

    bool held = false;
    if (const MonsterData* m = EFX_CreatureInUse(e->targetTag)) {
        float angles[3];
        EFX_GetAttachPoint(e->targetTag, e->targetAttach, e->position, angles);
        e->position[1] = m->position[1] + 128.0f;
        float yaw = e->direction[1] + kRingTurn * gFrameSec;
        while (yaw >= 1024.0f) yaw -= 1024.0f;
        e->direction[0] = 0.0f;
        e->direction[1] = yaw;
        e->direction[2] = 0.0f;
        held = (e->type != 50 || (m->conditionMask & 0x200)) && m->lifeState < 3;
    }
    // While held, life is topped up to 10 s; once the hold ends it is cut to 2 s, the length of
    // the closing fade below.
    if (held)
        e->lifeMs = 10000;
    else if (e->lifeMs > 2000)
        e->lifeMs = 2000;

    EffectWork& r = e->work;
    for (int i = 0; i <= e->count && i <= kMaxRing; ++i) r.a[i] += gFrameSec;
    // Ring 0 restarts about once a second, and a restart brings in the next ring at phase 0 or
    // just under until three are in use.
    if (r.a[0] > 1.0f) {
        r.a[0] -= 1.0f;
        if (e->count < kMaxRing) {
            ++e->count;
            r.a[e->count] = r.a[0] - gFrameSec;
        }
    }
    for (int i = 0; i <= e->count && i <= kMaxRing; ++i) {
        const float p = r.a[i];
        float fade;
        // Ring 0 fades in from 255 to 0 over the first quarter of its phase, then climbs from
        // about 5 to 85 at phase 1, which is where ring 1 starts.
        if (i > 0)
            fade = std::min(255.0f, i * 85.0f + p * 85.0f);
        else if (p >= 0.25f)
            fade = std::min(255.0f, p * 106.25f - 21.25f);
        else
            fade = std::max(0.0f, 255.0f - p * 1020.0f);
        r.c[i] = static_cast<uint16_t>(std::max(0.0f, fade));
        r.b[i] = e->position[1] + kRingRise * (static_cast<float>(i) + p);
    }
    e->lifeMs -= gFrameMs;
    if (e->lifeMs <= 0) e->phase = 1;
    // Adds 0 at 2000 ms, 127.5 at 1000 and 255 at 0, so every ring is gone as life ends.
    if (e->lifeMs < 2000)
        for (int i = 0; i <= e->count && i <= kMaxRing; ++i)
            r.c[i] = static_cast<uint16_t>(std::min(255.0f, r.c[i] + std::max(0.0f, 255.0f - e->lifeMs * 0.1275f)));
}

void EFX_DrawGroundRings(EffectRecord* e, const CardView* view) {
    const AnimTex* texture = EFXCACHE_GetItemData(kRingTextures[e->type - 50]);
    if (!texture) return;
    const int frames = EFX_TextureFrames(kRingTextures[e->type - 50]);
    EffectWork& r = e->work;
    Card_EnableFog(0);
    Card_SetBlendMode(2, 255);
    Card_BeginTranslucent();
    for (int i = 0; i <= e->count && i <= kMaxRing; ++i) {
        Card_SetTextureAlpha(255 - r.c[i]);
        const float at[3] = {e->position[0], r.b[i], e->position[2]};
        DrawEffectQuad(texture, at, e->direction, frames > 0 ? (i + e->frame) % frames : 0, view, e->scale, e->scale,
                       r.c[i], 0.0f);
    }
    Card_EndTranslucent();
    Card_EnableFog(1);
}

void EFX_UpdateNova(EffectRecord* e) {
    if (e->phase == 1) e->state = 2;
    if (e->phase >= 1) return;
    EffectWork& r = e->work;
    if (e->lifeMs == -1) {
        e->lifeMs = kNovaLifeMs;
        e->count = 0;
        for (int i = 0; i <= kMaxRing; ++i) {
            r.a[i] = kNovaStartRadius;
            r.b[i] = NovaSpeed(e->type);
            r.c[i] = 0;
        }
    }
    e->elapsedMs += gFrameMs;
    // State 1 lets UpdateEffects apply the carried spell while the rings are still spreading.
    if (e->elapsedMs > kNovaSpellMs) e->state = 1;
    // Ring 1 is due at 75 ms and ring 2 at 150; count grows by at most one an update, so after a
    // slow frame they come in over several.
    const int inUse = std::min(e->elapsedMs / kNovaRingDelayMs, e->type == 20 ? 1 : kMaxRing);
    if (e->count < inUse) ++e->count;
    e->lifeMs -= gFrameMs;
    if (e->lifeMs <= 0) e->phase = 1;
    for (int i = 0; i <= e->count && i <= kMaxRing; ++i) {
        const int age = e->elapsedMs - kNovaRingDelayMs * i;
        if (age > kNovaGrowMs) {
            r.a[i] = 0.0f;
            continue;
        }
        const float t = gFrameSec * r.b[i];
        r.a[i] += t;
        // Speed falls by three times the distance covered, so the spread nears a third of the
        // starting speed: type 20 starts at 512 and tends to 512 + 12288 / 3 = 4608.
        r.b[i] -= 3.0f * t;
        // Fully shown for the first second, then fading out by 3000 ms; at 2000 ms fade is 127.
        // Type 20 starts half faded at 128 instead and also ends at 255.
        int fade = age > 1000 ? (age - 1000) * 255 / 2000 : 0;
        if (e->type == 20) fade = std::min(255, fade / 2 + 128);
        r.c[i] = static_cast<uint16_t>(std::clamp(fade, 0, 255));
    }
}

void EFX_DrawNova(EffectRecord* e, const CardView* view) {
    const AnimTex* texture = EFXCACHE_GetItemData(NovaTexture(e->type));
    if (!texture) return;
    EffectWork& r = e->work;
    const int last = e->type == 20 ? 0 : std::min(e->count, kMaxRing);
    Card_EnableFog(0);
    Card_SetBlendMode(2, 255);
    Card_BeginTranslucent();
    for (int i = 0; i <= last; ++i) {
        if (r.a[i] <= 0.0f) continue;
        Card_SetTextureAlpha(255 - r.c[i]);
        const float y = e->type == 20 ? e->position[1] + 128.0f : e->position[1] - 512.0f + 256.0f * i;
        const float at[3] = {e->position[0], y, e->position[2]};
        // A third of a 1024-unit turn between rings keeps their textures from lining up.
        const float angles[3] = {e->direction[0], e->direction[1] + i * kNovaRingTurn, e->direction[2]};
        DrawEffectQuad(texture, at, angles, 0, view, r.a[i], r.a[i], 255 - r.c[i], kNovaPull);
    }
    Card_EndTranslucent();
    Card_EnableFog(1);
}
