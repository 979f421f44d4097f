// Attachments of creatures.
#include "objects/object_attach.h"

#include <cstdio>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_create.h"
#include "objects/object_defs.h"
#include "objects/object_effects.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "shell/entry.h"
#include "shell/status_message.h"

namespace {
// Attaches items to creature bodies as separate objects, finds and removes them again, and turns
// an attachment into a world item. Attaching checks the row's body and a free slot, chooses the
// model from the item and the creature's race, sex or kind, loads it and only then fills the slot.
// An attachment's tag carries its item number in the low 16 bits, which the later lookups and the
// change to a world item rely on. Slots are searched by their complete code, flag bits included,
// so callers must pass the same code they attached with.
constexpr int kArmourClass = 4;
constexpr int kSubtypeRemapped = 5;  // one model per race and sex
constexpr int kSubtypePaired = 7;    // a left and a right half
constexpr int kPCRemapRows = 1;

// Per table row: 16 races x 2 sexes of replacement models, and of {first, second} halves.
struct PCRemapRows {
    // Indexed by key row, race and sex; the pair table adds the half as a last index. In row 0,
    // race 0 gets model 90 for sex 0 and 108 for sex 1, and all other races get 89.
    int16_t models[kPCRemapRows][kRemapRaces][2];
    int16_t pairs[kPCRemapRows][kRemapRaces][2][2];
    constexpr PCRemapRows() : models{}, pairs{} {
        // Row 0: the key models 89 and 95; only the first race shows its own model.
        for (int race = 0; race < kRemapRaces; ++race)
            for (int sex = 0; sex < 2; ++sex) {
                models[0][race][sex] = race == 0 ? (sex == 0 ? 90 : 108) : 89;
                pairs[0][race][sex][0] = 96;
                pairs[0][race][sex][1] = 97;
            }
    }
};
constexpr PCRemapRows kPCRemapTables;

void Warn(const char* format, int n) {
    char text[128];
    std::snprintf(text, sizeof text, format, n);
    ShowStatusMessage(text);
}

// Codes 11 and 12 count as halves for monsters only; for party rows they match neither test and
// the item keeps its own model.
bool IsFirstHalf(int c, bool monster) { return c == 16 || c == 18 || (monster && c == 11); }
bool IsSecondHalf(int c, bool monster) { return c == 17 || c == 19 || (monster && c == 12); }

// Finds the key row for the item's model and reads the replacement by race and sex. A race or sex
// outside the tables, a model without a key, or a paired item at a code that is neither half
// returns the model unchanged.
int PCRemap(int row, int m, bool paired, int c) {
    const PCItemRemapKey* keys = paired ? gPCItemPairRemap : gPCItemRemap;
    const int count = paired ? kPCItemPairRemaps : kPCItemRemaps;
    const int race = gPCData[row].race, sex = gPCData[row].sex;
    if (race < 0 || race >= kRemapRaces || sex < 0 || sex > 1) return m;
    for (int k = 0; k < count; ++k) {
        // Table entries without an initialiser are all zero, so a zero itemModel marks an empty
        // entry and is passed over.
        if (keys[k].itemModel == 0 || keys[k].itemModel != m || keys[k].row < 0 || keys[k].row >= kPCRemapRows)
            continue;
        if (!paired) return kPCRemapTables.models[keys[k].row][race][sex];
        if (IsFirstHalf(c, false)) return kPCRemapTables.pairs[keys[k].row][race][sex][0];
        if (IsSecondHalf(c, false)) return kPCRemapTables.pairs[keys[k].row][race][sex][1];
        return m;
    }
    return m;
}

// Shadowless attachment models.
bool CastsNoShadow(int m) { return m == 297 || m == 298 || (m >= 256 && m <= 264 && m % 2 == 0); }

bool ItemInTable(int item) { return item >= 1 && item <= gNumItems; }

// The row's body, or null after the row's warning.
GOBJ* RowBody(int row) {
    GOBJ* body = Monster_RowInTable(row) ? Monster[row].obj : nullptr;
    if (!body) Warn("ZEM: INVALID MONSTER GRAPHOBJ FOR ATTACH OBJECT: %d", row);
    return body;
}

bool HasModel(const GOBJ* body, int row) {
    if (body->model) return true;
    Warn("ZEM: INVALID MONSTER RECORD FOR ATTACH OBJECT: %d", row);
    return false;
}

// The row's body and a free slot, or null after the row's warning.
GOBJ* BodyWithFreeSlot(int row, int* slot) {
    GOBJ* body = RowBody(row);
    if (!body) return nullptr;
    *slot = FindFreeAttachSlot(body);
    if (*slot < 0) {
        Warn("ZEM: ATTACH SLOTS FULL FOR MONSTER: %d", row);
        return nullptr;
    }
    return HasModel(body, row) ? body : nullptr;
}

// The row's body for the slot searches, or null after the row's warning.
GOBJ* BodyForSearch(int row) {
    GOBJ* body = RowBody(row);
    return body && HasModel(body, row) ? body : nullptr;
}

// A released slot that is still in use is skipped by the searches here, yet FindFreeAttachSlot
// does not offer it either, as that looks only at the in-use flag.
bool Counted(const GOBJAttachSlot* s) { return (s->flags & ATTACHSLOT_INUSE) && !(s->flags & ATTACHSLOT_RELEASED); }

void FillSlot(GOBJ* body, int slot, GOBJ* obj, int code) {
    GOBJAttachSlot* s = body->attach[slot];
    s->flags = ATTACHSLOT_INUSE;
    s->object = obj;
    s->code = code;
}

// A new attachment object of item `item` with model number `m`; `shadow` is set for models
// loaded without shadow volumes.
GOBJ* NewAttachment(int item, int m, int* shadow) {
    GOBJ* obj = GOBJ_New();
    obj->tag = item + OBJTAG_ATTACH;
    obj->kindCode = 4;
    *shadow = CastsNoShadow(m) ? 1 : 0;
    if (*shadow) obj->flags |= GOBJF_NOSHADOW;
    return obj;
}
}  // namespace

