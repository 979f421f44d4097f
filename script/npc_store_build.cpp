// Filling an NPC's store from its two store tables of "Z4TREAS.DAT".
#include <cstdlib>
#include <cstring>

#include "objects/treasure.h"
#include "script/npc_store.h"
#include "script/npc_store_local.h"
#include "shell/debug_log.h"
#include "shell/random.h"

using namespace npcstore;

namespace {

constexpr int kStoreKindSingle = 2;  // an item id, or a run of ids after it
constexpr int kStoreKindList = 3;    // the item numbers of a treasure list
constexpr int kListItems = 20;       // both bounds of a list's ten ranges
constexpr uint32_t kMaxRun = 65536;  // the largest range one draw covers

// The store being filled and the rules of the table it is filled from.
struct StoreFill {
    NPCDialogRec* rec;
    int filled;
    bool reserved;  // table B: every item it gives is reserved stock
};

bool Offered(int itemId) { return Item_IdInTable(itemId) && Item_Def(itemId).storeFlag != 0; }

void PutItem(StoreFill& f, int slot, int itemId) {
    ItemInstance& inst = f.rec->storeItems[slot];
    Item_MakeInstance(&inst, itemId, ITEMAMOUNT_DEFINED);
    if (f.reserved) inst.flags |= kStoreReservedFlag;
    f.rec->storePrices[slot] = NPC_StoreItemPrice(f.rec, itemId);
}

// One offered item: added below the limit; at the limit a no-drop item takes the last slot
// when `mayReplace`. Returns false once the store is at its limit.
bool Offer(StoreFill& f, int itemId, int limit, bool mayReplace) {
    if (f.filled < limit) {
        PutItem(f, f.filled++, itemId);
        return true;
    }
    if (mayReplace && (Item_Def(itemId).flags & kNoDrop)) PutItem(f, f.rec->storeCount - 1, itemId);
    return false;
}

void FillFromList(StoreFill& f, int list, int limit) {
    for (int i = 0; i < kListItems; ++i) {
        const int item = GetTreasureListEntry(list, i);
        if (item == 0) return;
        if (Offered(item) && !Offer(f, item, limit, true)) return;
    }
}

void FillFromRun(StoreFill& f, const TreasureEntry& e, int limit) {
    const int64_t n = static_cast<int64_t>(e.a) * e.b;
    if (n == 0 && e.c != 0) {
        if (Offered(e.c)) Offer(f, e.c, limit, true);
        return;
    }
    const int64_t run = n <= 0 ? 0 : (n > kMaxRun ? kMaxRun : n);
    const int64_t k = 1 + (run > 0 ? Rand_Below(static_cast<uint32_t>(run)) : 0);
    for (int64_t i = 1; i <= k; ++i) {
        const int64_t item = static_cast<int64_t>(e.c) + i;
        if (item > kMaxItemId) return;
        if (!Offered(static_cast<int>(item))) continue;
        if (static_cast<int>(Rand_Below(100)) >= e.chance) continue;
        if (f.filled >= limit) return;
        PutItem(f, f.filled++, static_cast<int>(item));
    }
}

void FillFromEntry(StoreFill& f, const TreasureEntry& e, int listLimit, int runLimit) {
    if (e.kind == kStoreKindList) FillFromList(f, e.a, listLimit);
    if (e.kind == kStoreKindSingle) FillFromRun(f, e, runLimit);
}

}  // namespace

void NPC_BuildStore(NPCDialogRec* rec) {
    if (rec->storeCount <= 0) {
        rec->storeCount = 0;
        return;
    }
    rec->storeItems = static_cast<ItemInstance*>(Z4Calloc(rec->storeCount, sizeof(ItemInstance)));
    rec->storePrices = static_cast<int32_t*>(Z4Calloc(rec->storeCount, sizeof(int32_t)));
    StoreFill f{rec, 0, false};

    if (const TreasureTable* a = rec->storeTableA >= 1 ? TreasureTable_Get(rec->storeTableA) : nullptr) {
        const int limit = rec->storeCount - 2;
        for (const TreasureEntry& e : a->entry) {
            if (e.kind == 0) continue;
            if (static_cast<int>(Rand_Below(100)) >= e.chance) continue;
            FillFromEntry(f, e, limit, limit);
        }
    }
    const TreasureTable* b = rec->storeTableB >= 1 ? TreasureTable_Get(rec->storeTableB) : nullptr;
    if (b && f.filled < rec->storeCount) {
        f.reserved = true;
        for (const TreasureEntry& e : b->entry) {
            if (e.kind == 0) continue;
            if (static_cast<int>(Rand_Below(100)) >= e.chance && Rand_Below(2) != 1) continue;
            FillFromEntry(f, e, rec->storeCount - 1, rec->storeCount);
        }
    }
}
