#include "shell/script_shell_services.h"

#include "shell/service_calls.h"

int32_t gPCHandMode[kHandModeRows];
int32_t gPCReadyData[kHandModeRows];
SpokeChangeRequest gSpokeChangeRequest;

void Level_RequestSpokeChange(int spoke, int piece, const float* p, int switchIndex, int switchState) {
    ServiceCall_Note("Level_RequestSpokeChange(%d, %d, %g, %g, %g, %d, %d)", spoke, piece, p[0], p[1], p[2],
                     switchIndex, switchState);
    gSpokeChangeRequest = {1, spoke, piece, {p[0], p[1], p[2]}, switchIndex, switchState};
}
