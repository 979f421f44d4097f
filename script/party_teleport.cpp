// Least forms (see party_teleport.h); the scene work's party teleport and prop fades replace them.
#include "script/party_teleport.h"

#include "shell/service_calls.h"

PendingPartyTeleport gPendingPartyTeleport;

void PropFade_Start(int objectIndex, int toAlpha, int flag) {
    ServiceCall_Note("PropFade_Start(%d, %d, %d)", objectIndex, toAlpha, flag);
}
