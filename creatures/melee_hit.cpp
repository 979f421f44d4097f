// Melee hit resolution: one blow at the moment it connects.
#include "creatures/melee_hit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_regen.h"
#include "characters/pc_skills.h"
#include "characters/pc_traits.h"
#include "creatures/attack_defence.h"
#include "creatures/attack_specials.h"
#include "creatures/burning.h"
#include "creatures/combat_services.h"
#include "creatures/combat_sounds.h"
#include "creatures/combat_visuals.h"
#include "creatures/combat_wear.h"
#include "creatures/conditions.h"
#include "creatures/creature_search.h"
#include "creatures/damage.h"
#include "creatures/damage_local.h"
#include "creatures/hit_defence.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/statuses.h"
#include "net/effect_messages.h"
#include "net/fight_messages.h"
#include "net/player_table_messages.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/world_items.h"
#include "render/string_files.h"
#include "script/scene.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/spoke.h"

namespace {

// Screen and message texts 5000 + n.
constexpr int kMissText = 5217, kParryText = 5218, kBlockText = 5219, kAbsorbedText = 5255;
// Goes into Blow::slaying and from there to IsImmuneToDamage and DamageMonster. It must differ
// from -1, which marks a blow that slays nothing.
constexpr int kSlayingKind = -5;
constexpr int kBeastNone = 0;

// A critical blow whose number was not shown yet waits for the next damage text.
bool s_criticalPending = false;

// What the attack number adds to a blow. `toHit` and `damagePercent` seed the sums B and P,
// `reachBonus` lengthens the item's reach in the target search, `martial` brings in skill 46 and
// an extra die, and `kick` turns damage kind 3 into 4.
struct AttackProps {
    int toHit;
    int reachBonus;
    int damagePercent;
    bool martial;
    bool kick;
};

// The attacker's model kind matters only for attacks 15 and 17. Attack 15 by kind 25 gets +2 to
// hit and 100 percent damage, while another kind gets 256 reach instead. An attack number without
// a case adds nothing.
AttackProps PropsOf(int attack, int kind) {
    switch (attack) {
        case 1:
        case 16:
            return {1, 0, 0, false, false};
        case 4:
        case 5:
        case 21:
            return {0, 256, 0, false, false};
        case 9:
            return {2, 0, 0, false, false};
        case 15:
            if (kind == 25 || kind == 152) return {2, 0, 100, false, false};
            return {0, 256, 0, false, false};
        case 17:
            if (kind == 79) return {4, 512, 200, false, false};
            return {0, 0, 0, false, false};
        case 26:
        case 32:
            return {4, 256, 100, false, false};
        case 43:
            return {2, 256, 400, true, false};
        case 44:
        case 45:
            return {2, 768, 300, true, false};
        case 47:
        case 49:
        case 51:
        case 53:
        case 55:
        case 57:
            return {0, 0, 0, true, false};
        case 48:
        case 50:
        case 52:
        case 54:
        case 56:
        case 58:
            return {0, 0, 100, true, true};
        case 59:
            // Draws 50 to 99 percent anew on each call, so the properties are fetched once per
            // blow and kept in it.
            return {2, 256, 50 + static_cast<int>(Rand_Below(50)), true, true};
        case 60:
        case 61:
            return {2, 256, 100, false, false};
        default:
            return {0, 0, 0, false, false};
    }
}

// The table check comes first, so a row outside the table never indexes Monster.
bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }
bool IsParty(int row) { return row >= 0 && row < kPartyRows; }
// Downed creatures pass here on purpose: Filters gives them the flash and sound of a blow without
// damage.
bool Hittable(int row) {
    if (!InUse(row)) return false;
    const MonsterData& m = Monster[row];
    return !(m.flags & MONF_INACTIVE) && (m.lifeState == LIFE_ACTIVE || m.lifeState == LIFE_DOWNED);
}

// A row holds 7 columns of two variants each, and one of the two is drawn. Row 2, column 3 reads
// entry 34 or 35. A column above 6 would run into the next row.
int SoundAt(int row, int column) { return CombatSoundTable[14 * row + 2 * column + static_cast<int>(Rand_Below(2))]; }

void PlayOn(int sound, int row) {
    if (sound != -1) PlaySoundOnRow(sound, row);
}

void SendText(int attacker, int target, int colour, const char* text) { NetMsg_HITMSG(attacker, target, colour, text); }

// Miss, parry, block and absorb texts are sent for party attackers only; a monster's failed blow
// stays without text.
void SendString(int attacker, int target, int id) {
    if (IsParty(attacker)) SendText(attacker, target, -1, SysString(id));
}

