// Summoning (least form until spawning lands: the call is noted), and the count of the
// temporary companions a master controls.
#include "creatures/summoning.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

int SummonGroup(int master, int monster, int most, float* point, int angle, int mode, int lifetime, int charmTime) {
    ServiceCall_Note("SummonGroup(%d, %d, %d, %d, %d, %d, %d)", master, monster, most, angle, mode, lifetime,
                     charmTime);
    return 0;
}

int CountSummons(int master) {
    int count = 0;
    for (int row = kPartyRows; row < gMonsterCount && row < MAX_MONSTER; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse || !(m.flags & MONF_COMPANION)) continue;
        const int32_t side = m.statuses[11].value;
        if (master == -1 ? (side >= 1 && side <= kPartyRows) : side == master + 1) ++count;
    }
    return count;
}
