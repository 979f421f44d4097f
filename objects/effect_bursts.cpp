// Short effects on a spot: explosion sprites, light flashes, the horn, and the effects that
// only start particle emitters (bursts, sprays, puffs, clouds, the circling pillar, the smoke
// column and the vortex).
#include <algorithm>
#include <cmath>

#include "creatures/monster_data.h"
#include "objects/aura_local.h"
#include "objects/effect_missiles.h"
#include "objects/effects.h"
#include "objects/efx_cache.h"
#include "objects/particles.h"
#include "objects/storm_spells.h"
#include "render/card_state.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"

namespace {

constexpr int kExplosionFrameMs = 62;
constexpr int32_t kFlashMs = 1350;
constexpr float kHornFrameMs = 62.5f;
// The horn's frame field counts steps through this list, not sprite frames: steps 0 to 5 show
// frames 0, 1, 0, 2, 3, 2 and then repeat.
constexpr int kHornFrames[6] = {0, 1, 0, 2, 3, 2};
constexpr int32_t kHornFadeMs = 2000;
constexpr float kBurstScale = 0.75f;
const float kZero[3] = {0.0f, 0.0f, 0.0f};

// Update and draw both choose the texture here, so the frame count that limits the index belongs
// to the texture drawn.
int ExplosionTexture(int type) { return type == 103 ? 100 : 99; }

// Draws frame `frame` of an effect texture as a camera-facing sprite in the usual bracket.
void DrawSprite(int textureId, int frame, const float* position, const CardView* view, float halfWidth,
                float halfHeight, int alpha) {
    const AnimTex* texture = EFXCACHE_GetItemData(textureId);
    // Leaves before any render state changes, so the fog and translucent bracket below is either
    // run whole or not at all.
    if (!texture) return;
    Card_EnableFog(0);
    Card_SetBlendMode(2, alpha);
    Card_BeginTranslucent();
    float camera[3];
    Card_WorldToCamera(view, position, camera);
    EFX_DrawTextureFrame(texture, frame, camera, halfWidth, halfHeight, view, alpha);
    Card_EndTranslucent();
    Card_EnableFog(1);
}

// One-shot emitters: made on the first update, the record ends on the next.
bool OneShot(EffectRecord* e) {
    // State 2 marks the record as finished. Phase goes from 0 to 1 on the first call, the only one
    // to return true, so the record must start with phase 0.
    if (e->phase == 1) e->state = 2;
    if (e->phase >= 1) return false;
    e->phase = 1;
    return true;
}

int32_t Emit(int preset, const float* at, const float* direction, int t0, int t1, int t2, float scale) {
    return CreateEmitter(preset, at, direction, t0, t1, t2, scale, 0);
}

void Stop(int32_t id) { SetEmitterById(id, EMITOP_STOP, nullptr, nullptr); }

// Unit vector of a heading and a pitch (1024ths of a turn).
void DirectionOf(float yaw, float pitch, float* out) {
    // Yaw 0 points along +z and yaw 256, a quarter turn, along +x. A positive pitch tilts towards
    // negative y: pitch 64 is 22.5 degrees and gives y of about -0.38.
    const float a = yaw * (6.2831853f / 1024.0f), p = pitch * (6.2831853f / 1024.0f);
    out[0] = std::sin(a) * std::cos(p);
    out[1] = -std::sin(p);
    out[2] = std::cos(a) * std::cos(p);
}

}  // namespace

void EFX_UpdateExplosion(EffectRecord* e) {
    const int frames = EFX_TextureFrames(ExplosionTexture(e->type));
    // A texture without frames ends the effect here, which also keeps the division below from
    // having a zero divisor.
    if (frames <= 0) {
        e->state = 2;
        return;
    }
    e->elapsedMs += gFrameMs;
    // Progress from 0 to 1, from the whole time played: full frames at 62 ms each plus the
    // remainder. With 10 frames, frame 3 and 31 ms give 217 / 620 = 0.35.
    e->distance = std::min(1.0f, static_cast<float>(e->elapsedMs + e->frame * kExplosionFrameMs) /
                                     static_cast<float>(frames * kExplosionFrameMs));
    // A long update can pass several frames: 130 ms from frame 0 leaves frame 2 with 6 ms over.
    // Past the end, the index is held on the last frame so that a draw still finds a valid one.
    while (e->elapsedMs > kExplosionFrameMs - 1) {
        e->elapsedMs -= kExplosionFrameMs;
        if (++e->frame >= frames) {
            e->elapsedMs = 0;
            e->frame = frames - 1;
            e->state = 2;
            break;
        }
    }
}

