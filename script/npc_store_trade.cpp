// The trades of a party member with an NPC, carried out on the host: buying from the store,
// selling to it, and paid identification and repair.
#include <cstdlib>
#include <cstring>

#include "characters/pc_record.h"
#include "net/inventory_messages.h"
#include "net/character_messages.h"
#include "net/npc_trade_messages.h"
#include "screens/hud_pages.h"
#include "shell/debug_log.h"
#include "script/npc_combat_services.h"
#include "script/npc_store.h"
#include "script/npc_store_local.h"

using namespace npcstore;

namespace {

// Moves items and gold between a party member's inventory and an NPC's store. Each trade first
// resolves the record and slot, then settles the price through Shop_AdjustPrice, and changes gold
// or items only after its refusals are past. Purchases and sales finish by sending the store slot
// with its new price, and completed trades queue an action for the script. The order matters
// because prices are read from the very slots that the trade then overwrites or empties.
constexpr int kShopPays = 0;    // the PC pays
constexpr int kShopIsPaid = 1;  // the PC is paid
constexpr int kGiveKnown = 1;   // give mode: the item arrives known

bool HasGold(int pc, int64_t price) { return gPCData[pc].gold >= price; }

// Zeroing the item id is what marks the slot free for ChooseStoreSlot; the price goes with it.
void EmptyStoreSlot(NPCDialogRec* rec, int slot) {
    std::memset(&rec->storeItems[slot], 0, sizeof(ItemInstance));
    rec->storePrices[slot] = 0;
}

bool Wanted(const NPCDialogRec* rec, int itemId) {
    // Zero entries in the wanted list are unused and match nothing.
    for (int16_t w : rec->wantedItems)
        if (w != 0 && w == itemId) return true;
    return false;
}

// The store slot a sold item goes to, or -1 (taken but not stored).
int ChooseStoreSlot(const NPCDialogRec* rec, const ItemInstance& sold, bool wanted) {
    if (!rec->storeItems) return -1;
    const ItemDef& def = Item_Def(sold.itemId);
    // A stackable item joins a stack of the same id before any free slot is considered.
    if (def.flags & kStackable)
        for (int s = 0; s < rec->storeCount; ++s)
            if (rec->storeItems[s].itemId == sold.itemId) return s;
    const int64_t soldWorth = LevelledValue(def, sold);
    int pos = -1, neg = -1, negSlots = 0;
    int64_t posWorth = 0, negWorth = 0;
    for (int s = 0; s < rec->storeCount; ++s) {
        const ItemInstance& inst = rec->storeItems[s];
        // The first free slot ends the search, even if an item to displace was already found.
        if (inst.itemId == 0) return s;
        if (inst.itemId < 0) ++negSlots;
        const ItemDef& held = Item_Def(std::abs(inst.itemId));
        if (held.flags & kNoDrop) continue;
        const int64_t worth = LevelledValue(held, inst);
        // An item worth as much as the sold one, or more, keeps its place unless the NPC wants the
        // sold item.
        if (worth >= soldWorth && !wanted) continue;
        // The cheapest candidates are tracked apart for sellable ids (positive) and unsold ids
        // (negative).
        int& best = inst.itemId > 0 ? pos : neg;
        int64_t& bestWorth = inst.itemId > 0 ? posWorth : negWorth;
        if (best < 0 || worth < bestWorth) {
            best = s;
            bestWorth = worth;
        }
    }
    // A sellable item is displaced first. Only when two or more slots hold negative ids, and one
    // of them may be replaced, does the negative one go instead.
    if (pos >= 0 && !(negSlots >= 2 && neg >= 0)) return pos;
    return neg;
}

bool UniqueInStore(const NPCDialogRec* rec, int itemId) {
    for (int s = 0; s < rec->storeCount; ++s)
        if (rec->storeItems[s].itemId == itemId) return true;
    return false;
}

// The PC pays `price` to the NPC (its purse is not broadcast) and the script hears of it.
void PayForService(NPCDialogRec* rec, int pc, int price, int itemId) {
    NetMsg_PCGOLD(pc, -price);
    rec->gold += price;
    NPC_PushAction(rec, pc, kActBuyItem, itemId);
}

}  // namespace

