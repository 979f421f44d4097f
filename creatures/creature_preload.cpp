// Loading a monster's model and the models of the items it may carry ahead of use.
#include "characters/item_def.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_models.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "shell/spoke.h"

namespace {

constexpr int kSamuraiTexture = 6;  // item texture value of the two-piece shoulder guard

// Kind 79 goes without a shadow only while the spoke number is below 4.
bool NoShadowKind(int kind) {
    switch (kind) {
        case 29:
        case 37:
        case 85:
        case 156:
        case 157:
            return true;
        case 79:
            return gSpokeNumber < 4;
        default:
            return false;
    }
}

// Picks the attach code from the item's class and, for armour, its subtype, since the cache call
// needs the place where the model will be worn. Items without the visible flag are skipped.
void PreloadItemCodes(int kind, int item) {
    const ItemDef& def = Item_Def(item);
    if (!(def.flags & ITEM_VISIBLE)) return;
    switch (def.itemClass) {
        case ITEMCLASS_SPECIAL:
        case ITEMCLASS_KEY:
            Preload_Cache_Item(kind, item, def.subtype == 1 ? kAttachQuestItem : kAttachOffHand);
            return;
        case ITEMCLASS_WEAPON:
            Preload_Cache_Item(kind, item, kAttachMainHand);
            return;
        case ITEMCLASS_SHIELD:
            Preload_Cache_Item(kind, item, 3);
            return;
        case ITEMCLASS_USABLE16:
            Preload_Cache_Item(kind, item, kAttachOffHand);
            return;
        case ITEMCLASS_ARMOUR:
            break;
        default:
            return;
    }
    // Only armour gets this far; each other class has returned above.
    switch (def.subtype) {
        case 5:
            Preload_Cache_Item(kind, item, kAttachHelmet);
            return;
        case 6:
            // Items flagged as hair take the main-hand code instead of the helmet one.
            Preload_Cache_Item(kind, item, (def.flags & ITEM_HAIR) ? kAttachMainHand : kAttachHelmet);
            return;
        case 7:
            // Subtype 7 is a pair, so both sides are loaded. The samurai texture has its own two
            // codes; other pairs use the codes for the wearer's kind. Subtypes 8 and 9 below load
            // one side each, 0 and 1.
            if (def.textureId == kSamuraiTexture) {
                Preload_Cache_Item(kind, item, kAttachSamuraiRight);
                Preload_Cache_Item(kind, item, kAttachSamuraiLeft);
            } else {
                Preload_Cache_Item(kind, item, GetShoulderAttachCode(kind, 1));
                Preload_Cache_Item(kind, item, GetShoulderAttachCode(kind, 0));
            }
            return;
        case 8:
            Preload_Cache_Item(kind, item, GetShoulderAttachCode(kind, 0));
            return;
        case 9:
            Preload_Cache_Item(kind, item, GetShoulderAttachCode(kind, 1));
            return;
        default:
            return;
    }
}

}  // namespace

// Empty entries and item ids outside the table are passed over, the id being checked before
// Item_Def uses it.
void PreloadMonRecItemModels(const MonRec* rec, int kind) {
    if (!rec) return;
    for (const MonEquipEntry& e : rec->data.equipment)
        if (e.slotType != 0 && Item_IdInTable(e.itemId)) PreloadItemCodes(kind, e.itemId);
}

// Loads the record, then the body model, then the models of its equipment, all for the record's
// model kind.
void PreloadMonsterModel(int number) {
    const MonRec* rec = LoadMonRec(number);
    const int kind = rec->data.modelKind;
    // A temporary, inactive object holds the model during the load and is freed at the end; no
    // creature row is touched.
    GOBJ* obj = GOBJ_New();
    obj->active = 0;
    obj->tag = OBJTAG_MONSTER;
    obj->kindCode = 1;
    int loadFlags = 0;
    // The object flag and load flag 1 are set together for a kind without a shadow.
    if (NoShadowKind(kind)) {
        obj->flags |= GOBJF_NOSHADOW;
        loadFlags = 1;
    }
    // Added with |= so that a flag set above is kept.
    if (kind == 36 || kind == 67) loadFlags |= 4;
    obj->model = LoadMonsterModel(CreatureModelIndex(kind), kind, OBJTAG_MONSTER, loadFlags);
    PreloadMonRecItemModels(rec, kind);
    GOBJ_Free(obj);
}
