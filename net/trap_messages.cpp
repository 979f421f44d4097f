// The trap action request and its answer: senders and handlers.
#include "net/trap_messages.h"

#include "characters/item_def.h"
#include "characters/spoke_character_services.h"
#include "creatures/item_use.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "objects/scene_traps.h"
#include "shell/byte_io.h"

int32_t gPCTrapResult[kPartySize];

namespace {
// Request: object, kind, action, tool slot, then the tool's instance.
constexpr int32_t kDisarmWords = 4;
// Both asserts agree on the instance: 72 - 16 and 64 - 8 each leave 56 bytes for the header and
// the tool.
static_assert(kNetMsgHeaderSize + kDisarmWords * 4 + static_cast<int32_t>(sizeof(ItemInstance)) == kMsgDisarmTrapSize);
// Answer: result, tool slot, then the tool's instance after use.
constexpr int32_t kDisarmAckWords = 2;
static_assert(kNetMsgHeaderSize + kDisarmAckWords * 4 + static_cast<int32_t>(sizeof(ItemInstance)) ==
              kMsgDisarmTrapAckSize);

bool ToolSlotValid(int32_t slot) { return slot >= -1 && slot < kInventorySlots; }
}  // namespace

void NetMsg_DISARMTRAP(int row, int32_t object, int kind, int action, int toolSlot) {
    if (row < 0 || row >= kPartySize || !ToolSlotValid(toolSlot)) return;
    // The row is marked busy before the request goes out. In single player the request and its
    // answer are handled inside NetMsg_Request, and marking afterwards would leave the row busy
    // with no answer to come.
    gPCBusy[row] = 1;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_disarmtrap, row);
    w.i32(object);
    w.i32(kind);
    w.i32(action);
    w.i32(toolSlot);
    PCAnswer_WriteSlotItem(w, row, toolSlot);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_DISARMTRAP(const uint8_t* msg) {
    if (!Net_HasWorldAuthority()) {
        NetMsg_Refuse("ProcMsg_DISARMTRAP: not the host");
        return;
    }
    // Every field is read before the answer is built (in single player over this message).
    ByteReader r(msg + 4, kMsgDisarmTrapSize - 4);
    const int32_t row = r.i32(), object = r.i32(), kind = r.i32(), action = r.i32(), slot = r.i32();
    if (row < 0 || row >= kPartySize || !Monster[row].inUse || kind < 0 || kind >= kTrapKinds || action < 0 ||
        action > kTrapActionMax || !ToolSlotValid(slot)) {
        NetMsg_Refuse("ProcMsg_DISARMTRAP: row %d kind %d action %d slot %d refused", row, kind, action, slot);
        return;
    }
    if (!NetMsg_CheckSenderOwnsRow(row, "ProcMsg_DISARMTRAP")) return;
    if (slot >= 0) {
        // The host adopts the owner's copy of the tool before taking the charge, so the charge
        // comes off the state the owner sent. It is spent before the action runs, whatever the
        // outcome.
        if (!PCAnswer_ReadSlotItem(r, row, slot, "ProcMsg_DISARMTRAP")) return;
        UseItemCharge(row, slot, 1);
    }
    // Action 0 goes to DisarmTrap, which needs no action code; the others up to 4 go to
    // TrapAction. A forced lock, kind 0 with action 4, takes the second way.
    const int result = action != 0 ? TrapAction(row, object, kind, action) : DisarmTrap(row, object, kind);
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_disarmtrapack, row);
    w.i32(result);
    w.i32(slot);
    // Written after the charge and the action, so the owner receives the tool as it is now.
    PCAnswer_WriteSlotItem(w, row, slot);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_DISARMTRAPACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgDisarmTrapAckSize - 4);
    const int32_t row = r.i32(), result = r.i32(), slot = r.i32();
    if (row < 0 || row >= kPartySize || !ToolSlotValid(slot)) {
        NetMsg_Refuse("ProcMsg_DISARMTRAPACK: row %d slot %d refused", row, slot);
        return;
    }
    if (slot >= 0 && !PCAnswer_ReadSlotItem(r, row, slot, "ProcMsg_DISARMTRAPACK")) return;
    // The result is stored before the busy word is cleared, so code that waits for the row to be
    // free finds the new outcome.
    gPCTrapResult[row] = result;
    gPCBusy[row] = 0;
}