void EFX_DrawExplosion(EffectRecord* e, const CardView* view) {
    const float half = e->scale * 1024.0f;
    DrawSprite(ExplosionTexture(e->type), e->frame, e->position, view, half, half, 255);
}

void EFX_UpdateFlash(EffectRecord* e) {
    // Distance serves as the countdown in milliseconds. The first update only loads it with 1350;
    // time is taken off from the second one on.
    if (e->phase == 0) {
        e->distance = static_cast<float>(kFlashMs);
        e->phase = 1;
        return;
    }
    if (e->distance - gFrameMs > 0.0f) {
        e->distance -= gFrameMs;
    } else {
        e->distance = 0.0f;
        e->state = 2;
    }
}

void EFX_UpdateHorn(EffectRecord* e) {
    e->elapsedMs += gFrameMs;
    if (e->elapsedMs >= kHornFrameMs) {
        // The excess time is dropped, so the horn moves on by at most one step per update, however
        // long the frame was.
        e->elapsedMs = 0;
        e->frame = (e->frame + 1) % 6;
    }
    e->lifeMs -= gFrameMs;
    if (e->lifeMs > 0) return;
    // The life field is used twice: when the given life runs out it is reloaded with the 2000 ms
    // fade, and only when that has passed does the record end.
    if (e->phase == 0) {
        e->lifeMs = kHornFadeMs;
        e->phase = 1;
    } else {
        e->state = 2;
    }
}

void EFX_DrawHorn(EffectRecord* e, const CardView* view) {
    // Opaque until the fade, then in proportion to the life left: 1000 ms gives 1000 * 255 / 2000
    // = 127. The clamp keeps alpha at 1 or more.
    const int alpha = e->phase == 0 ? 255 : std::clamp(e->lifeMs * 255 / kHornFadeMs, 1, 255);
    DrawSprite(125, kHornFrames[e->frame % 6], e->position, view, 1024.0f, 512.0f, alpha);
}

void EFX_UpdateBurst(EffectRecord* e) {
    // Must come before OneShot, which raises the phase; in this order the endpoints are tracked
    // once, just before the emitters are placed.
    if (e->type == 21 && e->phase == 0) EFX_TrackEndpoints(e);
    if (!OneShot(e)) return;
    e->scale = kBurstScale;
    const float* at = e->position;
    switch (e->type) {
        case 68:
            Emit(77, at, kZero, 11, 10, -1, kBurstScale);
            Emit(78, at, kZero, 9, 10, -1, kBurstScale);
            return;
        case 95:
        case 96:
        case 118:
        case 122:
        case 125: {
            const int texture = e->type == 95    ? 30
                                : e->type == 96  ? 115
                                : e->type == 118 ? 116
                                : e->type == 122 ? 110
                                                 : 126;
            Emit(43, at, kZero, texture, -1, -1, kBurstScale);
            Emit(45, at, kZero, texture, -1, -1, kBurstScale);
            return;
        }
        default:  // 21, 114
            Emit(43, at, kZero, 95, -1, -1, kBurstScale);
            Emit(45, at, kZero, 95, -1, -1, kBurstScale);
            return;
    }
}

void EFX_UpdatePuff(EffectRecord* e) {
    if (!OneShot(e)) return;
    if (e->type == 109) {
        Emit(39, e->position, kZero, 108, -1, -1, 1.0f);
        Emit(44, e->position, kZero, 109, -1, -1, 1.0f);
    } else {
        Emit(40, e->position, kZero, 107, -1, -1, 1.0f);
    }
    e->direction[0] = e->direction[1] = e->direction[2] = 0.0f;
}

