/*
 * Passes each light-beam, animation, hit-prop and spitter call to the service-call notes with its
 * arguments, and forwards the reset to the moonbridges.
 */
#include "script/scripted_props.h"

#include "script/moonbridges.h"
#include "shell/service_calls.h"

// Both points must have three floats, as all six are read for the note.
void LightBeam_Add(const float* a, const float* b, int style, int key) {
    ServiceCall_Note("LightBeam_Add(%g, %g, %g, %g, %g, %g, %d, %d)", a[0], a[1], a[2], b[0], b[1], b[2], style, key);
}

void LightBeam_Remove(int key) { ServiceCall_Note("LightBeam_Remove(%d)", key); }

void ScriptedProps_Reset() { Moonbridges_Reset(); }

void PropAnim_SetValue(int objectIndex, int ms) { ServiceCall_Note("PropAnim_SetValue(%d, %d)", objectIndex, ms); }

void HitProp_Add(int index, int kind) { ServiceCall_Note("HitProp_Add(%d, %d)", index, kind); }

void ObjectSpitter_Add(int index, int a, int b, int c, int d, int e, int f, int g) {
    ServiceCall_Note("ObjectSpitter_Add(%d, %d, %d, %d, %d, %d, %d, %d)", index, a, b, c, d, e, f, g);
}