// Kind 20 shows item model 93 as 72. The remaining entries are zero and are ignored by the
// lookups.
const MonsterItemRemap gMonsterItemRemap[kMonsterItemRemaps] = {{20, 93, 72}};
// Kind 70 shows item model 296 as 297 on a first half and 298 on a second half.
const MonsterItemPairRemap gMonsterItemPairRemap[kMonsterItemPairRemaps] = {{70, 296, 297, 298}};
const PCItemRemapKey gPCItemRemap[kPCItemRemaps] = {{89, 0}};
const PCItemRemapKey gPCItemPairRemap[kPCItemPairRemaps] = {{95, 0}};

// The item must be a valid table index, since it is used before any check. The mask takes the bone
// and animation flags off the code: 0x20010 becomes 16, a first half. Paired armour looks only in
// the pair table, everything else only in the single one.
int AttachModelForMonsterKind(int kind, int item, int code) {
    const ItemDef& def = gItemData[item];
    const int m = def.modelId, c = code & 0x7FFF;
    if (def.itemClass == kArmourClass && def.subtype == kSubtypePaired) {
        for (const MonsterItemPairRemap& r : gMonsterItemPairRemap) {
            if (r.itemModel == 0 || r.monsterKind != kind || r.itemModel != m) continue;
            if (IsFirstHalf(c, true)) return r.first;
            if (IsSecondHalf(c, true)) return r.second;
            return m;
        }
        return m;
    }
    for (const MonsterItemRemap& r : gMonsterItemRemap)
        if (r.itemModel != 0 && r.monsterKind == kind && r.itemModel == m) return r.model;
    return m;
}

// Party rows are remapped by race and sex, and only for two armour subtypes; rows from kPartyRows
// up go by monster kind. A negative row gets the item's own model, and a row outside the monster
// table is treated as kind 0.
int AttachModelForRow(int row, int item, int code) {
    const ItemDef& def = gItemData[item];
    if (row < 0) return def.modelId;
    if (row < kPartyRows) {
        if (def.itemClass != kArmourClass) return def.modelId;
        if (def.subtype == kSubtypeRemapped) return PCRemap(row, def.modelId, false, code & 0x7FFF);
        if (def.subtype == kSubtypePaired) return PCRemap(row, def.modelId, true, code & 0x7FFF);
        return def.modelId;
    }
    return AttachModelForMonsterKind(Monster_RowInTable(row) ? Monster[row].modelKind : 0, item, code);
}

