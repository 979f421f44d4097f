// The block request and its answer: senders and handlers.
#include "net/block_messages.h"

#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_owner_check.h"
#include "net/pc_action_request.h"
#include "shell/byte_io.h"
#include "shell/control_pc.h"
#include "shell/player_move.h"

// Carries a party member's block request to the host and the answer back to the hero's owner.
// NetMsg_BLOCK sends the row, ProcMsg_BLOCK stores it as a request, and once the creature update
// has acted on it NetMsg_BLOCKACK returns the row's combat state for ProcMsg_BLOCKACK to apply.
void NetMsg_BLOCK(int row) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_block, row);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_BLOCK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgBlockSize - 4);
    const int row = NetMsg_OwnedPartyRow(r.i32(), "ProcMsg_BLOCK");
    if (row < 0) return;
    PCRequest_Store(row, PCREQ_BLOCK, 0, -1, 0);
}

void NetMsg_BLOCKACK(int row) {
    if (row < 0 || row >= kPartySize) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_blockack, row);
    PCAnswer_WriteCombatHead(w, row);
    NetMsg_ToOwner(gPCData[row].owner, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_BLOCKACK(const uint8_t* msg) {
    ByteReader r(msg + 4, kMsgBlockAckSize - 4);
    const int row = NetMsg_PartyRow(r.i32(), "ProcMsg_BLOCKACK");
    if (row < 0) return;
    PCAnswer_ReadCombatHead(r, row, false);
    // Tested after the answer is read, because the answer brings the action state.
    if (Monster[row].actionState == ACTION_BLOCKING && row == gControlPC) Move_FreezeInput();
    // Cleared whether or not the guard went up, so a refused block does not leave the hero busy.
    gPCBusy[row] = 0;
}
