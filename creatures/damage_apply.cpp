// DamageMonster and the operations around one hit: the forced kill, the reactions of an
// attacked NPC, life drain and healing.
#include "creatures/damage.h"

#include <algorithm>
#include <cstdio>

#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/attack_defence.h"
#include "creatures/combat_services.h"
#include "creatures/creature_turning.h"
#include "creatures/monster_ai.h"
#include "creatures/combat_visuals.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/damage_local.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/statuses.h"
#include "net/fight_messages.h"
#include "net/script_messages.h"
#include "objects/world_items.h"
#include "script/npc_combat_services.h"
#include "script/npc_dialog_rec.h"
#include "shell/random.h"

namespace {

// Carries one hit from raw amount to its consequences. DamageMonster cuts the amount down,
// reflects part of it, lowers the hit points and hands the row to Survive or KillRow. Hit points
// live in the creature row, and a hero's are copied into its character record after each change
// here, so both must be kept equal. The forced kill goes through the same path after stripping
// protections, and life drain ends in HealMonster, which touches living rows only.
bool IsParty(int row) { return row >= 0 && row < kPartyRows; }
bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// The blood of a hit, by the victim's hit-effect kind (none for other kinds).
void LaunchBlood(int attacker, int row) {
    const MonsterData& m = Monster[row];
    // Heroes and rows without a record bleed as kind 0, effect 107.
    const int kind = IsParty(row) || !m.rec ? 0 : m.rec->data.hitEffectKind;
    static const int kBloodEffect[3] = {107, 108, 112};
    if (kind >= 0 && kind < 3) LaunchMonsterToMonsterEffect(attacker, row, kBloodEffect[kind], 0, 0, 212.0f);
}

// Steps 17 to 22: the victim lives on.
void Survive(int row, int amount, int attacker, int sound, int mode) {
    MonsterData& m = Monster[row];
    const int32_t s0 = m.statuses[0].value, s8 = m.statuses[8].value;
    // A hit ends statuses 0 and 8 and cuts longer timers to 500, unless status 12, 13 or 3 is also
    // holding the row.
    if ((s0 || s8) && !m.statuses[12].value && !m.statuses[13].value && !m.statuses[3].value) {
        SetMonsterStatus(row, 0, 0);
        SetMonsterStatus(row, 8, 0);
        if (m.bodyTimer > 500) m.bodyTimer = 500;
        if (m.actionTimer > 500) m.actionTimer = 500;
    }
    bool hurtDone = false;
    if (InUse(attacker) && IsHeavyHitterKind(Monster[attacker].modelKind)) m.hurtCooldown = 0;
    // These kinds shrug off small hits: up to 4 points always, 9 or more never, with a random
    // threshold between. Setting hurtDone blocks both the hurt animation and the manoeuvre below,
    // but the sounds and targeting still follow.
    if (IsHeavyHitterKind(m.modelKind) && amount < 5 + static_cast<int>(Rand_Below(5))) hurtDone = true;
    // The hit must exceed 5 percent of the maximum: with 200 hit points, 10 is too little and 11
    // is enough.
    if (!hurtDone && m.hurtCooldown == 0 && static_cast<float>(amount) > static_cast<float>(m.maxHitPoints) * 0.05f) {
        PlayMonsterHurtAnim(row, amount, mode);
        hurtDone = true;
    }
    // A creature already fighting this attacker that did not flinch answers one hit in three with
    // a new manoeuvre; its old move is cleared first.
    if (!hurtDone && !IsParty(row) && InUse(attacker) &&
        (Monster[attacker].targetRow == row || m.targetRow == attacker) &&
        (m.bodyState == BODY_NORMAL || m.bodyState == BODY_MOVING || m.bodyState == BODY_RESTING ||
         m.bodyState == BODY_STUNNED) &&
        Rand_Below(3) == 0) {
        m.maneuverBits = 1;
        m.bodyState = BODY_NORMAL;
        m.moveState = 0;
        m.bodyTimer = 0;
        StartMonsterManeuver(row, attacker);
        m.maneuverCooldown = 250;
    }
    // Set by every survived hit, even one that played no animation, so a quick series of blows
    // does not restart the flinch each time.
    m.hurtCooldown = 100;
    if (sound != -1) PlaySoundOnRow(sound, row);
    if (IsParty(row)) {
        PlayPCVoice(row, 1);
    } else if (m.rec && m.rec->sound && m.rec->sound->cues[2].delay == 0) {
        PlayMonsterSound(row, 2);
        ResetMonsterSoundCue(row, 2);
    }
    // Remembers which heroes took part, for the experience share at death. The killing blow never
    // comes here, so KillRow adds its own bit.
    if (IsParty(attacker)) m.hitMask = static_cast<uint8_t>(m.hitMask | (1u << attacker));
    if (!IsParty(row)) {
        m.engaged = 1;
        // An existing target is kept; only a creature without one turns on its attacker.
        if (m.targetRow < 0 && attacker >= 0) SetMonsterTarget(row, attacker, 1);
    }
}

}  // namespace

