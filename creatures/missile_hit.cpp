// Missile hit resolution: an arrow, bolt or thrown weapon reaching a creature.
#include "creatures/missile_hit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_regen.h"
#include "characters/pc_skills.h"
#include "characters/pc_traits.h"
#include "creatures/attack_defence.h"
#include "creatures/attack_specials.h"
#include "creatures/burning.h"
#include "creatures/combat_sounds.h"
#include "creatures/combat_visuals.h"
#include "creatures/combat_wear.h"
#include "creatures/damage.h"
#include "creatures/damage_local.h"
#include "creatures/hit_defence.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/fight_messages.h"
#include "net/player_table_messages.h"
#include "objects/gobj.h"
#include "render/string_files.h"
#include "shell/game_math.h"
#include "shell/random.h"

namespace {

// Screen and message texts 5000 + n.
constexpr int kMissText = 5217, kDodgeText = 5218, kBlockText = 5219, kAbsorbedText = 5255;
// Settles what happens when a missile reaches something, and tells the caller whether it flies on
// or stops. ResolveMissileHit first sorts out targets that cannot be hit, then rolls for a miss, a
// block or a dodge, rolls the damage, and lets a raised guard and armour have their say before
// Damage applies the rest. A Shot carries the shooter, target, item, sounds and element effects
// between the steps. The steps depend on their order: the shooter's row is checked before anything
// reads it, and the sounds are chosen before any step plays one.
constexpr int kMissileSoundRow = 5, kElementSoundRow = 6;

// A critical hit whose number was not shown yet waits for the next damage text.
bool s_criticalPending = false;

bool IsParty(int row) { return row >= 0 && row < kPartyRows; }
bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }
int SkillOf(int row, int skill) { return IsParty(row) ? gPCData[row].skills[skill].level : 0; }
// A row holds 7 columns of 2 variants, and one of the two is picked at random: row 5, column 6
// starts at 70 + 12 = 82 and gives entry 82 or 83.
int SoundAt(int row, int column) { return CombatSoundTable[14 * row + 2 * column + static_cast<int>(Rand_Below(2))]; }
void PlayOn(int sound, int row) {
    if (sound != -1) PlaySoundOnRow(sound, row);
}
// Arrows that knock the target about like a blow.
bool Knocks(int item) { return item == 324 || item == 356; }

// The owner is a valid row or -1, since ResolveMissileHit clears unusable rows first; owned() is
// therefore enough to guard reads of Monster[owner]. Zero in hitKind, fireKind and freeze marks a
// plain missile.
struct Shot {
    int owner, target, itemId;
    const ItemDef* item;
    int hitSound, hurtSound;
    int hitKind = 0, fireKind = 0, freeze = 0;
    bool owned() const { return owner >= 0; }
    void hitEffect() const {
        if (owned()) LaunchWeaponHitEffect(owner, target, hitKind);
    }
    void blockFlash(int guard) const {
        if (owned()) LaunchBlockFlash(owner, target, guard);
    }
    void text(int id) const {
        if (IsParty(owner)) NetMsg_HITMSG(owner, target, -1, SysString(id));
    }
};

// Step 1: targets a missile passes by.
bool Untouchable(int owner, int target) {
    const MonsterData& t = Monster[target];
    if (IsProtectedNPC(target)) return true;
    // This creature is passed by for party shooters alone; a shot from another row or from no
    // shooter goes on to the normal steps.
    if (t.monsterNumber == 659 && IsParty(owner)) return true;
    return t.npcNumber == 15 || t.npcNumber == 43 || t.npcNumber == 44 || t.npcNumber == 52;
}

void ElementOf(Shot& s) {
    // Runs after the plain sounds are chosen because it replaces both of them. An element outside
    // the listed cases returns early and keeps the plain sounds.
    if (!(s.item->flags & 0x10000)) return;
    switch (s.item->hitElement) {
        case 50:
            s.hitKind = 7, s.fireKind = 95;
            break;
        case 57:
            s.hitKind = 2, s.fireKind = 116;
            break;
        case 58:
            s.hitKind = 3, s.fireKind = 110;
            break;
        case 74:
            // The freeze time grows with the item: toolLevel 3 gives (3 + 2) * 250 = 1250.
            s.hitKind = 6, s.freeze = (s.item->toolLevel + 2) * 250;
            break;
        case 85:
            s.hitKind = 8, s.fireKind = 126;
            break;
        default:
            return;
    }
    const int column = GetHitSoundColumn(s.target);
    s.hurtSound = SoundAt(kElementSoundRow, 0);
    s.hitSound = SoundAt(kElementSoundRow, column);
}

