// Shared between the parts of the hero's movement step: what one step has found so far, and
// the step's single set of global bookkeeping (only the controlled character runs it).
#pragma once

#include <cstdint>

struct GOBJ;
struct MonsterData;

namespace monster_move {

// Mode bits of one step.
constexpr int kModeLedgeWaits = 0x1;  // a ledge grab that did not take the frame
constexpr int kModeLadder = 0x2;      // the ladder climb moved the body
constexpr int kModeScene = 0x4;       // a scene area took the body

struct StepState {
    int row;            // R, the controlled character
    int mover;          // R or its mount
    MonsterData* R;
    MonsterData* M;     // the mover's row
    GOBJ* body;         // the mover's body object
    float speed;        // f, the playing speed of the animations
    int mode;
    int turnDirection;  // -1, 0, +1
    int headChanged;    // the head went into or out of liquid this frame
    int swim;           // s: 0 dry, 1 flying, 2 head in liquid, 3 both
    bool running;
    float start[3];
    float D[3];         // the mover's displacement this frame
    float distance;     // the result distance
    float groundDistance;
    int landing;        // k: 0, 1 fell far, 2 landed from over 2048, 3 hurt by the fall
    float floor[3];     // the mover's position dropped onto the floor
};

// Idle bookkeeping.
extern int32_t gIdleDelay;
extern int32_t gFidgetLimit;
extern int32_t gFidgetRow;
extern int32_t gFidgetColumn;

void WaterSound(StepState& s);
void Falls(StepState& s);
void ChooseStandingAnimation(StepState& s);
void ChooseMovingAnimation(StepState& s);

}  // namespace monster_move