void PlaySoundOnRow(int sound, int row) {
    const float zero[3] = {0, 0, 0};
    NetMsg_SFX(sound, 1, row, zero);
}

bool IsHeavyHitterKind(int kind) {
    static const int16_t kKinds[] = {8, 16, 25, 35, 36, 40, 44, 51, 61, 63, 69, 72, 73, 74, 79, 83, 146, 149, 150, 152};
    for (int16_t k : kKinds)
        if (k == kind) return true;
    return false;
}

int DamageMonster(int row, int amount, int attacker, char* text, int sound, int mode, int armourModifier) {
    if (text) text[0] = 0;
    if (!Monster_RowInTable(row)) return 0;
    MonsterData& m = Monster[row];
    if (m.hitPoints <= 0) return 0;
    if (m.monsterNumber == 659 && IsParty(attacker) && !IsParty(row)) return 0;
    if (IsImmuneToDamage(row, mode)) return 0;
    amount = AbsorbByMagicShield(row, amount);
    if (amount <= 0) return 0;
    if (IsParty(row)) {
        // From 20 points, trait 20 takes off 4 or 5 and trait 13 another 2 or 3; the two add up.
        int r = 0;
        if (PC_TestTraitAlive(row, 20)) r = std::max(1, amount / 5 + static_cast<int>(Rand_Below(2)));
        if (PC_TestTraitAlive(row, 13)) r += amount / 10 + static_cast<int>(Rand_Below(2));
        amount -= r;
        if (amount < 0) return 0;
    }
    amount = static_cast<int>(ScaleDamageByLevel(row, attacker, armourModifier, static_cast<float>(amount)));
    const int result = amount;
    const int hpBefore = m.hitPoints;
    m.ackWord = 0;

    // The victim's condition 15 throws back about a third, computed after armour: 30 points return
    // 11 to 15. The reflected hit names no attacker, so it cannot be reflected again. It lands
    // before the victim loses anything.
    if (attacker != row && InUse(attacker) && Monster[attacker].lifeState == LIFE_ACTIVE &&
        Monster_HasCondition(m, 15)) {
        const int reflected = amount / 3 + static_cast<int>(amount / 6 > 0 ? Rand_Below(amount / 6) : 0) + 1;
        char reflectText[64];
        if (reflected != 0) DamageMonster(attacker, reflected, -1, reflectText, sound, mode, 0);
    }

    int cut = amount < m.hitPoints ? amount : m.hitPoints;
    if (cut < 0) cut = 0;  // a negative amount never heals here
    m.hitPoints = static_cast<int16_t>(m.hitPoints - cut);
    // Trait 19 leaves a hero at 1 hit point, but only if it had more than 1 before, so the next
    // deadly hit kills.
    if (m.hitPoints <= 0 && IsParty(row) && hpBefore > 1 && PC_TestTraitAlive(row, 19)) m.hitPoints = 1;

    if (mode != DMODE_QUIET && mode != DMODE_BLAST_5B && mode != DMODE_BLAST_POISON && mode != DMODE_HEAVY)
        LaunchBlood(attacker, row);

    if (m.hitPoints > 0)
        Survive(row, amount, attacker, sound, mode);
    else
        KillRow(row, attacker, sound, mode, text);

    // Runs after Survive or KillRow so that the record and the state message below carry the final
    // values.
    if (IsParty(row)) {
        PCRecord& pc = gPCData[row];
        pc.hitPoints = m.hitPoints;
        if (m.hitPoints <= 0) {
            m.lifeState = LIFE_DEAD;
            pc.lifeState = LIFE_DEAD;
        }
    }
    NetMsg_PMAN(row);
    return result;
}

