#include "net/pc_quest_transfer.h"

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_inventory.h"

namespace {

constexpr int kQuestFlagMoonbridges = 122;
constexpr int kQuestFlagRanges[][2] = {{3, 5}, {7, 7}, {10, 10}, {14, 20}, {67, 76}};

}  // namespace

void Multi_TransferPCQuestData(PCRecord* leaving, int receivingRow) {
    if (!leaving || receivingRow < 0 || receivingRow >= kPartySize) return;
    PCRecord& receiver = gPCData[receivingRow];
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        ItemInstance& item = leaving->inventory[slot];
        const int id = item.itemId;
        if (!Item_IdInTable(id) || !(Item_Def(id).flags & ITEM_QUEST)) continue;
        ItemInstance moved = item;
        PCInv_PutInstance(&receiver, receivingRow, id, &moved);
        item = ItemInstance{};
    }
    for (const auto& range : kQuestFlagRanges)
        for (int flag = range[0]; flag <= range[1]; ++flag) {
            const int8_t mine = static_cast<int8_t>(receiver.questFlags[flag]);
            const int8_t theirs = static_cast<int8_t>(leaving->questFlags[flag]);
            if (theirs > mine) receiver.questFlags[flag] = leaving->questFlags[flag];
        }
    receiver.questFlags[kQuestFlagMoonbridges] |= leaving->questFlags[kQuestFlagMoonbridges];
}
