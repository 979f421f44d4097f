// Least forms until the multiplayer work sends these messages: each send to another machine is
// noted; the local halves run here.
#include "net/order_messages.h"

#include "characters/pc_record.h"
#include "creatures/creature_actions.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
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
    if (mover < 0 || mover >= MAX_WORLDOBJECTS || object <= 0) return;
    ObjectExt* ext = gTerrObjExt[mover];
    if (ext && ext->kind == OBJEXT_MOVER)
        for (int32_t& rider : ext->mover.riders)
            if (rider == object) rider = 0;
    if (gNetState.running) ServiceCall_Note("NetMsg_DELOEXT(%d, %d)", mover, object);
}
