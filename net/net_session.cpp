#include "net/net_session.h"

#include "net/net_state.h"

void Multi_CheckForMessages() {}

void Multi_CloseSession() {
    gNetState.sessionOpen = 0;
}

int Multi_GetPlayerIndex(int32_t playerId) {
    for (int i = 0; i < kMaxNetPlayers; ++i)
        if (gNetPlayers.playerId[i] == playerId && playerId != 0) return i;
    return -1;
}

void Multi_SetPlayerLocation(int32_t state) { gNetState.location = state; }

void NetMsg_Init() {}

void NetMsg_TMBEND() {
    for (uint8_t& pending : gNetPlayers.transferPending) pending = 0;
}

CNetworkConnectionPage gNetworkConnectionPage;

int CNetworkConnectionPage::FirstLoop() { return 0; }
