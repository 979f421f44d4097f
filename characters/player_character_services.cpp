/*
 * Tests a trait of a living party hero and holds the busy marks of the party rows.
 */
#include "characters/player_character_services.h"

#include "creatures/monster_data.h"

int32_t gPCBusy[kPartySize];

int PC_TestTraitAlive(int row, int bit) {
    if (row < 0 || row >= kPartySize) return 0;
    const MonsterData& m = Monster[row];
    return m.inUse && m.lifeState == LIFE_ACTIVE && PCRec_HasTrait(gPCData[row], bit) ? 1 : 0;
}
