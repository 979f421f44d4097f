// The party of a network game: heroes handed to the host, the heroes and the party list sent
// to every machine, and a player's heroes taken out of the party.
#include "net/party_messages.h"

#include <algorithm>
#include <cstring>

#include "characters/party_roster.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_save_roster.h"
#include "net/net_state.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/game_loop.h"

static_assert(kMsgPpcFullSize < NETMSG_SEND_BUFFERSIZE, "a whole hero fits one message");

namespace {

// The clamp keeps loops over gPartyList inside its kPartySize entries even if the stored count is
// out of range.
int PartyCount() { return std::clamp(gPartyCount, 0, kPartySize); }

// A received hero record, checked before any table takes it. Null when it is refused.
const PCRecord* TakeRecord(const uint8_t* bytes, int32_t length, const char* what) {
    // The returned pointer refers to this one static record, so a caller must copy the hero before
    // the next call overwrites it.
    static PCRecord incoming;
    // Cleared first, so a shorter record is not mixed with the remains of a longer one received
    // before it.
    std::memset(&incoming, 0, sizeof incoming);
    if (!PCRecord_FromBytes(bytes, static_cast<size_t>(length), &incoming)) {
        NetMsg_Refuse("%s: record length %d refused", what, length);
        return nullptr;
    }
    if (!PCRecord_Accept(incoming, what)) {
        NetMsg_Refuse("%s: record refused", what);
        return nullptr;
    }
    return &incoming;
}

// The working hero becomes the hero the host gave the local player.
void TakeAsWorkingHero(const PCRecord& hero) {
    PCRecord& working = gPendingHeroes[0];
    working = hero;
    working.owner = gNetState.localPlayerId;
    working.banner = 0;
    gPendingRows[0] = 0;
    // The count becomes 1, so the hero in entry 0 is the only pending one that still counts.
    gPendingCount = 1;
    gPendingFlags[0] = 1;
    gScreenPartyRow = 0;
}

}  // namespace

// Passes a message that is being handled locally without looking at its sender; a received one
// must come from the host's player id.
bool ProcMsg_FromHost(const char* what) {
    if (!ProcMsg_IsReceived() || ProcMsg_Sender() == NetMsg_HostPlayerId()) return true;
    NetMsg_Refuse("%s: not from the host", what);
    return false;
}

bool ProcMsg_PlayerSender(const char* what, int32_t* sender) {
    *sender = ProcMsg_Sender();
    // The sender is already stored at this point, even when the message is refused, so callers
    // must go by the return value.
    if (!ProcMsg_IsReceived() || Multi_GetPlayerIndex(*sender) >= 0) return true;
    NetMsg_Refuse("%s: sender 0x%x is not in the player table", what, static_cast<uint32_t>(*sender));
    return false;
}

int Party_FindFreeSlot() {
    for (int row = 0; row < kPartySize; ++row)
        if (gPartyRosterSlot[row] == 0) return row;
    return -1;
}

int Party_TakeFreeRow(const char* what) {
    if (gPartyCount >= kPartySize) {
        NetMsg_Refuse("%s:: MAX_PC EXCEEDED!", what);
        return -1;
    }
    // The row is only found here, not reserved; it counts as taken once Party_AppendRow sets its
    // roster flag.
    const int row = Party_FindFreeSlot();
    if (row < 0) NetMsg_Refuse("%s:: NO PARTY SLOTS AVAILABLE!", what);
    return row;
}

void Party_AppendRow(int row) {
    if (row < 0 || row >= kPartySize) return;
    const int count = PartyCount();
    if (count >= kPartySize) return;
    // Rows are listed in joining order, not by number: with two heroes listed, adding row 5 sets
    // gPartyList[2] to 5 and the count to 3.
    gPartyList[count] = row;
    gPartyCount = count + 1;
    gPartyRosterSlot[row] = 1;
}

// Closes the gaps in place: if the list is 0, 3, 1 and the player owns row 3, it becomes 0, 1, 0
// with a count of 2. The hero records in gPCData are not cleared, only their roster flags.
void Party_DropPlayerPCs(int32_t playerId) {
    const int count = PartyCount();
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const int row = gPartyList[i];
        if (row >= 0 && row < kPartySize && gPCData[row].owner == playerId) {
            gPartyRosterSlot[row] = 0;
            continue;
        }
        gPartyList[kept++] = row;
    }
    // A player without heroes in the party changes nothing, so no list is sent.
    if (kept == count) return;
    for (int i = kept; i < count; ++i) gPartyList[i] = 0;
    gPartyCount = kept;
    if (gNetState.netSave) NetSaveRoster_FreePlayerPicks(playerId);
    NetMsg_PALL(0);
}

void Multi_SendPartyTo(int32_t playerId) {
    // The heroes go out before the list, so the list follows the records of the rows it names.
    for (int i = 0; i < PartyCount(); ++i) NetMsg_PPC(gPartyList[i], playerId, 0);
    NetMsg_PALL(playerId);
}