// Gives 0 for rows outside the party, so callers need not test the attacker first. `skill` itself
// is not checked and must be a valid index.
int SkillOf(int row, int skill) { return IsParty(row) ? gPCData[row].skills[skill].level : 0; }
bool Trait(int row, int trait) { return IsParty(row) && PC_TestTraitAlive(row, trait); }
int Round(float v) { return static_cast<int>(std::lround(v)); }

// Everything one blow carries through the steps.
struct Blow {
    int attacker, target, itemId, flags, attack, slot;
    const ItemDef* item;
    AttackProps props;
    // `hurtSound` stays -1 until a material or an element sets it; otherwise ResolveMeleeHit picks
    // one by the size of the damage.
    int hitSound, missSound, hurtSound, column;
    int slaying;  // -1 or the slaying kind
    bool beast;
    // `hitKind` chooses the weapon hit effect. `fireKind` above 0 sets the target on fire and
    // `freeze` above 0 freezes it for that many ms, both only in AfterDamage.
    int hitKind, fireKind, freeze;
    // B gathers the to-hit bonuses for MissChance. P gathers percentages added to the base damage,
    // so 100 doubles it.
    int B, P;
    int skill, martial;
    // Armour adjustment handed to DamageMonster: minus the martial level, then minus 5 for each
    // point of the item's hitModifier.
    int armour;
    bool critical, sneak;
};

// Step 3: the protected, the untouchable and the specially slain; false ends the blow.
bool SpecialTarget(Blow& b) {
    const MonsterData& t = Monster[b.target];
    const bool pc = IsParty(b.attacker);
    if (IsProtectedNPC(b.target)) {
        NotifyNPCAttacked(b.attacker, b.target);
        return false;
    }
    if (t.monsterNumber == 659 && pc) return false;
    switch (t.npcNumber) {
        case 15:
            return false;
        case 43:
            // Only the party is turned away from this NPC; a monster's blow goes on.
            if (!pc) break;
            NotifyNPCAttacked(b.attacker, b.target);
            return false;
        case 44:
            // Item 214 alone gets through, and as a slaying blow. With another weapon the NPC is
            // only told of the attack.
            if (b.itemId == 214) {
                b.slaying = kSlayingKind;
                break;
            }
            NotifyNPCAttacked(b.attacker, b.target);
            return false;
        case 46:
            if (b.itemId == 215) {
                b.slaying = kSlayingKind;
                // The switch is set on contact, before the to-hit roll, so it does not depend on
                // the blow landing. Masking with kSceneSpokes - 1 keeps the index in range only
                // while that constant is a power of two.
                gSwitchState[gSpokeNumber & (kSceneSpokes - 1)][125] = 1;
            }
            break;
        case 52:
            NotifyNPCAttacked(b.attacker, b.target);
            return false;
        default:
            break;
    }
    return true;
}

// Step 5: who fights whom.
void Bookkeeping(Blow& b) {
    MonsterData& a = Monster[b.attacker];
    MonsterData& t = Monster[b.target];
    a.targetRow = b.target;
    if (IsParty(b.attacker)) {
        a.engaged = 1;
        NetMsg_TARGET(gPCData[b.attacker].owner, b.attacker, b.target, 1);
    } else {
        // `engaged` has two meanings: a plain 1 for party attackers, the target's row for all
        // others.
        a.engaged = b.target;
    }
    // The party target comes first: when one party member strikes another, only the target's timer
    // is renewed.
    if (IsParty(b.target))
        gPCCombatTimer[b.target] = 5000;
    else if (IsParty(b.attacker))
        gPCCombatTimer[b.attacker] = 5000;
    NotifyNPCAttacked(b.attacker, b.target);
    // Being attacked ends the flight of a creature that is no NPC, even if the swing then misses.
    // Both flags go together, or it would stop fleeing and still count as a non-combatant.
    if ((t.flags & MONF_FLEEING) && t.npcNumber == 0) {
        t.fleeTime = 0;
        t.flags &= ~(MONF_FLEEING | MONF_NONCOMBAT);
    }
}