int NPC_BuyFromStore(int npc, int pc, int slot, int count) {
    NPCDialogRec* rec = Record(npc);
    ItemInstance* inst = StoreSlot(rec, slot);
    // A slot of a negative id is one the NPC does not sell.
    if (!inst || !PartyRow(pc) || inst->itemId <= 0) return 0;
    const int itemId = inst->itemId;
    const ItemDef& def = Item_Def(itemId);
    const bool stackable = (def.flags & kStackable) != 0;
    // Items flagged kUnique are unlimited while their magic tier equals the defined one; for the
    // rest the class decides.
    const bool unlimited = (def.flags & kUnique) ? inst->magicTier == def.magicTier : UnlimitedClass(def.itemClass);
    int64_t price = rec->storePrices[slot];
    if (stackable) {
        // At least one piece, and never more than a limited slot holds.
        if (count < 1) count = 1;
        if (!unlimited && count > inst->count && inst->count > 0) count = inst->count;
        // Whole-stack classes sell as one unit at the slot price, and piece classes multiply it by
        // the count. Other stacks charge a share rounded up: 7 of 30 at 100 gives 23.33 + 0.99,
        // cut to 24. Taking the whole stack costs the slot price.
        if (WholeStackClass(def.itemClass))
            count = 1;
        else if (PieceClass(def.itemClass))
            price *= count;
        else if (inst->count > count)
            price = static_cast<int64_t>(static_cast<double>(price) * count / inst->count + 0.99);
    }
    const int asked = SaturateInt(price);
    price = Shop_AdjustPrice(pc, asked, kShopPays);
    // The refusal comes before any change, so only the script hears of it.
    if (!HasGold(pc, price)) {
        NPC_PushAction(rec, pc, kActBuyItem, -1);
        return 0;
    }
    NetMsg_PCGOLD(pc, -static_cast<int>(price));
    DebugLog("STORE: PC %d BUYS ITEM %d x%d FROM SLOT %d FOR %d GOLD (ASKED %d), %d LEFT", pc, itemId, count, slot,
             static_cast<int>(price), asked, gPCData[pc].gold);
    inst->flags |= INST_KNOWN;
    if (stackable) {
        // The slot briefly holds the bought count so that the copy handed over is right; the old
        // count is kept to work out what remains.
        const int old = inst->count;
        inst->count = count;
        if (def.itemClass == ITEMCLASS_SPELL0) inst->condition = count;
        const ItemInstance given = *inst;
        NetMsg_GIVEITPC(pc, itemId, kGiveKnown, &given);
        // Unlimited stock returns to its old count; a limited stack of 10 that sells 4 keeps 6 and
        // is priced again for those 6.
        const int left = unlimited ? old : old - count;
        if (left > 0) {
            inst->count = left;
            rec->storePrices[slot] = NPC_StoreSlotPrice(rec, slot, left);
        } else {
            EmptyStoreSlot(rec, slot);
        }
    } else {
        // The copy is taken first because the slot may be emptied just below.
        const ItemInstance given = *inst;
        NetMsg_GIVEITPC(pc, itemId, kGiveKnown, &given);
        if (!unlimited) EmptyStoreSlot(rec, slot);
    }
    rec->gold += static_cast<int>(price);
    NetMsg_NPCINV(npc, slot, rec->storePrices[slot]);
    NPC_PushAction(rec, pc, kActBuyItem, itemId);
    return 1;
}

