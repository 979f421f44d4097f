// The multiplayer front end's flags and texts, and the least forms of the front-end and lobby
// calls the session layer makes, and the front end's timers over the message pump's timers.
// The bodies of FrontEnd_AddStatusLine and CNetworkConnectionPage::LeaveSession belong to the
// multiplayer front end, which replaces them; each notes its call.
#include "net/front_end_services.h"

#include "net/net_session.h"
#include "shell/debug_log.h"
#include "shell/service_calls.h"

CNetworkConnectionPage* gNetConnectionPage = nullptr;
int32_t gNetSessionRole = 0;
int8_t gFrontEndClosing = 0;
int8_t gLobbyConnected = 0;
int8_t gLobbyBusy = 0;
int32_t gNetPort = kQDPDefaultPort;
uint32_t gConnectWaitTimer = 0;
uint32_t gPingTimer = 0;
int32_t gFrontEndActive = 0;
int8_t gJoinPending = 0;
int8_t gLobbyConnecting = 0;
int8_t gLobbyDropPending = 0;
int8_t gTextEntryActive = 0;
int32_t gConnectWaitTicks = 0;
int32_t gLobbyConnectStart = 0;
int32_t gSelectedSessionRow = -1;
std::map<std::string, int32_t> gPingByName;
char gNetPlayerName[kFrontEndTextBytes] = {};
char gNetSessionName[kFrontEndTextBytes] = {};
char gNetPasswordText[kFrontEndTextBytes] = "qerb";
char gNetPortText[kFrontEndTextBytes] = {};
char gNetHostAddressText[kFrontEndTextBytes] = {};
char gNetOwnAddressText[kFrontEndTextBytes] = {};
char gNetChatText[kFrontEndTextBytes] = {};
char gNetMessageLine[kFrontEndTextBytes] = {};
std::vector<std::string> gSessionNames;
std::vector<QDPGuid> gSessionInstances;
std::vector<int32_t> gSessionPlayerCounts;

void FrontEnd_AddStatusLine(const char* text) {
    if (!text) return;
    DebugLog("%s", text);
    ServiceCall_Note("FrontEnd_AddStatusLine(%s)", text);
}

uint32_t FrontEnd_StartTimer(int32_t timerId, uint32_t periodMs, FrontEndTimerProc proc) {
    if (timerId <= 0) return 0;
    const uint32_t id = plat::PumpTimer_Start(static_cast<uint32_t>(timerId), periodMs, proc);
    if (timerId == kConnectWaitTimerId) gConnectWaitTimer = id;
    return id;
}

void FrontEnd_KillTimer(int32_t timerId) {
    if (timerId > 0) plat::PumpTimer_Kill(static_cast<uint32_t>(timerId));
    if (timerId == kConnectWaitTimerId) gConnectWaitTimer = 0;
}

void CNetworkConnectionPage::LeaveSession() { ServiceCall_Note("CNetworkConnectionPage::LeaveSession()"); }