// Steps 6 and 7: slaying, materials and elements.
void CreatureTypeAndElements(Blow& b) {
    const MonsterData& t = Monster[b.target];
    if (!IsParty(b.target) && t.rec) {
        const int type = t.rec->data.creatureType;
        // `attackKind` is a mask with one bit per creature type: type 3 is slain when bit 8 is
        // set. The range test keeps the shift valid, and a slaying kind set by SpecialTarget is
        // kept.
        if (b.slaying == -1 && type >= 0 && type < 16 && (b.item->attackKind & (1 << type))) b.slaying = kSlayingKind;
        const int kind = b.props.kick && b.item->damageKind == 3 ? 4 : b.item->damageKind;
        // These four types replace the sounds chosen in step 4 with those of column 5 or 6, and a
        // miss then sounds like a hit. Since NoHit plays `missSound` only for columns 1 to 4,
        // misses on them are silent unless `column` is changed later.
        if (type == 9 || type == 10 || type == 3 || type == 4) {
            b.column = type == 9 || type == 10 ? 5 : 6;
            b.hitSound = b.hurtSound = SoundAt(kind, b.column);
            b.missSound = b.hitSound;
            if (type == 3 || type == 4) b.beast = true;
        }
    }
    int fireHit = 0, fireDamage = 0;
    // The sword's values go in first. A monster's own element and then the item's element may
    // overwrite `hitKind` and `fireKind`, so the last one that applies wins, while the B and P
    // bonuses stay.
    if (FireSwordValues(b.attacker, &fireHit, &fireDamage, &b.hitKind, &b.fireKind)) {
        b.B += fireHit;
        b.P += fireDamage;
    }
    bool element = false;
    // For a monster's own attack the element comes from its model kind, not from the item.
    if (!IsParty(b.attacker) && (b.item->attackFlags & 0x8)) {
        switch (Monster[b.attacker].modelKind) {
            case 10:
                b.hitKind = 1, b.fireKind = 95, element = true;
                break;
            case 45:
            case 157:
                b.hitKind = 4, b.fireKind = 126, element = true;
                break;
            case 57:
            case 69:
            case 72:
            case 74:
            case 156:
                b.hitKind = 5, b.fireKind = 110, element = true;
                break;
            case 85:
                b.hitKind = 0, b.freeze = 3000, element = true;
                break;
            case 154:
                b.hitKind = 9, b.fireKind = 30, element = true;
                break;
            default:
                break;
        }
    }
    if (b.item->flags & 0x10000) {
        // -1 leaves the item's element asleep. Tool level 0 works for everyone, monsters count as
        // level 4, and a party member needs skill 25 at the item's tool level or higher.
        int level = -1;
        if (b.item->toolLevel == 0)
            level = 0;
        else if (!IsParty(b.attacker))
            level = 4;
        else if (SkillOf(b.attacker, 25) >= b.item->toolLevel)
            level = b.item->toolLevel;
        if (level >= 0) {
            switch (b.item->hitElement) {
                case 50:
                    b.hitKind = 7, b.fireKind = 95, element = true;
                    break;
                case 57:
                    b.hitKind = 2, b.fireKind = 116, element = true;
                    break;
                case 58:
                    b.hitKind = 3, b.fireKind = 110, element = true;
                    break;
                case 74:
                    // Level 0 freezes for 500 ms, level 4 for 1500 ms.
                    b.hitKind = 6, b.freeze = (level + 2) * 250, element = true;
                    break;
                case 85:
                    b.hitKind = 8, b.fireKind = 126, element = true;
                    break;
                default:
                    break;
            }
        }
    }
    // Runs after the material sounds so that an element replaces them. Setting `hurtSound` here
    // also keeps ResolveMeleeHit from choosing one by damage.
    if (element) {
        b.hurtSound = SoundAt(6, 0);
        b.hitSound = SoundAt(6, b.column);
        b.missSound = SoundAt(6, b.column);
    }
}

// Step 8: blows that cannot hurt; false ends the blow.
bool Filters(Blow& b) {
    const MonsterData& a = Monster[b.attacker];
    const MonsterData& t = Monster[b.target];
    if (IsParty(b.attacker) && IsParty(b.target) && gPvpMode <= 0) return false;
    // An attacker whose status 11 holds 1 to 8 cannot hurt the party.
    if (a.statuses[11].value >= 1 && a.statuses[11].value <= 8 && IsParty(b.target)) return false;
    // IsImmuneToDamage needs the slaying kind, so this test has to follow CreatureTypeAndElements.
    // The blow is seen and heard but never reaches the rolls.
    if (t.lifeState == LIFE_DOWNED || IsImmuneToDamage(b.target, b.slaying)) {
        LaunchBlockFlash(b.attacker, b.target, 0);
        PlayOn(b.hitSound, b.target);
        LaunchWeaponHitEffect(b.attacker, b.target, b.hitKind);
        return false;
    }
    if (t.hitPoints <= 0) {
        PlayOn(b.hurtSound != -1 ? b.hurtSound : PickCombatSound(0), b.target);
        LaunchWeaponHitEffect(b.attacker, b.target, b.hitKind);
        return false;
    }
    return true;
}

int EnchantmentCondition(const MonsterData& m) {
    // The order is the priority: a creature with both 21 and 4 counts as 21. The result is 0 when
    // none is set.
    for (int c : {22, 21, 11, 1, 4})
        if (Monster_HasCondition(m, c)) return c;
    return 0;
}

