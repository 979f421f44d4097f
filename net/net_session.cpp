#include "net/net_session.h"

#include "net/net_state.h"

void Multi_CheckForMessages() {}

void Multi_CloseSession() {
    gNetState.sessionOpen = 0;
}

void NetMsg_TMBEND() {
    for (uint8_t& pending : gNetPlayerTable.transferPending) pending = 0;
}

CNetworkConnectionPage gNetworkConnectionPage;

int CNetworkConnectionPage::FirstLoop() { return 0; }
