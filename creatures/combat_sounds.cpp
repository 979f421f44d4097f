// The combat sound table and the pickers that draw from it.
#include "creatures/combat_sounds.h"

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/attack_defence.h"
#include "creatures/monster_records.h"
#include "creatures/status_local.h"

// clang-format off
const int16_t CombatSoundTable[kCombatSounds] = {
    415, 416, 417, 418, 419, 420, 421, 422, 421, 422, 423, 424, 423, 424,
    425, 426, 427, 428, 429, 430, 431, 432, 431, 432, 433, 434, 433, 434,
    435, 436, 437, 438, 439, 440, 441, 442, 443, 444, 434, 445, 434, 445,
    446, 448, 427, 428, 429, 430, 431, 432, 431, 432, 433, 434, 433, 434,
    449, 450, 417, 418, 419, 420, 421, 422, 421, 422, 423, 424, 423, 424,
    434, 445, 452, 453, 454, 455, 456, 457, 458, 459, 434, 445, 434, 445,
    478, 479, 478, 479, 478, 479, 478, 479, 478, 479, 478, 479, 478, 479,
    460, 461, 462, 463, 464, 465,  -1,  -1,  -1,  -1, 464, 465,  -1,  -1,
    466, 467, 468, 469, 470, 471, 472, 473, 474, 475, 476, 477, 474, 475,
    476, 477, 470, 471, 472, 473,  -1,  -1,  -1,  -1, 493, 494, 493, 494,
    485, 486, 421, 422, 421, 422, 478, 479, 487, 488, 431, 432, 431, 432,
    478, 479, 489, 490, 441, 442, 443, 444, 478, 479, 487, 488, 431, 432,
    431, 432, 478, 479, 485, 486, 421, 422, 421, 422, 478, 479, 491, 492,
    456, 457, 458, 459, 478, 479, 478, 479, 478, 479, 478, 479, 478, 479,
};
// clang-format on

using namespace status_local;

namespace {
constexpr int kRowLength = 14;
constexpr int kSwingRow = 112, kBlockRow = 140, kGuardBlockRow = 146;
constexpr int kNoWeaponClass = 1;

// The swing sound class of the item in a row's slot (a PC's inventory or a monster's carried
// items), or -1 for an empty slot.
int SoundClassOf(int row, int slot) {
    const ItemInstance* item = nullptr;
    if (PartyRow(row))
        item = PC_Slot(gPCData[row], slot);
    else if (slot >= 0 && slot < kCarriedItems)
        item = &Monster[row].items[slot];
    if (!item || !Item_IdInTable(item->itemId)) return -1;
    return Item_Def(item->itemId).damageKind;
}

int Entry(int index) { return index >= 0 && index < kCombatSounds ? CombatSoundTable[index] : -1; }
}  // namespace

int PickCombatSound(int tableRow) { return Entry(kRowLength * tableRow + RandomBit()); }

int PickHurtSoundId(int damage) {
    int c;
    if (damage <= 2)
        c = 2;
    else if (damage <= 5)
        c = RandomBit() ? 1 : 2;
    else if (damage <= 14)
        c = RandomBit() ? 1 : 0;
    else
        c = 0;
    return PickCombatSound(c);
}

int GetHitSoundColumn(int target) {
    const MonRec* rec = Monster_RowInTable(target) ? Monster[target].rec : nullptr;
    if (rec) {
        const int body = rec->data.creatureType;
        if (body == 3 || body == 4) return 6;
        if (body == 9 || body == 10) return 5;
    }
    return 1 + Random(3);
}

int PickSwingSoundId(int row) {
    int s = kNoWeaponClass;
    if (Monster_RowInTable(row)) {
        const int slot = PartyRow(row) ? gPCData[row].weaponSlots[0] : Monster[row].weaponHands[0];
        const int c = SoundClassOf(row, slot);
        if (c >= 0) s = c;
    }
    return Entry(kSwingRow + 4 * s + Random(4));
}

int PickBlockSoundId(int defender, int attackClass) {
    if (!Monster_RowInTable(defender)) return -1;
    if (GetBlockKind(defender, nullptr, nullptr) > 1) return Entry(kGuardBlockRow + 8 * attackClass + Random(2));
    const int s = SoundClassOf(defender, GetShieldSlot(defender));
    if (s < 0) return -1;
    return Entry(kBlockRow + 8 * attackClass + 2 * s + Random(2));
}
