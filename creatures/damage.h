// Damage and death: every loss of hit points of a creature row goes through DamageMonster,
// which applies the last protections, reflects, lowers the hit points, plays the hurt or
// death reactions and, on death, runs the consequences (experience, loot, quest flags,
// corpse timers, music). Around it: the forced kill, the experience share, blasts, the
// reactions of an attacked NPC, life drain, healing and the voices of the hurt and dying.
// Single player or host only; joiners see the results through the creature state message.
#pragma once

#include <cstdint>

// Damage modes below 0 (the resistance types 0..5 pass through as their own mode).
enum : int32_t {
    DMODE_PLAIN = -1,        // no resistance type: burning ticks, crush, the forced kill
    DMODE_QUIET = -2,        // no blood, no death cry or death effects, no blast reaction
    DMODE_HEAVY = -3,        // no blood; the heavy hurt reaction
    DMODE_NPC44 = -4,        // as -1, but hurts NPC 44 through its invulnerability
    DMODE_BLAST_POISON = -6, // blast poison: no blood, block, hurt sound or reaction
    DMODE_BLAST_5 = -7,      // blast of resistance type 5 given as -7: as -6
    DMODE_BLAST_5B = -8,     // blast of type 5 given as 5: as -6
    DMODE_BLAST_NOREACT = -9,
};
constexpr int kKillArmourModifier = -100;  // KillMonster's armour modifier

// The one damage operation: returns the damage after armour and level scaling (before the
// cut to the remaining hit points), 0 when nothing was dealt. `text` (may be null) gets an
// empty string; `sound` (-1 none) plays on the victim; `armourModifier` is a percentage
// added to the victim's armour (negative pierces).
int DamageMonster(int row, int amount, int attacker, char* text, int sound, int mode, int armourModifier);
// The victim dies whatever its hit points (a protected NPC still resists).
void KillMonster(int row);
// Splits the dead row's experience among the players whose heroes hit it.
void ShareMonsterExperience(int deadRow);
// Adds `amount` to the pending experience of the active party rows of pcRow's player (of
// every player when `allPlayers` is set).
void AwardPartyExperience(int amount, int pcRow, int allPlayers);
// Quest flags and switches advanced by the death of a boss monster.
void OnBossDeath(int row);
// One creature hit by a blast around `centre` (radii in world units).
void DamageMonsterByBlast(int row, int amount, int attacker, const float* centre, int outer, int inner, int sound,
                          int damageType, int flags, int fireKind, int fromAttacker);
// Every creature around `centre`; `sideFilter` 1 or 2 limits the body classes hit.
void DamageMonstersInBlast(int attacker, int reactionTarget, const float* centre, float outer, float inner, int count,
                           int sides, int bonus, int sideFilter, int damageType, int sound, int flags, int fireKind);
// The reactions of an NPC that party row `pcRow` attacked.
void NotifyNPCAttacked(int pcRow, int target);
// Heals a party attacker for the damage it dealt (kind 1 melee skill 52, kind 2 skill 41).
void DrainLifeOnHit(int pcRow, int damage, int bonusMode, int kind);
// Heals the row by `amount` (0: to the maximum).
void HealMonster(int row, int amount);
// The death cry (hurt 0) or hurt cry (hurt 1) of a party row.
void PlayPCVoice(int pcRow, int hurt);
// A random sound id of cue `slot` of the row's monster sound record; 0 for none.
int GetMonsterSoundId(int row, int slot);
void PlayMonsterSound(int row, int slot);
