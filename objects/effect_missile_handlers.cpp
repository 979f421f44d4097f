// The handlers of the flying and connecting spell visuals: sprite missiles, bolts, seekers,
// the spiral, the model missile, beams, the laser and bubbles.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "creatures/lasting_spells.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/effect_factory.h"
#include "objects/effect_missiles.h"
#include "objects/effects.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "objects/model_trace.h"
#include "objects/object_effects.h"
#include "objects/particles.h"
#include "objects/storm_spells.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/view_projection.h"
#include "world/bsp.h"
#include "world/terrain_services.h"
#include "world/world_trace.h"

namespace {

const float kZero[3] = {0, 0, 0};
const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Gives 1 for a texture that is missing or has no frames, so callers can take a frame number
// modulo the result without dividing by zero.
int FrameCount(int texture) {
    const AnimTex* t = EFXCACHE_GetItemData(texture);
    return t && t->count > 0 ? t->count : 1;
}

// The row sits in the low 16 bits of the tag. A result of 0 or more means the row is in the table,
// in use and has an object, so callers may read Monster[row].obj without a further test. Every
// other tag gives -1.
int CreatureOf(int32_t tag) {
    if (!(tag & OBJTAG_MONSTER) || tag < 0) return -1;
    const int row = tag & 0xFFFF;
    return Monster_RowInTable(row) && Monster[row].inUse && Monster[row].obj ? row : -1;
}

// Makes an emitter that flies backwards out of the effect: the preset's direction becomes the
// reversed direction first (later users of the preset see it so).
int32_t TailEmitter(EffectRecord* e, int preset, const float* at, const int* tex, float scale) {
    float back[3];
    Vec3_NegateOut(e->direction, back);
    Vec3_NormalizeSafe(back);
    if (preset >= 0 && preset < kEmitterPresets) std::memcpy(gEmitterPresets[preset].direction, back, sizeof back);
    return CreateEmitter(preset, at, back, tex[0], tex[1], tex[2], scale, 0);
}

// An id of 0 stands for "no emitter". Clearing the id here makes a second call harmless, so
// several ending paths may stop the same emitter.
void StopEmitter(int32_t* id) {
    if (*id) SetEmitterById(*id, EMITOP_STOP, nullptr, nullptr);
    *id = 0;
}

// `at` moved `pull` units toward this machine's main camera, so that what is drawn there stands
// out of the body it struck. Only for what is seen: the camera differs from machine to machine.
void TowardCamera(const float* at, float pull, float* out) {
    std::memcpy(out, at, 3 * sizeof(float));
    // With no pull the point is passed on exactly, without reading the camera.
    if (pull == 0.0f) return;
    float toCamera[3];
    Vec3_SubOut(gMainView.position, at, toCamera);
    Vec3_NormalizeSafe(toCamera);
    for (int k = 0; k < 3; ++k) out[k] += toCamera[k] * pull;
}

// Starts `type` at `at`, moved `pull` units toward the main camera first.
void NextEffect(int type, const float* at, float pull) {
    float p[3];
    TowardCamera(at, pull, p);
    SPELLEFF_Start(nullptr, type, p, kIdentity, p, 0, 0, -1, 0, 0);
}

void Burst(int preset, const float* at, const int* tex, float scale) {
    CreateEmitter(preset, at, kZero, tex[0], tex[1], tex[2], scale, 0);
}

// Ends a running effect the standard way: phase 1 now, state 2 at the next update.
bool EndingFrame(EffectRecord* e) {
    // The ending phase lasts one update: the update that sets it still finishes, and the next one
    // finds it here and marks the record done. Callers must return on true, since the effect must
    // not move or strike again.
    if (e->phase == EFX_PHASE_ENDING) {
        e->state = EFX_STATE_DONE;
        return true;
    }
    return false;
}

// ---- Sprite missiles ----------------------------------------------------------------------

struct MissileLook {
    // The "none" values differ by field: head, tail, burstA, burstB and glow use -1, while trail
    // and next use 0.
    int type, texture;
    int head, headTex[3];
    int tail, tailTex[3];
    float tailScale;
    int trail, next;
    int burstA, burstATex[3], burstB, burstBTex[3];
    // Applies to both bursts; the tail emitter has its own scale, and the head emitter is made at
    // 1.0.
    float burstScale;
    int glow;
    float glowSize;
    int glowAlpha;  // -1: the ramp
    float size;
    int blend;
};
// One row per type, as the sprite-missile table reads.
// clang-format off
constexpr MissileLook kMissiles[] = {
    {23, 9, 75, {11, 10, -1}, 76, {10, -1, -1}, 1.0f, 0, 0, 77, {11, 10, -1}, 78, {9, 10, -1}, 1.0f, 10, 420, 255, 256, 2},
    {36, 30, 51, {30, 30, 30}, 42, {30, -1, -1}, 0.65f, 0, 0, 52, {30, 30, 30}, 53, {30, 30, 30}, 0.65f, -1, 0, 0, 160, 3},
    {98, 95, -1, {-1, -1, -1}, -1, {-1, -1, -1}, 1.0f, 2, 102, -1, {}, -1, {}, 1.0f, -1, 0, 0, 256, 3},
    {99, 96, -1, {-1, -1, -1}, -1, {-1, -1, -1}, 1.0f, 0, 102, -1, {}, -1, {}, 1.0f, -1, 0, 0, 256, 3},
    {100, 97, -1, {-1, -1, -1}, -1, {-1, -1, -1}, 1.0f, 0, 102, -1, {}, -1, {}, 1.0f, -1, 0, 0, 256, 3},
    {111, 110, 41, {108, -1, -1}, 42, {110, -1, -1}, 1.0f, 3, 102, 43, {108, -1, -1}, 45, {110, -1, -1}, 1.0f, 110, 336, 255, 256, 3},
    {115, 115, 51, {115, 116, 117}, 42, {115, -1, -1}, 0.85f, 0, 116, 52, {115, 115, 116}, 53, {115, 115, 116}, 1.0f, 118, 440, 180, 256, 3},
    {126, 126, 51, {126, 126, 126}, 42, {128, -1, -1}, 0.85f, 0, 127, 52, {126, 126, 126}, 53, {128, 128, 128}, 1.0f, 126, 440, 180, 256, 3},
    {128, 128, 71, {131, -1, -1}, -1, {-1, -1, -1}, 1.0f, 0, 0, -1, {}, -1, {}, 1.0f, 114, 3072, -1, 768, 3},
    {129, 134, 71, {108, -1, -1}, -1, {-1, -1, -1}, 1.0f, 0, 0, -1, {}, -1, {}, 1.0f, 118, 3072, -1, 768, 3},
    {130, 133, 71, {120, -1, -1}, -1, {-1, -1, -1}, 1.0f, 0, 0, -1, {}, -1, {}, 1.0f, 106, 3072, -1, 768, 3},
    {131, 127, 71, {132, -1, -1}, -1, {-1, -1, -1}, 1.0f, 0, 0, -1, {}, -1, {}, 1.0f, 135, 3072, -1, 768, 3},
};
// clang-format on

const MissileLook* LookOf(int type) {
    // Null for a type without a row. The update handler then ends the effect and the draw handler
    // shows nothing.
    for (const MissileLook& l : kMissiles)
        if (l.type == type) return &l;
    return nullptr;
}

// These types animate at 333 ms a frame instead of 33, fade in over their first second and are
// drawn set back along their flight.
bool Slow(int type) { return type >= 128 && type <= 131; }

// Fog is off only for this sprite and is switched on again before returning, so whatever is drawn
// next finds it on.
void DrawSprites(int texture, int frame, const float* at, const CardView* view, float halfW, float halfH, int blend,
                 int alpha) {
    Card_EnableFog(0);
    Card_SetBlendMode(blend, alpha);
    Card_BeginTranslucent();
    DrawEffectFrame(texture, frame, at, view, halfW, halfH, alpha);
    Card_EndTranslucent();
    Card_EnableFog(1);
}

// ---- Bubbles ------------------------------------------------------------------------------

constexpr int kBubbleGroups = 32, kBubbles = 32;
// A zeroed bubble is an inactive one, which is why clearing a slot is enough to free it.
struct Bubble {
    float position[3];
    int32_t active;
    // The distance still to rise, not a size: it is counted down as the bubble climbs, and the
    // bubble goes out when it falls below zero.
    int32_t height;
    int32_t size;
    // Sideways speed along x and z, in units per second; the sign flips at random.
    float drift[2];
};
// A count of 0 marks the group as free. While in use it counts the spawns attempted so far, not
// the bubbles now active, so it does not fall when a bubble goes out.
struct BubbleGroup {
    int32_t count;
    Bubble bubbles[kBubbles];
};
BubbleGroup s_bubbles[kBubbleGroups];

// For bubbles the record's count holds the group index. It is -1 when no group was free at the
// start, so it must be tested before indexing.
bool BubbleGroupOf(const EffectRecord* e) { return e->count >= 0 && e->count < kBubbleGroups; }

// The point bubbles rise from: the given point, or the owner's head.
void BubbleSource(const EffectRecord* e, const float* point, float* out) {
    std::memcpy(out, point, 3 * sizeof(float));
    const int row = CreatureOf(e->ownerTag);
    if (row < 0) return;
    // Party rows take an attach point, other creatures their position plus their height. In both
    // cases the source is then lowered by 128 units; without a valid owner the given point is used
    // unchanged.
    if (row < kPartyRows) {
        float angles[3];
        EFX_GetAttachPoint(e->ownerTag, EFX_ATTACH_POINT | 10, out, angles);
    } else {
        std::memcpy(out, Monster[row].position, 3 * sizeof(float));
        out[1] += Monster[row].height;
    }
    out[1] -= 128.0f;
}

float DriftSpeed() { return 8.0f + static_cast<float>(Rand_Below(4)); }  // the top two bits

}  // namespace

