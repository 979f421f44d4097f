// Scripted props and puzzles the event code starts: light beams, moonbridge spawn events and
// the chessman puzzle. Least form until the scene work builds them: calls are noted; the moonbridge start
// steps over its 19 operand words.
#pragma once

#include <cstdint>

void LightBeam_Add(const float* start, const float* end, int style, int key);
void LightBeam_Remove(int key);
// Reads the 19 operand words that follow `offset` and returns the offset behind them.
int32_t Moonbridge_Start(int32_t offset, int32_t* params);
void Moonbridges_Reset();
void Chessman_Setup(int tagA, int tagB, int tagC, int tagD);
void Chessman_Move(int tag, int piece);
// A prop that throws objects from its "EmitBase" bone (least form: the call is noted).
void ObjectSpitter_Add(int objectIndex, int a, int b, int c, int d, int e, int f, int g);
// Keeps the prop's model re-placed while its kind-3 entry of the prop fade and animation list
// lives, `ms` milliseconds (least form: the call is noted).
void PropAnim_SetValue(int objectIndex, int ms);
// Clears the scripted-prop tables (scene load).
void ScriptedProps_Reset();