// Steps 9 to 14: the miss chance, then the parry and shield chances. 0 hit, 1 miss, 2 parry,
// 3 shield block.
int RollToHit(Blow& b, int* attackerLevel, int* targetLevel) {
    const MonsterData& a = Monster[b.attacker];
    const MonsterData& t = Monster[b.target];
    const int La = GetMonsterLevel(b.attacker), Lt = GetMonsterLevel(b.target);
    *attackerLevel = La;
    *targetLevel = Lt;
    const int d = La - Lt;
    // Every three full levels of difference weigh 10 more. Level 10 against 4 gives 6 + 92 + 20 =
    // 118. The division rounds towards zero, so a difference of -2 gives 90 and -4 gives 78.
    const int base = d + 92 + 10 * (d / 3);
    b.B += a.bonusTotals[1];
    if (IsParty(b.attacker)) {
        if ((b.item->attackFlags & 0x100) && gPCData[b.attacker].race == 2) b.B += 2, b.P += 10;
        const int v = SkillOf(b.attacker, 56);
        // Skill 56 at level 10 has a 20 percent chance to add 100 to P; from level 14 the chance
        // stays at 25.
        if (v > 0 && static_cast<int>(Rand_Below(100)) < std::min(25, static_cast<int>(1.5f * v + 5))) b.P += 100;
        for (int tr : {0, 9, 12, 33})
            if (Trait(b.attacker, tr)) b.B += 2;
        if (Trait(b.attacker, 14) && b.beast) b.B += 5, b.P += 25;
        if (Trait(b.attacker, 21)) b.B += 3;
        if (Trait(b.attacker, 25)) b.B += 4, b.P += 20;
        if (Trait(b.attacker, 28)) b.B += 4;
        if (Trait(b.attacker, 35)) b.B += 2, b.P += 10;
        if (Trait(b.attacker, 38)) b.B += 1, b.P += 5;
        if (Trait(b.attacker, 18) && Rand_Below(100) < 10) b.P += 100;
    }
    // Step 10: the skill.
    if (b.props.martial) {
        // M serves three ends: it raises B, becomes the skill for MissChance and lowers the armour
        // adjustment. Level 5 with trait 30 gives M = 7, so B gains 7 and `armour` is -7.
        int M = IsParty(b.attacker) ? SkillOf(b.attacker, 46) : 1;
        if (Trait(b.attacker, 30)) M += 2;
        if (Trait(b.attacker, 32)) M += 2;
        b.martial = M;
        b.B += M;
        b.armour = -M;
        b.skill = M;
    } else if (IsParty(b.attacker)) {
        const int k = b.item->requiredSkill;
        // An item without a valid skill is swung with the character's level. The test also keeps
        // SkillOf from reading outside the skills.
        if (k <= 0 || k >= kPCSkills) {
            b.skill = gPCData[b.attacker].level;
        } else {
            if (k == 6 && Trait(b.attacker, 29)) b.B += 4, b.P += 20;
            b.skill = SkillOf(b.attacker, k);
            if (b.flags & HITF_SECOND) {
                // A weaker off-hand skill pulls the weapon skill halfway down: 8 with an off-hand
                // 3 gives 5. A better one does not raise it.
                const int off = SkillOf(b.attacker, b.item->gripStyle == 2 ? 49 : 8);
                if (off < b.skill) b.skill = (b.skill + off) / 2;
            }
        }
    } else {
        b.skill = La / 5 + 1;
    }
    // Step 11.
    if (a.conditionMask & 0x1000) b.B += 5;
    // The two flags do not add up; B takes precedence over A.
    if (a.flags & MONF_CONDITION_B)
        b.B += 4;
    else if (a.flags & MONF_CONDITION_A)
        b.B += 2;
    if (b.flags & HITF_SNEAK) {
        b.B += 2;
        b.P += 100;
        b.sneak = true;
        const int v = IsParty(b.attacker) ? SkillOf(b.attacker, 37) : La / 5 + 1;
        if (v > 0) {
            // A small difference means the target faces the way the blow travels, so it is struck
            // from behind; BlockingTarget adds 512 for the opposite case. With skill 4, a
            // difference up to 128 gives +4 and 65 percent, and up to 256 gives +2 and 21 percent.
            const int heading = HeadingTo(a.position, t.position);
            const int diff = std::abs(AngleDiff(static_cast<int>(t.angles[1]), heading));
            if (diff <= 128)
                b.B += v, b.P += 10 * v + 25;
            else if (diff <= 256)
                b.B += v / 2, b.P += (10 * v + 25) / 3;
        }
    }
    if (b.slaying != -1) b.B += 10;
    // Status 4 hides status 1, so the penalty is 20 or 5, never 25.
    if (a.statuses[4].value)
        b.B -= 20;
    else if (a.statuses[1].value)
        b.B -= 5;
    // Steps 12 and 13: the target's defence, its parry and shield chances.
    const int D = TargetDefenceState(b.target, &b.B);
    float parry = 0, block = 0;
    if (D != 0) TargetDefenceChances(b.target, D, d, Lt, false, &parry, &block);
    // Step 14: the rolls.
    float miss = MissChance(b.skill, b.B, a.attributes[2], La, base);
    // An enchanted attacker cannot miss, yet its blow can still be parried or blocked by the
    // second roll.
    for (int c : {1, 4, 11, 21, 22})
        if (Monster_HasCondition(a, c)) miss = 0;
    const float r = Rand_Below(10000) * 0.01f;
    if (r < miss) return 1;
    // One roll covers both defences, block first. With block 10 and parry 15, a value below 10 is
    // a block, one from 10 to below 25 a parry, and the rest a hit.
    const float r2 = Rand_Below(10000) * 0.01f;
    if (r2 < block) return 3;
    if (r2 < block + parry) return 2;
    return 0;
}

