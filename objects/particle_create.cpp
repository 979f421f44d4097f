// The particle pool and the shared emitter table: creation, lookup, steering and the free
// list. Every record comes from the fixed pool and returns to it in constant time.
#include <algorithm>
#include <cstring>

#include "objects/particles_local.h"
#include "shell/game_math.h"
#include "shell/random.h"

// Hands out particles and emitters from fixed arrays. A particle record sits on the current free
// list until AllocParticle takes it, then on one emitter's list until FreeParticle puts it back.
// CreateEmitter claims an emitter slot, fills it from a preset and returns an id; later calls find
// the slot again through FindEmitter and steer it with SetEmitter. InitParticles has to run before
// the first spawn, because the free list starts out null.
EmitterPreset gEmitterPresets[kEmitterPresets];
Particle gParticlePool[MAX_PARTICLES];
Particle* gParticleFreeList = nullptr;
Emitter gEmitters[MAX_EMITTERS];
int32_t gNextEmitterId = 1;
float gEmitterStepTime = 0.0f;
int32_t gEmitterStepCount = 0;

namespace {
constexpr uint32_t kRandRange = 65536;  // the widest range the game generator draws from
constexpr float kFieldLimit = 1.0e9f;   // scaled preset fields are kept within int32

// A preset field times the creation scale, truncated toward zero; a scale from outside that
// would leave the integer range (or is not a number) is held at its edge.
int32_t Scaled(int32_t value, float scale) {
    const float v = static_cast<float>(value) * scale;
    // NaN is the one value unequal to itself; clamping would let it through to an integer cast
    // with no defined result.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -kFieldLimit, kFieldLimit));
}
}  // namespace

int32_t ParticleRand(int32_t n) {
    // The generator steps for every draw, also for an empty range.
    // Ranges past the generator's 16 bits (only huge creation scales make them) are cut there.
    if (n <= 0) return static_cast<int32_t>(Rand_Below(1));
    return static_cast<int32_t>(Rand_Below(std::min(static_cast<uint32_t>(n), kRandRange)));
}

// Links the records backwards, so the last one is the head: with count 3 the list runs 2, 1, 0.
// Each prev points at the record with the next higher index.
Particle* ChainParticles(Particle* records, int count) {
    if (count <= 0) return nullptr;
    for (int i = 0; i < count; ++i) {
        records[i].next = i > 0 ? &records[i - 1] : nullptr;
        records[i].prev = i + 1 < count ? &records[i + 1] : nullptr;
    }
    return &records[count - 1];
}

void InitParticles() {
    std::memset(gParticlePool, 0, sizeof gParticlePool);
    gParticleFreeList = ChainParticles(gParticlePool, MAX_PARTICLES);
    std::memset(gEmitters, 0, sizeof gEmitters);
    gNextEmitterId = 1;
}

// The record comes back zeroed and on no list. The caller must link it into an emitter and raise
// particleCount, since FreeParticle undoes both.
Particle* AllocParticle() {
    Particle* p = gParticleFreeList;
    if (!p) return nullptr;
    gParticleFreeList = p->next;
    if (gParticleFreeList) gParticleFreeList->prev = nullptr;
    std::memset(p, 0, sizeof *p);
    return p;
}

// The particle must be on this emitter's list: one without a prev is taken for its head. Its next
// is overwritten here, so a loop that frees as it walks must save next first, as UpdateParticles
// does.
void FreeParticle(Emitter* e, Particle* p) {
    if (p->prev)
        p->prev->next = p->next;
    else
        e->particles = p->next;
    if (p->next) p->next->prev = p->prev;
    --e->particleCount;
    p->prev = nullptr;
    p->next = gParticleFreeList;
    if (gParticleFreeList) gParticleFreeList->prev = p;
    gParticleFreeList = p;
}

void ClearEmitter(Emitter* e) {
    while (e->particles) FreeParticle(e, e->particles);
    // Wiping comes last, because it erases the list head through which the particles are reached.
    // It also clears EMITF_INUSE, which frees the slot.
    std::memset(e, 0, sizeof *e);
}

Emitter* AllocEmitter() {
    for (Emitter& e : gEmitters) {
        if (e.flags & EMITF_INUSE) continue;
        std::memset(&e, 0, sizeof e);
        e.flags = EMITF_INUSE;
        return &e;
    }
    return nullptr;
}

