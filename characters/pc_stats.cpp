// Derived values of a hero.
#include "characters/pc_stats.h"

#include <algorithm>

#include "characters/item_def.h"
#include "creatures/attack_defence.h"

int32_t gSpeedTable[kSpeedTableSize];

namespace {

// Element 0 is the value in effect, with equipment added; element 1 is the base that
// PC_RecalcStats restores it from.
int Attr(const PCRecord& pc, int i) { return pc.attributes[i][0]; }

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Nothing up to level 5, then each level adds half the attribute times a factor that grows every
// five levels. Level 12 with attribute 20: levels 5 to 9 give 5 x 10 and levels 10 and 11 give 2 x
// 20, together 90.
int LevelBonus(int level, int attribute) {
    int total = 0;
    for (int k = 5; k <= level - 1; ++k) total += (k / 5) * (attribute / 2);
    return total;
}

}  // namespace

void Stats_InitTables() {
    for (int v = 12; v < kSpeedTableSize; ++v) {
        double x = 5.0 * v;
        for (int i = 0; i < v - 11; ++i) x += 200.0 / v;
        // Entry 12 is 60 + 16.67, stored as 76; entry 99 is 495 + 88 x 2.02, stored as 672.
        gSpeedTable[v] = static_cast<int32_t>(x);
    }
    // Runs after the loop above because it extends the table downwards from entry 12, five per
    // step: entry 11 is 71, entry 0 is 16.
    for (int v = 0; v < 12; ++v) gSpeedTable[v] = gSpeedTable[12] - 60 + 5 * v;
}

int PC_CalcSpeed(const PCRecord& pc) {
    // Entry 12 is nonzero once the table is built, so zero means it has not been built yet.
    if (gSpeedTable[12] == 0) Stats_InitTables();
    int v = std::clamp(Attr(pc, 3), 12, 99);
    // A higher attribute gives a smaller result: 724 at 12 or below, 394 at 50, and at 99 the 128
    // is lifted to the floor of 200.
    return std::max(800 - gSpeedTable[v], 200);
}

// The first class byte picks the points per level and the second can only raise them, to at most
// 10. Bytes 2 and 1 at level 10 with attribute 30 give 9 x 10 + 60 + 10 + 75 = 235.
int PC_CalcMaxHealth(const PCRecord& pc) {
    int f;
    switch (pc.classBytes[0]) {
        case 2:
            f = 8;
            break;
        case 3:
        case 4:
            f = 9;
            break;
        default:
            f = 10;
            break;
    }
    switch (pc.classBytes[1]) {
        case 1:
            f = f == 8 ? 9 : 10;
            break;
        case 3:
        case 4:
            if (f == 8) f = 9;
            break;
        default:
            break;
    }
    return f * pc.level + 2 * Attr(pc, 4) + 10 + LevelBonus(pc.level, Attr(pc, 4));
}

int PC_CalcMaxMana(const PCRecord& pc) {
    int g = 40, e = 10, f = 2;
    if (pc.classBytes[0] == 1 || pc.classBytes[0] == 4) {
        g = 30;
        e = 5;
        f = 1;
    }
    switch (pc.classBytes[1]) {
        case 1:
        case 4:
            // Comparing with 40 tells which start the first class byte chose, so each second class
            // has two outcomes. Bytes 1 and 2 give 45, 10 and 2; at level 6 with attribute 20 that
            // makes 45 + 72 + 40 - 2 + 10 = 165.
            g = g == 40 ? 45 : 40;
            break;
        case 2:
        case 3:
            g = g == 40 ? 60 : 45;
            e = e == 10 ? 15 : 10;
            f = f == 2 ? 3 : 2;
            break;
        default:
            break;
    }
    int result = g + (e + 2) * pc.level + f * Attr(pc, 1) - 2 + LevelBonus(pc.level, Attr(pc, 1));
    return std::clamp(result, 0, 65535);
}

int PC_CalcDerived1(const PCRecord& pc) { return Attr(pc, 2); }
// The cast cuts toward zero: a sum of 27 gives 1.75 and so 1, a sum of 10 gives -2.5 and so -2.
int PC_CalcDerived2(const PCRecord& pc) { return static_cast<int>((Attr(pc, 3) + Attr(pc, 2)) * 0.25 - 5); }
int PC_CalcDerived3(const PCRecord& pc) { return Attr(pc, 2) * 100 / 7 + 300; }
int PC_CalcDerived5(const PCRecord& pc) { return static_cast<int>(Attr(pc, 5) * 5 * 0.1); }

