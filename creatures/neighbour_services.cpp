// Least forms of the inventory's item and gold messages (see neighbour_services.h) until the
// multiplayer work sends them: single-player behaviour only.
#include "creatures/neighbour_services.h"

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/world_items.h"

int32_t gDroppedItemCount;

void NetMsg_PCITEM(int32_t playerId, int row, int slot, const ItemInstance& instance) {}

void NetMsg_PCGOLD(int row, int amount) {
    if (row < 0 || row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    if (amount > 0) {
        pc.gold += amount;
    } else {
        pc.gold += amount;
        if (pc.gold < 0) pc.gold = 0;
    }
}

void NetMsg_ZEROINVITEM(int row, int slot) {
    if (row < 0 || row >= kPartySize || slot < 0 || slot >= kInventorySlots) return;
    std::memset(&gPCData[row].inventory[slot], 0, sizeof(ItemInstance));
    PC_RecalcStats(&gPCData[row]);
}

void NetMsg_ITEMUP(int row, int slot, int kind, int value) {}

void NetMsg_DROPITEM(int itemId, const float* position, const ItemInstance* instance) {
    if (Item_Def(itemId).itemClass == ITEMCLASS_MONEY && instance && instance->count < 1) return;
    ++gDroppedItemCount;
    // Single player and the host place the item here; a joiner's drop goes to the host with
    // the multiplayer work.
    if (!gNetState.running || gNetState.isHost) DropItemAt(itemId, position, 512, instance);
}
