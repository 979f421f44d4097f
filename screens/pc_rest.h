// Resting at a rest spot: the local player's controlled PC sits down at a prop marked as a
// rest spot and stays seated until its hit points and mana are full, then gets up. One small
// state machine, stepped once a frame by the level frame for the controlled PC.
#pragma once

#include <cstdint>

// The rest of the controlled PC.
enum : int32_t {
    PCREST_NONE = 0,       // no rest
    PCREST_REQUESTED = 1,  // asked for by the use action; the next step sits the PC down
    PCREST_RESTING = 2,
    PCREST_GETTING_UP = 3,
};
extern int32_t gPCRestState;

// Animation codes of the rest.
constexpr int kRestSeatedAnim = 143;
constexpr int kRestSitDownAnim = 144;
constexpr int kRestGetUpAnim = 145;

// The use action on a rest-spot prop: asks for a rest when PC `row` stands or walks (body
// state 0 or 1) and no rest runs. A rest already running is left as it is.
void PCRest_Request(int row);
// One frame of the rest of creature row `row` (the controlled PC); cheap, runs every frame.
void PCRest_Update(int row);
// An animation started for creature row `row`: the rest of the controlled PC ends (the next
// step stands it up).
void PCRest_AnimStarted(int row);
