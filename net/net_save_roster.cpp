#include "net/net_save_roster.h"

#include <algorithm>

#include "net/net_state.h"

NetSaveRoster gNetSaveRoster;

int32_t NetSaveRoster_TakerOfRow(int storedRow) {
    const int count = std::clamp(gNetState.rosterCount, 0, kNetSaveRosterEntries);
    for (int i = 0; i < count; ++i)
        if (gNetSaveRoster.state[i] == NETROSTER_TAKEN && gNetSaveRoster.partyRow[i] == storedRow)
            return gNetSaveRoster.taker[i];
    return 0;
}