// The missile moves before its emitters and trail are placed, so these follow this frame's
// position. A hit then stops the emitters and starts the impact visuals; without a hit the trail
// gets a new puff. The trail is updated in either case, and once more in the ending update.
void EFX_UpdateMissile(EffectRecord* e) {
    if (EndingFrame(e)) {
        EFXTrail_Update(e);
        return;
    }
    const MissileLook* look = LookOf(e->type);
    if (!look) {
        e->phase = EFX_PHASE_ENDING;
        return;
    }
    // Seconds in flight, held at 256. The slow types read the first second of it as their fade-in.
    e->value1 = std::fmin(256.0f, e->value1 + gFrameSec);
    e->elapsedMs += gFrameMs;
    const int period = Slow(e->type) ? 333 : 33;
    const int frames = FrameCount(look->texture);
    // Catches up after a long frame and keeps the remainder: 100 ms at a period of 33 advances
    // three frames and leaves 1 ms for the next update.
    while (e->elapsedMs >= period) {
        e->elapsedMs -= period;
        e->frame = (e->frame + 1) % frames;
    }
    const int hit = EFX_MoveMissile(e);
    if (look->head >= 0) {
        // Made on the first update and only moved afterwards; the id in the record tells the two
        // cases apart.
        if (!e->emitter) e->emitter = TailEmitter(e, look->head, e->position, look->headTex, 1.0f);
        SetEmitterById(e->emitter, EMITOP_MOVE, e->position, nullptr);
    }
    if (look->tail >= 0) {
        if (!e->emitter2) e->emitter2 = TailEmitter(e, look->tail, e->position, look->tailTex, look->tailScale);
        SetEmitterById(e->emitter2, EMITOP_MOVE, e->position, nullptr);
    }
    float back[3];
    Vec3_NegateOut(e->direction, back);
    if (look->trail && e->trail.kind == 0) EFXTrail_Start(e, look->trail, e->position, back);
    if (hit) {
        e->phase = EFX_PHASE_ENDING;
        StopEmitter(&e->emitter);
        StopEmitter(&e->emitter2);
        float seen[3];
        // Only missiles with a follow-up effect have their impact visuals pulled toward the
        // camera. The pull is already in this point, so the effect below is started with none.
        TowardCamera(e->position, look->next ? 256.0f : 0.0f, seen);
        if (look->next) {
            NextEffect(look->next, seen, 0.0f);
            // The carried spell takes hold 256 units back along the flight, out of the body
            // struck: the same point on every machine, wherever the deciding one looks from.
            Vec3_NormalizeSafe(back);
            // The visual point was worked out before this shift, so the bursts below stay at the
            // impact.
            for (int k = 0; k < 3; ++k) e->position[k] += back[k] * 256.0f;
        }
        if (look->burstA >= 0) Burst(look->burstA, seen, look->burstATex, look->burstScale);
        if (look->burstB >= 0) Burst(look->burstB, seen, look->burstBTex, look->burstScale);
    } else if (look->trail) {
        EFXTrail_Emit(e, e->position, back);
    }
    EFXTrail_Update(e);
}

