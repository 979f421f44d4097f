// The effect list: the spell and impact visuals that live in the world for a while and run
// their own handlers each frame (missiles of light, novas, rings, auras, bursts, beams,
// bubbles). Every visual starts through SPELLEFF_Start with an effect type 1..137; storm and
// ribbon types go to the storm table, the others take one of 32 slots holding a record that
// EFFECT_CREATE fills with its per-type update and draw handlers.
#pragma once

#include <array>
#include <cstdint>

struct CardView;
struct GOBJ;
struct EffectRecord;
struct EFXModel;

constexpr int EFFECTS_MAX = 32;    // effect records alive at once
constexpr int kEffectTypeMin = 1;  // effect types the effect message may carry
constexpr int kEffectTypeMax = 137;
constexpr int kEffectTypeCount = 138;  // entries of the per-type tables (entry 0 belongs to no type)
constexpr int kEffectTrailPuffs = 47;  // puffs of one record's puff trail

// Handler contract: an update handler takes the record, a draw handler the record and the view.
using EffectUpdateFn = void (*)(EffectRecord* e);
using EffectDrawFn = void (*)(EffectRecord* e, const CardView* view);

// Record phases and states.
constexpr int32_t EFX_PHASE_RUNNING = 0;
constexpr int32_t EFX_PHASE_ENDING = 1;
constexpr int32_t EFX_STATE_ALIVE = 0;
constexpr int32_t EFX_STATE_SPELLDUE = 1;  // the carried spell is applied now, the record lives on
constexpr int32_t EFX_STATE_DONE = 2;      // freed in the same update pass

// Record flags (the caller's flags word, low 16 bits).
constexpr uint16_t EFXF_NOTRACE = 0x1;   // stepping types do not trace the world
constexpr uint16_t EFXF_LOCKLOST = 0x2;  // homing lock lost
constexpr uint16_t EFXF_LATEDRAW = 0x8;  // drawn in the second pass

// Attach codes (ownerAttach, targetAttach and the launch word of SPELLEFF_Start).
constexpr int32_t EFX_ATTACH_POINT = 0x40000000;   // low 16 bits: attach-point name index
constexpr int32_t EFX_ATTACH_WEAPON = 0x20000000;  // low 16 bits: wielded item id
constexpr int32_t EFX_ATTACH_BONE = 0x10000;       // with a raw bone number

// One puff of a record's puff trail.
struct EffectPuff {
    float position[3];
    float fade;    // 1 at birth
    float growth;  // 1 at birth
    float spare;
    float direction[3];
    float drift;  // upward speed
    float life;   // seconds left
    float size;
    float baseSize;
    int32_t frame;
    int32_t active;
};

// The puff trail a flying effect leaves (kind 0 = off, 1..5).
struct EffectTrail {
    int32_t kind;
    float timer;  // seconds to the next puff
    float current[3];
    float previous[3];
    float direction[3];
    float drift;
    float life;
    float sizeScale;
    float baseSize;
    EffectPuff puffs[kEffectTrailPuffs];
};

// Per-type scratch (the ground rings: three phases, three heights, three fades 0..255).
struct EffectWork {
    float a[3];
    float b[3];
    uint16_t c[3];
};

// One active effect. Allocated zeroed, freed by EFFECT_FREE; never stored or sent.
struct EffectRecord {
    float position[3];        // current position (start point at creation)
    float direction[3];       // unit direction to the target; some types keep the target point or angles
    float step;               // distance still to travel this frame (stepping types)
    float speed;              // world units per second
    int32_t type;             // 1..137
    int32_t phase;            // 0 running, 1 ending, 2+ after the end
    int32_t slot;             // own slot index (only the types that need it)
    float startDirection[3];  // direction at creation, the reference of homing turns
    int32_t ownerAttach;      // attach code at the owner
    int32_t targetAttach;     // attach code at the target
    int32_t lifeMs;           // ms left; -1 until the handler ends it
    EffectUpdateFn update;
    EffectDrawFn draw;
    float scale;
    float value1;
    float distance;  // start to target at creation; per type later
    int32_t frame;
    int32_t count;
    int32_t emitter;   // particle emitter id, 0 when absent
    int32_t emitter2;  // second emitter id, 0 when absent
    int32_t fxHandle;  // engine lightning index, -1 when absent
    int32_t state;     // 0 alive, 1 spell due, 2 finished
    int32_t ownerTag;
    int32_t targetTag;
    int32_t spellId;  // applied when state becomes positive, -1 when absent
    GOBJ* object;     // owned game object, freed with the record
    void* fxBuffer;   // geometry buffer of the lightning types
    float extra[2][3];
    uint16_t flags;
    int32_t elapsedMs;
    EFXModel* model;  // effect model of the type, or null
    EffectTrail trail;
    EffectWork work;
    int32_t soundCue;     // looping sound cue, -1 when absent
    int32_t soundHandle;  // playing instance, -1 when absent
};

extern EffectRecord* gEffectSlots[EFFECTS_MAX];
// Speed handed to EFFECT_CREATE, by effect type (units per second).
extern const std::array<float, kEffectTypeCount> gEffectSpeed;
// 1 in the frames in which the 100-ms effect clock passed a step, else 0.
extern int32_t EffectTick100;
extern int32_t gEffectClockMs;      // the 100-ms accumulator
extern int32_t gEffectLightBudget;  // BSP lights flickering effects may add this frame (1..4)
extern int32_t gEffectBspLights;    // BSP lights added this frame

constexpr int kEffectParams = 9;  // words of a spell visual's parameter block

// Starts effect `type`; `context` and `orientation` are not read. Returns the slot 0..31, or
// -1 when the type was refused, went to the storm table or no slot was free. `ownerTag` or
// `targetTag` of -1 count as 0; `flagsWord` keeps 16 bits; `attachCode` -1 counts as 0.
int SPELLEFF_Start(void* context, int type, const float* start, const float* orientation, const float* target,
                   int32_t ownerTag, int32_t targetTag, int32_t spellId, int32_t flagsWord, int32_t attachCode);
// True for the types SPELLEFF_Start accepts (storm types included).
bool Effect_TypeSupported(int type);
// True for the storm and ribbon types, which never take a slot.
bool Effect_IsStormType(int type);
// Lowest free slot or -1.
int EFX_FindFreeSlot();
// Start-up: forgets the shared effect models without freeing them, empties the slots, the
// bubble groups and the storm table.
void InitEffects();
// First half of the effect start-up: sky state, first sky delay, stars.
void EffectsSky_Init();
// Per frame: effect clock, light budget, every record's update handler, carried spells
// (host or single player only), frees finished records, flickering lights. Uses gEffectView.
void UpdateEffects();
// Per drawn frame: the records without EFXF_LATEDRAW, then those with it. Uses gEffectView.
void DrawEffects();
// Frees every record without applying spells (spoke change).
void FreeEffects();
// Creature row `row` leaves: its tag becomes 0 as owner or target of every record.
void ClearEffectTargets(int row);
// Shut-down: storms, records, shared effect models and their model-info slots, bubbles.
void DoneEFX();
// Frees the owned object, stops the looping sound, frees the record; null is ignored.
void EFFECT_FREE(EffectRecord* e);
// The common ending of a handler: phase 1 becomes state 2; while running, `lifeMs` (unless -1)
// loses the frame time and reaching 0 sets phase 1.
void Effect_RunDownLife(EffectRecord* e);
// Records alive (tests and the benchmark).
int Effect_CountActive();
