#include "script/scripted_props.h"

#include "shell/service_calls.h"

namespace {
constexpr int kMoonbridgeOperands = 19;
}

void LightBeam_Add(const float* a, const float* b, int style, int key) {
    ServiceCall_Note("LightBeam_Add(%g, %g, %g, %g, %g, %g, %d, %d)", a[0], a[1], a[2], b[0], b[1], b[2], style, key);
}

void LightBeam_Remove(int key) { ServiceCall_Note("LightBeam_Remove(%d)", key); }

int32_t Moonbridge_Start(int32_t offset, int32_t* params) {
    ServiceCall_Note("Moonbridge_Start(%d)", offset);
    return offset + 2 * kMoonbridgeOperands;
}

void Moonbridges_Reset() {}

void Chessman_Setup(int a, int b, int c, int d) { ServiceCall_Note("Chessman_Setup(%d, %d, %d, %d)", a, b, c, d); }

void Chessman_Move(int tag, int piece) { ServiceCall_Note("Chessman_Move(%d, %d)", tag, piece); }

void ScriptedProps_Reset() { Moonbridges_Reset(); }

void PropAnim_SetValue(int objectIndex, int ms) { ServiceCall_Note("PropAnim_SetValue(%d, %d)", objectIndex, ms); }

void ObjectSpitter_Add(int index, int a, int b, int c, int d, int e, int f, int g) {
    ServiceCall_Note("ObjectSpitter_Add(%d, %d, %d, %d, %d, %d, %d, %d)", index, a, b, c, d, e, f, g);
}
