/*
 * Numbers each party hero among the heroes with the same owner, in party-list order, and holds the
 * starting encounter timing and quiet word.
 */
#include "creatures/spoke_creature_services.h"

#include <algorithm>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"

EncounterTiming gEncounterTiming = {10000, 5120, 240000, 30000, 0};
int32_t gPCOwnerIndex[kPartyRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
int32_t gMonsterAnimQuiet = 0;

void ComputePCOwnerIndexes() {
    std::fill(std::begin(gPCOwnerIndex), std::end(gPCOwnerIndex), -1);
    const int count = std::clamp(gPartyCount, 0, kMaxPartyRows);
    for (int i = 0; i < count; ++i) {
        const int row = gPartyList[i];
        if (row < 0 || row >= kPartyRows || gPCOwnerIndex[row] >= 0) continue;
        // The heroes of the same player that took their place before it.
        int order = 0;
        // The row's own entry is still -1, so it doesn't count itself: with one owner, list 2, 0
        // gives row 2 order 0 and row 0 order 1.
        for (int other = 0; other < kPartyRows; ++other)
            if (gPCOwnerIndex[other] >= 0 && gPCData[other].owner == gPCData[row].owner) ++order;
        gPCOwnerIndex[row] = order;
    }
}