void EFX_DrawMissile(EffectRecord* e, const CardView* view) {
    const MissileLook* look = LookOf(e->type);
    if (!look || !view) return;
    float at[3] = {e->position[0], e->position[1], e->position[2]};
    int alpha = 255;
    if (Slow(e->type)) {
        // Climbs from 0 to 32 in the first second. At 0.5 s it is 16, which gives the glow an
        // alpha of 16 and the body 32; from 1 s on they stay at 32 and 64. Before 1/32 s it is
        // still 0 and nothing is drawn, the trail included.
        const int ramp = static_cast<int>(std::fmin(e->value1, 1.0f) * 32.0f);
        if (ramp <= 0) return;
        // Moves only the local copy used for drawing; the record's position, which the movement
        // uses, is untouched.
        for (int k = 0; k < 3; ++k) at[k] -= e->direction[k] * 1024.0f;
        DrawEffectSprite(look->glow, at, view, look->glowSize, look->glowSize, ramp);
        alpha = 2 * ramp;
    } else if (look->glow >= 0) {
        DrawEffectSprite(look->glow, at, view, look->glowSize, look->glowSize, look->glowAlpha);
    }
    // The body vanishes on impact, while the glow and the trail are still drawn during the ending
    // phase.
    if (e->phase == EFX_PHASE_RUNNING)
        DrawSprites(look->texture, e->frame, at, view, look->size, look->size, look->blend, alpha);
    EFXTrail_Draw(e, view);
}

