// Props that strike whoever touches them: swinging or crushing parts of a model, marked by the
// bones "HitBaseA" and "HitBaseB". Each frame every hit prop tests the creatures near its bones
// and hurts them through the fall-damage message; each machine tests its own PC, the host (or
// single player) the monsters too.
#pragma once

#include <cstdint>

constexpr int kMaxHitProps = 64;  // hit props of one spoke

struct HitProp {
    int16_t active;
    int16_t object;   // world object index of the prop
    int16_t type;     // 1..4
    int32_t damage;   // damage base
    int32_t rearm;    // ms a base rests after a hit
    int32_t timerA;   // ms base A still rests
    int32_t timerB;   // ms base B still rests (type 2 only)
    float boxMin[3];  // offsets from the bone position
    float boxMax[3];
};
extern HitProp gHitProps[kMaxHitProps];
extern int32_t gHitPropCount;

// Registers world object `objectIndex` as a hit prop of `type` (1..4), its damage by the
// running spoke; its model is re-placed every frame while it exists. A 65th is fatal.
void HitProp_Add(int objectIndex, int type);
// Once a frame: every active hit prop strikes the creatures its bases touch.
void HitProps_Update();
// Scene load: no hit props.
void HitProps_Reset();
// One frame of hit prop `index` with its bases at the given world points (null for a base
// whose bone is missing): the rest timers run down, then the bases strike. HitProps_Update
// runs it after looking up the bones.
void HitProp_Frame(int index, const float* baseA, const float* baseB);
