// What event code does to creatures: pools and hazards, teleports, facing, pushes, and the
// missiles it launches. Least form until the scene work builds these effects: each call is noted.
#pragma once

#include <cstdint>

// The world tag of the object a scripted missile comes from (0 when none).
extern int32_t gEventMissileSourceTag;

void EventPool_Apply(int kind, int row, float radius, const float* centre);
void EventHazard_Apply(int kind, int row, float radius, const float* centre);
void Event_XlateToBSP(int row, int piece, int navA, int navB);
void Creature_Teleport(int row, int piece, float* point, int dropFlag);
void Party_Teleport(const float* point);
void Creature_FacePoint(int row, const float* point);
void Creature_PushFromAxis(int row, const float* boxMin, const float* boxMax, float speed, int axis);
void LaunchEventMissile(int kind, int sound, int spell, const float* from, int targetRow, const float* to, int flag);
// Clears the per-PC pool and hazard state (scene load).
void EventPools_Reset();
