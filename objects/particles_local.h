// Inner operations of the particle system, shared by the shared emitters and the object
// emitters (which run the same update and draw on records and particle arrays of their own).
#pragma once

#include <cstdint>

#include "objects/particles.h"

struct AnimTex;

// One entry of the draw-order table of a sorted emitter.
struct ParticleSortEntry {
    float distance;  // squared distance from the eye
    Particle* particle;
};
extern ParticleSortEntry gParticleSort[MAX_SORT_BITS];
extern int32_t gParticleSortCount;

// Chains `count` records into a free list the way the shared pool is chained (the head is the
// last record, each record's next is the one before it, the first ends the list); returns the
// head, or null for no records.
Particle* ChainParticles(Particle* records, int count);
// The first free shared emitter, zeroed and marked in use; null when all are busy.
Emitter* AllocEmitter();
// Copies the preset's fields into a zeroed emitter: flags, budget, direction (the caller's for
// ring presets, normalised either way), spread, timing, child and blend; jitter, speeds and
// sizes truncated after scaling, gravity scaled. Textures and emission time are the caller's.
void CopyEmitterPreset(Emitter* e, const EmitterPreset& preset, const float* direction, float scale);
// Stores the texture ids up to the first -1 and counts them.
void SetEmitterTextures(Emitter* e, const int32_t* ids);
// A zeroed record from the current free list, or null when it is empty.
Particle* AllocParticle();
// Unlinks the particle from the emitter's list and returns it to the current free list.
void FreeParticle(Emitter* e, Particle* p);
// Returns every particle to the current free list and clears the record.
void ClearEmitter(Emitter* e);
void MoveEmitterParticles(Emitter* e, const float* delta);
// Fills gParticleSort far to near from `eye`; only the first MAX_SORT_BITS entries are kept.
void SortEmitterParticles(Emitter* e, const float* eye);
void UpdateParticlePhase(const Emitter* e, Particle* p);
void RandomParticleDirection(const Emitter* e, float* out);
void JitterParticlePosition(const Emitter* e, Particle* p);
void OrbitParticlePosition(const Emitter* e, Particle* p);
// Rows A, B and the direction of a ring particle's plane.
void BuildRingBasis(const float* direction, float* basis);
// A random value below n (at most 65536) from the game generator; 0 for n <= 0.
int32_t ParticleRand(int32_t n);