int FindFreeAttachSlot(const GOBJ* obj) {
    for (int i = 0; i < kGOBJAttachSlots; ++i)
        if (!(obj->attach[i]->flags & ATTACHSLOT_INUSE)) return i;
    return -1;
}

// Everything that can be refused without an object is checked first, so only the animated path has
// to free one on failure. The slot is filled last, which keeps a half-built attachment from
// showing up in the body.
GOBJAttachSlot* ZEMAttachItem(int row, int item, int code) {
    if (!ItemInTable(item)) {
        Warn("ZEM: INVALID ATTACHITEM RECORD FOR OBJECT: %d", item);
        return nullptr;
    }
    int slot = -1;
    GOBJ* body = BodyWithFreeSlot(row, &slot);
    if (!body) return nullptr;
    const int m = AttachModelForRow(row, item, code);
    if (m >= ITEMMDL_NUMOF) {
        ShowStatusMessage("ZEM: ZEMAttachItem() granitemmodelnum>ITEMMDL_NUMOF");
        return nullptr;
    }
    // A model number below 1 means the item shows nothing, so this returns null without a warning.
    if (m < 1) return nullptr;
    int shadow = 0;
    GOBJ* obj = NewAttachment(item, m, &shadow);
    if (code & ATTACH_ANIMATED) {
        int info = kModelInfoItemFirst + m;
        // Each party row owns a block of kPCAttachSlots model infos, and an animated attachment
        // takes the first one not loaded. Row 2, for example, starts at kModelInfoAttachFirst + 2
        // * kPCAttachSlots. Monsters use the info entry of the item model itself.
        if (row < kPartyRows) {
            info = -1;
            for (int k = 0; k < kPCAttachSlots && info < 0; ++k)
                if (!gModelInfoLoaded[kModelInfoAttachFirst + kPCAttachSlots * row + k])
                    info = kModelInfoAttachFirst + kPCAttachSlots * row + k;
            // The new object is not in a slot yet, so it has to be freed here or nothing would
            // hold it.
            if (info < 0) {
                ShowStatusMessage("KORVEX: MAX PCATTSLOTS ANIM ATTACHMENTS EXCEEDED!");
                GOBJ_Free(obj);
                return nullptr;
            }
        }
        obj->model = LoadItemAttachModel(m, info, body->model, GetItemModelScale(m), obj->tag, shadow);
    } else {
        obj->model = LoadItemModel(m, obj->tag, GetItemModelScale(m), shadow);
    }
    obj->flags |= GOBJF_RESTING;
    obj->fallTimer = 0;
    if (m == 33 || m == 34 || (m >= 51 && m <= 53)) obj->flags |= GOBJF_DEFERRED;
    FillSlot(body, slot, obj, code);
    return body->attach[slot];
}

// Passes the same tag, scale and shadow setting as a plain attachment of this item would. The
// animated flag is not considered, so the model is loaded the unanimated way.
void Preload_Cache_Item(int kind, int item, int code) {
    if (!ItemInTable(item)) {
        Warn("VX5150::Preload_Cache_Item(): INVALID ATTACHITEM RECORD FOR OBJECT: %d", item);
        return;
    }
    const int m = AttachModelForMonsterKind(kind, item, code);
    if (m >= ITEMMDL_NUMOF) {
        ShowStatusMessage("VX5150::Preload_Cache_Item(): granitemmodelnum>ITEMMDL_NUMOF");
        return;
    }
    if (m <= 0) return;
    int shadow = 0;
    GOBJ* obj = NewAttachment(item, m, &shadow);
    obj->model = LoadItemModel(m, obj->tag, GetItemModelScale(m), shadow);
    GOBJ_Free(obj);
}

// On -1 the object is untouched and still belongs to the caller. Freeing through DetachItem or
// DetachAllItems applies to it once it is in the slot.
int AttachObjectToCreature(int row, GOBJ* obj, int code) {
    int slot = -1;
    GOBJ* body = BodyWithFreeSlot(row, &slot);
    if (!body) return -1;
    if (!obj || !(obj->tag & OBJTAG_ATTACH)) {
        Warn("ZEM: OBJECT IS NOT AN ATTACH OBJECT: %d", row);
        return -1;
    }
    obj->fallTimer = 0;
    obj->flags |= GOBJF_RESTING;
    FillSlot(body, slot, obj, code);
    return slot;
}

