#include "script/scripted_props.h"

#include "shell/service_calls.h"

namespace {
constexpr int kMoonbridgeOperands = 19;
}

int32_t Moonbridge_Start(int32_t offset, int32_t* params) {
    ServiceCall_Note("Moonbridge_Start(%d)", offset);
    return offset + 2 * kMoonbridgeOperands;
}

void Moonbridges_Reset() {}

void Chessman_Setup(int a, int b, int c, int d) { ServiceCall_Note("Chessman_Setup(%d, %d, %d, %d)", a, b, c, d); }

void Chessman_Move(int tag, int piece) { ServiceCall_Note("Chessman_Move(%d, %d)", tag, piece); }