// Step 15.
void NoHit(Blow& b, int outcome) {
    if (outcome == 3) {
        LaunchBlockFlash(b.attacker, b.target, 0);
        PlayOn(b.hitSound, b.target);
        LaunchWeaponHitEffect(b.attacker, b.target, b.hitKind);
    } else if (b.column >= 1 && b.column <= 4 && (IsParty(b.attacker) || Rand_Below(2) == 1)) {
        PlayOn(b.missSound, b.target);
    }
    // A monster that was missed, or that parried or blocked, drops its guard one time in three.
    if (!IsParty(b.target) && Rand_Below(3) == 0) StopMonsterBlocking(b.target);
    SendString(b.attacker, b.target, outcome == 3 ? kBlockText : (outcome == 2 ? kParryText : kMissText));
}

// Step 17: the base damage.
int BaseDamage(Blow& b) {
    const MonsterData& a = Monster[b.attacker];
    // Damage of an enchanted weapon before the power of `skill` is applied: `base` plus 0 to
    // `spread` - 1. The row for condition 22 rolls 10 to 18.
    struct Enchant {
        int condition, spell, skill, base, spread;
    };
    static const Enchant kEnchants[] = {
        {22, 40, 18, 10, 9}, {21, 39, 18, 7, 6}, {11, 82, 19, 9, 7}, {1, 29, 21, 8, 6}, {4, 46, 20, 7, 6},
    };
    const int c = EnchantmentCondition(a);
    for (const Enchant& e : kEnchants)
        if (e.condition == c && c != 0) {
            const float value = static_cast<float>(e.base + static_cast<int>(Rand_Below(e.spread)));
            // The enchantment replaces the item's damage, so item condition, hand bonus and
            // attribute play no part on this path.
            return static_cast<int>(GetSpellPowerValue(b.attacker, e.skill, value, SpellLevelOf(e.spell)));
        }
    const ItemInstance* inst = nullptr;
    if (IsParty(b.attacker))
        inst = PC_Slot(gPCData[b.attacker], b.slot);
    else if (b.slot >= 0 && b.slot < kCarriedItems)
        inst = &a.items[b.slot];
    // The slot must still hold the item the blow was started with. If not, the item's full
    // condition is used and the attribute adds nothing.
    const bool holds = inst && inst->itemId == b.itemId && b.itemId != 0;
    const int condition = holds ? inst->condition : b.item->conditionMax;
    int bonus = 0;
    if (IsParty(b.attacker)) {
        const PCRecord& pc = gPCData[b.attacker];
        bonus = b.slot == 132 ? pc.handBonus[1] : (b.slot == 133 ? pc.handBonus[2] : pc.handBonus[0]);
    }
    int A = 0;
    if (holds) {
        const int n = std::max(
            1, IsParty(b.attacker) ? static_cast<int>(inst->magicLevel) : static_cast<int>(b.item->magicLevel));
        // An attribute of 10 is neutral, and the magic level widens the effect, counting as at
        // least 1. Attribute 20 at level 3 adds 6 - 3 = 3; low values make A negative.
        A = Round(0.1f * a.attributes[0] * n) - n;
    }
    return RollItemDamage(b.itemId, condition, bonus, 0, 0, nullptr, nullptr, nullptr) + A;
}