// No life is counted down here: the bolt flies on until the move reports a hit, of whatever kind.
void EFX_UpdateBolt(EffectRecord* e) {
    if (EndingFrame(e)) return;
    if (EFX_MoveMissile(e)) {
        e->phase = EFX_PHASE_ENDING;
        NextEffect(102, e->position, 0.0f);
        // The burst uses the same texture as the drawn bolt, so this choice must match the one in
        // EFX_DrawBolt.
        const int tex[3] = {e->type == 97 ? 94 : 98, -1, -1};
        Burst(32, e->position, tex, 1.0f);
    }
}

void EFX_DrawBolt(EffectRecord* e, const CardView* view) {
    if (e->phase != EFX_PHASE_RUNNING || !view) return;
    const int texture = e->type == 97 ? 94 : 98;
    const AnimTex* tex = EFXCACHE_GetItemData(texture);
    if (!tex || tex->count <= 0) return;
    Card_EnableFog(0);
    Card_SetBlendMode(3, 255);
    Card_BeginTranslucent();
    // Twelve sprites, 28 units apart, reach back from the head to 308 units behind it and together
    // look like one streak.
    for (int i = 0; i < 12; ++i) {
        float at[3];
        for (int k = 0; k < 3; ++k) at[k] = e->position[k] - e->direction[k] * 28.0f * static_cast<float>(i);
        // Each sprite takes a random frame at every draw, which makes the bolt flicker. The count
        // test above guarantees a range of at least one.
        DrawEffectFrame(texture, static_cast<int>(Rand_Below(static_cast<uint32_t>(tex->count))), at, view, 64.0f,
                        64.0f, 255);
    }
    Card_EndTranslucent();
    Card_EnableFog(1);
}

namespace {

// A preset2 or sound of -1 means none. The two distances serve different ends: reach is added to a
// creature's own radius to decide whether it counts as struck, and radius is the extent given to
// the area spell.
struct SeekerLook {
    int preset, tex[3];
    float scale;
    int preset2, tex2[3];
    float scale2;
    int sound;
    float reach, radius;
};

// Running, the seeker steers, moves and looks for a hit. Ending, it stays where it is with its
// emitters still working until its life runs out. Life and elapsed time are counted in both
// phases, and so the area spell can work in both.
void Seek(EffectRecord* e, const SeekerLook& s) {
    e->lifeMs -= gFrameMs;
    e->elapsedMs += gFrameMs;
    if (e->phase == EFX_PHASE_RUNNING) {
        // A cosine of 0.83 is a cone of about 34 degrees around the start direction.
        EFX_SteerToTarget(e, 0.83f);
        if (!e->emitter) {
            e->emitter = CreateEmitter(s.preset, e->position, kZero, s.tex[0], s.tex[1], s.tex[2], s.scale, 0);
            if (s.preset2 >= 0)
                e->emitter2 =
                    CreateEmitter(s.preset2, e->position, kZero, s.tex2[0], s.tex2[1], s.tex2[2], s.scale2, 0);
            if (s.sound >= 0) EFX_SetSound(e, s.sound, 2, e->slot, e->position);
        }
        SetEmitterById(e->emitter, EMITOP_MOVE, e->position, nullptr);
        if (e->emitter2) SetEmitterById(e->emitter2, EMITOP_MOVE, e->position, nullptr);
        // The tag is cleared for the move so that afterwards it tells what was struck rather than
        // what was being followed. If no creature or object was hit, the old target is put back
        // and homing goes on.
        const int32_t target = e->targetTag;
        e->targetTag = 0;
        const int hit = EFX_MoveMissile(e);
        if (hit == 1) {
            const int row = CreatureOf(e->targetTag);
            float d[3];
            // The struck creature is kept as target only if its centre lies within its radius plus
            // the reach: with a radius of 100 and a reach of 1536, within 1636 units. Otherwise
            // the tag stays 0, though the hit still ends the flight.
            const bool near = row >= 0 && Vec3_Length(Vec3_SubOut(Monster[row].obj->centre, e->position, d)) <=
                                              Monster[row].obj->radius + s.reach;
            if (!near) e->targetTag = 0;
        } else {
            e->targetTag = target;
        }
        if (hit || e->lifeMs <= 0) {
            e->phase = EFX_PHASE_ENDING;
            // Gives the ending phase at least two seconds: 500 ms left becomes 2000, while 5000
            // stays 5000.
            if (e->lifeMs < 2000) e->lifeMs = 2000;
        }
    } else {
        // The lost-lock flag is cleared on each update and the cone widened to 90 degrees, so the
        // stopped seeker can keep turning toward its target.
        if (CreatureOf(e->targetTag) >= 0) {
            e->flags &= ~EFXF_LOCKLOST;
            EFX_SteerToTarget(e, 0.0f);
        }
        if (e->lifeMs <= 0) {
            StopEmitter(&e->emitter);
            StopEmitter(&e->emitter2);
            e->spellId = -1;
            e->state = EFX_STATE_DONE;
            EFX_SetSound(e, -1, 0, 0, nullptr);
            return;
        }
    }
    // Repeated on every update once 250 ms have passed, in flight and after the hit. Only the
    // machine with world authority applies it; the others just show the effect.
    if (e->elapsedMs > 250 && e->spellId != -1 && Net_HasWorldAuthority())
        AreaSpellEffect(e->position, e->spellId, s.radius, 1.0f, e->ownerTag);
}

}  // namespace

