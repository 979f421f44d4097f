// Least forms of other subsystems' services (see neighbour_services.h): single-player
// behaviour only, no network, no world objects.
#include "creatures/neighbour_services.h"

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/world_items.h"

int32_t gDroppedItemCount;

namespace {
constexpr float kDefaultHalfHeight = 824.0f;  // a new game object's half height
}  // namespace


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

void Creature_DropPoint(int row, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    if (!Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    out[0] = m.position[0];
    out[1] = m.position[1] + kDefaultHalfHeight;
    out[2] = m.position[2];
}