int NPC_SellToStore(int npc, int pc, int slot, int pay, int count) {
    NPCDialogRec* rec = Record(npc);
    ItemInstance* sold = PCSlot(pc, slot);
    if (!rec || !sold || sold->itemId <= 0) return 0;
    const int itemId = sold->itemId;
    const ItemDef& def = Item_Def(itemId);
    const bool stackable = (def.flags & kStackable) != 0;
    bool wanted = false;
    // A no-drop item goes only to an NPC that wants it, and being wanted also lets it displace
    // dearer stock.
    if (def.flags & kNoDrop) {
        if (!Wanted(rec, itemId)) return 0;
        wanted = true;
    }
    // A stack sells at most what it holds; no count (an item handed over) is all of it.
    if (stackable && (count < 1 || count > sold->count)) count = sold->count;

    int storeSlot = ChooseStoreSlot(rec, *sold, wanted);
    if (pay) {
        // The price is read while the inventory slot still holds the item.
        const int price = Shop_AdjustPrice(pc, NPC_SellPrice(rec, pc, slot, count), kShopIsPaid);
        // The NPC's purse stops at 0 but the PC gets the full price: with 30 gold and a price of
        // 50, the NPC ends at 0 and the PC gains 50.
        rec->gold = rec->gold > price ? rec->gold - price : 0;
        NetMsg_PCGOLD(pc, price);
        DebugLog("STORE: PC %d SELLS ITEM %d x%d FROM SLOT %d FOR %d GOLD", pc, itemId, stackable ? count : 1, slot,
                 price);
    }
    // A second copy of such an item is still taken, and paid for when asked, but it is not stored.
    if ((def.flags & kUnique) && !stackable && UniqueInStore(rec, itemId)) storeSlot = -1;

    if (storeSlot >= 0) {
        ItemInstance& kept = rec->storeItems[storeSlot];
        // The count already held must be read before the next line overwrites the whole slot.
        const int already = kept.itemId == itemId ? kept.count : 0;
        kept = *sold;
        const bool fixes = def.itemClass == 1 || def.itemClass == 4 || def.itemClass == 5 ||
                           (def.itemClass == ITEMCLASS_JEWEL && def.subtype == 2);
        if ((def.flags & kUnique) && !stackable && fixes) kept.condition = def.conditionMax;
        // The stored copy must lose its equipped mark, since NPC_CountStoreItemsFor skips equipped
        // items.
        kept.flags = static_cast<uint16_t>((kept.flags & ~INST_EQUIPPED) | INST_KNOWN);
        if (UnlimitedClass(def.itemClass))
            kept.count = 1;
        else if (stackable)
            kept.count = already + count;
        rec->storePrices[storeSlot] = NPC_StoreSlotPrice(rec, storeSlot, kept.count);
    }

    // Part of a stack may stay with the PC: 10 less 4 leaves 6. A single item, or the last of a
    // stack, clears the slot, which is why the store copy is made earlier.
    if (stackable && sold->count - count >= 1)
        sold->count -= count;
    else
        NetMsg_ZEROINVITEM(pc, slot);

    if (storeSlot >= 0) NetMsg_NPCINV(npc, storeSlot, rec->storePrices[storeSlot]);
    NPC_PushAction(rec, pc, kActSellItem, itemId);
    return 1;
}

// A count of 0 makes NPC_SellToStore take the whole stack.
int NPC_SellItem(int npc, int pc, int slot) { return NPC_SellToStore(npc, pc, slot, 0, 0); }

int NPC_IdentifyItem(int npc, int pc, int slot) {
    NPCDialogRec* rec = Record(npc);
    ItemInstance* inst = PCSlot(pc, slot);
    if (!rec || !inst || inst->itemId <= 0) return 0;
    const int price = Shop_AdjustPrice(pc, NPC_IdentifyPrice(rec, pc, slot), kShopPays);
    if (!HasGold(pc, price)) {
        NPC_PushAction(rec, pc, kActBuyItem, -1);
        return 0;
    }
    inst->flags |= INST_KNOWN;
    PayForService(rec, pc, price, inst->itemId);
    return 1;
}

int NPC_RepairItem(int npc, int pc, int slot) {
    NPCDialogRec* rec = Record(npc);
    ItemInstance* inst = PCSlot(pc, slot);
    if (!rec || !inst || inst->itemId <= 0) return 0;
    const ItemDef& def = Item_Def(inst->itemId);
    // What the merchant does not repair stays as it is (it would cost nothing).
    if (!RepairableKind(def)) return 0;
    // The price depends on the present condition, so it must be worked out before the condition is
    // restored.
    const int price = Shop_AdjustPrice(pc, NPC_RepairPrice(rec, pc, slot), kShopPays);
    if (!HasGold(pc, price)) {
        NPC_PushAction(rec, pc, kActBuyItem, -1);
        return 0;
    }
    inst->condition = def.conditionMax;
    PayForService(rec, pc, price, inst->itemId);
    return 1;
}
