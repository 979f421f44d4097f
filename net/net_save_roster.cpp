#include "net/net_save_roster.h"

#include <algorithm>
#include <cstring>

#include "net/net_state.h"

NetSaveRoster gNetSaveRoster;

int32_t NetSaveRoster_TakerOfRow(int storedRow) {
    const int count = std::clamp(gNetState.rosterCount, 0, kNetSaveRosterEntries);
    for (int i = 0; i < count; ++i)
        if (gNetSaveRoster.state[i] == NETROSTER_TAKEN && gNetSaveRoster.partyRow[i] == storedRow)
            return gNetSaveRoster.taker[i];
    return 0;
}

void NetSaveRoster_Clear() {
    std::memset(gNetSaveRoster.state, 0, sizeof gNetSaveRoster.state);
    std::memset(gNetSaveRoster.taker, 0, sizeof gNetSaveRoster.taker);
    std::memset(gNetSaveRoster.fileName, 0, sizeof gNetSaveRoster.fileName);
}
