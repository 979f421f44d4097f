// One cast (at once, delayed or as a travelling visual), the target corrections of the launch
// plans, and the mana and reagent costs of a hero's spell item.
#include "creatures/spell_cast.h"

#include <algorithm>
#include <bit>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/attack_defence.h"
#include "creatures/combat_events.h"
#include "creatures/creature_targets.h"
#include "creatures/monster_data.h"
#include "creatures/spell_effects.h"
#include "creatures/statuses.h"
#include "objects/gobj.h"
#include "shell/random.h"

const SpellReagent gSpellReagents[kSpellReagentRows + 1] = {
    {11, 199, 0, 10},  {49, 636, 4, 10},  {6, 90, 1, 25},    {13, 201, 5, 10},  {44, 631, 20, 10}, {46, 633, 8, 5},
    {47, 634, 2, 25},  {37, 354, 15, 10}, {12, 200, 24, 10}, {17, 219, 3, 25},  {15, 216, 21, 10}, {45, 632, 14, 15},
    {50, 637, 9, 25},  {7, 76, 22, 20},   {34, 351, 26, 15}, {55, 642, 6, 25},  {38, 355, 25, 20}, {53, 640, 16, 10},
    {58, 645, 19, 25}, {51, 638, 28, 10}, {61, 648, 18, 25}, {67, 653, 27, 10}, {64, 334, 11, 25}, {-1, 0, 0, 0},
};

namespace {

constexpr int32_t kMinSpellRecovery = 1000;  // ms a caster waits after any cast
constexpr int kSoundAtChest = 4;             // sound event mode: at the caster, 3/4 of its height up
constexpr int kReagentSkill = 22;
constexpr int kReagentSkillCap = 20;  // skill levels that lower the chance of using a reagent up
constexpr int kReagentSlotFirst = 340, kReagentSlotLast = 389;

bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// Controlled by a party member: charmed to its side, or a summoned companion.
bool SidesWithParty(int row) {
    const int32_t side = Monster[row].statuses[STATUS_CHARM_SIDE].value;
    return side >= 1 && side <= kPartyRows;
}

}  // namespace

void CastSpellAt(int caster, int target, int visual, int spellRow, float delay, float aim, int sound, int launch,
                 int hold) {
    if (Monster_RowInTable(caster)) {
        if (delay <= 0.0f) hold = 0;
        MonsterData& m = Monster[caster];
        if (hold == 1) m.castHold = m.castHoldLeft = static_cast<int32_t>(delay * 1000.0f);
        m.spellRecovery = std::max(m.spellRecovery, kMinSpellRecovery);
        m.spellRecoveryLeft = std::max(m.spellRecoveryLeft, m.spellRecovery);
    } else {
        caster = -1;
        hold = 0;
    }
    const int32_t aimBits = std::bit_cast<int32_t>(aim);
    if (visual != 0) {
        const int type = caster < kPartyRows ? ZEMEV_PCLAUNCH : ZEMEV_MONSTERLAUNCH;
        ZEMEvent_AddEvent(caster, target, type, visual * 65536 + (spellRow & 0xFFFF), delay, aimBits, launch, hold);
    } else {
        if (!RowInUse(target)) target = caster;
        if (delay > 0.0f) {
            ZEMEvent_AddEvent(caster, target, ZEMEV_SPELLEFFECT, spellRow, delay, aimBits, launch, hold);
        } else if (target >= 0) {
            // Without a caster row the spell starts from its target.
            const int from = caster >= 0 ? caster : target;
            ApplySpellEffect(spellRow, caster >= 0 ? OBJTAG_MONSTER + caster : 0, OBJTAG_MONSTER + target,
                             Monster[from].position);
        }
    }
    if (sound != -1) ZEMEvent_AddEvent(caster, sound, ZEMEV_SOUND, kSoundAtChest, delay, 0, 0, hold);
}

int PickHostileSpellTarget(int caster, int target) {
    if (caster >= 0 && caster < kPartyRows && target < kPartyRows)
        return FindMeleeTarget(caster, static_cast<float>(kHostileSpellRange), 0);
    return target;
}

int PickFriendlySpellTarget(int caster, int target) {
    if (caster < 0 || target == caster) return target;
    if (!RowInUse(target) || !Monster_RowInTable(caster)) return caster;
    const bool heroTarget = target < kPartyRows;
    if (caster < kPartyRows) return heroTarget || SidesWithParty(caster) ? target : caster;
    if (SidesWithParty(caster)) return heroTarget ? target : caster;
    return heroTarget ? caster : target;
}

int GetSpellCastsLeft(int row, int slot, int spellRow, int* cost) {
    *cost = 0;
    if (row < 0 || row >= kPartyRows) return 1;
    if (slot < 0 || slot >= kInventorySlots) return 0;
    const int itemId = gPCData[row].inventory[slot].itemId;
    if (!Item_IdInTable(itemId)) return 0;
    // A spell row the table does not hold cannot be cast.
    if (spellRow < 0 || spellRow >= kNumSpells) return 0;
    const float base = Item_Def(itemId).manaCost;
    *cost = static_cast<int>(ScaleByLevelSteps(row, gSpellData[spellRow].level, base));
    if (*cost <= 0) return 1;
    // Mana below 0 allows no cast (read as unsigned it would allow thousands).
    const int mana = std::max<int>(Monster[row].mana, 0);
    return mana / *cost;
}

int UseSpellReagent(int row, int itemId) {
    if (row < 0 || row >= kPartyRows) return -1;
    const int spellId = Item_Def(itemId).spellId;
    const SpellReagent* r = gSpellReagents;
    while (r->spellId != -1 && r->spellId != spellId) ++r;
    if (r->spellId == -1) return -1;
    const PCRecord& pc = gPCData[row];
    int slot = kReagentSlotFirst;
    for (; slot <= kReagentSlotLast; ++slot) {
        const int id = pc.inventory[slot].itemId;
        if (!Item_IdInTable(id)) continue;
        const ItemDef& d = Item_Def(id);
        if (d.itemClass == ITEMCLASS_REAGENT && d.subtype == r->reagentSubtype) break;
    }
    if (slot > kReagentSlotLast) return -1;
    const int skill = pc.skills[kReagentSkill].level;  // a packed field: copied first
    const int levels = std::clamp(skill, 0, kReagentSkillCap);
    double chance = r->chance;
    for (int i = 0; i < levels; ++i) chance *= 0.9;
    return static_cast<int>(Rand_Below(100)) < static_cast<int>(chance) ? slot : -2;
}
