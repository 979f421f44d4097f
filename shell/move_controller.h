// The player movement controller: once per input step it turns the held movement keys into
// this frame's movement request for the controlled body (sideways, vertical and forward
// distances), the key turning of the look values, and dash and jump requests on the body.
// Speeds are per-frame distances smoothed against the frame time, so that a held key
// covers the same ground per second at any frame rate.
#pragma once

#include <cstdint>

struct GOBJ;

// Fixed tuning (units per second unless said).
constexpr float kMoveForwardSpeed = 3072.0f;
constexpr float kMoveBackSpeed = 1800.0f;
constexpr float kMoveSideSpeed = 3072.0f;
constexpr float kMoveStartSpeed = 16.0f;        // per frame
constexpr float kMoveBackStartSpeed = 8.0f;     // per frame
constexpr float kMoveTurnRate = 100.0f * 4.0f;  // 1024ths of a turn per second
constexpr float kMoveSmoothRate = 5.0f;         // per second
constexpr int32_t kDashMs = 1000;
constexpr int32_t kAfterDashMs = 200;
constexpr int kBobPhases = 16;

enum MoveDash : int { DASH_FORWARD = 0, DASH_LEFT = 1, DASH_RIGHT = 2, kDashKinds = 3 };
enum MoveTakeoff : int { TAKEOFF_FORWARD = 0, TAKEOFF_LEFT = 1, TAKEOFF_RIGHT = 2, TAKEOFF_BACK = 3 };

struct MoveController {
    // Smoothed speeds (units per frame).
    float speedForward, speedBack, speedRight, speedLeft;
    // This frame's sums.
    float sumSide, sumVertical, sumForward, sumTurnLeft, sumTurnRight;
    int32_t dashMs[kDashKinds];       // counted down by the creature mover
    int32_t afterDashMs[kDashKinds];  // 200 while the dash runs, then counted down here
    uint8_t takeoff[4];               // written by the creature mover at take-off
    int32_t stepPhase;                // 0..15
    int32_t stepRemainderMs;
    int32_t stepBobOn = 1;  // kept in savegames
    float offsetTarget[3];  // per-row offset, sideways lean, 0
    int32_t walkToFlag;     // read by the creature mover
    int32_t moving;         // set by the creature mover when the body moved this step
};
extern MoveController gMoveCtl;

extern int32_t gMoveStrafeLeft, gMoveStrafeRight, gMoveTurnLeft, gMoveTurnRight;
// The movement request: sideways (right positive), vertical and forward distances.
extern float gMoveRequest[3];
extern const float kStepBobTable[kBobPhases];

// Combines the movement keys into the strafe and turn inputs.
void Move_CombineInputs();
// Clears the play movement keys (not look up/down) and the combined inputs.
void Move_ResetKeys();
// current x (1 - x) + target x x with x = frame seconds x rate, at most 1.
float ApproachValue(float current, float target, float rate);
// The per-frame step for a creature body; other objects are ignored.
void Move_UpdatePlayer(GOBJ* obj);
// Back to the start state; the step-bob switch is kept.
void Move_ResetController();