void EFX_UpdateCloud(EffectRecord* e) {
    if (!OneShot(e)) return;
    if (e->type == 113)
        Emit(49, e->position, kZero, 109, -1, -1, e->scale);
    else
        Emit(72, e->position, kZero, 137, -1, -1, e->scale);
}

void EFX_UpdateSpray(EffectRecord* e) {
    const MonsterData* target = EFX_CreatureInUse(e->targetTag);
    if (e->phase == 0) {
        e->phase = 1;
        // The reversed direction has to be saved first, because the next line reuses the direction
        // field for the offset from the target to the spray's spot.
        float reversed[3] = {-e->direction[0], -e->direction[1], -e->direction[2]};
        for (int i = 0; i < 3; ++i) e->direction[i] = target ? e->position[i] - target->position[i] : 0.0f;
        Vec3_NormalizeSafe(reversed);
        // Scatters x and z by -1.00 to 0.99 each, while y is cut to a tenth and shifted by only
        // -0.125 to 0.115, so the spray stays mostly level. The second normalising restores unit
        // length.
        reversed[0] += static_cast<float>(Rand_Below(200)) * 0.01f - 1.0f;
        reversed[2] += static_cast<float>(Rand_Below(200)) * 0.01f - 1.0f;
        reversed[1] = reversed[1] * 0.1f + static_cast<float>(Rand_Below(25)) * 0.01f - 0.125f;
        Vec3_NormalizeSafe(reversed);
        // The preset table is shared, so these values stay in it after this spray. They are
        // written before the emitter of preset 11 is made: speed 768 to 1535, emit time 0.20 to
        // 0.49 seconds.
        EmitterPreset& preset = gEmitterPresets[11];
        for (int i = 0; i < 3; ++i) preset.direction[i] = reversed[i];
        preset.speedBase = 768.0f + static_cast<float>(Rand_Below(768));
        preset.emitTime = 0.2f + static_cast<float>(Rand_Below(30)) * 0.01f;
        const int texture = e->type == 107 ? 102 : e->type == 108 ? 130 : 113;
        e->emitter = Emit(11, e->position, reversed, texture, -1, -1, 1.0f);
        e->emitter2 = Emit(47, e->position, reversed, texture, -1, -1, 1.0f);
        return;
    }
    float at[3];
    // Keeps the spray at its first offset from a moving target; without a target in use it falls
    // back to the record's own position.
    for (int i = 0; i < 3; ++i) at[i] = target ? target->position[i] + e->direction[i] : e->position[i];
    bool active = false;
    for (int32_t id : {e->emitter, e->emitter2}) {
        if (!IsEmitterActive(id)) continue;
        active = true;
        SetEmitterById(id, EMITOP_MOVE, at, nullptr);
    }
    // Life is not counted here: the record lasts until neither emitter is active.
    if (!active) e->state = 2;
}

