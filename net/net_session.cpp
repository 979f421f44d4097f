#include "net/net_session.h"

#include "net/net_state.h"

void Multi_CheckForMessages() {}

void Multi_CloseSession() {
    gNetState.sessionOpen = 0;
}

CNetworkConnectionPage gNetworkConnectionPage;

int CNetworkConnectionPage::FirstLoop() { return 0; }
