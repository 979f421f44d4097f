// DamageMonster and the operations around one hit: the forced kill, healing, life drain and
// the reactions of an attacked NPC.
#include "creatures/damage.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

int DamageMonster(int row, int amount, int attacker, char* text, int sound, int mode, int armourModifier) {
    ServiceCall_Note("DamageMonster(%d, %d, %d, %d, %d, %d)", row, amount, attacker, sound, mode, armourModifier);
    if (text) text[0] = 0;
    if (!Monster_RowInTable(row) || !Monster[row].inUse || Monster[row].hitPoints <= 0) return 0;
    MonsterData& m = Monster[row];
    const int hp = m.hitPoints - amount;
    m.hitPoints = static_cast<int16_t>(hp < 0 ? 0 : (hp > m.maxHitPoints ? m.maxHitPoints : hp));
    if (m.hitPoints == 0) m.lifeState = LIFE_DEAD;
    return amount;
}

void KillMonster(int row) { DamageMonster(row, 1000000, -1, nullptr, -1, DMODE_PLAIN, kKillArmourModifier); }

void AwardPartyExperience(int amount, int pcRow, int allPlayers) {
    ServiceCall_Note("AwardPartyExperience(%d, %d, %d)", amount, pcRow, allPlayers);
}
void ShareMonsterExperience(int deadRow) {}
void OnBossDeath(int row) {}
void DamageMonsterByBlast(int row, int amount, int attacker, const float* centre, int outer, int inner, int sound,
                          int damageType, int flags, int fireKind, int fromAttacker) {}
void DamageMonstersInBlast(int attacker, int reactionTarget, const float* centre, float outer, float inner, int count,
                           int sides, int bonus, int sideFilter, int damageType, int sound, int flags, int fireKind) {}
void NotifyNPCAttacked(int pcRow, int target) {}
void DrainLifeOnHit(int pcRow, int damage, int bonusMode, int kind) {}
void HealMonster(int row, int amount) {}
void PlayPCVoice(int pcRow, int hurt) {}
int GetMonsterSoundId(int row, int slot) { return 0; }
void PlayMonsterSound(int row, int slot) {}