// Only the totals are reset here. Attributes and resistances are added onto, so they must be put
// back to their base first, as PC_RecalcStats does; a second call without that would count the
// equipment twice.
void PC_SumEquipment(PCRecord* pc) {
    pc->armourTotal = 0;
    pc->shieldArmour = 0;
    for (int i = 0; i < 8; ++i) pc->bonusTotals[i] = 0;
    for (int i = 0; i < 3; ++i) pc->handBonus[i] = 0;
    pc->word155 = 0;
    pc->equipRecalcWord = 0;
    pc->regenPercent = 0;
    pc->shieldSlot = -1;
    // Maps a definition's bonus index to its total; entries 2 and 3 trade places.
    static const int kBonusTotal[6] = {0, 1, 3, 2, 4, 5};
    static const int kResistance[6] = {0, 1, 4, 3, 2, 5};  // codes 15..20
    for (int slot = 120; slot <= 139; ++slot) {
        const ItemInstance& inst = pc->inventory[slot];
        if (inst.itemId == 0 || !(inst.flags & INST_EQUIPPED)) continue;
        const ItemDef& def = Item_Def(inst.itemId);
        int hand = 0;
        int worn = GetItemWornValue(inst.itemId, inst.condition, nullptr);
        if (def.itemClass == ITEMCLASS_WEAPON) {
            // Selects which handBonus entry property code 12 adds to; everything but a weapon in
            // slot 132 or 133 uses entry 0.
            hand = slot == 132 ? 1 : (slot == 133 ? 2 : 0);
        } else if (def.itemClass == ITEMCLASS_ARMOUR) {
            pc->armourTotal = Clamp16(pc->armourTotal + worn);
        } else if (def.itemClass == ITEMCLASS_SHIELD) {
            pc->shieldSlot = static_cast<int16_t>(slot);
            // A shield counts twice, in its own total and in the overall armour.
            pc->shieldArmour = Clamp16(pc->shieldArmour + worn);
            pc->armourTotal = Clamp16(pc->armourTotal + worn);
        } else if (def.itemClass == ITEMCLASS_JEWEL && (def.subtype == 2 || def.subtype == 4)) {
            pc->armourTotal = Clamp16(pc->armourTotal + worn);
        }
        for (int i = 0; i < 6; ++i)
            pc->bonusTotals[kBonusTotal[i]] = Clamp16(pc->bonusTotals[kBonusTotal[i]] + def.bonus[i]);
        pc->bonusTotals[6] = Clamp16(pc->bonusTotals[6] + def.bonus7);
        pc->bonusTotals[7] = Clamp16(pc->bonusTotals[7] + def.bonus8);
        // A shield's definition resistances are left out, but its property codes below still
        // count.
        if (def.itemClass != ITEMCLASS_SHIELD) {
            for (int i = 0; i < 6; ++i) {
                if (def.resistance[i] == 0) continue;
                pc->resistances[i][1] = static_cast<int16_t>(std::min(pc->resistances[i][1] + def.resistance[i], 100));
            }
        }
        for (int p = 0; p < 5; ++p) {
            int code = inst.propertyCode[p];
            int value = inst.propertyValue[p];
            if (code >= 1 && code <= 6) {
                // Changes the attribute in effect, which the health, mana and speed formulas read
                // afterwards.
                pc->attributes[code - 1][0] = Clamp16(pc->attributes[code - 1][0] + value);
            } else if (code == 7) {
                pc->armourTotal = Clamp16(pc->armourTotal + value);
            } else if (code == 12) {
                pc->handBonus[hand] = Clamp16(pc->handBonus[hand] + value);
            } else if (code >= 15 && code <= 20) {
                int r = kResistance[code - 15];
                pc->resistances[r][1] = Clamp16(pc->resistances[r][1] + value);
            } else {
                // Codes without a total, such as 0, leave -1 and add nothing.
                int total = -1;
                switch (code) {
                    case 8:
                        total = 3;
                        break;
                    case 9:
                        total = 1;
                        break;
                    case 10:
                        total = 6;
                        break;
                    case 11:
                        total = 4;
                        break;
                    case 13:
                        total = 7;
                        break;
                    case 14:
                        total = 5;
                        break;
                    default:
                        break;
                }
                if (total >= 0) pc->bonusTotals[total] = Clamp16(pc->bonusTotals[total] + value);
            }
        }
        // Truncated per item before summing: a factor of 0.25 adds 25.
        pc->regenPercent += static_cast<int32_t>(def.regenFactor * 100.0f);
    }
}

void PC_RecalcStats(PCRecord* pc) {
    for (int i = 0; i < 6; ++i) {
        // The base sits at index 1 for attributes but at index 0 for resistances.
        pc->attributes[i][0] = pc->attributes[i][1];
        pc->resistances[i][1] = pc->resistances[i][0];
    }
    // Must come after the reset and before the formulas, which need the attributes with equipment
    // included.
    PC_SumEquipment(pc);
    pc->maxHitPoints = Clamp16(PC_CalcMaxHealth(*pc));
    // The current value is only lowered to a new maximum; a higher maximum does not heal.
    if (pc->hitPoints > pc->maxHitPoints) pc->hitPoints = pc->maxHitPoints;
    pc->maxMana = Clamp16(PC_CalcMaxMana(*pc));
    if (pc->mana > pc->maxMana) pc->mana = pc->maxMana;
    pc->derived1 = pc->derived1Copy = Clamp16(PC_CalcDerived1(*pc));
    pc->derived2 = pc->derived2Copy = Clamp16(PC_CalcDerived2(*pc));
    pc->speedValue = Clamp16(PC_CalcSpeed(*pc));
    pc->derived5 = Clamp16(PC_CalcDerived5(*pc));
    pc->derived3 = Clamp16(PC_CalcDerived3(*pc));
    pc->derived4 = 0;
}