// Step 8: the to-hit bonus, the skill and the damage bonus of the shot.
void ToHit(const Shot& s, int La, int Lt, int* B, int* S, int* P) {
    const int k = s.item->requiredSkill;
    if (s.owned()) {
        const MonsterData& a = Monster[s.owner];
        *B += a.bonusTotals[1];
        if (k > 0) {
            // Creatures have no skill table, so their level stands in: level 12 counts as skill 12
            // / 5 + 1 = 3. A shot without a shooter does the same with the target's level.
            if (!IsParty(s.owner)) {
                *S = La / 5 + 1;
            } else if (k < kPCSkills) {
                *S = SkillOf(s.owner, k);
                if (k == 10 && PC_TestTraitAlive(s.owner, 26)) *B += 5, *P = 25;
            }
        }
        const MonsterData& t = Monster[s.target];
        if (a.obj && t.obj) {
            float delta[3];
            Vec3_SubOut(t.obj->centre, a.obj->centre, delta);
            int R = s.item->missileRange;
            // Each skill level adds 1024 to the range, and each full 3072 beyond it costs 1
            // to-hit. With range 8192 and skill 2 the limit is 10240, so a shot from 17000 is 6760
            // over and loses 2. Shots within range lose nothing.
            if (IsParty(s.owner) && k > 0 && k < kPCSkills) R += 1024 * SkillOf(s.owner, k);
            *B -= std::max(0, static_cast<int>((Vec3_Length(delta) - static_cast<float>(R)) / 3072.0f));
        }
        if (a.conditionMask & 0x1000) *B += 5;
        // The stronger condition hides the weaker, so both together give 4 and not 6; the two
        // statuses below work the same way with -20 and -5.
        if (a.flags & MONF_CONDITION_B)
            *B += 4;
        else if (a.flags & MONF_CONDITION_A)
            *B += 2;
        if (a.statuses[4].value)
            *B -= 20;
        else if (a.statuses[1].value)
            *B -= 5;
    } else if (k > 0) {
        *S = Lt / 5 + 1;
    }
}

// Step 13: a facing, blocking target's guard. True when the missile ends in it (result 3).
bool Guarded(const Shot& s, int& X, bool& reacted) {
    MonsterData& t = Monster[s.target];
    int value = 0, percent = 0;
    const int kind = GetBlockKind(s.target, &value, &percent);
    if (t.actionState != ACTION_BLOCKING || kind == 0) return false;
    if (s.owned()) {
        // The heading runs from shooter to target, so a target facing the shooter looks the
        // opposite way; adding 512 lines the two up. More than 128 off and the guard does not
        // count. Without a shooter there is no direction to test, and the guard covers every side.
        const int heading = static_cast<int>(HeadingTo(Monster[s.owner].position, t.position));
        if (std::abs(AngleDiff(static_cast<int>(t.angles[1]) + 512, heading)) > 128) return false;
    }
    LaunchBlockFlash(s.owner, s.target, 1);
    const int blockSound = PickBlockSoundId(s.target, s.item->weaponGroup);
    PlayOn(blockSound != -1 ? blockSound : s.hitSound, s.target);
    // X is the caller's own variable, so a change made to it in this step would carry on to the
    // armour and damage steps.
    WearShield(s.target, X, -1);
    s.hitEffect();
    if (s.owned() && Knocks(s.itemId)) {
        PlayMonsterHurtAnim(s.target, 0, 0);
        ReactMonsterToHit(s.owner, s.target, X, Monster[s.owner].position);
        // Tells Damage that the knock has been played, so a shot that gets through the guard does
        // not play it twice.
        reacted = true;
    }
    // The percentage is moved up to the next ten: 37 gives a 40 in 100 chance, 40 gives 50, and 90
    // or more stops every missile. If the roll fails, a positive guard value still stops it, and
    // so does damage below 1.
    if (static_cast<int>(Rand_Below(100)) < (percent / 10 + 1) * 10) return true;
    if (value > 0) return true;
    if (X < 1) {
        s.text(kAbsorbedText);
        return true;
    }
    return false;
}

