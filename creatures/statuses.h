// Timed statuses: the sixteen status values of a creature row (stun, fear, silence, poison,
// choking, charm, freezing, ...), their cures, the status effects of attacks and blasts, and
// poisoning. A party row mirrors every write into its hero record. Counting the statuses
// down is the creature upkeep's work.
#pragma once

#include <cstdint>

enum : int {
    STATUS_STUN = 0,
    STATUS_FEAR = 1,
    STATUS_SILENCE = 2,
    STATUS_KNOCKDOWN = 3,
    STATUS_4 = 4,
    STATUS_CONFUSED = 5,
    STATUS_POISON = 6,
    STATUS_CHOKING = 7,
    STATUS_HELD = 8,
    STATUS_BITS_9 = 9,  // a set of bits; healing is reduced while nonzero
    STATUS_BITS_10 = 10,
    STATUS_CHARM_SIDE = 11,  // party row + 1 of the member a charmed creature sides with
    STATUS_FROZEN = 12,
    STATUS_SHOCK = 13,
    STATUS_CHARM_TIME = 15,
};

// Writes the status (and a party row's copy). Statuses 12 and 13 freeze the row's animation
// speed while either is above 0 and restore the base speed otherwise.
void SetMonsterStatus(int row, int index, int32_t value);
void SetMonsterStatusBit(int row, int index, int bit);
void AddMonsterStatus(int row, int index, int32_t amount);
// Sets the status only when `value` is above the current one.
void RaiseMonsterStatus(int row, int index, int32_t value);
// 1 while the row chokes (status 7): it cannot fight, use items or act.
int IsChoking(int row);
// Clears the statuses of cure family 1..10 when the tested ones are set.
void CureMonsterStatus(int row, int family);
// Status `kind` for `amount` ms with its visual and the attacker's bookkeeping; 0 when
// refused (no hit points, downed, immune, or a guarded monster attacked by the party).
int ApplyStatusEffect(int row, int attacker, int kind, int32_t amount);
// One creature's share of a status blast at `point` (kind -1 draws one), less towards the
// edge past `inner`, through its resistance to `damageType`.
void ApplyStatusBlast(int row, int kind, int32_t amount, int attacker, const float* point, int outer, int inner,
                      int damageType);
// A status for a rolled number of seconds to the creatures within `outer` of `centre`
// (kind -1 random, -2 fear and knock-down).
void ApplyStatusBlastArea(int attacker, int reactionTarget, const float* centre, float outer, float inner, int kind,
                          const int32_t* dice, int damageType, int flags);
// Poisons the row at up to `strength` through its resistance to poison (and to `secondType`
// unless that is 3): 1 when it is poisoned at least that strongly, 0 when resisted.
int PoisonMonster(int row, int attacker, int strength, int secondType);
// PoisonMonster with the attacker's bookkeeping and the victim's reaction.
void PoisonByAttack(int row, int attacker, int strength, int secondType);
