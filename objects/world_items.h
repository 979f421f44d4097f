// Items lying in the world: placing them safely (open space, on the floor, out of liquids),
// the list of dropped items that vanish again after a while when nobody is near, and the end
// of a world object. Creating and dropping happen in single player or on the host.
#pragma once

#include <cstdint>

struct ItemInstance;

constexpr int kWorldItemSlots = 256;
constexpr float kWorldItemNearParty = 18432.0f;   // a running countdown keeps the item this near
constexpr float kWorldItemBesideParty = 2048.0f;  // an item not marked to vanish stays this near

struct WorldItemSlot {
    int32_t index;      // world object index, -1 free
    int32_t countdown;  // milliseconds
};
struct WorldItemList {
    WorldItemSlot slot[kWorldItemSlots];
    int32_t cursor;
};
extern WorldItemList gWorldItemList;

void ClearWorldItemList();
void AddWorldItemList(int index);
void RemoveWorldItemList(int index);
int FindWorldItemList(int index);
// The countdown of the item's first slot, 0 when it is not listed.
int32_t WorldItemList_Remaining(int index);
void WorldItemList_SetRemaining(int index, int32_t ms);
// Counts every slot down by the frame time and examines the next `slots` slots in turn.
void UpdateWorldItemList(int slots);

// An item thrown out of a container towards side 0..4 of its heading. Index or -1.
int BOXITEM(int itemRec, const float* origin, const float* angles, int spread, int side, int32_t owner,
            const ItemInstance* instance);
// An item put near a point (lift added to y). Index or -1.
int PUTITEM(int itemRec, const float* point, float lift, int spread, int flags, const ItemInstance* instance);
// PUTITEM with lift 256 and flags 0x2, then counted down in the world item list.
int DropItemAt(int itemRec, const float* point, int spread, const ItemInstance* instance);
// PUTITEM, then pushed away towards a random heading; `owner` is kept on the item.
int ScatterItemObject(int itemRec, const float* point, float lift, int spread, int flags, const ItemInstance* instance,
                      int32_t owner);
// Creates an item dropped to the floor, lists it in the terrain list and announces it; a
// nonzero mark sets object flag 0x40000. Index, or -1 on a joiner or without a model.
int CreateWorldItem(int itemRec, const float* point, const float* angles, int mark);
// Removes world object `index` from the world and every list that holds it.
void DestroyTerrObject(int index);
// Where an item leaves creature row `row`: its position raised by the half height of its
// body object (not raised without one). Zeros for a row outside the table.
void Creature_DropPoint(int row, float* out);
// A hero's own drop: its position raised by its model's height offset. Zeros for a row
// outside the table.
void Creature_ModelDropPoint(int row, float* out);
// Drops one item at a creature's drop point.
int DropItemAtCreature(int row, int itemRec);
// Rolls one entry of a monster's loot table and drops what it gives.
void DropMonsterTreasure(int row);
// Turns the attachment in slot `slot` of creature row `row` into a world item where it hangs
// (falling). Index, or -1 for a row or slot not in use or a missing attach point.
int ZEMAttachToItem(int row, int slot);
// Drops the attachment with attach code `code`; the item falls when `falls` is nonzero and
// rests where it hung otherwise. Index or -1.
int DropAttachedItem(int row, int code, int falls);
// Drops every droppable attachment (code with ATTACH_BONE) to the floor (on death).
void DropAllAttachedItems(int row);
// Counts down the droppable attachments' timers and drops those that ran out.
void DropExpiredAttachments(int row);
// On a creature's death: its always-dropped and carried items go to the floor or into its
// loot bag (the row's loot list). The first argument is kept for the callers and not used.
void DropCreatureLoot(int unused, int row);
// Drops an NPC's flagged stock and carried items at its feet.
void DropNPCItems(int row);
