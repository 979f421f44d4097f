// One frame of the emitters: phases, motion, surface tests, texture animation and spawning.
// Motion runs on gFrameSec; texture animation on whole 1/16-second steps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "objects/efx_cache.h"
#include "objects/particles_local.h"
#include "render/image_load.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/world_trace.h"

namespace {

constexpr float kGravityScale = 100.0f;           // gravity term: age^2 x gravity x dt x this
constexpr float kOrbitRadians = 6.28f / 1024.0f;  // orbit angle units to radians (6.28, not 2 pi)
constexpr float kQuarterTurn = 1.57f;
constexpr float kBounceKeep = 0.8f;  // speed kept by a bounce
constexpr uint32_t kSurfaceTests = EMITF_BOUNCE | EMITF_STICK;
const float kNoDirection[3] = {0.0f, 0.0f, 0.0f};

bool Orbiting(const Emitter* e) { return (e->flags & (EMITF_ORBIT_RINGS | EMITF_ORBIT_SHELL)) != 0; }

float GravityDrop(const Emitter* e, float t, float dt) { return t * t * e->gravity * dt * kGravityScale; }

// Moves to the next phases while the time left is used up; phase 3 and above is death.
void SettlePhase(const Emitter* e, Particle* p) {
    while (p->phase <= 2) {
        p->phaseTime += e->phaseDuration[p->phase];
        if (p->phaseTime > 0.0f) return;
        ++p->phase;
    }
}

void StartChild(const Emitter* e, const float* at, const float* facing) {
    if (e->flags & EMITF_OWNED || e->childPreset == -1) return;
    const int32_t child = CreateEmitter(e->childPreset, at, kNoDirection, -1, -1, -1, 1.0f, 0);
    if (facing) SetEmitterById(child, EMITOP_DIRECTION, facing, facing);
}

// The texture of slot `texIndex`, or the particle falls back to slot 0, frame 0 when the id
// is outside the table. `frame` is kept within the texture's frames.
void AnimateParticle(const Emitter* e, Particle* p, int steps) {
    const int32_t id = e->textures[p->texIndex];
    if (EFXCACHE_GetItemKind(id) == -1) {
        p->texIndex = 0;
        p->frame = 0;
        return;
    }
    const AnimTex* tex = EFXCACHE_GetItemData(id);
    if (tex && tex->count > 0) p->frame = (p->frame + steps) % tex->count;
}

void PickParticleTexture(const Emitter* e, Particle* p) {
    p->texIndex = (e->flags & EMITF_TEX_PHASE) ? 0 : ParticleRand(e->textureCount);
    const int32_t id = e->textures[p->texIndex];
    if (EFXCACHE_GetItemKind(id) == -1) {
        p->texIndex = 0;
        p->frame = 0;
        return;
    }
    const AnimTex* tex = EFXCACHE_GetItemData(id);
    p->frame = ParticleRand(tex ? tex->count : 0);
}

// Traces the particle's move; on a hit it bounces or sticks. Only linear modes come here.
void TestSurfaces(Emitter* e, Particle* p, const float* from) {
    if (!gWorldGrid) return;
    auto trace = [e](const float* start, float* end) {
        gBSPRecordHitNormal = 1;
        // A terrain hit leaves no plane normal: it counts as ground facing up.
        gBSPHitNormal[0] = 0.0f;
        gBSPHitNormal[1] = 1.0f;
        gBSPHitNormal[2] = 0.0f;
        const TraceHitFlags hit = (e->flags & EMITF_PARTICLE_TRACE)
                                      ? TraceWorldParticle(gWorldGrid, start, end, 0, 0, 0)
                                      : TraceWorld(gWorldGrid, start, end, 0, 0, 0);
        gBSPRecordHitNormal = 0;
        return (hit & TRACE_STOPPED) != 0;
    };
    const float wanted[3] = {p->position[0], p->position[1], p->position[2]};
    if (!trace(from, p->position)) return;
    const float normal[3] = {gBSPHitNormal[0], gBSPHitNormal[1], gBSPHitNormal[2]};
    if (e->flags & EMITF_BOUNCE) {
        const float hitPoint[3] = {p->position[0], p->position[1], p->position[2]};
        const float push = 2.0f * (Vec3_Dot(normal, hitPoint) - Vec3_Dot(normal, wanted));
        for (int i = 0; i < 3; ++i) p->position[i] = hitPoint[i] + normal[i] * push;
        Vec3_SubOut(p->position, hitPoint, p->direction);
        Vec3_NormalizeSafe(p->direction);
        p->speed *= kBounceKeep;
        p->age = 0.0f;
        trace(hitPoint, p->position);
        return;
    }
    p->phaseTime = 0.0f;
    p->phase = 2;
    StartChild(e, p->position, normal);
}

// Moves a living particle by one frame.
void MoveParticle(Emitter* e, Particle* p, float dt) {
    if (Orbiting(e)) {
        p->direction[1] += GravityDrop(e, p->age, dt);
        const float t = p->direction[2] + dt * p->speed;
        const float n = std::floor(t);
        p->direction[2] = (t - n) + static_cast<float>(static_cast<int64_t>(n) & 1023);
        OrbitParticlePosition(e, p);
        return;
    }
    const float from[3] = {p->position[0], p->position[1], p->position[2]};
    for (int i = 0; i < 3; ++i) p->position[i] += p->direction[i] * (dt * p->speed);
    p->position[1] -= GravityDrop(e, p->age, dt);
    if (e->flags & kSurfaceTests) TestSurfaces(e, p, from);
}

// Advances the particles of the list; dead ones return to the free list (and may start the
// emitter's child where they die).
void UpdateParticles(Emitter* e, int steps, float dt) {
    Particle* next = nullptr;
    for (Particle* p = e->particles; p; p = next) {
        next = p->next;
        if ((e->flags & EMITF_FAST_START) && p->phase == 0) {
            for (int i = 0; i < 3; ++i) p->position[i] += p->direction[i] * (p->speed * e->phaseDuration[0]);
            p->phaseTime = 0.0f;
        }
        p->phaseTime -= dt;
        if (p->phaseTime <= 0.0f) {
            ++p->phase;
            SettlePhase(e, p);
            if (p->phase > 2) {
                if (!(e->flags & EMITF_STICK)) StartChild(e, p->position, nullptr);
                FreeParticle(e, p);
                continue;
            }
        }
        UpdateParticlePhase(e, p);
        p->age += dt;
        MoveParticle(e, p, dt);
        if (!(e->flags & EMITF_NO_ANIM)) AnimateParticle(e, p, steps);
    }
}

void PlaceOrbitParticle(Emitter* e, Particle* p, float t, float dt) {
    p->direction[2] = static_cast<float>(ParticleRand(1024));
    const float radius = static_cast<float>(e->spread - ParticleRand(2 * e->spread)) + e->direction[0];
    const float u = static_cast<float>(ParticleRand(32768)) / 32768.0f;
    if (e->flags & EMITF_ORBIT_RINGS) {
        const float c = std::cos(u * kQuarterTurn);
        p->direction[0] = (1.0f - c) * radius * (ParticleRand(2) ? -1.0f : 1.0f);
        p->direction[1] = std::max(radius * c, 1.0f) + GravityDrop(e, t, dt);
    } else {
        p->direction[0] = u;
        if (!(e->flags & EMITF_ONE_SIDED) && ParticleRand(2)) p->direction[0] = -u;
        p->direction[1] = radius + GravityDrop(e, t, dt);
    }
    OrbitParticlePosition(e, p);
}

// Sets up a new particle born `t` seconds ago; false when it is already dead (it is then
// returned to the free list).
bool SpawnParticle(Emitter* e, Particle* p, float t, float dt) {
    p->age = t;
    p->phase = 0;
    p->phaseTime = -t;
    SettlePhase(e, p);
    if (p->phase > 2) {
        FreeParticle(e, p);
        return false;
    }
    UpdateParticlePhase(e, p);
    if (e->flags & EMITF_RING) {
        p->speed = static_cast<float>(e->speedBase);
        p->spin = static_cast<float>(e->speedRange);
        e->speedRange = -e->speedRange;  // alternate rings spin opposite ways
    } else {
        p->speed = static_cast<float>(e->speedBase + e->speedRange - ParticleRand(2 * e->speedRange));
    }
    p->size = static_cast<float>(e->sizeBase + e->sizeRange - ParticleRand(2 * e->sizeRange));
    if (Orbiting(e)) {
        PlaceOrbitParticle(e, p, t, dt);
    } else {
        RandomParticleDirection(e, p->direction);
        for (int i = 0; i < 3; ++i) p->position[i] = e->position[i] + p->direction[i] * (t * p->speed);
        p->position[1] -= GravityDrop(e, t, dt);
        if (!(e->flags & EMITF_RING) && e->jitterRadius != 0) JitterParticlePosition(e, p);
    }
    PickParticleTexture(e, p);
    return true;
}

// Spends the saved-up time on new particles, staggered by the interval. A spawn skipped
// because the emitter or the pool is full keeps its time for a later burst.
void SpawnParticles(Emitter* e, float dt) {
    if (e->emitTime <= 0.0f || e->interval <= 0.0f || e->emitAccum < e->interval) return;
    const int64_t n = static_cast<int64_t>(std::floor(e->emitAccum / e->interval));
    if (e->flags & EMITF_PAUSED) {
        e->emitAccum -= static_cast<float>(n) * e->interval;
        return;
    }
    for (int64_t k = 0; k < n; ++k) {
        // Nothing frees a record inside this loop: once full, every later spawn is skipped.
        if (e->particleCount >= e->maxParticles || !gParticleFreeList) return;
        Particle* p = AllocParticle();
        e->emitAccum -= e->interval;
        p->prev = nullptr;
        p->next = e->particles;
        if (e->particles) e->particles->prev = p;
        e->particles = p;
        ++e->particleCount;
        if (!SpawnParticle(e, p, static_cast<float>(k) * e->interval, dt)) {
            // Every later particle is older still and dies at birth too, taking its interval
            // and nothing else: spend that time at once.
            e->emitAccum -= static_cast<float>(n - k - 1) * e->interval;
            return;
        }
    }
}

}  // namespace

