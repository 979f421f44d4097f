// Object emitters: a table of 256 slots, each with its own emitter record and a private
// particle array allocated once at creation. They run the shared update and draw with their
// own free list swapped in for the shared one.
#include "objects/object_emitters.h"

#include <cmath>
#include <cstring>

#include "objects/particles_local.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "world/world_memory.h"

// Runs particle emitters that are addressed by slot number, each with its own emitter record and
// particles. CreateObjectEmitter claims a slot, copies a preset into a new record and chains the
// particles into a private free list. An update lends that list to the shared emitter code through
// gParticleFreeList and takes it back afterwards. Calls that take a handle look it up first, so
// one out of range, such as -1, touches no slot.
ObjectEmitterSlot gObjectEmitters[MAX_OBJECT_EMITTERS];

namespace {

ObjectEmitterSlot* Slot(int16_t handle) {
    return handle >= 0 && handle < MAX_OBJECT_EMITTERS ? &gObjectEmitters[handle] : nullptr;
}

Emitter* EmitterOf(int16_t handle) {
    ObjectEmitterSlot* s = Slot(handle);
    return s ? s->emitter : nullptr;
}

}  // namespace

void InitSPELL_PROPEFX() { std::memset(gObjectEmitters, 0, sizeof gObjectEmitters); }

void FreeObjectEmitters() {
    for (ObjectEmitterSlot& s : gObjectEmitters) {
        FreeBlock(s.emitter);
        FreeBlock(s.particleArray);
        s.emitter = nullptr;
        s.particleArray = nullptr;
    }
}

int16_t AllocObjectEmitterSlot() {
    for (int i = 0; i < MAX_OBJECT_EMITTERS; ++i) {
        if (gObjectEmitters[i].state & OBJEMIT_INUSE) continue;
        // Assigning the whole word also drops a leftover hidden bit, so a reused slot starts
        // shown.
        gObjectEmitters[i].state = OBJEMIT_INUSE;
        return static_cast<int16_t>(i);
    }
    return -1;
}

void FreeObjectEmitter(int16_t handle) {
    ObjectEmitterSlot* s = Slot(handle);
    if (!s) return;
    FreeBlock(s->particleArray);
    FreeBlock(s->emitter);
    // Zeroing the slot clears its in-use bit, which lets AllocObjectEmitterSlot hand it out again.
    std::memset(s, 0, sizeof *s);
}

void ReleaseObjectEmitter(int16_t* handle) {
    FreeObjectEmitter(*handle);
    *handle = -1;
}

int16_t CreateObjectEmitter(int preset, const float* position, const float* direction, int tex0, int tex1, int tex2,
                            float scale, int emitting) {
    if (preset < 0 || preset >= kEmitterPresets) return -1;
    const int16_t handle = AllocObjectEmitterSlot();
    if (handle < 0) return -1;
    ObjectEmitterSlot& s = gObjectEmitters[handle];
    const EmitterPreset& p = gEmitterPresets[preset];
    if (p.maxParticles <= 0) {
        // The slot is already claimed at this point, so it must be given back or it would stay in
        // use without an emitter.
        FreeObjectEmitter(handle);
        return -1;
    }
    s.emitter = static_cast<Emitter*>(Z4Calloc(1, sizeof(Emitter)));
    Emitter* e = s.emitter;
    CopyEmitterPreset(e, p, direction, scale);
    const int32_t ids[kEmitterTextures] = {tex0, tex1, tex2};
    SetEmitterTextures(e, ids);
    std::memcpy(e->position, position, sizeof e->position);
    // The emit time doubles as the on/off switch: SetObjectEmitterOn writes the same 1 or 0, and
    // GetObjectEmitterState reads nonzero as emitting.
    e->emitTime = emitting ? 1.0f : 0.0f;
    e->flags |= EMITF_INUSE | EMITF_OWNED;
    s.particleArray = static_cast<Particle*>(Z4Calloc(p.maxParticles, sizeof(Particle)));
    s.freeList = ChainParticles(s.particleArray, p.maxParticles);
    return handle;
}

void SetObjectEmitterOn(int16_t handle, int on) {
    if (Emitter* e = EmitterOf(handle)) e->emitTime = on ? 1.0f : 0.0f;
}

void PauseObjectEmitter(int16_t handle) {
    if (Emitter* e = EmitterOf(handle)) e->flags |= EMITF_PAUSED;
}

int IsObjectEmitterAlive(int16_t handle) {
    const Emitter* e = EmitterOf(handle);
    // A paused emitter with 3 particles left still answers 1 and turns to 0 when the last is gone.
    // One merely switched off is not paused, so it stays alive even with no particles.
    return e && (!(e->flags & EMITF_PAUSED) || e->particleCount > 0) ? 1 : 0;
}

void SetObjectEmitterHidden(int16_t handle, int shown) {
    ObjectEmitterSlot* s = Slot(handle);
    if (!s || !(s->state & OBJEMIT_INUSE)) return;
    if (shown)
        s->state &= ~OBJEMIT_HIDDEN;
    else
        s->state |= OBJEMIT_HIDDEN;
}

int IsObjectEmitterVisible(int16_t handle) {
    const ObjectEmitterSlot* s = Slot(handle);
    return s && (s->state & OBJEMIT_INUSE) && !(s->state & OBJEMIT_HIDDEN) ? 1 : 0;
}

void UpdateObjectEmitter(int16_t handle) {
    ObjectEmitterSlot* s = Slot(handle);
    if (!s || !(s->state & OBJEMIT_INUSE) || !s->emitter || !s->particleArray) return;
    // The head of the private list changes as particles are taken and returned, so it is stored
    // back after the update. The shared head must be restored too, or other emitters would draw on
    // this slot's particles.
    Particle* shared = gParticleFreeList;
    gParticleFreeList = s->freeList;
    UpdateEmitter(s->emitter, gEmitterStepCount);
    s->freeList = gParticleFreeList;
    gParticleFreeList = shared;
}

void AdvanceObjectEmitter(int16_t handle, float seconds) {
    // The update takes its length from gFrameSec, so the real frame time is set aside and put back
    // afterwards.
    const float frame = gFrameSec;
    gFrameSec = seconds;
    // Sixteen animation steps a second, rounded down: 2 seconds give 32 steps, 0.1 seconds give 1.
    gEmitterStepCount = static_cast<int32_t>(std::floor(seconds * 16.0f));
    UpdateObjectEmitter(handle);
    gFrameSec = frame;
}

void DrawObjectEmitter(int16_t handle, const CardView* view) {
    // The hidden bit is not tested here; a caller that honours it asks IsObjectEmitterVisible
    // first.
    if (Emitter* e = EmitterOf(handle)) DrawEmitter(view, e);
}

void MoveObjectEmitter(int16_t handle, const float* position) {
    if (Emitter* e = EmitterOf(handle)) SetEmitter(e, EMITOP_MOVE, position, position);
}

void GetObjectEmitterPos(int16_t handle, float* out) {
    if (const Emitter* e = EmitterOf(handle)) std::memcpy(out, e->position, sizeof e->position);
}

void GetObjectEmitterState(int16_t handle, uint8_t* emitting, uint8_t* hidden) {
    *emitting = 0;
    *hidden = 0;
    const ObjectEmitterSlot* s = Slot(handle);
    if (!s || !s->emitter) return;
    *emitting = s->emitter->emitTime != 0.0f ? 1 : 0;
    *hidden = (s->state & OBJEMIT_HIDDEN) ? 1 : 0;
}