// Conditions and the invulnerable flag are cleared so the blow gets through. Hit points become
// exactly 1 because DamageMonster ignores rows at 0 and trait 19 needs more than 1 to save a hero.
// With the hit mask empty and no attacker, nobody earns experience.
void KillMonster(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    m.flags &= ~MONF_INVULNERABLE;
    for (ConditionSlot& c : m.conditions) c.type = 0;
    m.conditionMask = 0;
    m.hitPoints = 1;
    m.hitMask = 0;
    char text[64];
    DamageMonster(row, 1000000, -1, text, -1, DMODE_PLAIN, kKillArmourModifier);
}

void NotifyNPCAttacked(int pcRow, int target) {
    if (!IsParty(pcRow) || target < kPartyRows || !InUse(target)) return;
    MonsterData& m = Monster[target];
    if (m.npcNumber == 0 || !m.npc || m.lifeState != LIFE_ACTIVE) return;
    // A protected NPC gets the action but never takes the hero as a target.
    if (IsProtectedNPC(target)) {
        NPC_PushAction(m.npc, pcRow, 0, 0);
        return;
    }
    SetMonsterTarget(target, pcRow, 1);
    // 0xFF means hostile to nobody yet. Only the first attack records the hero and pushes the
    // action; later ones just renew the target.
    if (static_cast<uint8_t>(m.npc->hostileTo) == 0xFF) {
        m.npc->hostileTo = static_cast<int8_t>(pcRow);
        NPC_PushAction(m.npc, pcRow, 0, 0);
    }
}

void DrainLifeOnHit(int pcRow, int damage, int bonusMode, int kind) {
    if (!IsParty(pcRow)) return;
    int heal = 0;
    const int skill = kind == 2 ? 41 : (kind == 1 ? 52 : -1);
    if (skill >= 0) {
        const int level = gPCData[pcRow].skills[skill].level;
        // With level 3 and damage 20 the chance is 70 percent and the heal 1 to 5, capped by
        // damage / 3 + 1, here 7.
        if (level > 0 && static_cast<int>(Rand_Below(100)) < level * damage + 10) {
            const int roll = static_cast<int>(Rand_Below(level) + Rand_Below(level)) + 1;
            heal = std::min(damage / 3 + 1, roll);
        }
    }
    if (bonusMode != 0) {
        // The bonus adds to the skill's heal: damage 20 gives 5 to 9 more, and a negative mode
        // another 4.
        const int q = damage / 5;
        heal += q + static_cast<int>(Rand_Below(static_cast<uint32_t>(q + 1))) + 1;
        if (bonusMode < 0) heal = std::max(2, heal + q);
    }
    // The test matters because HealMonster reads 0 as a full heal.
    if (heal > 0) HealMonster(pcRow, heal);
}

void HealMonster(int row, int amount) {
    if (!InUse(row) || Monster[row].lifeState != LIFE_ACTIVE) return;
    if (gReviveItemRule) return;  // the scripted game-status flag 1
    MonsterData& m = Monster[row];
    if (amount == 0) amount = m.maxHitPoints - m.hitPoints;
    // Applied after 0 was turned into the missing hit points, so status 9 weakens full heals too:
    // 40 becomes 10 to 29.
    if (m.statuses[9].value)
        amount = static_cast<int>(amount / 2 > 0 ? Rand_Below(static_cast<uint32_t>(amount / 2)) : 0) + amount / 4;
    if (amount <= 0) return;  // a heal never lowers the hit points
    if (IsParty(row)) {
        char text[32];
        std::snprintf(text, sizeof text, "+%d", amount);
        NetMsg_HITMSG(row, row, 30, text);
    }
    const int hp = std::min<int>(m.maxHitPoints, m.hitPoints + amount);
    // Hit points already above the maximum are left as they are.
    m.hitPoints = static_cast<int16_t>(std::max<int>(hp, m.hitPoints));
    if (IsParty(row)) gPCData[row].hitPoints = m.hitPoints;
    NetMsg_PMAN(row);
    DropAllAttachedItems(row);
}