// Step 15: the damage and what follows it.
void Damage(const Shot& s, int X, bool critical, bool reacted, int armour) {
    char text[64] = {};
    const int dealt = DamageMonster(s.target, X, s.owner, text, s.hurtSound, -1, armour);
    ApplyAttackSpecials(s.target, s.owner, s.itemId, X, 1);
    if (dealt > 0 && s.owned()) {
        // X was doubled before this point, so the mark only labels the number: 14 dealt reads "14
        // (2x)". A critical that dealt nothing leaves the flag set, and the next shot with a
        // shooter and damage to show uses it up.
        const bool doubled = critical || s_criticalPending;
        std::snprintf(text, sizeof text, doubled ? "%d (2x)" : "%d", dealt);
        NetMsg_HITMSG(s.owner, s.target, doubled ? 27 : -1, text);
        s_criticalPending = false;
    } else if (critical) {
        s_criticalPending = true;
    }
    s.hitEffect();
    if (s.freeze > 0) FreezeMonster(s.target, s.freeze, 4);
    if (s.fireKind > 0) {
        const int strength = std::max(1, static_cast<int>(std::lround(static_cast<float>(X))));
        // Burning time rises with damage up to a cap: strength 10 gives (250 + 150) * 10 = 4000,
        // and from strength 18 on it stays at 6000.
        const int time = std::min(6000, (25 * strength + 150) * 10);
        const MonsterData& t = Monster[s.target];
        float point[3] = {t.position[0], t.position[1], t.position[2]};
        if (t.obj) {
            std::copy(t.obj->centre, t.obj->centre + 3, point);
            point[1] += 0.5f * t.obj->halfHeight;
        }
        SetMonsterOnFire(s.target, s.fireKind, point, 512.0f, 128.0f, time, strength, 1);
    }
    // The row is tested again because the damage above may have ended its use.
    if (s.owned() && Knocks(s.itemId) && !reacted && InUse(s.target))
        ReactMonsterToHit(s.owner, s.target, X, Monster[s.owner].position);
}

}  // namespace