void EFX_UpdateSeeker(EffectRecord* e) {
    // Type 42 differs from the other types only in its three emitter textures.
    const SeekerLook look = {82,           {e->type == 42 ? 20 : 13, e->type == 42 ? 21 : 14, e->type == 42 ? 22 : 15},
                             2.0f,         -1,
                             {-1, -1, -1}, 1.0f,
                             31,           1536.0f,
                             1024.0f};
    Seek(e, look);
}

void EFX_UpdateGroundSeeker(EffectRecord* e) {
    static const SeekerLook look = {86, {124, 109, -1}, 1.0f, 25, {124, 109, -1}, 5.0f, -1, 2048.0f, 1536.0f};
    Seek(e, look);
    // The shared routine may have just finished the record, which must then not be moved any more.
    if (e->state == EFX_STATE_DONE || !gWorldGrid) return;
    // A copy, so that dropping it to the floor does not snap the seeker itself there.
    float floor[3] = {e->position[0], e->position[1], e->position[2]};
    DropPointToFloor(gWorldGrid, floor, 0.0f);
    // The seeker makes for a height 128 units below the dropped point, by at most 512 units a
    // second. In a frame of 0.05 s that is 25.6 units, so a gap of 100 is closed over several
    // frames and a step in the floor causes no jump.
    const float goal = floor[1] - 128.0f, most = 512.0f * gFrameSec;
    const float dy = goal - e->position[1];
    e->position[1] += std::fabs(dy) <= most ? dy : (dy > 0 ? most : -most);
}

void EFX_UpdateSpiral(EffectRecord* e) {
    // extra[0]: yaw, pitch; value1: the pitch swing's sign.
    e->elapsedMs += gFrameMs;
    const int frames = FrameCount(108);
    while (e->elapsedMs >= 33) {
        e->elapsedMs -= 33;
        e->frame = (e->frame + 1) % frames;
    }
    if (e->phase == EFX_PHASE_RUNNING) {
        // The missing emitter also marks the first update: the yaw gets a random start and the
        // pitch swing its first sign.
        if (!e->emitter) {
            e->extra[0][0] = static_cast<float>(Rand_Below(1024));
            e->value1 = 1.0f;
        }
        // A full turn is 1024, so this is one and a half turns a second.
        e->extra[0][0] = std::fmod(e->extra[0][0] + 1536.0f * gFrameSec, 1024.0f);
        // The pitch swings between -64 and 64, about 22.5 degrees each way, and takes half a
        // second from one end to the other. Clamping before the sign flips keeps a long frame from
        // overshooting.
        e->extra[0][1] += e->value1 * 256.0f * gFrameSec;
        if (e->extra[0][1] > 64.0f) e->extra[0][1] = 64.0f, e->value1 = -1.0f;
        if (e->extra[0][1] < -64.0f) e->extra[0][1] = -64.0f, e->value1 = 1.0f;
        const int tex[3] = {108, 119, 120};
        // Pointers to the record's own ids, so that the loop can store the new emitters there.
        int32_t* ids[2] = {&e->emitter, &e->emitter2};
        for (int i = 0; i < 2; ++i) {
            // The second emitter is half a turn, 512, away from the first.
            const float angles[3] = {e->extra[0][1], e->extra[0][0] + 512.0f * static_cast<float>(i), 0.0f};
            float m[9], dir[3] = {0, 0, 1};
            Mat3_FromAngles(m, angles);
            Vec3_Transform(dir, m);
            if (!*ids[i]) {
                // The direction goes into the shared preset before the emitter is made from it, as
                // the missile tails do.
                std::memcpy(gEmitterPresets[54].direction, dir, sizeof dir);
                *ids[i] = CreateEmitter(54, e->position, dir, tex[0], tex[1], tex[2], 1.0f, 0);
            }
            SetEmitterById(*ids[i], EMITOP_MOVE | EMITOP_DIRECTION, e->position, dir);
        }
        const int hit = EFX_MoveMissile(e);
        e->lifeMs -= gFrameMs;
        if (hit || e->lifeMs <= 0) {
            e->phase = EFX_PHASE_ENDING;
            // A hit with 3000 ms left shortens the rest to 400. A life that ran out stays at or
            // below 0, so the first ending update both shows the burst and finishes the record.
            if (e->lifeMs > 400) e->lifeMs = 400;
            e->count = 1;  // the first ending frame is still to come
        }
    } else {
        // Lets the stop, the follow-up effect and the burst happen once, although the ending phase
        // may last many updates.
        if (e->count == 1) {
            e->count = 0;
            StopEmitter(&e->emitter);
            StopEmitter(&e->emitter2);
            NextEffect(116, e->position, 256.0f);
            const int tex[3] = {115, 115, 121};
            Burst(53, e->position, tex, 0.65f);
        }
        e->lifeMs -= gFrameMs;
        if (e->lifeMs <= 0) e->state = EFX_STATE_DONE;
    }
    // The area spell waits until less than 4000 ms of life remain. A hit cuts the life to 400 at
    // most, so from then on it works at once.
    if (e->lifeMs < 4000 && e->spellId != -1 && e->state != EFX_STATE_DONE && Net_HasWorldAuthority())
        AreaSpellEffect(e->position, e->spellId, 3072.0f, 1.0f, e->ownerTag);
}

