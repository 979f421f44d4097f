// A creature row's body object and model instance, its attachments and the equip and
// unequip operations of monsters and NPCs.
#include "creatures/creature_appearance.h"

#include <initializer_list>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/creature_models.h"
#include "creatures/monster_records.h"
#include "net/creature_messages.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"

// Slot 0 is the same instance the row's body object holds and is freed with that object. Slot 1
// has to be freed separately, which UnloadMonsterModel does before it touches the object.
ZEMModel* gPCModels[kPartyRows][2];
int32_t gPCModelKind[kPartyRows];
// Each -1 is written out because an omitted entry would start at 0, which does not mean "none
// loaded".
int32_t gPCWeaponStyle[kPartyRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
int32_t gPCArmourTextureSet[kPartyRows][5];

namespace {

constexpr int kCarriedRules = 10;  // carried items the rules look at

bool In(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (v == x) return true;
    return false;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Kinds whose odd rows are not drawn mirrored.
bool NeverMirrored(int kind) {
    return In(kind, {7, 14, 37, 43, 46, 47, 62, 67, 68, 77, 79, 80, 83, 84, 91, 93, 138}) || InRange(kind, 95, 99) ||
           InRange(kind, 101, 111) || InRange(kind, 113, 123) || InRange(kind, 125, 128) || InRange(kind, 130, 132);
}

// Kinds whose bodies cast no stencil shadow.
bool CastsNoShadow(int kind) { return In(kind, {29, 37, 85, 156, 157}) || (kind == 79 && gSpokeNumber < 4); }

constexpr int kRecordHidden = 0x40;
constexpr int kRecordNoPick = 0x20;
constexpr int kLoadNoShadow = 1;
constexpr int kLoadMeshFlag4 = 4;  // handed on to the mesh loader

// Marks carried item `index` of the row equipped; true when that changed anything.
bool EquipCarried(MonsterData& m, int itemId) {
    for (int i = 0; i < kCarriedRules; ++i) {
        ItemInstance& item = m.items[i];
        if (item.itemId != itemId) continue;
        // The first match decides: if it is already worn, a second unworn copy further along stays
        // as it is.
        if (item.flags & INST_EQUIPPED) return false;
        item.flags |= INST_EQUIPPED;
        return true;
    }
    for (int i = 0; i < kCarriedRules; ++i) {
        ItemInstance& item = m.items[i];
        if (item.itemId != 0) continue;
        Item_InitInstance(itemId, &item);
        item.flags |= INST_EQUIPPED;
        return true;
    }
    // All the slots hold other items, so nothing is equipped and the caller has nothing to
    // rebuild.
    return false;
}

}  // namespace

// The row's record has to be set before this runs, because the size, visibility and pick flag of
// the new body come from it; without a record the object keeps its defaults.
void CreateMonsterModel(int row, int kind) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (m.obj) UnloadMonsterModel(row);
    m.inUse = 1;
    m.modelKind = static_cast<int16_t>(kind);
    // A hero row owns two neighbouring model indexes: row 3 uses kModelInfoPCFirst + 6 for its
    // main model and + 7 for the alternative one. Other rows get theirs from the kind.
    const int index = row < kPartyRows ? kModelInfoPCFirst + 2 * row : CreatureModelIndex(kind);

    GOBJ* obj = GOBJ_New();
    m.obj = obj;
    obj->visible = 1;
    if (m.rec) {
        const MonRecData& d = m.rec->data;
        // A record radius of 0 leaves the object's default radius in place, while a negative one
        // makes it 0.
        if (d.collisionRadius != 0) obj->radius = d.collisionRadius < 0 ? 0.0f : static_cast<float>(d.collisionRadius);
        if (d.height > 0) obj->halfHeight = static_cast<float>(d.height / 2);
        if (d.recordFlags & kRecordHidden) obj->visible = 0;
        if (d.recordFlags & kRecordNoPick) obj->flags |= GOBJF_NOPICK;
    }
    GOBJ_CalcBoundRadius(obj);  // the draw culls by the bounding sphere
    obj->tag = OBJTAG_MONSTER + row;
    obj->kindCode = 1;
    if (CastsNoShadow(kind)) obj->flags |= GOBJF_NOSHADOW;
    int loadFlags = (obj->flags & GOBJF_NOSHADOW) ? kLoadNoShadow : 0;
    if (kind == 36 || kind == 67) loadFlags += kLoadMeshFlag4;

    ZEMModel* instance = nullptr;
    if (row < kPartyRows) {
        const PCRecord& pc = gPCData[row];
        gPCModelKind[row] = kind;
        instance = LoadMonsterModel(index, kind, obj->tag, loadFlags);
        gPCModels[row][0] = instance;
        gPCModels[row][1] = nullptr;
        // The alternative model is loaded against the main instance, so it is skipped when the
        // main load gave null.
        if (pc.modelKind == 1 && instance) {
            ZEMModel* alt = LoadMonsterALTModel(index + 1, kind + 1, obj->tag, instance, loadFlags);
            if (alt) alt->speed = 1.0f;
            gPCModels[row][1] = alt;
        }
        if (pc.mirrored && instance) instance->flags |= ZEMF_MIRRORED;
    } else {
        instance = LoadMonsterModel(index, kind, obj->tag, loadFlags);
        // Mirroring follows the row number here, so an odd row such as 21 is flipped and row 20 is
        // not; heroes follow their own record instead.
        if (instance && (row & 1) && !NeverMirrored(kind)) instance->flags |= ZEMF_MIRRORED;
    }
    obj->model = instance;
    m.animSpeed[0] = m.animSpeed[1] = 1.0f;
    // A failed load leaves a body object with a null model on a row that still counts as in use,
    // so users of the model must test for null.
    if (instance) instance->speed = m.animSpeed[0];
}

void UnloadMonsterModel(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (row < kPartyRows && gPCModels[row][1]) {
        // The object may be showing the alternative model. Putting the main one back first keeps
        // GOBJ_Free from freeing the alternative a second time and losing the main one.
        if (m.obj) m.obj->model = gPCModels[row][0];
        DebugLog("UnloadMonsterModel() UNLOAD GRANNY MODEL <MAN> PCALT[1]");
        FreeZEMModelInstance(gPCModels[row][1]);
        gPCModels[row][1] = nullptr;
    }
    if (!m.obj) return;
    // Unlinked before the free, so that no object list is left pointing at released memory.
    OLIST_Unlink(m.obj);
    GOBJ_Free(m.obj);
    m.obj = nullptr;
    if (row < kPartyRows) gPCModels[row][0] = nullptr;  // freed with the object
}

void DetachCreatureAttachments(int row) {
    if (!Monster_RowInTable(row) || !Monster[row].inUse) return;
    // A body without a model carries nothing (attaching needs a model).
    if (Monster[row].obj && Monster[row].obj->model) DetachAllItems(row);
    if (row < kPartyRows) UnloadPCAttachModels(row);
}

// Entries of slot types 1, 2 and 6 are searched in record order and the first with this id wins.
// An item that is not listed also gives 0, the same answer as the main hand.
int GetMonRecWeaponHand(int row, int itemId) {
    if (!Monster_RowInTable(row) || !Monster[row].rec) return 0;
    for (const MonEquipEntry& e : Monster[row].rec->data.equipment) {
        int hand;
        switch (e.slotType) {
            case 1:
                hand = 0;
                break;
            case 2:
                hand = 1;
                break;
            case 6:
                hand = 2;
                break;
            default:
                continue;
        }
        if (e.itemId == itemId) return hand;
    }
    return 0;
}

int GetShoulderAttachCode(int kind, int right) {
    const bool playerStyle =
        In(kind, {27, 38, 47, 53, 70, 71, 78, 80, 81, 82, 84, 158, 160, 161}) || InRange(kind, 91, 144);
    if (playerStyle) return right ? 16 : 17;
    return right ? 11 : 12;
}

void SetMonsterFaceFrame(int row, int frame) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    ZEMModel* instance = m.obj ? m.obj->model : nullptr;
    if (m.face.textureSlot == -1 || !instance) return;
    // Both numbers index fixed arrays, so a value outside them is ignored and the face already
    // shown stays.
    if (m.face.textureSlot < 0 || m.face.textureSlot >= kZEMTexSubs || frame < 0 ||
        frame >= static_cast<int>(sizeof m.face.frameTable / sizeof m.face.frameTable[0]))
        return;
    instance->texSub[m.face.textureSlot] = m.face.frameTable[frame];
    m.face.frame = static_cast<int16_t>(frame);
}

// The visuals are rebuilt only when EquipCarried changed something, but the message call is made
// even for an item that was already worn.
void EquipMonsterItem(int row, int itemId) {
    if (!Monster_RowInTable(row)) return;
    if (itemId >= 1 && itemId <= kMaxItemId && EquipCarried(Monster[row], itemId)) SetMonsterEquipmentVisuals(row);
    NetMsg_MONEQUIP(row, static_cast<int16_t>(itemId), 1);
}

void UnequipMonsterItem(int row, int itemId) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    for (int i = 0; i < kCarriedRules; ++i) {
        ItemInstance& item = m.items[i];
        if (item.itemId != itemId || !(item.flags & INST_EQUIPPED)) continue;
        // Only the flag goes; the item stays in its slot, where EquipCarried can find it again. It
        // has to be cleared before the rebuild, which works from the equipped items.
        item.flags &= static_cast<uint16_t>(~INST_EQUIPPED);
        SetMonsterEquipmentVisuals(row);
        NetMsg_MONEQUIP(row, static_cast<int16_t>(itemId), 0);
        // One call takes off one item, so a second worn copy with the same id needs another call.
        return;
    }
}
