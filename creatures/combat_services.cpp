// The weapon sets the fight, hit and damage rules call, and the spell level lookup.
#include "creatures/combat_services.h"

#include <cmath>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/combat_events.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "net/item_messages.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"


// Looks up spell levels, judges whether a carried weapon can strike a target now, and switches
// creatures between their two weapon sets. The choosers test both sets through one shared
// usability check, which reports 0 for usable and -1 otherwise. A switch then changes the model's
// attachment and sends a network message with the new item id. Party rows take their items from
// the character records, other rows from the creature table, and one helper hides that difference.
int SpellLevelOf(int spellId) {
    const int index = Spell_GetIndex(spellId);
    return index >= 0 ? gSpellData[index].level : 0;
}

namespace {

bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// A negative slot gives null for either kind of row. The row itself must already be valid.
const ItemInstance* SlotItem(int row, int slot) {
    if (row < kPartyRows) return slot < 0 ? nullptr : PC_Slot(gPCData[row], slot);
    return slot >= 0 && slot < kCarriedItems ? &Monster[row].items[slot] : nullptr;
}

// Measures between the bodies' base points, falling back to the stored position for a row without
// an object. Height differences count too.
float BodyDistance(int row, int target) {
    const GOBJ* a = Monster[row].obj;
    const GOBJ* b = Monster[target].obj;
    const float* p = a ? a->base : Monster[row].position;
    const float* q = b ? b->base : Monster[target].position;
    const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The item must be of class 1 and the target in use. A subtype other than 0 marks a ranged weapon,
// which is held to a distance band; subtype 0 goes by melee reach. The monster flag adds limits
// that party members do not have.
int UsableOn(int row, int target, int slot, bool monster) {
    const ItemInstance* item = SlotItem(row, slot);
    if (!item || item->itemId == 0 || target < 0 || !InUse(target)) return -1;
    const ItemDef& d = Item_Def(item->itemId);
    if (d.itemClass != 1) return -1;
    const float distance = BodyDistance(row, target);
    if (d.subtype != 0) {
        // The minimum range of a missile weapon is its reach; the maximum its missile range.
        if (!(d.flags & 0x20000) && static_cast<float>(d.reach) > distance) return -1;
        // Both limits are inclusive: with reach 100 and missile range 1000, a distance of 50 fails
        // while 100 and 1000 pass.
        if (static_cast<float>(d.missileRange) < distance) return -1;
        if (monster && (Monster[row].liquidFlags & LIQF_HEAD)) return -1;
    } else {
        if (monster && item->itemId == 365 && distance < static_cast<float>(Item_Def(365).missileRange)) return -1;
        if (!InWeaponReach(row, target, item->itemId)) return -1;
    }
    // Only these two subtype and charge mode pairs need a count above zero. Flag 0x20000 waives
    // that need, just as it waives the minimum range.
    const bool charged = (d.subtype == 3 && d.chargeMode == 4) || (d.subtype == 2 && d.chargeMode == 1);
    if (charged && !(d.flags & 0x20000) && item->count <= 0) return -1;
    return 0;
}

bool Ranged(int row, int slot) {
    const ItemInstance* item = SlotItem(row, slot);
    return item && item->itemId != 0 && Item_Def(item->itemId).subtype != 0;
}

}  // namespace

int PCWeaponUsableOn(int row, int target, int slot) { return UsableOn(row, target, slot, false); }
int MonsterWeaponUsableOn(int row, int target, int slot) { return UsableOn(row, target, slot, true); }

void AttachMonsterWeapon(int row, int itemId) {
    if (!Monster_RowInTable(row)) return;
    const int kind = Monster[row].modelKind;
    if (Net_HasWorldAuthority()) {
        // Drops queued attachment changes (type 60) for codes 0 and 1; one falling due later would
        // replace the weapon shown here.
        ZEMEvent_RemoveEvents(row, 60, 0);
        ZEMEvent_RemoveEvents(row, 60, 1);
    }
    if (!Monster[row].obj || !Monster[row].obj->model) return;  // a body without a model carries nothing
    const ItemDef* def = Item_IdInTable(itemId) ? &Item_Def(itemId) : nullptr;
    const bool held = def && def->subtype == 1;
    // The attachment code depends on the body: a subtype 1 item goes to code 1 on model kind 77
    // and to code 7 on kind 61, everything else to code 0.
    const int key = (kind == 77 && held) ? 1 : (kind == 61 && held) ? 7 : 0;
    // The old item comes off before the new one is judged, so an unknown id, or an item without
    // flag 0x200, leaves the place empty.
    DetachItem(row, key, 1);
    if (held && (kind == 79 || kind == 40)) return;
    if (def && (def->flags & 0x200)) ZEMAttachItem(row, itemId, key);
}

void PCSelectWeapon(int row, int slot) {
    if (slot == -1 || row < 0 || row >= kPartyRows) return;
    const ItemInstance* item = PC_Slot(gPCData[row], slot);
    const int itemId = item ? item->itemId : 0;
    AttachMonsterWeapon(row, itemId);
    NetMsg_SWAPWEAP(row, itemId);
}

// The second set is taken only when the first fails and the second works. If both fail, the first
// is readied anyway and the result is still 0.
int PCChooseWeaponSet(int row, int target) {
    if (row < 0 || row >= kPartyRows) return 0;
    const int s1 = gPCData[row].weaponSlots[0], s2 = gPCData[row].weaponSlots[2];
    if (PCWeaponUsableOn(row, target, s1) != 0 && PCWeaponUsableOn(row, target, s2) == 0) {
        PCSelectWeapon(row, s2);
        return 2;
    }
    PCSelectWeapon(row, s1);
    return 0;
}

// Does nothing without an alternative. If the current slot was -1, that value moves to the
// alternative, and a later call will not swap back.
void SwapMonsterWeaponSet(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (m.weaponHands[2] == -1) return;
    const int16_t current = m.weaponHands[0];
    m.weaponHands[0] = m.weaponHands[2];
    m.weaponHands[2] = current;
    const ItemInstance* item = SlotItem(row, m.weaponHands[0]);
    const int itemId = item ? item->itemId : 0;
    AttachMonsterWeapon(row, itemId);
    NetMsg_MONSWAPWEAP(row, itemId);
}

// With both sets usable, a ranged weapon in hand gives way to a melee alternative. With neither
// usable the same exchange still happens, so the hands can change even though -1 is returned.
int MonsterChooseWeaponSet(int row, int target) {
    if (!Monster_RowInTable(row)) return -1;
    const MonsterData& m = Monster[row];
    const int c = m.weaponHands[0], a = m.weaponHands[2];
    const bool cUsable = MonsterWeaponUsableOn(row, target, c) == 0;
    const bool aUsable = a != -1 && MonsterWeaponUsableOn(row, target, a) == 0;
    // An empty alternative must be ruled out by itself, since an empty slot also counts as not
    // ranged.
    const bool rangedForMelee =
        Ranged(row, c) && a != -1 && SlotItem(row, a) && SlotItem(row, a)->itemId != 0 && !Ranged(row, a);
    if (cUsable && aUsable) {
        if (rangedForMelee) SwapMonsterWeaponSet(row);
        return 0;
    }
    if (aUsable) {
        SwapMonsterWeaponSet(row);
        return 0;
    }
    if (cUsable) return 0;
    if (rangedForMelee) SwapMonsterWeaponSet(row);
    return -1;
}