int ResolveMissileHit(int owner, uint32_t targetTag, int, int itemId) {
    if (targetTag == 0) return MISSILE_PASSES;
    if (!(targetTag & OBJTAG_MONSTER)) return MISSILE_HIT;
    const int target = static_cast<int>(targetTag & 0xFFFF);
    if (!InUse(target)) return MISSILE_PASSES;
    // Must come before Untouchable and the Shot, which take the owner's row as usable.
    if (!InUse(owner)) owner = -1;  // a shooter gone since the launch counts as none
    if (Untouchable(owner, target)) return MISSILE_PASSES;

    Shot s{owner, target, itemId, &Item_Def(itemId), -1, -1};
    MonsterData& t = Monster[target];
    // Step 2: sounds and bookkeeping.
    const int row = itemId == 923 ? 0 : kMissileSoundRow;
    int hurtColumn = 0;
    // Party members and rows without a record keep column 0.
    if (!IsParty(target) && t.rec) {
        const int type = t.rec->data.creatureType;
        if (type == 9 || type == 10) hurtColumn = 5;
        if (type == 3 || type == 4) hurtColumn = 6;
    }
    s.hurtSound = SoundAt(row, hurtColumn);
    s.hitSound = SoundAt(row, GetHitSoundColumn(target));
    // This bookkeeping comes before the rolls, so a shot that later misses still resets the
    // cooldowns, notifies the NPC code and ends an ordinary creature's flight.
    if (s.owned()) {
        Monster[owner].hurtCooldown = 0;
        t.hurtCooldown = 0;
    }
    NotifyNPCAttacked(owner, target);
    if ((t.flags & MONF_FLEEING) && t.npcNumber == 0) {
        t.fleeTime = 0;
        t.flags &= ~(MONF_FLEEING | MONF_NONCOMBAT);
    }
    // Step 3: element missiles.
    ElementOf(s);
    // Step 4: who may hit whom.
    if (s.owned()) {
        if (IsParty(owner) && IsParty(target) && gPvpMode <= 0) return MISSILE_MISSED;
        // While this status holds 1 to 8, the shooter's missiles cannot harm the party.
        const int controlled = Monster[owner].statuses[11].value;
        if (controlled >= 1 && controlled <= 8 && IsParty(target)) return MISSILE_MISSED;
    }
    // Step 5: targets that cannot be hurt.
    if (t.lifeState == LIFE_DOWNED || IsImmuneToDamage(target, 0)) {
        s.blockFlash(0);
        PlayOn(s.hurtSound, target);
        s.hitEffect();
        return MISSILE_MISSED;
    }
    // A target already out of hit points stops the missile but takes no further damage, whereas
    // the untouchable ones above let it fly on.
    if (t.hitPoints <= 0) {
        PlayOn(s.hurtSound, target);
        s.hitEffect();
        return MISSILE_HIT;
    }
    // Step 6: the combat timer.
    if (IsParty(target))
        gPCCombatTimer[target] = 5000;
    else if (IsParty(owner))
        gPCCombatTimer[owner] = 5000;
    // Steps 7 to 10: levels, to-hit, defence and the rolls.
    const int Lt = GetMonsterLevel(target);
    // Without a shooter the levels count as equal, so d is 0 and base is 92.
    const int La = s.owned() ? GetMonsterLevel(owner) : Lt;
    const int d = La - Lt;
    // The division drops the fraction toward zero, so every full three levels of difference move
    // the base by ten more: levels 12 against 5 give 7 + 92 + 20 = 119, and d = -4 gives 78.
    const int base = d + 92 + 10 * (d / 3);
    int B = 0, S = 0, P = 0;
    ToHit(s, La, Lt, &B, &S, &P);
    // Gets B by address, so it has to run before MissChance reads the bonus.
    const int D = TargetDefenceState(target, &B);
    float dodge = 0, block = 0;
    if (D != 0) TargetDefenceChances(target, D, d, Lt, true, &dodge, &block);
    const float attribute2 = s.owned() ? static_cast<float>(Monster[owner].attributes[2]) : 0.0f;
    const float miss = MissChance(S, B, attribute2, La, base);
    if (Rand_Below(10000) * 0.01f < miss) {
        s.text(kMissText);
        return MISSILE_MISSED;
    }
    // One roll decides both defences, laid end to end: with block 20 and dodge 15, a roll below 20
    // is blocked, 20 up to 35 is dodged, and the rest hits. Both stay 0 when there is no defence
    // state.
    const float r2 = Rand_Below(10000) * 0.01f;
    if (r2 < block) {
        s.blockFlash(0);
        PlayOn(s.hitSound, target);
        s.hitEffect();
        s.text(kBlockText);
        return MISSILE_MISSED;
    }
    if (r2 < block + dodge) {
        s.text(kDodgeText);
        return MISSILE_MISSED;
    }
    // Step 12: the damage roll.
    int X = RollDice(s.item->damageCount, s.item->damageSides, s.item->damageBonus);
    // Added before the percentage, so the hand bonus is scaled with the dice.
    if (IsParty(owner)) X += gPCData[owner].handBonus[2];
    if (s.owned()) P += Monster[owner].bonusTotals[2];
    if (Monster_HasCondition(t, 3)) P += static_cast<int>(Rand_Below(100));
    // Whole-number arithmetic drops the fraction: 10 with P = 25 becomes 12.
    X = X + X * P / 100;
    bool critical = false;
    if (s.owned()) {
        // A shooter with this condition deals three quarters, 10 becoming 7, and gets no critical
        // roll.
        if (Monster_HasCondition(Monster[owner], 5)) {
            X = static_cast<int>(0.75f * X);
        } else if (IsParty(owner) && static_cast<int>(Rand_Below(10000)) < gPCData[owner].derived3) {
            X *= 2;
            critical = true;
        }
        // Low-level party members may be spared one point; the X > 1 test keeps at least 1.
        if (!IsParty(owner) && IsParty(target) && Lt < 5 && X > 1) X -= static_cast<int>(Rand_Below(2));
        const int k = s.item->requiredSkill;
        // Practice of 2 to 5 is given before the guard and armour steps, so a stopped shot still
        // trains, but not against targets ten or more levels below.
        if (IsParty(owner) && k > 0 && k < kPCSkills && d < 10)
            PC_AddSkillPractice(owner, k, 2 + static_cast<int>(Rand_Below(4)), 100);
    }
    // Step 13: a blocking target's guard.
    bool reacted = false;
    if (Guarded(s, X, reacted)) return MISSILE_GUARDED;
    // Step 14: armour.
    const int armour = -5 * s.item->hitModifier;
    if (IsParty(target)) WearPCArmour(target, X, -1);
    // Shots with nothing left to deal end here, so Damage receives at least 1.
    if (X <= 0) {
        s.blockFlash(0);
        PlayOn(s.hitSound, target);
        s.hitEffect();
        return MISSILE_MISSED;
    }
    Damage(s, X, critical, reacted, armour);
    return MISSILE_HIT;
}
