/*
 * Hands quest items and quest flags from one hero record to another, or wipes them from a record.
 * The transfer and the clearing share one table of flag ranges, and the transfer and the dropping
 * share one test for quest items, so a change to either reaches both users. The transfer empties
 * the item slots but leaves the giver's flags, so it has to run before the data is cleared or the
 * items dropped.
 */
#include "net/pc_quest_transfer.h"

#include <cstddef>
#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_inventory.h"

namespace {

constexpr int kQuestFlagMoonbridges = 122;
// First and last flag of each range, both included: {3, 5} covers 3, 4 and 5, and {7, 7} only 7.
constexpr int kQuestFlagRanges[][2] = {{3, 5}, {7, 7}, {10, 10}, {14, 20}, {67, 76}};

bool IsQuestItem(int id) { return Item_IdInTable(id) && (Item_Def(id).flags & ITEM_QUEST); }

// The relic boons, the two countdowns and the reserved block after them: 128 bytes cleared
// with the quest data.
constexpr size_t kBoonBlockBytes = offsetof(PCRecord, inventory) - offsetof(PCRecord, relicBoons);
// Stops the build when a field added between relicBoons and inventory would silently be wiped
// along with them.
static_assert(kBoonBlockBytes == 128);

}  // namespace

void Multi_TransferPCQuestData(PCRecord* leaving, int receivingRow) {
    if (!leaving || receivingRow < 0 || receivingRow >= kPartySize) return;
    PCRecord& receiver = gPCData[receivingRow];
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        ItemInstance& item = leaving->inventory[slot];
        const int id = item.itemId;
        if (!IsQuestItem(id)) continue;
        ItemInstance moved = item;
        PCInv_PutInstance(&receiver, receivingRow, id, &moved);
        item = ItemInstance{};
    }
    for (const auto& range : kQuestFlagRanges)
        for (int flag = range[0]; flag <= range[1]; ++flag) {
            // Compared as signed bytes, so 0xFF counts as -1 and does not replace a 0, while 2
            // replaces 1.
            const int8_t mine = static_cast<int8_t>(receiver.questFlags[flag]);
            const int8_t theirs = static_cast<int8_t>(leaving->questFlags[flag]);
            if (theirs > mine) receiver.questFlags[flag] = leaving->questFlags[flag];
        }
    // Merged bit by bit: 1 and 4 give 5, where keeping the larger would lose a bit.
    receiver.questFlags[kQuestFlagMoonbridges] |= leaving->questFlags[kQuestFlagMoonbridges];
}

void PCRec_ClearQuestData(PCRecord* pc) {
    if (!pc) return;
    for (const auto& range : kQuestFlagRanges)
        for (int flag = range[0]; flag <= range[1]; ++flag) pc->questFlags[flag] = 0;
    pc->questFlags[kQuestFlagMoonbridges] = 0;
    PCRec_ClearNPCMemory(pc);
    std::memset(pc->npcBytes, 0, sizeof pc->npcBytes);
    std::memset(pc->npcInts, 0, sizeof pc->npcInts);
    // One memset runs over several neighbouring fields, so it relies on their order in PCRecord.
    std::memset(reinterpret_cast<uint8_t*>(pc) + offsetof(PCRecord, relicBoons), 0, kBoonBlockBytes);
    pc->value2010 = 0;
}

void PCRec_DropQuestItems(PCRecord* pc) {
    if (!pc) return;
    for (ItemInstance& item : pc->inventory)
        if (IsQuestItem(item.itemId)) item = ItemInstance{};
}