void UpdateParticlePhase(const Emitter* e, Particle* p) {
    float v = 0.0f;
    if (p->phase == 0)
        v = e->phaseDuration[0] > 0.0f ? 1.0f - p->phaseTime / e->phaseDuration[0] : 1.0f;
    else if (p->phase == 1)
        v = 1.0f;
    else if (p->phase == 2)
        v = e->phaseDuration[2] > 0.0f ? p->phaseTime / e->phaseDuration[2] : 0.0f;
    if (e->flags & EMITF_TEX_PHASE) {
        if (p->phase == 0)
            p->texIndex = 0;
        else if (p->phase == 1 && e->textureCount > 0)
            p->texIndex = 1;
        else if (p->phase == 2 && e->textureCount > 1)
            p->texIndex = 2;
    }
    if (e->flags & EMITF_SIZE_FROM_PHASE)
        p->size = v * static_cast<float>(e->sizeBase) + static_cast<float>(e->sizeRange);
    if (e->flags & EMITF_SIZE_PHASE) p->size = p->size / 2.0f + v * p->size / 2.0f;
    if (e->flags & EMITF_SPEED_PHASE) p->speed = p->speed / 2.0f + v * p->speed / 2.0f;
    p->alpha = static_cast<int32_t>(v * 255.0f);
    if (e->flags & EMITF_ALPHA20)
        p->alpha = static_cast<int32_t>(static_cast<float>(p->alpha) * 0.2f);
    else if (e->flags & EMITF_ALPHA35)
        p->alpha = static_cast<int32_t>(static_cast<float>(p->alpha) * 0.35f);
    else if (e->flags & EMITF_ALPHA50)
        p->alpha = static_cast<int32_t>(static_cast<float>(p->alpha) * 0.5f);
}