int FindAttachSlot(int row, int code) {
    const GOBJ* body = BodyForSearch(row);
    if (!body) return -1;
    for (int i = 0; i < kGOBJAttachSlots; ++i)
        if (Counted(body->attach[i]) && body->attach[i]->code == code) return i;
    return -1;
}

// Resets the slot without freeing the object in it, so the caller must free or keep that object
// first or the pointer is lost.
void ClearAttachSlot(GOBJ* obj, int slot) {
    if (!obj || slot < 0 || slot >= kGOBJAttachSlots) return;
    *obj->attach[slot] = GOBJAttachSlot{};
}

// With `free` at 0 the object lives on outside the slot, so the caller needs its own pointer to it
// beforehand. FindAttachSlot has already checked the row, which makes reading its body here valid.
int DetachItem(int row, int code, int free) {
    const int slot = FindAttachSlot(row, code);
    if (slot < 0) return -1;
    GOBJ* body = Monster[row].obj;
    if (free && body->attach[slot]->object) GOBJ_Free(body->attach[slot]->object);
    ClearAttachSlot(body, slot);
    return 0;
}

void DetachAllItems(int row) {
    GOBJ* body = BodyForSearch(row);
    if (!body) return;
    for (int i = 0; i < kGOBJAttachSlots; ++i) {
        if (!Counted(body->attach[i])) continue;
        if (body->attach[i]->object) GOBJ_Free(body->attach[i]->object);
        ClearAttachSlot(body, i);
    }
}

// Only the first counted slot with this code decides; a later slot with the same code is not
// looked at.
int IsItemAttached(int row, int item, int code) {
    const GOBJ* body = Monster_RowInTable(row) ? Monster[row].obj : nullptr;
    if (!body) {
        Warn("ZEM: INVALID MONSTER GRAPHOBJ IsItemAttached(): %d", row);
        return 0;
    }
    for (int i = 0; i < kGOBJAttachSlots; ++i) {
        const GOBJAttachSlot* s = body->attach[i];
        if (!Counted(s) || s->code != code) continue;
        if (!s->object) return 0;
        return (s->object->tag & OBJTAG_ATTACH) && (s->object->tag & 0xFFFF) == item ? 1 : -1;
    }
    return 0;
}

int AttachToItemObject(GOBJ* obj) {
    if (!obj || !(obj->tag & OBJTAG_ATTACH)) FatalError("ZORN4: ATTACHTOITEMOBJECT Object Not Attachment!");
    const int n = TakeTerrObjIndex("ZORN4: AttachToItemObject - MAX_WORLDOBJECTS EXCEEDED!");
    AttachToItemObjectAt(obj, n);
    return n;
}

void AttachToItemObjectAt(GOBJ* obj, int n) {
    // The item number has to be read before the next line overwrites the tag with the world index.
    const int record = obj->tag & 0xFFFF;
    obj->tag = n + OBJTAG_ITEM;
    obj->kindCode = 4;
    obj->fallTimer = 0;
    if (obj->gridNext || obj->gridPrev || obj->gridCell >= 0) {
        ShowStatusMessage("ATTACHTOITEMOBJECT: ATTACHITEM HAS OLIST->ONEXT POINTER!");
        // Taken out of its cell properly: clearing only its own links would leave the
        // cell's other objects pointing at it.
        OLIST_Unlink(obj);
        obj->gridNext = obj->gridPrev = nullptr;
    }
    if (obj->trail) StopWeaponTrail(obj);
    gTerrObj[n] = obj;
    gTerrObjRecNo[n] = record;
    // The old extension at this index is freed before the object's own takes its place. Clearing
    // the object's pointer afterwards leaves the table as the one holder, and the extension's
    // owner becomes the world index.
    FreeIfSet(gTerrObjExt[n]);
    gTerrObjExt[n] = obj->ext;
    if (obj->ext) obj->ext->owner = n;
    obj->ext = nullptr;
}
