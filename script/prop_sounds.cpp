// Least form until the scene work builds prop walks and proximity sounds: starts are noted.
#include "script/prop_sounds.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void PropSounds_RemoveObject(GOBJ* obj) {}
void PropWalk_RemoveObject(GOBJ* obj) {
    if (obj) ServiceCall_Note("PropWalk_RemoveObject(%d)", obj->tag);
}

void PropWalk_Start(int index, int speed, const float* t) {
    ServiceCall_Note("PropWalk_Start(%d, %d, %g, %g, %g)", index, speed, t[0], t[1], t[2]);
}

void PropCircle_Start(int index, int speed, const float* c, int radius, int angle) {
    ServiceCall_Note("PropCircle_Start(%d, %d, %g, %g, %g, %d, %d)", index, speed, c[0], c[1], c[2], radius, angle);
}

void PropWalks_Reset() {}
void PropSounds_Reset() {}
void PropSounds_StopAll() {}

void PropSounds_Add(int index, int sound, int radius) {
    ServiceCall_Note("PropSounds_Add(%d, %d, %d)", index, sound, radius);
}