void EFX_DrawSpiral(EffectRecord* e, const CardView* view) {
    if (e->state == EFX_STATE_DONE || !view) return;
    DrawEffectSprite(118, e->position, view, 440.0f, 220.0f, 255);
    DrawSprites(108, e->frame, e->position, view, 256.0f, 64.0f, 3, 255);
}

void EFX_UpdateModelMissile(EffectRecord* e) {
    if (!e->model) return;
    if (EndingFrame(e)) {
        EFXTrail_Update(e);
        return;
    }
    const int hit = EFX_MoveMissile(e);
    float back[3], behind[3];
    Vec3_NegateOut(e->direction, back);
    // The emitter and the trail are placed 256 units behind the missile's position; the impact
    // effects use the position itself.
    for (int k = 0; k < 3; ++k) behind[k] = e->position[k] + back[k] * 256.0f;
    // The trail is started together with the emitter, so the emitter's id guards both against a
    // second start.
    if (!e->emitter) {
        const int tex[3] = {98, -1, -1};
        e->emitter = TailEmitter(e, 35, behind, tex, 1.0f);
        EFXTrail_Start(e, 1, behind, back);
    }
    SetEmitterById(e->emitter, EMITOP_MOVE | EMITOP_DIRECTION, behind, back);
    if (hit) {
        e->phase = EFX_PHASE_ENDING;
        StopEmitter(&e->emitter);
        NextEffect(102, e->position, 0.0f);
        const int tex[3] = {98, -1, -1};
        Burst(32, e->position, tex, 1.0f);
    } else {
        EFXTrail_Emit(e, behind, back);
    }
    EFXTrail_Update(e);
}

void EFX_DrawModelMissile(EffectRecord* e, const CardView* view) {
    if (!e->model || !e->object || !view) return;
    float ahead[3];
    // The angle helpers take two points, so the direction is turned into a point far along the
    // flight.
    for (int k = 0; k < 3; ++k) ahead[k] = e->position[k] + e->direction[k] * 16384.0f;
    std::memcpy(e->object->base, e->position, sizeof e->position);
    // Reverses the pitch within the 1024-unit turn. Position and angles are written anew at each
    // draw, so the model's pose follows the record alone.
    e->object->angles[0] = 1024.0f - EFX_PitchTo(e->position, ahead);
    e->object->angles[1] = EFX_YawTo(e->position, ahead);
    e->object->angles[2] = 0.0f;
    EFXModel_Draw(e->object, view, e->scale, 0);
    EFXTrail_Draw(e, view);
}

namespace {

struct BeamLook {
    int type, texA, texB;
    float width;
    int red, green, blue;
};
constexpr BeamLook kBeams[] = {
    {88, 116, 132, 64, 0, 255, 0},
    {89, 92, 131, 64, 128, 0, 255},
    {105, 115, 108, 52, 255, 224, 0},
};
const BeamLook* BeamOf(int type) {
    for (const BeamLook& b : kBeams)
        if (b.type == type) return &b;
    return nullptr;
}

}  // namespace

