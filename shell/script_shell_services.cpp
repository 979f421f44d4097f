#include "shell/script_shell_services.h"

#include "shell/service_calls.h"

int32_t gPCHandMode[kHandModeRows];
int32_t gPCReadyData[kHandModeRows];
SpokeChangeRequest gSpokeChangeRequest;

namespace {
int32_t s_nextHandle = 1;
}

int32_t Sound_PlayAt(int entry, int loop, int kind, int param, const float* o) {
    ServiceCall_Note("Sound_PlayAt(%d, %d, %d, %d, %g, %g, %g)", entry, loop, kind, param, o[0], o[1], o[2]);
    return s_nextHandle++;
}

void Sound_Stop(int entry, int32_t handle) { ServiceCall_Note("Sound_Stop(%d, %d)", entry, handle); }

void Level_RequestSpokeChange(int spoke, int piece, const float* p, int switchIndex, int switchState) {
    ServiceCall_Note("Level_RequestSpokeChange(%d, %d, %g, %g, %g, %d, %d)", spoke, piece, p[0], p[1], p[2],
                     switchIndex, switchState);
    gSpokeChangeRequest = {1, spoke, piece, {p[0], p[1], p[2]}, switchIndex, switchState};
}
