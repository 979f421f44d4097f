// The movement step of the character the local player controls: turning, the move through
// the creature mover with collision, jumps, swimming and climbs, the flight ceiling, step
// smoothing and the swim lean of the model, water sounds, falls with their damage, and the
// body animations of a walking, running, swimming, jumping, rolling or falling hero.
#pragma once

#include <cstdint>

#include "creatures/monster_data.h"

// Per party row: how far a swimming hero leans, 0..248 (also the mouth height of the breath).
extern float gPCSwimPitch[kPartyRows];
// The movement speed scale (0.9 at start; the tuning console steps it).
extern float gMoveSpeed;
// Standing time of the controlled character toward its next fidget (ms); an action animation
// clears it.
extern int32_t gPCFidgetClock;
// The water sound: the sound now looping, the sound wanted and the playing instance (-1 none).
extern int32_t gWaterSound[3];

// One step of the controlled character `row`: applies the turn input (pitch, heading and third
// angle changes in 1024ths; x and z are zeroed once applied) and the move input (sideways, up,
// forward in the body's frame; scaled in place), moves the body or its mount, and chooses the
// body animation. Returns the distance moved this frame, 0 when the step ended early.
float MoveMonsterStep(int row, float* turn, float* move);

// Adds delta x to the aim pitch (held within -248..248 in the direction it moved) and delta z
// to the third aim angle of party row `row`.
void AddPCAimAngles(int row, const float* delta);
// The damage of a fall of `fallHeight` units (after trait and skill 32), dealt through
// NetMsg_FALLDAM when above 0. `piece` has no effect.
int ApplyFallDamage(int row, int fallHeight, int piece);
// Outdoors: an end point under the terrain is turned up the slope, keeping the move's length.
void KeepMoveAboveTerrain(const float* start, float* end);
// value x gFrameSec.
float ScaleByFrameTime(float value);
// Back to the start state: lags, idle bookkeeping, swim pitches, the water sound forgotten.
void MonsterMove_Reset();
