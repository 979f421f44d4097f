// Equipment slots, the weapon-slot table and the action bar.
#include "characters/pc_equipment.h"

#include "characters/item_def.h"

int Item_EquipSlotFor(int itemId, int preferredSlot) {
    const ItemDef& def = Item_Def(itemId);
    switch (def.itemClass) {
        case ITEMCLASS_WEAPON:
        case ITEMCLASS_WEAPON2:
            switch (def.subtype) {
                case 0:
                    return (def.flags & ITEM_OFF_HAND) && preferredSlot == 132 ? 132 : 131;
                case 1:
                case 2:
                    return 133;
                case 3:
                    return (def.flags & ITEM_STAFF_MELEE) ? 131 : 133;
                default:
                    return -1;
            }
        case ITEMCLASS_ARROW:
            return 134;
        case ITEMCLASS_ARMOUR:
            switch (def.subtype) {
                case 0:
                case 2:
                    return 123;
                case 1:
                    return 125;
                case 3:
                    return 127;
                case 4:
                    return 126;
                case 5:
                    return 120;
                case 6:
                    return 135;
                case 7:
                case 8:
                case 9:
                    return 122;
                case 10:
                case 11:
                    return 136;
                default:
                    return -1;
            }
        case ITEMCLASS_SHIELD:
            return 132;
        case ITEMCLASS_JEWEL:
            switch (def.subtype) {
                case 1:
                    return preferredSlot == 130 ? 130 : 129;
                case 2:
                    return 124;
                case 3:
                    return 121;
                case 4:
                    return 128;
                default:
                    return -1;
            }
        default:
            return -1;
    }
}

void PC_UpdateWeaponSlots(PCRecord* pc) {
    auto holdsWeapon = [&](int slot) {
        const ItemInstance& inst = pc->inventory[slot];
        return inst.itemId != 0 && Item_Def(inst.itemId).itemClass == ITEMCLASS_WEAPON;
    };
    pc->weaponSlots[0] = static_cast<int16_t>(holdsWeapon(131) ? 131 : kNoSlot);
    pc->weaponSlots[1] = static_cast<int16_t>(holdsWeapon(132) ? 132 : -1);
    pc->weaponSlots[2] = static_cast<int16_t>(holdsWeapon(133) ? 133 : -1);
    pc->weaponSlots[3] = -1;
}

void ActionBar_Clear(PCRecord* pc) {
    for (ActionBarEntry& entry : pc->actionBar) entry = ActionBarEntry{0, -1, 0};
}

void ActionBar_Set(PCRecord* pc, int entry, int slot) {
    if (entry < 0 || entry >= kActionBarEntries) return;
    const ItemInstance* inst = PC_Slot(pc, slot);
    pc->actionBar[entry] = ActionBarEntry{1, slot, inst ? inst->itemId : 0};
}
