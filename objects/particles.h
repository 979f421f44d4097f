// Particles and emitters: one shared pool of 4096 camera-facing sprites and 128 emitters made
// from the 90 emitter presets. An emitter spawns particles at a fixed interval while its
// emission time lasts, moves and ages them, and ends by itself once it has stopped emitting
// and its last particle has died. Callers hold emitter ids, never pointers across frames.
// Game thread only: the current free list is one global that object emitters swap.
#pragma once

#include <cstdint>

struct CardView;

constexpr int MAX_PARTICLES = 4096;           // records of the shared pool
constexpr int MAX_EMITTERS = 128;             // shared emitters alive at once
constexpr int kEmitterPresets = 90;           // emitter presets 0..89
constexpr int kEmitterTextures = 3;           // texture slots of an emitter
constexpr int MAX_SORT_BITS = 256;            // particles a sorted emitter orders per draw
constexpr int32_t kMaxEmitterId = 0xFFFFFFE;  // ids run 1..kMaxEmitterId, then wrap to 1

// Emitter flags (the presets carry the same bits).
constexpr uint32_t EMITF_INUSE = 0x1;
constexpr uint32_t EMITF_CARRY = 0x2;         // moving the emitter moves its live particles
constexpr uint32_t EMITF_CONE = 0x4;          // directions tilt from `direction` by up to `spread` percent
constexpr uint32_t EMITF_BOUNCE = 0x8;        // particles bounce off the world
constexpr uint32_t EMITF_STICK = 0x10;        // particles stop at the first surface and fade out
constexpr uint32_t EMITF_LOCKED = 0x20;       // move requests are ignored
constexpr uint32_t EMITF_ORBIT_RINGS = 0x40;  // particles circle on horizontal rings
constexpr uint32_t EMITF_ORBIT_SHELL = 0x80;  // particles circle on a flattened shell
constexpr uint32_t EMITF_ONE_SIDED = 0x100;   // with EMITF_ORBIT_SHELL: one-sided and spreading
constexpr uint32_t EMITF_RING = 0x200;        // each particle is a ring of sprites facing the caller's direction
constexpr uint32_t EMITF_NO_ANIM = 0x400;     // no texture animation
constexpr uint32_t EMITF_OWNED = 0x800;       // never ends by itself, no countdown, no children
constexpr uint32_t EMITF_NO_COUNTDOWN = 0x1000;
constexpr uint32_t EMITF_PAUSED = 0x2000;  // accumulated time is consumed without spawning
constexpr uint32_t EMITF_PARTICLE_TRACE = 0x4000;
constexpr uint32_t EMITF_SIZE_PHASE = 0x8000;    // size follows the phase value
constexpr uint32_t EMITF_SPEED_PHASE = 0x10000;  // speed follows the phase value
constexpr uint32_t EMITF_FAST_START = 0x20000;   // phase 0 is skipped, its distance jumped at once
constexpr uint32_t EMITF_TEX_PHASE = 0x80000;    // the texture slot follows the phase
constexpr uint32_t EMITF_NO_MULTISAMPLE = 0x100000;
constexpr uint32_t EMITF_LIT = 0x200000;  // sprites take the light at each particle
constexpr uint32_t EMITF_ALPHA35 = 0x400000;
constexpr uint32_t EMITF_ALPHA50 = 0x800000;
constexpr uint32_t EMITF_ALPHA20 = 0x1000000;
constexpr uint32_t EMITF_SIZE_FROM_PHASE = 0x2000000;  // size = phase value x sizeBase + sizeRange
constexpr uint32_t EMITF_FLAT_JITTER = 0x4000000;      // spawn jitter only in the horizontal plane
constexpr uint32_t EMITF_SORTED = 0x8000000;           // drawn sorted far to near

// SetEmitter operations.
constexpr int EMITOP_MOVE = 0x1;
constexpr int EMITOP_DIRECTION = 0x2;
constexpr int EMITOP_STOP = 0x4;  // stop emitting; the emitter ends when its particles are gone
constexpr int EMITOP_PAUSE = 0x10;
constexpr int EMITOP_RESUME = 0x20;

