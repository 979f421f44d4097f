// Temporary bodies of the connection page's operations that are still being written; each goes
// when its real one lands.
#include "net/net_session.h"

// The labels' text entries.
void CNetworkConnectionPage::AskPlayerName(int32_t, int32_t, int32_t, int32_t, int32_t, bool) {}
void CNetworkConnectionPage::EditPort(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CNetworkConnectionPage::EditPassword(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CNetworkConnectionPage::EditAddress(int32_t, int32_t, int32_t, int32_t, int32_t) {}
