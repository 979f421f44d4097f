// The defence side of blows and missiles.
#include "creatures/hit_defence.h"

#include <algorithm>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"

namespace {

bool IsParty(int row) { return row >= 0 && row < kPartyRows; }
int SkillOf(int row, int skill) { return IsParty(row) ? gPCData[row].skills[skill].level : 0; }

// The party target's dodge traits.
int TraitSum(int row) {
    // The traits can add up to at most 1 + 6 + 4 + 5 = 16.
    int sum = 0;
    if (PC_TestTraitAlive(row, 38)) sum += 1;
    for (int tr : {9, 12, 35})
        if (PC_TestTraitAlive(row, tr)) sum += 2;
    if (PC_TestTraitAlive(row, 24)) sum += 4;
    if (PC_TestTraitAlive(row, 31)) sum += 5;
    return sum;
}

}  // namespace

int TargetDefenceState(int target, int* toHit) {
    const MonsterData& t = Monster[target];
    int& B = *toHit;
    int D;
    const bool helpless = t.statuses[0].value || t.statuses[3].value || t.statuses[8].value || t.statuses[12].value ||
                          t.statuses[13].value || t.lifeState != LIFE_ACTIVE;
    if (helpless) {
        // The states are tested from worst to mildest and only the first one counts, so a helpless
        // target with status 4 gives 20, not 25.
        B += 20;
        D = 0;
    } else if (t.statuses[4].value) {
        B += 5;
        D = 0;
    } else if (t.statuses[1].value) {
        B += 2;
        D = -1;
    } else {
        D = 1;
    }
    if (t.flags & MONF_CONDITION_B)
        B -= 25;
    else if (t.flags & (MONF_CONDITION_A | MONF_SNEAK))
        B -= 15;
    else if (t.obj && (t.obj->flags & GOBJF_NOMODEL))
        B -= 5;
    // One point for each full 250 of the longer timer, up to 3: a timer of 600 gives 2. A blocking
    // target is not counted as busy.
    if (t.actionState != ACTION_BLOCKING) B += std::clamp(std::max(t.actionTimer, t.bodyTimer) / 250, 0, 3);
    if (t.actionState == ACTION_STUNNED) B += 4;
    // A negative value helps the attacker: -4 adds 4.
    if (t.combatValues[1] < 0) B += -t.combatValues[1];
    return D;
}

void TargetDefenceChances(int target, int D, int d, int Lt, bool missile, float* parry, float* block) {
    const MonsterData& t = Monster[target];
    // The level difference counts once directly and again in steps of three: d = 7 gives 0.2 * (7
    // + 20) = 5.4. A negative d makes g negative, which raises the target's chances.
    const float g = 0.2f * static_cast<float>(d + 10 * (d / 3));
    const float v = IsParty(target) ? t.attributes[3] : t.combatValues[1];
    float p = 0.2f * v / ((Lt - 1) * 0.01f + 1.0f) - g;
    if (D == -1) p *= 0.5f;
    float q = t.bonusTotals[3];
    if (D == -1) q *= 0.5f;
    if (Monster_HasCondition(t, 12)) q += 5;
    if (IsParty(target)) {
        int sum = TraitSum(target);
        if (missile) sum = (sum + 1) / 2;
        q += D == -1 ? sum * 0.5f : static_cast<float>(sum);
    }
    *parry = std::max(0.0f, p + q);
    *block = 0;
    const int shieldSkill = SkillOf(target, 17);
    if (IsParty(target) && shieldSkill > 0) {
        // Half the skill of the item in slot 131 supports the shield skill. With w 10, shield
        // skill 20 and Lt 10 this is 25 / 2 = 12.5 before g is taken off. No shield skill means no
        // block.
        int w = 0;
        const ItemInstance* main = PC_Slot(gPCData[target], 131);
        if (main && main->itemId) {
            const int k = Item_Def(main->itemId).requiredSkill;
            if (k > 0 && k < kPCSkills) w = SkillOf(target, k);
        }
        *block = std::max(0.0f, (0.5f * w + shieldSkill) / (Lt * 0.1f + 1.0f) - g);
    }
}

float MissChance(int S, int B, float attribute2, int La, int base) {
    // The attacker's level dilutes skill, bonus and attribute but not base. With S 100, B 50,
    // attribute 50, La 1 and base 20, the miss chance is 100 - (20 + 10 + 10 + 20) = 40.
    const float f = (La - 1) * 0.01f + 1.0f;
    const float miss = 100.0f - (0.2f * S / f + 0.2f * B / f + 0.2f * attribute2 / f + base);
    // The cap of 95 leaves even a hopeless attacker a chance of 5.
    return std::clamp(miss, 0.0f, 95.0f);
}
