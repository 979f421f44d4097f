// The revive request and its answer: senders and handlers.
#include "net/revive_request.h"

#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/hit_reactions.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "shell/byte_io.h"

// Carries a revival from request to answer. NetMsg_REVIVEPC marks the party row busy and sends its
// number; ProcMsg_REVIVEPC, on the machine with world authority, calls RevivePC and passes the
// slot it returns to NetMsg_REVIVEACK. ProcMsg_REVIVEACK checks the answer, takes in the slot's
// item and clears the busy mark.
void NetMsg_REVIVEPC(int32_t row) {
    if (row < 0 || row >= kPartySize) return;
    gPCBusy[row] = 1;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_revivepc, row);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_REVIVEPC(const uint8_t* msg) {
    // Only the world's authority revives; a joiner that receives the request drops it.
    if (!Net_HasWorldAuthority()) {
        NetMsg_Refuse("ZORN4: *ERROR* Non-Controller Received REVIVEPC!");
        return;
    }
    if (!Net_LocalInWorld()) return;
    ByteReader r(msg + 4, kMsgRevivePCSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_REVIVEPC");
    if (row < 0) return;
    NetMsg_REVIVEACK(row, RevivePC(row, -1));
}

void NetMsg_REVIVEACK(int row, int slot) {
    if (row < 0 || row >= kPartySize) return;
    PCAnswer_SendSlot(Z4sys_reviveack, row, slot);
}

void ProcMsg_REVIVEACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgReviveAckSize - 4);
    const int32_t row = r.i32(), slot = r.i32();
    if (row < 0 || row >= kPartySize || slot < -1 || slot >= kInventorySlots) {
        NetMsg_Refuse("ProcMsg_REVIVEACK: row %d slot %d refused", row, slot);
        return;
    }
    // Slot -1, no revival item, has no item to read, but it still goes on to release the row.
    if (slot >= 0 && !PCAnswer_ReadSlotItem(r, row, slot, "ProcMsg_REVIVEACK")) return;
    ActionBar_DropSlot(row, slot);
    gPCBusy[row] = 0;
}