void RandomParticleDirection(const Emitter* e, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(512 - ParticleRand(1024));
    Vec3_NormalizeSafe(out);
    if (!(e->flags & EMITF_CONE)) return;
    const float* d = e->direction;
    const float along = Vec3_Dot(out, d);
    for (int i = 0; i < 3; ++i) out[i] -= d[i] * along;
    Vec3_NormalizeSafe(out);
    float w[3];
    Vec3_SubOut(out, d, w);
    const float length = Vec3_Length(w);
    Vec3_NormalizeSafe(w);
    const float tilt = static_cast<float>(ParticleRand(e->spread)) * 0.01f * length;
    for (int i = 0; i < 3; ++i) out[i] = d[i] + w[i] * tilt;
    Vec3_NormalizeSafe(out);
}

void JitterParticlePosition(const Emitter* e, Particle* p) {
    if (e->jitterRadius <= 0) return;
    const int32_t r = ParticleRand(e->jitterRadius);
    if (r == 0) return;
    float v[3];
    for (float& c : v) c = static_cast<float>(512 - ParticleRand(1024));
    Vec3_NormalizeSafe(v);
    if (e->flags & EMITF_FLAT_JITTER) v[1] = 0.0f;
    for (int i = 0; i < 3; ++i) p->position[i] += v[i] * static_cast<float>(r);
}

