// Object emitters: particle emitters owned by something in the world (a prop, an item lying
// in the world, a creature, a bone emitter). They never end by themselves, keep a private
// particle array sized to their preset's budget, can be switched on and off and hidden, and
// are named by a 16-bit handle, the slot number (-1 none). The model renderer advances and
// draws an object's emitter on the frames it draws the object. Handles outside 0..255 are
// ignored by every call.
#pragma once

#include <cstdint>

struct CardView;
struct Emitter;
struct Particle;

constexpr int MAX_OBJECT_EMITTERS = 256;  // slots of the handle table
constexpr uint32_t OBJEMIT_INUSE = 0x80000000u;
constexpr uint32_t OBJEMIT_HIDDEN = 0x1u;

struct ObjectEmitterSlot {
    Emitter* emitter;         // zeroed allocation
    Particle* particleArray;  // maxParticles records, never from the shared pool
    Particle* freeList;       // head of the private free list
    uint32_t state;           // OBJEMIT_INUSE, OBJEMIT_HIDDEN
};

extern ObjectEmitterSlot gObjectEmitters[MAX_OBJECT_EMITTERS];

// Zeroes the slots (start-up).
void InitSPELL_PROPEFX();
// Frees every slot's emitter and particle array (shut-down); the state words stay.
void FreeObjectEmitters();

// A new emitter from `preset` with the caller's textures only (-1 none; no texture: it updates
// but draws nothing), scaled as the shared emitters are; `emitting` 0 makes it start off.
// Returns its handle, or -1 for a preset outside 0..89, no free slot or a budget of 0.
int16_t CreateObjectEmitter(int preset, const float* position, const float* direction, int tex0, int tex1, int tex2,
                            float scale, int emitting);
// The first free slot, marked in use and shown; -1 when all are in use.
int16_t AllocObjectEmitterSlot();
void FreeObjectEmitter(int16_t handle);
// Frees the emitter `*handle` names and stores -1 there.
void ReleaseObjectEmitter(int16_t* handle);

void SetObjectEmitterOn(int16_t handle, int on);
// No new particles; the saved-up time is used up without spawning.
void PauseObjectEmitter(int16_t handle);
// 1 when the slot has an emitter that is not paused or still has particles.
int IsObjectEmitterAlive(int16_t handle);
// Only for a slot in use: shown nonzero clears the hidden bit, 0 sets it.
void SetObjectEmitterHidden(int16_t handle, int shown);
// 1 when the slot is in use and not hidden.
int IsObjectEmitterVisible(int16_t handle);

// One frame of gFrameSec with the shared animation steps, on the slot's own free list.
void UpdateObjectEmitter(int16_t handle);
// Advances by `seconds` in one update (a new prop shows its steady state at once).
void AdvanceObjectEmitter(int16_t handle, float seconds);
void DrawObjectEmitter(int16_t handle, const CardView* view);
// Moves the emitter (and its particles when its preset carries them) unless it is locked.
void MoveObjectEmitter(int16_t handle, const float* position);
// Copies the emitter position; `out` is left alone when the slot has no emitter.
void GetObjectEmitterPos(int16_t handle, float* out);
// The two state bytes segment saving stores per object; both 0 first.
void GetObjectEmitterState(int16_t handle, uint8_t* emitting, uint8_t* hidden);
