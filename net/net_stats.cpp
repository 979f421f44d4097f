/*
 * Keeps running counts of game messages in a fixed table of peers and one record of totals, both
 * private to this code. The sending and receiving side report each message as it happens, and a
 * peer's entry is made by its first message. The transport's own packet counts are copied in now
 * and then, so they survive a connection that closes. Refusals are counted elsewhere and only
 * worked out when the totals are asked for. A reset has to come first in a session, and the log
 * before its connections close.
 */
#include "net/net_stats.h"

#include "net/net_message.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "shell/debug_log.h"

namespace {

NetStatsPeer sPeers[kNetStatsPeers];
NetStatsTotals sTotals;
int sRefusalsAtReset = 0;
bool sFrameBegun = false;
uint32_t sFrameBeganMs = 0;

// The entry of `playerId`, made when there is room; null when the table is full.
NetStatsPeer* Entry(int32_t playerId) {
    // An entry is in use once either count is above zero. The id alone can't tell, since 0 is both
    // the blank id and the entry for sends to everyone.
    for (NetStatsPeer& p : sPeers)
        if (p.playerId == playerId && (p.sent | p.received) != 0) return &p;
    for (NetStatsPeer& p : sPeers)
        if ((p.sent | p.received) == 0) {
            // The new entry still counts as free until the caller raises `sent` or `received`, so
            // each caller does that at once.
            p = NetStatsPeer{playerId};
            return &p;
        }
    return nullptr;
}

// Takes the transport's counts of the connection to the entry's player, while it is open.
void Sample(NetStatsPeer* p) {
    QDPConnectionInfo info{};
    // Id 0 has no single connection to ask about. On any failure here the entry keeps the counts
    // of its last good sample.
    if (p->playerId == 0 || !qoPeer_GetTransport() ||
        qoPeer_GetConnectionInfo(static_cast<uint32_t>(p->playerId), &info) != 0)
        return;
    p->sampled = true;
    p->packetsSent = info.packetsSentGuaranteed + info.packetsSentNonGuaranteed;
    p->packetsReceived = info.packetsReceivedGuaranteed + info.packetsReceivedNonGuaranteed;
    p->packetsRetried = info.packetsRetried;
    p->packetsDropped = info.packetsDropped;
}

}  // namespace

void NetStats_Reset() {
    for (NetStatsPeer& p : sPeers) p = NetStatsPeer{};
    sTotals = NetStatsTotals{};
    // The refusal counter isn't set back here, so its present value becomes the zero point.
    sRefusalsAtReset = NetMsg_RefusalCount();
    sFrameBegun = false;
}

void NetStats_Sent(int32_t playerId) {
    ++sTotals.sent;
    if (NetStatsPeer* p = Entry(playerId)) ++p->sent;
}

void NetStats_Received(int32_t sender, bool dropped) {
    ++sTotals.received;
    if (dropped) ++sTotals.gateDrops;
    NetStatsPeer* p = Entry(sender);
    if (!p) return;
    ++p->received;
    if (dropped) ++p->gateDrops;
    // Samples on the 64th, 128th, 192nd message and so on. Sends never trigger one.
    if (p->received % kNetStatsSampleEvery == 0) Sample(p);
}

void NetStats_PlayerRemoved(int32_t reason) {
    ++sTotals.removals;
    if (reason == 2) ++sTotals.lost;
}

void NetStats_WorldFrame(uint32_t ms) {
    if (ms > sTotals.largestFrameMs) sTotals.largestFrameMs = ms;
}

void NetStats_WorldFrameBegins(uint32_t nowMs) {
    // Frames beginning at 1000, 1016 and 1100 measure 16 and 84 ms. The unsigned difference stays
    // right when the clock wraps: 0xFFFFFFF0 to 0x10 gives 32.
    if (sFrameBegun) NetStats_WorldFrame(nowMs - sFrameBeganMs);
    sFrameBegun = true;
    sFrameBeganMs = nowMs;
}

void NetStats_WorldFrameBreak() { sFrameBegun = false; }

NetStatsTotals NetStats_Totals() {
    NetStatsTotals t = sTotals;
    // A counter at 12 on reset and 15 now gives 3; a negative difference is reported as 0. Only
    // the returned copy is filled in, never `sTotals`.
    const int refusals = NetMsg_RefusalCount() - sRefusalsAtReset;
    t.refusals = refusals > 0 ? static_cast<uint32_t>(refusals) : 0;
    return t;
}

const NetStatsPeer* NetStats_Peer(int32_t playerId) {
    for (const NetStatsPeer& p : sPeers)
        if (p.playerId == playerId && (p.sent | p.received) != 0) return &p;
    return nullptr;
}

void NetStats_Log() {
    const NetStatsTotals t = NetStats_Totals();
    DebugLog("NET STATS: player 0x%x host %d sent %u received %u gate drops %u refused %u removed %u lost %u "
             "largest frame %u ms",
             static_cast<unsigned>(gNetState.localPlayerId), gNetState.isHost ? 1 : 0, t.sent, t.received,
             t.gateDrops, t.refusals, t.removals, t.lost, t.largestFrameMs);
    for (NetStatsPeer& p : sPeers) {
        if ((p.sent | p.received) == 0) continue;
        // A last sample before the line is written; a peer already gone keeps its earlier one.
        Sample(&p);
        if (p.sampled)
            DebugLog("NET STATS: peer 0x%x sent %u received %u gate drops %u packets sent %u received %u retried %u "
                     "dropped %u",
                     static_cast<unsigned>(p.playerId), p.sent, p.received, p.gateDrops, p.packetsSent,
                     p.packetsReceived, p.packetsRetried, p.packetsDropped);
        else
            DebugLog("NET STATS: peer 0x%x sent %u received %u gate drops %u", static_cast<unsigned>(p.playerId),
                     p.sent, p.received, p.gateDrops);
    }
}
