// The world item list and the end of world objects.
#include <cmath>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/script_messages.h"
#include "objects/gobj.h"
#include "objects/missiles.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/world_items.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "shell/world_to_screen.h"
#include "world/bsp.h"
#include "world/terr_objects.h"

WorldItemList gWorldItemList;

namespace {
constexpr uint32_t kItemStays = 0x1;           // item flag: never counted down
constexpr uint32_t kItemVanishes = 0x1000000;  // item flag: vanishes when the countdown ends

// Milliseconds until an item loses the protection of a nearby party. The tests run in order, so
// class 1 with subtype 1 gets 5000 even when it has a spell. Class 3 starts at 0 and stays only
// while a party member is beside it.
int32_t CountdownFor(int itemRec) {
    const ItemDef& d = Item_Def(itemRec);
    if (d.itemClass == 3) return 0;
    if (d.itemClass == 1 && d.subtype == 1) return 5000;
    if (d.spellId > 0) return 120000;
    return 60000;
}

bool ValidIndex(int index) { return index >= 0 && index < MAX_WORLDOBJECTS; }

// A party member in use within `reach` of the point.
bool PartyWithin(const float* p, float reach) {
    for (int i = 0; i < kMaxPartyRows; ++i) {
        const int row = gPartyList[i];
        if (!Monster_RowInTable(row) || !Monster[row].inUse) continue;
        const float dx = Monster[row].position[0] - p[0], dy = Monster[row].position[1] - p[1],
                    dz = Monster[row].position[2] - p[2];
        // Comparing squares avoids a square root; height counts as well.
        if (dx * dx + dy * dy + dz * dz <= reach * reach) return true;
    }
    return false;
}

// Does not clear the list slot itself; DestroyTerrObject does that when the object goes.
void RemoveItem(int index) {
    if (gSpokeNumber < 4) TerrQuad_RemoveListObject(TOBJ_ITEM, index);
    NetMsg_DELTERRO(index);
}
}  // namespace

void ClearWorldItemList() {
    // Free slots hold -1 because 0 is a valid object index.
    for (WorldItemSlot& s : gWorldItemList.slot) s = {-1, 0};
    gWorldItemList.cursor = 0;
}

void AddWorldItemList(int index) {
    if (!ValidIndex(index) || !gTerrObj[index]) {
        ShowStatusMessage("ADD WORLD ITEM LIST INVALID OBJECT");
        return;
    }
    const int rec = gTerrObjRecNo[index];
    if (rec <= 0 || (Item_Def(rec).flags & kItemStays)) return;
    // Takes the first free slot. When the list is full the item is simply not tracked, and an
    // index added twice takes two slots.
    for (WorldItemSlot& s : gWorldItemList.slot)
        if (s.index == -1) {
            s = {index, CountdownFor(rec)};
            return;
        }
}

void RemoveWorldItemList(int index) {
    for (WorldItemSlot& s : gWorldItemList.slot)
        if (s.index == index) s = {-1, 0};
}

int FindWorldItemList(int index) {
    for (int i = 0; i < kWorldItemSlots; ++i)
        if (gWorldItemList.slot[i].index == index) return i;
    return -1;
}

// Returns 0 both for an item whose time is up and for one that is not listed; FindWorldItemList
// tells them apart.
int32_t WorldItemList_Remaining(int index) {
    const int i = FindWorldItemList(index);
    return i < 0 ? 0 : gWorldItemList.slot[i].countdown;
}

void WorldItemList_SetRemaining(int index, int32_t ms) {
    const int i = FindWorldItemList(index);
    if (i >= 0) gWorldItemList.slot[i].countdown = ms;
}

// Ages every listed item on each call but examines only `slots` of them, with the cursor carrying
// on round the list from where the last call stopped.
void UpdateWorldItemList(int slots) {
    for (WorldItemSlot& s : gWorldItemList.slot)
        if (s.index != -1) s.countdown = s.countdown > gFrameMs ? s.countdown - gFrameMs : 0;
    for (int n = 0; n < slots; ++n) {
        gWorldItemList.cursor = (gWorldItemList.cursor + 1) % kWorldItemSlots;
        // A copy, so the values tested below hold even if the slot is cleared meanwhile.
        const WorldItemSlot s = gWorldItemList.slot[gWorldItemList.cursor];
        if (s.index == -1 || !ValidIndex(s.index) || !gTerrObj[s.index]) continue;
        const GOBJ* o = gTerrObj[s.index];
        const uint32_t itemFlags = Item_Def(gTerrObjRecNo[s.index]).flags;
        if (itemFlags & kItemStays) {
            RemoveWorldItemList(s.index);
            continue;
        }
        const bool vanishing = (itemFlags & kItemVanishes) || (o->flags & GOBJF_MARKED);
        if (vanishing && s.countdown == 0) {
            RemoveItem(s.index);
            continue;
        }
        // With time left, a party member within the wider test keeps any item; at zero only the
        // beside test counts, and only for items that do not vanish. An item with 30000 ms left
        // and nobody near goes at once.
        const bool kept = (s.countdown > 0 && PartyWithin(o->base, kWorldItemNearParty)) ||
                          (!vanishing && PartyWithin(o->base, kWorldItemBesideParty));
        if (!kept) RemoveItem(s.index);
    }
}

// Unlinks the object from each list that can reach it before freeing it, then clears its table
// entries. A bad or empty index does nothing.
void DestroyTerrObject(int index) {
    if (!ValidIndex(index) || !gTerrObj[index]) return;
    GOBJ* o = gTerrObj[index];
    if (!gNetState.running || gNetState.isHost) RemoveMissilesOfObject(index);
    REMOLIST(o, o->base);
    RemoveFromBspLeaves(o);
    // A negative tileX marks an object that is in no tile list.
    if (o->tileX >= 0) TileList_Remove(gWorldGrid, o);
    GOBJ_Free(o);
    gTerrObj[index] = nullptr;
    gTerrObjRecNo[index] = 0;
    FreeIfSet(gTerrObjExt[index]);
    gTerrObjExt[index] = nullptr;
    constexpr int32_t kClassBits = OBJTAG_ITEM | OBJTAG_PROP | OBJTAG_ATTACH | OBJTAG_WHEEL;
    // The low 16 bits of the tag are the object index, so a mouse target naming this object is
    // cleared before the index can be used again.
    if ((gMouseOverTag & kClassBits) && (gMouseOverTag & 0xFFFF) == index) ClearMouseOverTarget();
    // Otherwise a new object under the same index would inherit the old countdown.
    RemoveWorldItemList(index);
}