// For beams the record's direction holds the end point in the world, not a unit vector; position
// is the start. The traces, the emitters and the drawing rely on this.
void EFX_UpdateBeam(EffectRecord* e) {
    if (EndingFrame(e)) return;
    const BeamLook* look = BeamOf(e->type);
    // A negative life means none was set, and the beam gets 2400 ms. When it later runs below zero
    // the phase is already ending, and the test at the top returns before the life could be
    // renewed.
    if (e->lifeMs < 0) e->lifeMs = 2400;
    e->lifeMs -= gFrameMs;
    if (e->lifeMs <= 0 || !look) {
        e->phase = EFX_PHASE_ENDING;
        StopEmitter(&e->emitter);
        StopEmitter(&e->emitter2);
        return;
    }
    // The order matters: the ends are first put onto owner and target, then the line is traced
    // against the world, and only then against the models, each step working on the end the one
    // before left.
    EFX_TrackEndpoints(e);
    if (gWorldGrid) TraceWorld(gWorldGrid, e->position, e->direction, 0, 0, 0);
    const int32_t tag = TraceObjectModels(e->ownerTag, e->position, e->direction, 128.0f, TRACEOBJ_NO_MARKED);
    const int row = CreatureOf(tag);
    // Repeated on each update in which the beam meets a creature, and only on the machine with
    // world authority.
    if (row >= 0 && e->spellId != -1 && Net_HasWorldAuthority())
        StartLastingSpell(e->spellId, e->ownerTag, OBJTAG_MONSTER + row, e->direction, 0.0f, 0.0f);
    // Points from the end back to the start, so the emitters at the struck end face along the beam
    // toward its source.
    float toStart[3];
    Vec3_SubOut(e->position, e->direction, toStart);
    Vec3_NormalizeSafe(toStart);
    if (!e->emitter) {
        e->emitter = CreateEmitter(80, e->direction, toStart, look->texA, look->texA, look->texB, 0.5f, 0);
        e->emitter2 = CreateEmitter(81, e->direction, toStart, look->texA, look->texA, look->texA, 1.25f, 0);
    }
    SetEmitterById(e->emitter, EMITOP_MOVE | EMITOP_DIRECTION, e->direction, toStart);
    SetEmitterById(e->emitter2, EMITOP_MOVE | EMITOP_DIRECTION, e->direction, toStart);
}

void EFX_DrawBeamEffect(EffectRecord* e, const CardView* view) {
    const BeamLook* look = BeamOf(e->type);
    if (!look || e->phase != EFX_PHASE_RUNNING) return;
    DrawBeam(view, e->position, e->direction, look->width, look->red, look->green, look->blue, 145);
}

void EFX_UpdateLaser(EffectRecord* e) {
    // For the laser, step is the beam's length. It is reset to the far view distance on each
    // update, so the beam grows back when whatever blocked it has gone.
    e->step = gViewFarDistance;
    EFX_MoveStep(e);
    float end[3];
    for (int k = 0; k < 3; ++k) end[k] = e->position[k] + e->direction[k] * e->step;
    const int32_t tag = TraceObjectModels(e->ownerTag, e->position, end, 128.0f, TRACEOBJ_NO_MARKED);
    // The length is measured again to the traced end and 512 units are added, so the beam runs on
    // past the struck point: a hit at 3000 gives 3512.
    if (tag != 0) {
        float d[3];
        e->step = Vec3_Length(Vec3_SubOut(end, e->position, d)) + 512.0f;
    }
    if (e->phase == EFX_PHASE_RUNNING) {
        e->phase = EFX_PHASE_ENDING;
        e->frame = 0;
    }
    e->state = EFX_STATE_ALIVE;  // stays until the effects are freed
}

void EFX_DrawLaser(EffectRecord* e, const CardView* view) {
    if (!view) return;
    float end[3];
    for (int k = 0; k < 3; ++k) end[k] = e->position[k] + e->direction[k] * e->step;
    float eye[3];
    Vec3_SubOut(view->position, e->position, eye);
    float side[3];
    // The cross product is at right angles to both the beam and the line to the eye, so the flat
    // quad turns its broad side to the camera. Seen exactly along the beam it is zero; nothing is
    // drawn then, and a zero vector is never normalised.
    Vec3_Cross(e->direction, eye, side);
    if (Vec3_Length(side) <= 0.0f) return;
    Vec3_Normalize(side);
    // Half the width: the beam is 32 units wide in all.
    Vec3_Scale(side, 16.0f);
    Card_EnableFog(0);
    Card_SetBlendMode(4, 145);
    Card_BeginTranslucent();
    DrawFlatQuad(view, e->position, end, side, 255, 64, 0);
    Card_EndTranslucent();
    Card_EnableFog(1);
}

void Bubbles_Clear() {
    for (BubbleGroup& g : s_bubbles) g = BubbleGroup{};
}

// Takes the first free group and keeps its index in the record. With none free both the record and
// the result hold -1, and the first update ends the effect.
int Bubbles_Start(EffectRecord* e, const float* point) {
    int group = -1;
    for (int i = 0; i < kBubbleGroups && group < 0; ++i)
        if (s_bubbles[i].count == 0) group = i;
    e->count = group;
    if (group < 0) return -1;
    float source[3];
    BubbleSource(e, point, source);
    BubbleGroup& g = s_bubbles[group];
    g = BubbleGroup{};
    // Set before spawning, so the group counts as taken even if none of the three finds room to
    // rise.
    g.count = 3;
    for (int b = 0; b < 3; ++b) Bubbles_Spawn(group, b, source);
    return group;
}