struct Particle {
    Particle* prev;
    Particle* next;
    int32_t phase;    // 0 fade-in, 1 hold, 2 fade-out, 3 and above dead
    float phaseTime;  // seconds left in the phase
    float speed;      // units per second (linear), 1024ths of a turn per second (orbit)
    float size;       // half width and half height of the sprite
    float position[3];
    float direction[3];  // unit motion (linear); height, radius, angle (orbit)
    float age;
    int32_t alpha;  // 0..255
    int32_t frame;
    int32_t texIndex;  // 0..2
    float spin;        // ring mode: rotation rate of the ring
};

// One parameter block of the preset table (fixed content of the program, no file holds it).
struct EmitterPreset {
    int32_t preset;
    uint32_t flags;
    int32_t maxParticles;
    float direction[3];
    int32_t spread;
    int32_t jitterRadius;
    float emitTime;
    float gravity;
    float interval;
    float phaseDuration[3];
    int32_t speedBase, speedRange;
    int32_t sizeBase, sizeRange;
    int32_t childPreset;  // -1 for none
    int32_t textureCount;
    int32_t textures[kEmitterTextures];
    int32_t blend;  // 0, 1 or 2
};
static_assert(sizeof(EmitterPreset) == 24 * 4, "24 words");

// The first 24 words carry the preset's fields, scaled and copied at creation.
struct Emitter {
    int32_t preset;
    uint32_t flags;
    int32_t maxParticles;
    float direction[3];
    int32_t spread;
    int32_t jitterRadius;
    float emitTime;  // emission happens while it is above 0
    float gravity;
    float interval;
    float phaseDuration[3];
    int32_t speedBase, speedRange;
    int32_t sizeBase, sizeRange;
    int32_t childPreset;
    int32_t textureCount;
    int32_t textures[kEmitterTextures];
    int32_t blend;
    int32_t id;  // 0 for object emitters
    int32_t particleCount;
    Particle* particles;  // newest first
    float emitAccum;      // seconds toward the next spawn
    float position[3];
    float prevPosition[3];
    int32_t sortWarned;  // the sort-table warning was given for this emitter
};

// The preset table; effect handlers may rewrite a preset's direction (and the spray its
// emission time and speed) just before they use it, which later users then see.
extern EmitterPreset gEmitterPresets[kEmitterPresets];
extern Particle gParticlePool[MAX_PARTICLES];
extern Particle* gParticleFreeList;  // head of the current free list
extern Emitter gEmitters[MAX_EMITTERS];
extern int32_t gNextEmitterId;
extern float gEmitterStepTime;     // the 1/16-second texture animation clock
extern int32_t gEmitterStepCount;  // whole steps of this frame

// Writes the 90 presets; start-up, before any emitter is made.
void InitEmitterPresets();
// Chains the whole pool into the free list and drops every emitter (start-up, spoke load and
// unload); ids held by effects then find nothing.
void InitParticles();

// A new emitter from `preset` at `position`; `direction` counts only for ring presets;
// textures of -1 take the preset's defaults; sizes, speeds, jitter and gravity are scaled by
// `scale`; `extraFlags` are or-ed into the preset's. Returns its id (1..kMaxEmitterId), or 0
// for a preset outside 0..89 or when all 128 emitters are busy.
int32_t CreateEmitter(int preset, const float* position, const float* direction, int tex0, int tex1, int tex2,
                      float scale, uint32_t extraFlags);
// The emitter in use with that id, or null; id 0 finds nothing.
Emitter* FindEmitter(int32_t id);
int IsEmitterActive(int32_t id);
// Applies EMITOP_* operations (`position` for a move, `direction` for a new direction); a
// null emitter or an unknown id does nothing.
void SetEmitter(Emitter* emitter, int ops, const float* position, const float* direction);
void SetEmitterById(int32_t id, int ops, const float* position, const float* direction);

// Advances every emitter in use by one frame of gFrameSec (once per frame).
void UpdateEmitters();
// Draws every emitter in use (once per frame, among the translucent passes).
void DrawEmitters(const CardView* view);
// Advances one emitter with `steps` 1/16-second animation steps; 1 while it stays in use,
// 0 when it has ended (it is then cleared and its particles returned to the free list).
int UpdateEmitter(Emitter* emitter, int steps);
// Draws one emitter; nothing when it is not in use.
void DrawEmitter(const CardView* view, Emitter* emitter);
