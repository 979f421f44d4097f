// The full hero records of a network save: senders and handlers.
#include "net/pc_full_messages.h"

#include <memory>
#include <vector>

#include "characters/roster.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "shell/byte_io.h"

int32_t gPCFullReceived[kPartySize];

namespace {

constexpr int kRosterGatherSlot = 2;  // the roster slot an owner keeps its gathered hero in

}  // namespace

void NetMsg_PCFULL(int row) {
    if (row < 0 || row >= kPartySize || Net_IsJoiner()) return;
    const int32_t owner = gPCData[row].owner;
    // Without a running session every row counts as local, whatever owner id it carries.
    const bool local = !gNetState.running || owner == gNetState.localPlayerId;
    if (!local && !Net_HasPeers()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcfull, row);
    w.i32(owner);
    // The handler compares this host id with its own, so a request that names another host is
    // refused.
    w.i32(NetMsg_HostPlayerId());
    NetMsg_ToOwner(owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PCFULL(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgPCFullSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_PCFULL");
    if (row < 0) return;
    const int32_t owner = r.i32(), host = r.i32();
    const int32_t local = gNetState.localPlayerId;
    // The sender is checked only for a message that came over the network; one handled directly on
    // this machine skips the test.
    if (ProcMsg_IsReceived() && ProcMsg_Sender() != NetMsg_HostPlayerId()) {
        NetMsg_Refuse("ProcMsg_PCFULL: not from the host");
        return;
    }
    PCRecord& pc = gPCData[row];
    if (pc.owner != owner || owner != local || host != NetMsg_HostPlayerId()) {
        NetMsg_Refuse("ProcMsg_PCFULL: party row %d is not this player's", row);
        return;
    }
    // Set before the roster write and before the record is turned into bytes, so the copy sent to
    // the host carries slot 2 as well.
    pc.rosterSlot = kRosterGatherSlot;
    Roster_WriteHero(kRosterGatherSlot, pc, 0);
    // With the world's authority the record in gPCData is already the one to be saved, so no
    // answer is sent and the row is marked at once.
    if (Net_HasWorldAuthority()) {
        gPCFullReceived[row] = 1;
        return;
    }
    if (!Net_HasPeers()) return;
    std::vector<uint8_t> record;
    PCRecord_ToBytes(pc, &record);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_pcfullack, row);
    w.i32(kPCRecordSize);
    w.i32(owner);
    w.i32(local);
    w.bytes(record.data(), record.size());
    NetMsg_SendGuaranteed(NetMsg_HostPlayerId(), Z4sys_pcfullack, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PCFULLACK(const uint8_t* msg) {
    if (!Net_HasWorldAuthority()) return;
    ByteReader r(msg + 4, kMsgPCFullAckHead - 4);
    // Only the row's owner answers for it; another player cannot end the wait for it.
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_PCFULLACK");
    // Returns before the row's mark is touched, so a message from the wrong player does not change
    // the wait.
    if (row < 0) return;
    const int32_t length = r.i32(), owner = r.i32(), sender = r.i32();
    PCRecord& pc = gPCData[row];
    // The owner has answered: a refused answer leaves the save without this hero's record.
    gPCFullReceived[row] = kPCFullRefused;
    if (length != kPCRecordSize) {
        NetMsg_Refuse("PCFULLACK: PC SIZE MISMATCH! (%d bytes)", length);
        return;
    }
    // Decoded into a separate heap record, so a refused answer leaves the party row as it was and
    // the large record stays off the stack.
    auto record = std::make_unique<PCRecord>();
    // The decode runs first, since record->owner means nothing until it succeeds. With a row owned
    // by 3, a message owner of 3 and a record owner of 4, the answer is refused.
    if (!PCRecord_FromBytes(msg + kMsgPCFullAckHead, kPCRecordSize, record.get()) || owner != pc.owner ||
        record->owner != owner || sender != owner || sender != ProcMsg_Sender()) {
        NetMsg_Refuse("ProcMsg_PCFULLACK: party row %d owners disagree", row);
        return;
    }
    if (!PCRecord_Accept(*record, "pcfullack")) {
        NetMsg_Refuse("ProcMsg_PCFULLACK: party row %d record refused", row);
        return;
    }
    pc = *record;
    // The last step replaces the refused mark set earlier; each return above leaves that mark
    // standing.
    gPCFullReceived[row] = 1;
}