// Step 21: a facing, blocking target; true when the blow ends here.
bool BlockingTarget(Blow& b, int& X, bool& reacted, bool& wornByBlock) {
    MonsterData& t = Monster[b.target];
    int blockValue = 0, blockPercent = 0;
    const int kind = GetBlockKind(b.target, &blockValue, &blockPercent);
    if (t.actionState != ACTION_BLOCKING || kind == 0) return false;
    const int heading = HeadingTo(Monster[b.attacker].position, t.position);
    // The half turn of 512 makes this the frontal case: the guard works only within 128 units of
    // the line to the attacker.
    if (std::abs(AngleDiff(static_cast<int>(t.angles[1]) + 512, heading)) > 128) return false;
    LaunchBlockFlash(b.attacker, b.target, 1);
    const int blockSound = PickBlockSoundId(b.target, b.item->weaponGroup);
    PlayOn(blockSound != -1 ? blockSound : b.hitSound, b.target);
    WearShield(b.target, X, -1);
    WearWeapon(b.attacker, X, b.itemId, b.slot, blockValue);
    // Shield and weapon wear here whether or not the blow is absorbed. The flag keeps
    // ResolveMeleeHit from wearing the weapon a second time.
    wornByBlock = true;
    LaunchWeaponHitEffect(b.attacker, b.target, b.hitKind);
    if (IsHeavyHitterKind(Monster[b.attacker].modelKind)) {
        PlayMonsterHurtAnim(b.target, 0, 0);
        // Setting `reacted` stops AfterDamage from making the target react twice. The first blow
        // of a double leaves the reaction to AfterDamage, which halves it.
        if (!(b.flags & HITF_DOUBLE_FIRST)) {
            ReactMonsterToHit(b.attacker, b.target, X, t.position);
            reacted = true;
        }
    }
    // Condition 28 strikes back with a base of 6 to 12, so the roles are swapped in these calls:
    // the attacker takes the damage, even when the block then absorbs the blow.
    if (Monster_HasCondition(t, 28)) {
        const int back = static_cast<int>(GetSpellPowerValue(b.attacker, 21, 6.0f + Rand_Below(7), 5));
        char text[64];
        const int dealt = DamageMonster(b.attacker, back, b.target, text, -1, -1, 0);
        std::snprintf(text, sizeof text, "%d", dealt);
        NetMsg_HITMSG(b.target, b.attacker, -1, text);
        LaunchMonsterToMonsterEffect(b.target, b.attacker, 95, 0, 0, 512.0f);
        ReactMonsterToHit(b.target, b.attacker, back, Monster[b.target].position);
    }
    const int p = blockPercent;
    // The chance goes in steps of ten: 35 gives 40 percent, and 0 still gives 10.
    if (static_cast<int>(Rand_Below(100)) < (p / 10 + 1) * 10) {
        if (!IsParty(b.target) && Rand_Below(2) == 0) StopMonsterBlocking(b.target);
        SendString(b.attacker, b.target, kAbsorbedText);
        return true;
    }
    // Second chance for the shield: value 1 gives 50, value 4 gives 80, and from 6 on it is 100,
    // which absorbs every blow that gets here.
    const int r = blockValue < 1 ? 0 : std::min(100, (5 * blockValue + 20) * 2);
    if (static_cast<int>(Rand_Below(100)) < r) {
        if (!IsParty(b.target) && Rand_Below(2) == 0) StopMonsterBlocking(b.target);
        SendString(b.attacker, b.target, kAbsorbedText);
        return true;
    }
    // What gets through is cut by r / 2 plus a random part below r / 2. With r = 80 that is 40 to
    // 79 percent, so 50 damage loses 20 to 39. The inner test avoids a draw from an empty range.
    X -= X * (r / 2 + static_cast<int>(r / 2 > 0 ? Rand_Below(r / 2) : 0)) / 100;
    if (X < 1) {
        SendString(b.attacker, b.target, kAbsorbedText);
        return true;
    }
    return false;
}

// Certain model kinds back off once the to-hit roll succeeds, before damage and shield are worked
// out. Their current action is reset so that it does not hold up the retreat.
void HitAndRun(int attacker, int target) {
    MonsterData& a = Monster[attacker];
    int time = 0;
    switch (a.modelKind) {
        case 9:
        case 145:
        case 86:
            time = 2000;
            break;
        case 60:
            time = 1000;
            break;
        default:
            return;
    }
    a.fleeTime = time;
    a.blockingTime = time;
    a.flags |= MONF_NONCOMBAT;
    SetMoveAwayGoal(attacker, target, 480.0f, 1);
    a.actionState = ACTION_FREE;
    a.actionSubState = 0;
    a.actionTimer = a.bodyTimer = 0;
    a.holdStill = 0;
}

