// Least forms until the multiplayer work sends these messages: each send to another machine is
// noted; the local halves run here.
#include "net/order_messages.h"

#include "characters/pc_record.h"
#include "creatures/creature_actions.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "shell/byte_io.h"
#include "shell/service_calls.h"

void NetMsg_PCORDERS(int row) {
    if (gNetState.running) ServiceCall_Note("NetMsg_PCORDERS(%d)", row);
}

void NetMsg_GIVEITEM(int row, int target, int slot) {
    if (row < 0 || row >= kPartySize) return;
    if (!Net_HasWorldAuthority()) {
        ServiceCall_Note("NetMsg_GIVEITEM(%d, %d, %d)", row, target, slot);
        return;
    }
    Monster[row].actionSlot = slot;
    GiveItemToMonster(row, target, slot);
}

void NetMsg_DOMOUNT(int rider, int mount, int mountIndex) {
    if (gNetState.running && gNetState.isHost) ServiceCall_Note("NetMsg_DOMOUNT(%d, %d, %d)", rider, mount, mountIndex);
}

void NetMsg_DELOEXT(int mover, int object) {
    if (!Net_HasWorldAuthority()) return;  // a joiner leaves movers to the host
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_deloext, mover);
    w.i32(object);
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w));
}
