// Scripted props and puzzles the event code starts: light beams, moonbridge spawn events and
// the chessman puzzle. Least form until the scene work builds them: calls are noted; the moonbridge start
// steps over its 19 operand words.
#pragma once

#include <cstdint>

void LightBeam_Add(const float* start, const float* end, int style, int key);
void LightBeam_Remove(int key);
// A prop that reacts to hits, of kind 1..4 (least form: the call is noted).
void HitProp_Add(int objectIndex, int kind);
// A prop that throws objects from its "EmitBase" bone (least form: the call is noted).
void ObjectSpitter_Add(int objectIndex, int a, int b, int c, int d, int e, int f, int g);
// Keeps the prop's model re-placed while its kind-3 entry of the prop fade and animation list
// lives, `ms` milliseconds (least form: the call is noted).
void PropAnim_SetValue(int objectIndex, int ms);
// Clears the scripted-prop tables (scene load).
void ScriptedProps_Reset();