void EFX_UpdatePillar(EffectRecord* e) {
    if (e->phase == 1) e->state = 2;
    if (e->phase >= 1) return;
    e->lifeMs -= gFrameMs;
    e->elapsedMs += gFrameMs;
    if (e->elapsedMs > 32) {
        // Subtracting 33 keeps the remainder, but the frame count rises by at most one per update.
        e->elapsedMs -= 33;
        ++e->frame;
    }
    e->speed = 1536.0f;
    float& spin = e->extra[1][0];
    // 1536 units a second is one and a half turns, as 1024 units make a full one; fmod keeps the
    // angle below a turn. The angle is kept in extra[1][0] and the circling point in extra[0].
    spin = std::fmod(spin + gFrameSec * 1536.0f, 1024.0f);
    float* circling = e->extra[0];
    PointAtHeading(e->position, circling, spin, 1024.0f, 0.0f);
    circling[1] = e->position[1];
    const float up[3] = {0.0f, 1.0f, 0.0f}, down[3] = {0.0f, -1.0f, 0.0f};
    const float top[3] = {circling[0], circling[1] + 6144.0f, circling[2]};
    // An id of 0 means not yet made. One emitter points up from the circling point, the other down
    // from 6144 above it, and both are moved along on each update until the life runs out.
    if (!e->emitter) e->emitter = Emit(36, circling, up, 95, -1, -1, 1.0f);
    if (!e->emitter2) e->emitter2 = Emit(37, top, down, 95, -1, -1, 1.0f);
    SetEmitterById(e->emitter, EMITOP_MOVE, circling, nullptr);
    SetEmitterById(e->emitter2, EMITOP_MOVE, top, nullptr);
    if (e->lifeMs > 0) return;
    // Phase 1 is set before the closing effects start, so they start once and the next update only
    // ends the record.
    e->phase = 1;
    Stop(e->emitter);
    Stop(e->emitter2);
    const float above[3] = {e->position[0], e->position[1] + 2048.0f, e->position[2]};
    static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    SPELLEFF_Start(nullptr, 116, above, kIdentity, above, 0, 0, -1, 0, 0);
    Emit(62, e->position, kZero, 95, 95, 95, 2.0f);
    Emit(63, e->position, kZero, 95, 95, 95, 3.0f);
}

void EFX_UpdateSmokeColumn(EffectRecord* e) {
    if (e->phase == 1) e->state = 2;
    if (e->phase >= 1) return;
    // Made before the life is checked, so there is an emitter to stop even if the life runs out on
    // the first update.
    if (!e->emitter) e->emitter = Emit(66, e->position, kZero, 128, -1, -1, e->scale);
    e->lifeMs -= gFrameMs;
    if (e->lifeMs > 0) return;
    e->phase = 1;
    Stop(e->emitter);
}

void EFX_UpdateVortex(EffectRecord* e) {
    if (e->phase >= 1) {
        e->state = 2;
        // The emitter is stopped here, one update after the life ran out; the update that sets
        // phase 1 still turns and moves it.
        Stop(e->emitter);
        return;
    }
    e->lifeMs -= gFrameMs;
    // Follows a point at 0.9 of the owner's height; once the owner is no longer in use, the vortex
    // stays at the last position.
    if (const MonsterData* owner = EFX_CreatureInUse(e->ownerTag)) {
        for (int i = 0; i < 3; ++i) e->position[i] = owner->position[i];
        e->position[1] += 0.9f * owner->height;
    }
    if (e->lifeMs <= 0) e->phase = 1;
    float& yaw = e->extra[1][0];
    float& pitch = e->extra[1][1];
    float spin[3];
    if (!e->emitter) {
        // Starts at a random heading, and the preset gets that direction before the emitter is
        // made from it.
        yaw = static_cast<float>(Rand_Below(1024));
        pitch = 0.0f;
        e->value1 = 1.0f;
        DirectionOf(yaw, pitch, spin);
        for (int i = 0; i < 3; ++i) gEmitterPresets[54].direction[i] = spin[i];
        e->emitter = Emit(54, e->position, spin, 108, -1, -1, 1.0f);
    }
    yaw = std::fmod(yaw + 1536.0f * gFrameSec, 1024.0f);
    // The sign of value1 gives the way the pitch moves. It swings between -64 and 64 at 256 units
    // a second, so one sweep takes half a second, and the clamps turn it round at each end.
    pitch += (e->value1 < 0.0f ? -256.0f : 256.0f) * gFrameSec;
    if (pitch >= 64.0f) pitch = 64.0f, e->value1 = -1.0f;
    if (pitch <= -64.0f) pitch = -64.0f, e->value1 = 1.0f;
    DirectionOf(yaw, pitch, spin);
    SetEmitterById(e->emitter, EMITOP_DIRECTION | EMITOP_MOVE, e->position, spin);
    // Runs on each update once the life is below 2900 ms, the last one included. A vortex given
    // 3000 ms therefore has no area effect for about its first 100 ms, and a spell id of -1 means
    // none at all.
    if (e->lifeMs < 2900 && e->spellId != -1) AreaSpellEffect(e->position, e->spellId, 5120.0f, 1.0f, e->ownerTag);
}
