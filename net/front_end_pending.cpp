// Temporary bodies of the connection page's operations that are still being written; each goes
// when its real one lands. Nothing reaches them yet: FirstLoop still returns at once.
#include "net/net_session.h"

// Connection page set-up, loop, drawing and buttons.
CNetworkConnectionPage::CNetworkConnectionPage() = default;
CNetworkConnectionPage::~CNetworkConnectionPage() = default;
void CNetworkConnectionPage::SetPageState(int32_t state) { m_PageState = state; }
void CNetworkConnectionPage::LoadBackground(int32_t) {}
void CNetworkConnectionPage::EnableButtons(int32_t) {}
void CNetworkConnectionPage::DrawPage(int32_t) {}
void CNetworkConnectionPage::Refresh() {}
void CNetworkConnectionPage::RefreshKeepFrame() {}
int CNetworkConnectionPage::HandleButton(int32_t) { return m_Redraw; }
bool CNetworkConnectionPage::CheckInput() { return false; }
bool CNetworkConnectionPage::StartGame() { return false; }
int CNetworkConnectionPage::GetGameSessions() { return 0; }
void CNetworkConnectionPage::ReleasePage() {}

// The labels' text entries.
void CNetworkConnectionPage::AskPlayerName(int32_t, int32_t, int32_t, int32_t, int32_t, bool) {}
void CNetworkConnectionPage::EditPort(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CNetworkConnectionPage::EditPassword(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CNetworkConnectionPage::EditAddress(int32_t, int32_t, int32_t, int32_t, int32_t) {}