void NetMsg_ADDPC(const PCRecord& hero) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_addpc, gNetState.localPlayerId);
    w.i32(kPCRecordHeadSize);
    w.bytes(&hero, kPCRecordHeadSize);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_ADDPC(const uint8_t* msg) {
    if (Net_IsJoiner()) return;
    int32_t sender = 0;
    if (!ProcMsg_PlayerSender("ProcMsg_ADDPC", &sender)) return;
    const int row = Party_TakeFreeRow("ProcMsg_ADDPC");
    // No row is taken until Party_AppendRow, so a record refused below leaves the party as it was.
    if (row < 0) return;
    // The host takes its own hero whole from its working record.
    const bool local = sender == gNetState.localPlayerId;
    const PCRecord* hero = &gPendingHeroes[0];
    if (!local) {
        ByteReader r(msg + 8, 4);
        hero = TakeRecord(msg + 12, r.i32(), "ProcMsg_ADDPC");
        if (!hero) return;
    }
    Party_AppendRow(row);
    PCRecord& pc = gPCData[row];
    std::memset(&pc, 0, sizeof pc);
    // A joiner's hero arrives as the record's head only; the rest of the row stays zero from the
    // memset.
    std::memcpy(&pc, hero, local ? kPCRecordSize : kPCRecordHeadSize);
    // The owner is set after the copy, so it is the message's actual sender and not whatever the
    // record claims.
    pc.owner = sender;
    NetMsg_PPC(row, 0, 0);
    NetMsg_PALL(0);
}

void NetMsg_PPC(int row, int32_t dest, int full) {
    if (row < 0 || row >= kPartySize || !NetMsg_HostBroadcasts() || dest == gNetState.localPlayerId) return;
    const PCRecord& pc = gPCData[row];
    const int32_t length = full ? kPCRecordSize : kPCRecordHeadSize;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_ppc, row);
    w.i32(length);
    w.i32(full ? 1 : 0);
    w.i32(pc.owner);
    w.bytes(&pc, static_cast<size_t>(length));
    NetMsg_SendGuaranteed(dest, Z4sys_ppc, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PPC(const uint8_t* msg) {
    if (!ProcMsg_FromHost("ProcMsg_PPC")) return;
    ByteReader r(msg + 4, kMsgPpcHeadSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_PPC");
    const int32_t length = r.i32(), full = r.i32(), owner = r.i32();
    if (row < 0) return;
    // The flag must agree with the length: 1 with kPCRecordSize and 0 with any other. A wrong
    // length sent with flag 0 is left for TakeRecord to refuse.
    if (full != (length == kPCRecordSize ? 1 : 0)) {
        NetMsg_Refuse("ProcMsg_PPC: length %d with full flag %d refused", length, full);
        return;
    }
    const PCRecord* hero = TakeRecord(msg + kMsgPpcHeadSize, length, "ProcMsg_PPC");
    if (!hero) return;
    PCRecord& pc = gPCData[row];
    const bool mine = owner == gNetState.localPlayerId;
    // A full record of the local player's hero also replaces the working hero. A partial one does
    // the reverse: the row is filled from the working hero, because the message lacks the tail
    // that only this machine holds.
    if (full && mine) TakeAsWorkingHero(*hero);
    // Every machine keeps its own heroes whole and the others' in part.
    if (!full && mine)
        pc = gPendingHeroes[0];
    else
        pc = *hero;
}

void NetMsg_PALL(int32_t dest) {
    if (!NetMsg_HostBroadcasts() || dest == gNetState.localPlayerId) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pall, gPartyCount);
    // Both arrays are sent whole whatever the count, which keeps the message at kMsgPallSize.
    for (int32_t row : gPartyList) w.i32(row);
    for (int row = 0; row < kPartySize; ++row) w.i32(gPartyRosterSlot[row]);
    static_assert(8 + 2 * kPartySize * 4 == kMsgPallSize);
    NetMsg_SendGuaranteed(dest, Z4sys_pall, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PALL(const uint8_t* msg) {
    if (!ProcMsg_FromHost("ProcMsg_PALL")) return;
    ByteReader r(msg + 4, kMsgPallSize - 4);
    const int32_t count = r.i32();
    int32_t list[kPartySize], used[kPartySize];
    for (int32_t& row : list) row = r.i32();
    for (int32_t& flag : used) flag = r.i32();
    if (count < 0 || count > kPartySize) {
        NetMsg_Refuse("ProcMsg_PALL: party count %d refused", count);
        return;
    }
    for (int i = 0; i < kPartySize; ++i) {
        // List entries are checked only below the count, since those beyond it name no hero; the
        // roster flags are checked for every row.
        if ((i < count && (list[i] < 0 || list[i] >= kPartySize)) || (used[i] != 0 && used[i] != 1)) {
            NetMsg_Refuse("ProcMsg_PALL: entry %d refused", i);
            return;
        }
    }
    // The tables are written only after all entries have passed, so a refused list never leaves
    // half a party behind.
    gPartyCount = count;
    std::memcpy(gPartyList, list, sizeof list);
    std::memcpy(gPartyRosterSlot, used, sizeof used);
}

void NetMsg_DELPC() {
    const int32_t id = gNetState.localPlayerId;
    DebugLog("SEND NetMsg_DELPC( %d ) ID:0x%x", Multi_GetPlayerIndex(id), static_cast<uint32_t>(id));
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_delpc, id);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_DELPC(const uint8_t*) {
    if (Net_IsJoiner()) return;
    int32_t sender = 0;
    if (!ProcMsg_PlayerSender("ProcMsg_DELPC", &sender)) return;
    DebugLog("RECEIVE ProcMsg_DELPC( %d ) ID:0x%x", Multi_GetPlayerIndex(sender), static_cast<uint32_t>(sender));
    // The heroes to drop are chosen by the sender's id; the id carried in the message is not read,
    // so a player can take out only its own.
    Party_DropPlayerPCs(sender);
}
