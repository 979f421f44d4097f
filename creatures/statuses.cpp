// Least forms until the real operations land: each call is noted.
#include "creatures/statuses.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

// No creature row is written here, so a status read after this call keeps its old value.
void SetMonsterStatus(int row, int index, int32_t value) {
    ServiceCall_Note("SetMonsterStatus(%d, %d, %d)", row, index, value);
}

void SetMonsterStatusBit(int row, int index, int bit) {
    ServiceCall_Note("SetMonsterStatusBit(%d, %d, %d)", row, index, bit);
}

void AddMonsterStatus(int row, int index, int32_t amount) {
    ServiceCall_Note("AddMonsterStatus(%d, %d, %d)", row, index, amount);
}

void RaiseMonsterStatus(int row, int index, int32_t value) {
    ServiceCall_Note("RaiseMonsterStatus(%d, %d, %d)", row, index, value);
}

// The answer is 0 for any row, so callers go on as if it does not choke.
int IsChoking(int row) {
    ServiceCall_Note("IsChoking(%d)", row);
    return 0;
}

void CureMonsterStatus(int row, int family) { ServiceCall_Note("CureMonsterStatus(%d, %d)", row, family); }

// Returns 0 whatever the arguments, which a caller reads as a refusal.
int ApplyStatusEffect(int row, int attacker, int kind, int32_t amount) {
    ServiceCall_Note("ApplyStatusEffect(%d, %d, %d, %d)", row, attacker, kind, amount);
    return 0;
}

// `point` is left out of the note, so blasts that differ only in place give the same text.
void ApplyStatusBlast(int row, int kind, int32_t amount, int attacker, const float* point, int outer, int inner,
                      int damageType) {
    ServiceCall_Note("ApplyStatusBlast(%d, %d, %d, %d, %d, %d, %d)", row, kind, amount, attacker, outer, inner,
                     damageType);
}

// `centre` and `dice` are neither read nor noted; the radii are widened to the double that %g
// takes.
void ApplyStatusBlastArea(int attacker, int reactionTarget, const float* centre, float outer, float inner, int kind,
                          const int32_t* dice, int damageType, int flags) {
    ServiceCall_Note("ApplyStatusBlastArea(%d, %d, %g, %g, %d, %d, %d)", attacker, reactionTarget,
                     static_cast<double>(outer), static_cast<double>(inner), kind, damageType, flags);
}

// Returns 1 even for strength 0, so callers take the poison as having held.
int PoisonMonster(int row, int attacker, int strength, int secondType) {
    ServiceCall_Note("PoisonMonster(%d, %d, %d, %d)", row, attacker, strength, secondType);
    return 1;
}

// Does not go through PoisonMonster, so one call leaves one note.
void PoisonByAttack(int row, int attacker, int strength, int secondType) {
    ServiceCall_Note("PoisonByAttack(%d, %d, %d, %d)", row, attacker, strength, secondType);
}
