// Proximity sounds and walk lists of props.
#pragma once

struct GOBJ;

// Remove every entry of the object from the prop sound list and the prop walk list.
void PropSounds_RemoveObject(GOBJ* obj);
void PropWalk_RemoveObject(GOBJ* obj);

// Start a prop walk toward a point, or a circle around a centre (radius and start angle
// are whole numbers).
void PropWalk_Start(int objectIndex, int speed, const float* target);
void PropCircle_Start(int objectIndex, int speed, const float* centre, int radius, int angle);
// Forget every walk, or every proximity sound (scene load); stop every proximity sound.
void PropWalks_Reset();
// A proximity sound of a prop (least form until the scene work builds the prop sounds: the call is noted).
void PropSounds_Add(int objectIndex, int sound, int radius);
void PropSounds_Reset();
void PropSounds_StopAll();
