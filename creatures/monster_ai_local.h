// Shared by the files of the monster AI.
#pragma once

#include <cmath>
#include <cstdint>

#include "creatures/monster_data.h"

namespace monster_ai {

// Counts a millisecond timer down by `ms`, never below 0. True when it ran out this call.
template <typename T>
bool CountDown(T& timer, int32_t ms) {
    if (timer <= 0) return false;
    if (timer > ms) {
        timer = static_cast<T>(timer - ms);
        return false;
    }
    timer = 0;
    return true;
}

inline float Distance3(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }
// The row's target when it is a row in use, else -1.
inline int LiveTarget(const MonsterData& m) { return RowInUse(m.targetRow) ? m.targetRow : -1; }
// Movement mode from the liquid flags: 0 walking, 1 flying, 2 head in liquid, 3 both.
inline int MoveMode(uint16_t liquidFlags) {
    const bool flying = liquidFlags & LIQF_FLYING, head = liquidFlags & LIQF_HEAD;
    return flying ? (head ? 3 : 1) : (head ? 2 : 0);
}
// The record's model height, 1536 without a record.
int ModelHeight(const MonsterData& m);
// A peaceful NPC: an NPC record whose owner fights no PC.
bool PeacefulNPC(const MonsterData& m);
// The idle body or action value of the row: -1 for rows with flag 0x20, else 0.
inline int16_t IdleValue(const MonsterData& m) { return (m.flags & MONF_IDLE_MINUS1) ? -1 : 0; }
// Steps 32 to 63 of the update: the decisions with the world's authority.
void Decide(int row);

}  // namespace monster_ai
