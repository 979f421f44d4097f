// Small helpers shared by the condition, status, reaction, burning and attack-special code.
#pragma once

#include <cstdint>

#include "creatures/monster_data.h"
#include "net/net_message.h"
#include "objects/gobj.h"
#include "shell/random.h"

namespace status_local {

constexpr int kGuardedMonster = 659;  // never affected by the party's attacks

inline bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }
inline bool RowActive(int row) { return RowInUse(row) && !(Monster[row].flags & MONF_INACTIVE); }
inline bool PartyRow(int row) { return row >= 0 && row < kPartyRows; }
// A value below n from the one generator (0 for n below 1).
inline int Random(int n) { return n > 0 ? static_cast<int>(Rand_Below(static_cast<uint32_t>(n))) : 0; }
// The top bit of the next generator state.
inline int RandomBit() { return static_cast<int>(Rand_Below(2)); }
// The next generator state itself.
inline uint32_t NextState() {
    gRandSeed *= 31415821u;
    return gRandSeed;
}
// True in a running network game, on the host or on a joiner.
inline bool NetGame() { return Net_IsNetworkHost() || Net_IsJoiner(); }
inline int32_t CreatureTag(int row) {
    const GOBJ* o = Monster[row].obj;
    return o ? o->tag : OBJTAG_MONSTER + row;
}
inline float ObjectHeight(int row) {
    const GOBJ* o = Monster[row].obj;
    return o ? 2.0f * o->halfHeight : Monster[row].height;
}

// The refusals every attack that gives a status or condition begins with: a negative row,
// no hit points, downed, immune, or the guarded monster attacked by the party.
bool RefusesAttack(int row, int attacker);
// What an attack leaves on its victim: a party attacker's bit in the PC-hit mask; a monster
// victim engages and, without a target, targets the attacker.
void AttackBookkeeping(int row, int attacker);

// Statuses 11 (sides with a party member) and 5 (confused) as the side filters read them.
bool Turned(int row);
bool Confused(int row);
// A blast's rolled duration (`dice` = count, sides, bonus seconds) in ms for creature `m` of
// the radius list, less towards the edge past `inner`; the edge distance is written back
// into the list entry.
int32_t BlastDuration(int m, const int32_t* dice, float outer, float inner);

}  // namespace status_local