// Steps 24 to 27: what follows a blow that hurt.
void AfterDamage(Blow& b, int X, int dealt, bool reacted, int targetLevel) {
    MonsterData& a = Monster[b.attacker];
    const int c = EnchantmentCondition(a);
    if (c == 22) {
        // Condition 22 only fills gaps and leaves an element from the item or sword in place,
        // whereas condition 11 overrides it.
        if (b.hitKind == 0) b.hitKind = 5;
        if (b.fireKind == 0) b.fireKind = 110;
    } else if (c == 11) {
        b.hitKind = 4, b.fireKind = 126;
    } else if (c == 1) {
        b.hitKind = 1;
    } else if (c == 4) {
        b.hitKind = 9;
    }
    LaunchWeaponHitEffect(b.attacker, b.target, b.hitKind);
    if (c == 21) {
        // The longer of the weapon's and the enchantment's freeze applies; they are not added.
        b.freeze = std::max(b.freeze, Round(1000.0f * GetSpellPower(b.attacker, 18, 5.0f, 2.0f, 1)));
        AdjustMonsterCondition(b.attacker, 21, 1, 2500);
    } else if (c == 1 || c == 4) {
        AdjustMonsterCondition(b.attacker, c, 1, 2500);
    }
    if (b.freeze > 0) FreezeMonster(b.target, b.freeze, 4);
    if (b.fireKind > 0) {
        int s = std::max(1, Round(0.5f * X));
        // Half the damage sets the burn: 20 damage gives s = 10 and 4000 ms. The time reaches its
        // cap of 6000 ms at s = 18.
        int t = std::min(6000, (s + 6) * 250);
        int damageType = 1;
        if (c == 22 || c == 11) {
            const int skill = c == 22 ? 18 : 19;
            // Uses the burn time before the skill lengthens it, so this line must stay above the
            // next one.
            AdjustMonsterCondition(b.attacker, c, 1, t / 2);
            t += std::min(5000, 100 * Round(GetSpellPower(b.attacker, skill, 10, 10, 2)));
            s += Round(GetSpellPower(b.attacker, skill, 2, 10, 2));
            if (c == 11) damageType = 0;
        }
        const MonsterData& tm = Monster[b.target];
        float point[3] = {tm.position[0], tm.position[1], tm.position[2]};
        // The fire is placed from the drawn object's centre when there is one, otherwise from the
        // creature's position.
        if (tm.obj) {
            std::copy(tm.obj->centre, tm.obj->centre + 3, point);
            point[1] += 0.5f * tm.obj->halfHeight;
        }
        SetMonsterOnFire(b.target, b.fireKind, point, 512.0f, 128.0f, t, s, damageType);
    }
    if (!reacted) {
        const int amount = (b.flags & HITF_DOUBLE_FIRST) ? Round(0.5f * X) : X;
        ReactMonsterToHit(b.attacker, b.target, amount, Monster[b.attacker].position);
    }
    // Skill 10 against level 8 gives 20 - 4 + 3 = 19 percent, capped at 35. A high target level
    // can push the chance to 0 or below, and then nothing drops.
    const int theft = SkillOf(b.attacker, 31);
    if (IsParty(b.attacker) && !IsParty(b.target) && theft > 0 &&
        static_cast<int>(Rand_Below(100)) < std::min(35, 2 * theft - targetLevel / 2 + 3))
        DropMonsterTreasure(b.target);
    (void)dealt;
}

}  // namespace

