// Attachments: the items creatures wear or carry stuck in them, as separate objects held in
// the 16 attachment slots of the creature's body; the model a creature shows for an item;
// and an attachment turned into a world item.
#pragma once

#include <cstdint>

struct GOBJ;
struct GOBJAttachSlot;

constexpr int32_t ATTACH_BONE = 0x10000;      // the low bits are a bone number
constexpr int32_t ATTACH_ANIMATED = 0x20000;  // animated with the owner's skeleton

// Item model remap rows (program data) choosing the model a creature shows for an item.
struct MonsterItemRemap {
    int16_t monsterKind, itemModel, model;
};
struct MonsterItemPairRemap {
    int16_t monsterKind, itemModel, first, second;
};
struct PCItemRemapKey {
    int16_t itemModel, row;
};
constexpr int kRemapRaces = 16;
constexpr int kMonsterItemRemaps = 15;
constexpr int kMonsterItemPairRemaps = 7;
constexpr int kPCItemRemaps = 24;
constexpr int kPCItemPairRemaps = 16;
extern const MonsterItemRemap gMonsterItemRemap[kMonsterItemRemaps];
extern const MonsterItemPairRemap gMonsterItemPairRemap[kMonsterItemPairRemaps];
extern const PCItemRemapKey gPCItemRemap[kPCItemRemaps];
extern const PCItemRemapKey gPCItemPairRemap[kPCItemPairRemaps];

// The item model creature row `row` shows for item `item` at attach code `code`.
int AttachModelForRow(int row, int item, int code);
// The item model a monster of `kind` shows for `item` at `code`.
int AttachModelForMonsterKind(int kind, int item, int code);

// Creates and attaches the attachment object of item `item` to row `row`; the filled slot,
// or null when it failed (with a warning) or the item shows no model.
GOBJAttachSlot* ZEMAttachItem(int row, int item, int code);
// Loads the model a monster of `kind` would show for the item, then frees the object again.
void Preload_Cache_Item(int kind, int item, int code);
// Puts an existing attachment object into the row's first free slot; the slot, or -1.
int AttachObjectToCreature(int row, GOBJ* obj, int code);
int FindFreeAttachSlot(const GOBJ* obj);
// The first slot in use, not released, with that code; -1 for none.
int FindAttachSlot(int row, int code);
void ClearAttachSlot(GOBJ* obj, int slot);
// Clears the slot with that code, freeing its object when `free` is set; -1 when none has it.
int DetachItem(int row, int code, int free);
void DetachAllItems(int row);
// 1 when the slot with that code holds an attachment of `item`, -1 another object, 0 none.
int IsItemAttached(int row, int item, int code);
// Turns an attachment into a world item and returns its new world object index.
int AttachToItemObject(GOBJ* obj);
// The same at world object index `n` (0..4094), which must be free: the peers place a
// detached attachment at the index the host chose.
void AttachToItemObjectAt(GOBJ* obj, int n);