void OrbitParticlePosition(const Emitter* e, Particle* p) {
    const float a = p->direction[2] * kOrbitRadians;
    if (e->flags & EMITF_ORBIT_RINGS) {
        p->position[0] = e->position[0] + std::sin(a) * p->direction[1];
        p->position[1] = e->position[1] + p->direction[0];
        p->position[2] = e->position[2] + std::cos(a) * p->direction[1];
        return;
    }
    const float x = p->direction[0];
    const float lift = 0.25f * std::sin(std::fabs(x) * kQuarterTurn);
    float v[3] = {std::sin(a), x >= 0.0f ? lift : -lift, std::cos(a)};
    Vec3_NormalizeSafe(v);
    float distance = p->direction[1];
    if (e->flags & EMITF_ONE_SIDED) {
        v[1] += x * 4.0f;
        distance = x * 1024.0f + p->direction[1];
    }
    for (int i = 0; i < 3; ++i) p->position[i] = e->position[i] + v[i] * distance;
}

int UpdateEmitter(Emitter* e, int steps) {
    const float dt = gFrameSec;
    e->emitAccum += dt;
    if (e->emitTime <= 0.0f && e->particleCount == 0) {
        if (!(e->flags & EMITF_OWNED)) e->flags &= ~EMITF_INUSE;
    } else {
        UpdateParticles(e, steps, dt);
        SpawnParticles(e, dt);
        if (!(e->flags & (EMITF_OWNED | EMITF_NO_COUNTDOWN))) e->emitTime -= dt;
    }
    if (e->flags & EMITF_INUSE) return 1;
    ClearEmitter(e);
    return 0;
}

void UpdateEmitters() {
    gEmitterStepTime += gFrameSec;
    gEmitterStepCount = static_cast<int32_t>(std::floor(gEmitterStepTime * 16.0f));
    gEmitterStepTime -= static_cast<float>(gEmitterStepCount) * 0.0625f;
    for (Emitter& e : gEmitters)
        if (e.flags & EMITF_INUSE) UpdateEmitter(&e, gEmitterStepCount);
}