// Returns 0 only for a negative attacker and 1 in every other case, so the result does not tell
// whether the blow hurt. `parameter` carries the item in its low 16 bits and the HITF flags in the
// high 16.
int ResolveMeleeHit(int attacker, int target, int parameter, int attackNumber, int slot) {
    if (attacker < 0) return 0;
    if (!Monster_RowInTable(attacker) || !Monster[attacker].inUse) return 1;  // a freed row swings no more
    Blow b{};
    b.attacker = attacker;
    b.itemId = parameter & 0xFFFF;
    b.flags = (parameter >> 16) & 0xFFFF;
    b.attack = attackNumber;
    b.slot = slot;
    b.item = &Item_Def(b.itemId);
    MonsterData& a = Monster[attacker];
    b.props = PropsOf(attackNumber, a.modelKind);
    b.slaying = -1;
    b.B = b.props.toHit;
    b.P = b.props.damagePercent;
    if (a.bodyState == BODY_MOVING && a.moveState == 8) b.P += 25;
    a.hurtCooldown = 0;

    // Step 2: the target.
    if (b.flags & HITF_SWEEP) {
        // A sweep strikes exactly the row it was given, without a reach test; other blows let
        // FindHitTarget settle the target.
        if (!Hittable(target)) return 1;
        b.target = target;
    } else {
        b.target = FindHitTarget(attacker, target, static_cast<float>(b.item->reach + b.props.reachBonus));
        if (b.target < 0) return 1;
    }
    if (!SpecialTarget(b)) return 1;

    // Step 4: the sounds of the blow.
    const int kind = b.props.kick && b.item->damageKind == 3 ? 4 : b.item->damageKind;
    b.column = GetHitSoundColumn(b.target);
    b.hitSound = SoundAt(std::clamp(kind, 0, 6), b.column);
    // Row 7 holds the miss sounds, with the damage kind as its column instead of the material.
    b.missSound = SoundAt(7, std::clamp(kind, 0, 6));
    b.hurtSound = -1;
    Bookkeeping(b);
    CreatureTypeAndElements(b);
    if (!Filters(b)) return 1;

    int La = 0, Lt = 0;
    const int outcome = RollToHit(b, &La, &Lt);
    if (outcome != 0) {
        NoHit(b, outcome);
        return 1;
    }
    // Step 16 onwards: a hit.
    if (!IsParty(attacker)) HitAndRun(attacker, b.target);
    int X = BaseDamage(b);
    b.P += a.bonusTotals[2];
    for (int tr : {6, 22, 33})
        if (Trait(attacker, tr)) b.P += 10;
    if (Monster_HasCondition(a, 12)) b.P += 35;
    if (Monster_HasCondition(a, 3) || Monster_HasCondition(Monster[b.target], 3)) b.P += 100;
    // All percentages are summed and applied once, with the fraction cut off: 12 damage with P =
    // 35 gives 16.
    X = X + X * b.P / 100;
    if (b.props.martial) X += RollDice(1, b.martial + 1, b.martial / 2);
    // Targets ten or more levels below the attacker teach nothing.
    if (IsParty(attacker) && La - Lt < 10) {
        const int skill = b.props.martial ? 46 : b.item->requiredSkill;
        if (skill > 0 && skill < kPCSkills) PC_AddSkillPractice(attacker, skill, 2 + Rand_Below(4), 100);
    }
    if (b.slaying != -1) X *= 2;
    if (Monster_HasCondition(a, 5)) {
        // Condition 5 takes a quarter off and, through the else, also rules out a critical blow.
        // `derived3` counts hundredths of a percent: 500 means 5 percent. A critical slaying blow
        // ends at four times the damage.
        X = static_cast<int>(0.75f * X);
    } else if (IsParty(attacker) && static_cast<int>(Rand_Below(10000)) < gPCData[attacker].derived3) {
        X *= 2;
        b.critical = true;
    }
    // Eases blows on party members below level 5 by 0 or 1; the test for X > 1 keeps at least 1.
    if (!IsParty(attacker) && IsParty(b.target) && GetMonsterLevel(b.target) < 5 && X > 1)
        X -= static_cast<int>(Rand_Below(2));

    bool reacted = false, wornByBlock = false;
    // Comes before the armour step, so an absorbed blow does not wear the target's armour.
    if (BlockingTarget(b, X, reacted, wornByBlock)) return 1;

    // Step 22: armour and wear.
    b.armour += -5 * b.item->hitModifier;
    int worn = 0;
    if (IsParty(b.target))
        worn = WearPCArmour(b.target, X, -1);
    else
        worn = Monster[b.target].bonusTotals[0] / 2 + Monster[b.target].combatValues[2];
    if (!wornByBlock) WearWeapon(attacker, X, b.itemId, b.slot, worn);
    if (X <= 0) {
        LaunchWeaponHitEffect(attacker, b.target, b.hitKind);
        return 1;
    }
    // Step 23: the damage.
    if (b.hurtSound == -1) b.hurtSound = PickHurtSoundId(X);
    char text[64];
    const int dealt = DamageMonster(b.target, X, attacker, text, b.hurtSound, b.slaying, b.armour);
    ApplyAttackSpecials(b.target, attacker, b.itemId, X, 0);
    if (dealt > 0) {
        if ((IsParty(attacker) && SkillOf(attacker, 52) > 0) || Monster_HasCondition(a, 4))
            DrainLifeOnHit(attacker, dealt, Monster_HasCondition(a, 4) ? -1 : 0, 1);
        // A sneak blow shows the mark for its bonus in P, though nothing is doubled again here.
        // The pending flag is cleared once a number has been sent.
        const bool doubled = b.critical || s_criticalPending || b.sneak;
        std::snprintf(text, sizeof text, doubled ? "%d (2x)" : "%d", dealt);
        NetMsg_HITMSG(attacker, b.target, doubled ? 27 : -1, text);
        s_criticalPending = false;
    } else if (b.critical) {
        s_criticalPending = true;
    }
    // Reached even when `dealt` is 0: effects, fire and reaction go by X, the damage before
    // DamageMonster.
    AfterDamage(b, X, dealt, reacted, Lt);
    return 1;
}