void Bubbles_Spawn(int group, int bubble, const float* point) {
    if (group < 0 || group >= kBubbleGroups || bubble < 0 || bubble >= kBubbles) return;
    Bubble& b = s_bubbles[group].bubbles[bubble];
    b = Bubble{};
    const int piece = FindBSPAtPoint(point);
    // Scatters each axis by -64 to 63 units around the source.
    for (int k = 0; k < 3; ++k) b.position[k] = point[k] + static_cast<float>(std::rand() % 128 - 64);
    float height = 0.0f;
    // Inside a world piece the room to rise comes from a trace of up to 16384 units straight up.
    // Elsewhere it is the distance to the water surface, if there is water above.
    if (piece >= 0 && gWorldGrid) {
        float top[3] = {b.position[0], b.position[1] + 16384.0f, b.position[2]};
        TraceWorldEffect(gWorldGrid, b.position, top, 0, 0, 0);
        height = top[1] - b.position[1];
    } else {
        float water = 0.0f;
        if (WaterHeightAt(b.position, &water) && water > b.position[1]) height = water - b.position[1];
    }
    // With a unit or less to rise, the slot stays cleared and inactive.
    if (height <= 1.0f) return;
    b.active = 1;
    b.height = static_cast<int32_t>(height);
    // The integer division gives -10 to 9, so sizes run from 14 to 33.
    b.size = (std::rand() % 100 - 50) / 5 + 24;
    b.drift[0] = DriftSpeed();
    b.drift[1] = DriftSpeed();
}

void EFX_UpdateBubbles(EffectRecord* e) {
    if (!BubbleGroupOf(e)) {
        e->state = EFX_STATE_DONE;  // no group: nothing to show
        return;
    }
    BubbleGroup& g = s_bubbles[e->count];
    const float rise = static_cast<float>(gFrameMs) * e->speed * 0.001f;
    float source[3];
    BubbleSource(e, e->position, source);
    e->elapsedMs += gFrameMs;
    // Aims at 3 spawns plus 32 a second, less those already made: at 250 ms that is 8 + 3 = 11, so
    // a group with 3 may add 8. As the count never falls while the effect runs, a group makes 32
    // in all and then dies out.
    int allowed = e->elapsedMs * 32 / 1000 - g.count + 3;
    if (allowed > kBubbles - g.count) allowed = kBubbles - g.count;
    bool any = false, spawned = false;
    for (int i = 0; i < kBubbles; ++i) {
        Bubble& b = g.bubbles[i];
        if (b.active) {
            b.position[1] += rise;
            b.height -= static_cast<int32_t>(rise);
            for (int k = 0; k < 2; ++k) {
                b.position[k * 2] += static_cast<float>(gFrameMs) * b.drift[k] / 1000.0f;
                // True for 8 and 9, so each axis reverses about two updates in ten, which makes
                // the bubble wobble.
                if (std::rand() % 10 > 7) b.drift[k] = -b.drift[k];
            }
            if (b.height < 0)
                b.active = 0;
            else
                any = true;
        } else if (allowed > 0) {
            Bubbles_Spawn(e->count, i, source);
            // Counted even if the new bubble stayed inactive, so a source without room uses up its
            // share instead of trying for ever.
            ++g.count;
            --allowed;
            spawned = true;
            any = any || b.active;
        }
    }
    // A spawn in this update keeps the effect alive even if that bubble stayed inactive.
    // Otherwise, with nothing active left, the group is freed for another effect.
    if (!any && !spawned) {
        g.count = 0;
        e->state = EFX_STATE_DONE;
    } else {
        e->state = EFX_STATE_ALIVE;
    }
}

void EFX_DrawBubbles(EffectRecord* e, const CardView* view) {
    if (!BubbleGroupOf(e) || !view) return;
    const AnimTex* tex = EFXCACHE_GetItemData(136);
    // Leaves before the fog is switched off, so an early return does not change the card state.
    if (!tex || tex->count <= 0) return;
    Card_EnableFog(0);
    Card_SetBlendMode(2, 80);
    Card_BeginTranslucent();
    for (const Bubble& b : s_bubbles[e->count].bubbles)
        if (b.active)
            DrawEffectFrame(136, 0, b.position, view, static_cast<float>(b.size), static_cast<float>(b.size), 80);
    Card_EndTranslucent();
    Card_EnableFog(1);
}

// Matches the signature of the other draw handlers, so it can be used wherever one is required but
// nothing is to be drawn.
void EFX_DrawNothing(EffectRecord*, const CardView*) {}