// The scale applies to jitter, gravity, speeds and sizes; times, counts and spread are copied as
// they are. Emission time and textures are left to the caller.
void CopyEmitterPreset(Emitter* e, const EmitterPreset& preset, const float* direction, float scale) {
    e->preset = preset.preset;
    e->flags = preset.flags;
    e->maxParticles = preset.maxParticles;
    const float* d = (preset.flags & EMITF_RING) ? direction : preset.direction;
    std::memcpy(e->direction, d, sizeof e->direction);
    Vec3_NormalizeSafe(e->direction);
    e->spread = preset.spread;
    e->jitterRadius = Scaled(preset.jitterRadius, scale);
    e->gravity = preset.gravity * scale;
    e->interval = preset.interval;
    std::memcpy(e->phaseDuration, preset.phaseDuration, sizeof e->phaseDuration);
    e->speedBase = Scaled(preset.speedBase, scale);
    e->speedRange = Scaled(preset.speedRange, scale);
    e->sizeBase = Scaled(preset.sizeBase, scale);
    e->sizeRange = Scaled(preset.sizeRange, scale);
    e->childPreset = preset.childPreset;
    e->blend = preset.blend;
}

// The list ends at the first -1, so {5, -1, 7} keeps only 5 and gives a count of 1.
void SetEmitterTextures(Emitter* e, const int32_t* ids) {
    e->textureCount = 0;
    for (int i = 0; i < kEmitterTextures; ++i) e->textures[i] = -1;
    for (int i = 0; i < kEmitterTextures && ids[i] != -1; ++i) {
        e->textures[i] = ids[i];
        ++e->textureCount;
    }
}

int32_t CreateEmitter(int preset, const float* position, const float* direction, int tex0, int tex1, int tex2,
                      float scale, uint32_t extraFlags) {
    if (preset < 0 || preset >= kEmitterPresets) return 0;
    Emitter* e = AllocEmitter();
    if (!e) return 0;
    const EmitterPreset& p = gEmitterPresets[preset];
    CopyEmitterPreset(e, p, direction, scale);
    e->emitTime = p.emitTime;
    const int32_t asked[kEmitterTextures] = {tex0, tex1, tex2};
    int32_t ids[kEmitterTextures];
    // Each slot falls back separately: asking for {9, -1, -1} from a preset with {4, 5, -1} gives
    // {9, 5, -1}.
    for (int i = 0; i < kEmitterTextures; ++i) ids[i] = asked[i] != -1 ? asked[i] : p.textures[i];
    SetEmitterTextures(e, ids);
    // Emitters made together do not spawn in step.
    e->emitAccum = static_cast<float>(ParticleRand(static_cast<int32_t>(e->interval * 1000.0f))) * 0.001f;
    std::memcpy(e->position, position, sizeof e->position);
    std::memcpy(e->prevPosition, position, sizeof e->prevPosition);
    // CopyEmitterPreset overwrote the in-use bit, so it is set again. The extra flags arrive after
    // the direction was chosen, so EMITF_RING passed here does not select the caller's direction.
    e->flags = p.flags | extraFlags | EMITF_INUSE;
    e->id = gNextEmitterId;
    // Wraps to 1, never 0, because 0 is the failure result.
    if (++gNextEmitterId >= kMaxEmitterId + 1) gNextEmitterId = 1;
    return e->id;
}

Emitter* FindEmitter(int32_t id) {
    if (id == 0) return nullptr;
    for (Emitter& e : gEmitters)
        if ((e.flags & EMITF_INUSE) && e.id == id) return &e;
    return nullptr;
}

int IsEmitterActive(int32_t id) { return FindEmitter(id) ? 1 : 0; }

void MoveEmitterParticles(Emitter* e, const float* delta) {
    for (Particle* p = e->particles; p; p = p->next) Vec3_Add(p->position, delta);
}

void SetEmitter(Emitter* e, int ops, const float* position, const float* direction) {
    if (!e) return;
    // A stop returns at once, so other operations in the same call are dropped.
    if (ops & EMITOP_STOP) {
        e->emitTime = 0.0f;
        return;
    }
    if ((ops & EMITOP_MOVE) && !(e->flags & EMITF_LOCKED)) {
        std::memcpy(e->prevPosition, e->position, sizeof e->prevPosition);
        if (e->flags & EMITF_CARRY) {
            float delta[3];
            // The shift is measured from the old position, so it must precede the copy below.
            MoveEmitterParticles(e, Vec3_SubOut(position, e->position, delta));
        }
        std::memcpy(e->position, position, sizeof e->position);
    }
    if (ops & EMITOP_DIRECTION) {
        std::memcpy(e->direction, direction, sizeof e->direction);
        Vec3_NormalizeSafe(e->direction);
    }
    if (ops & EMITOP_PAUSE) e->flags |= EMITF_PAUSED;
    if (ops & EMITOP_RESUME) e->flags &= ~EMITF_PAUSED;
}

void SetEmitterById(int32_t id, int ops, const float* position, const float* direction) {
    SetEmitter(FindEmitter(id), ops, position, direction);
}
