/*
 * Holds the one connection page, whose FirstLoop returns 0 at once.
 */
#include "net/net_session.h"

CNetworkConnectionPage gNetworkConnectionPage;

int CNetworkConnectionPage::FirstLoop() { return 0; }
