// Conditions given by attacks, by blasts over an area and by auras on the caster's side.
#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/attack_defence.h"
#include "creatures/combat_visuals.h"
#include "creatures/conditions.h"
#include "creatures/creature_search.h"
#include "creatures/damage.h"
#include "creatures/status_local.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "net/script_messages.h"
#include "objects/fire_swords.h"
#include "shell/level_services.h"
#include "shell/random.h"

using namespace status_local;

namespace {

// Spreads conditions to creatures from a single attack, a blast or an aura. Blasts and auras walk
// a linked list of nearby rows and filter it by side. A blast then rolls a duration, lowers it by
// resistance and passes it through the single-attack path, so each victim gets the same refusal
// check and bookkeeping. An aura skips all of that and acts directly on active rows of the
// caster's side.
constexpr float kAreaReach = 2048.0f;  // added to an area's radius for the search
constexpr int kMainHandSlot = 131;
constexpr int kHealVisual = 62;

// The condition blast's side rule: which creatures an attacker's blast reaches.
bool BlastReaches(int attacker, int m, int flags) {
    // A blast without an attacker has no side and reaches everyone.
    if (attacker < 0) return true;
    const bool keepSides = flags & 1;
    // A party member's blast never reaches the party. Turned monsters are hit as well unless bit 0
    // of flags is set.
    if (PartyRow(attacker)) return !PartyRow(m) && (!Turned(m) || !keepSides);
    if (PartyRow(m)) return !Turned(attacker);
    // Between monsters the blast spares its own side only when bit 0 is set, and even then it
    // reaches the target if either one is turned or the target is confused.
    return Turned(attacker) || Turned(m) || Confused(m) || !keepSides;
}

// The burning weapon an aura gives a party member whose main hand holds a ready melee weapon.
void AuraFireSword(int row) {
    if (gPCActionMode[row] != ACTMODE_STANCE) return;
    const ItemInstance* held = PC_Slot(gPCData[row], kMainHandSlot);
    if (!held || !Item_IdInTable(held->itemId)) return;
    const ItemDef& def = Item_Def(held->itemId);
    if (def.itemClass != ITEMCLASS_WEAPON || def.subtype != 0 || def.weaponGroup == 0) return;
    // The duration is the fixed constant and the aura's amount is not passed in. The held item's
    // id goes along as the last parameter.
    const int32_t params[kFireSwordParams] = {1, kAuraFireSwordMs, 10, 25, 9, 30, 18, 11, held->itemId};
    NetMsg_FIRESWORD(row, params);
}

}  // namespace

void ApplyConditionByAttack(int row, int attacker, int type, int32_t duration) {
    if (row < 0 || RefusesAttack(row, attacker)) return;
    ApplyMonsterCondition(row, type, 0, duration);
    AttackBookkeeping(row, attacker);
    // ApplyMonsterCondition sends the state before the bookkeeping runs, so it is sent again to
    // carry what that changed.
    NetMsg_PMAN(row);
}

void ApplyConditionBlastArea(int attacker, int reactionTarget, const float* centre, float outer, float inner, int type,
                             const int32_t* dice, int damageType, int flags) {
    // The list runs through the rows' own radiusLink fields, so nothing added to the loop may
    // relink them before the next step is taken.
    for (int m = ListMonstersInRadius(centre, outer + kAreaReach); m != -1; m = Monster[m].radiusLink) {
        if (m == attacker || !BlastReaches(attacker, m, flags)) continue;
        int32_t t = BlastDuration(m, dice, outer, inner);
        if (t < 1 || Monster[m].hitPoints <= 0) continue;
        // The duration goes through the resistance as if it were damage: a resistant creature
        // holds the condition for less time, and one left with under 1 is skipped.
        t = ApplyDamageResistance(m, damageType, t, attacker, attacker);
        if (t < 1) continue;
        ApplyConditionByAttack(m, attacker, type, t);
    }
    // Runs once after the loop, even when the blast gave nobody the condition.
    NotifyNPCAttacked(attacker, reactionTarget);
}

void ApplyAuraArea(int caster, const float* centre, float radius, int amount, int kind) {
    const bool party = PartyRow(caster);
    for (int m = ListMonstersInRadius(centre, radius + kAreaReach); m != -1; m = Monster[m].radiusLink) {
        // Sides are compared by party membership alone, so unlike a blast, an aura takes no
        // account of turned or confused creatures.
        if (PartyRow(m) != party || !RowActive(m)) continue;
        switch (kind) {
            case 90:
                if (amount > 0) {
                    LaunchEffectAtCreature(m, m, kHealVisual);
                    HealMonster(m, amount);
                }
                break;
            case 111:
                // For this kind and the next two, amount is a duration. Passing 0 for `add` makes
                // a repeated aura reset the time left instead of piling it up.
                ApplyMonsterCondition(m, COND_ARMOUR_UP, 0, amount);
                break;
            case 113:
                ApplyMonsterCondition(m, COND_SLOW, 0, amount);
                break;
            case 114:
                ApplyMonsterCondition(m, COND_GUARD_2, 0, amount);
                break;
            case 117:
                // The burning weapon reads party records, so a monster's aura of this kind does
                // nothing.
                if (party) AuraFireSword(m);
                break;
            default:
                break;
        }
    }
}
