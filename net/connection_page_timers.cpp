// The front end's two timers, run from the message pump of the idle service: the wait of a
// join by address (once a second) and the latency of the session's players (every four
// seconds on the session page). Also the settings the page starts from.
#include <cstdlib>
#include <string>

#include "net/connection_page.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/lobby_client.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "platform/sys/sys.h"

// Each call adds one to gConnectWaitTicks, and the count alone picks the step: report the wait,
// restart the search at the retry tick, report again, then give up. Giving up clears gJoinPending,
// because the page loop joins as soon as that flag is set and a session name exists; left set, a
// late answer would still start the join.
void FrontEnd_ConnectWaitTick(uint32_t, uint32_t) {
    ++gConnectWaitTicks;
    const int32_t ticks = gConnectWaitTicks;
    if (ticks < kConnectWaitRetryTick) {
        Page_StatusFormatted(kTextWaitCount, ticks, "");
    } else if (ticks == kConnectWaitRetryTick) {
        qoPeer_CancelEnumHosts();
        qoPeer_EnumAvailableHost("", gNetPort);
        Page_Status(kTextWaitRetry);
    } else if (ticks < kConnectWaitGiveUpTick) {
        // Counts from the retry, not from the start: the tick right after the retry shows 1.
        Page_StatusFormatted(kTextWaitRetryCount, ticks - kConnectWaitRetryTick, "");
    } else {
        qoPeer_CancelEnumHosts();
        FrontEnd_KillTimer(kConnectWaitTimerId);
        Page_Status(kTextWaitGaveUp);
        const bool lobby = gNetSessionRole == kRoleLobbyJoin;
        if (lobby && Page_LobbyInRoom(kLobbyRoomStaging)) Page_LobbyLeaveRoom(kLobbyRoomStaging);
        if (gNetConnectionPage) gNetConnectionPage->SetPageState(lobby ? kPageLobbyConnected : kPageDirect);
        gJoinPending = 0;
    }
}

void FrontEnd_PingTick(uint32_t, uint32_t) {
    const uint32_t local = qoPeer_GetLocalPlayerId();
    // Id 0 marks a free slot. Latencies are keyed by name, so players with equal names share one
    // entry, and a failed query leaves the last value standing.
    for (const int32_t id : gNetPlayerTable.playerId) {
        if (id == 0) continue;
        const uint32_t player = static_cast<uint32_t>(id);
        const std::string name = qoPeer_GetPlayerName(player);
        if (name.empty()) continue;
        if (player == local) {
            gPingByName[name] = 0;
            continue;
        }
        QDPConnectionInfo info{};
        if (qoPeer_GetConnectionInfo(player, &info) >= 0) gPingByName[name] = static_cast<int32_t>(info.roundTripLatencyMs);
    }
}

void FrontEnd_StartConnectWait() {
    gConnectWaitTicks = 0;
    FrontEnd_StartTimer(kConnectWaitTimerId, kConnectWaitPeriodMs, &FrontEnd_ConnectWaitTick);
}

void FrontEnd_StopPing() {
    if (gPingTimer != 0) FrontEnd_KillTimer(kPingTimerId);
    gPingTimer = 0;
    gPingByName.clear();
}

int32_t FrontEnd_DefaultPort() {
    const std::string text = plat::Setting("VORNAK_NET_PORT");
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number from 1 to 65535: "6073x" stops at the x and "70000" is too
    // large, so both give the default port.
    if (text.empty() || !end || *end != '\0' || port < 1 || port > 65535) return kQDPDefaultPort;
    return static_cast<int32_t>(port);
}

std::string FrontEnd_ResolverAddress() { return plat::Setting("VORNAK_RESOLVER", "resolver.vornak.invalid:6073"); }
