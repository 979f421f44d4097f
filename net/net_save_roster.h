// The network-save roster: the heroes of the savegame a host chose for its session, each free
// or taken by one player, kept beside the player table. Its entry count is
// gNetState.rosterCount and gNetState.netSave says that such a save is loading.
#pragma once

#include <cstdint>

constexpr int kNetSaveRosterEntries = 8;     // heroes of one savegame
constexpr int kNetSaveRosterNameBytes = 32;  // a hero name with its NUL
constexpr int kNetSaveFileBytes = 128;       // the save's file name with its NUL

// Entry states.
constexpr int32_t NETROSTER_FREE = 1;
constexpr int32_t NETROSTER_TAKEN = 2;

struct NetSaveRoster {
    char name[kNetSaveRosterEntries][kNetSaveRosterNameBytes];
    int32_t state[kNetSaveRosterEntries];     // NETROSTER_...
    int32_t taker[kNetSaveRosterEntries];     // player id of the taker, 0 while free
    int32_t partyRow[kNetSaveRosterEntries];  // the hero's party row in the savegame
    int32_t level[kNetSaveRosterEntries];
    int32_t race[kNetSaveRosterEntries];
    int32_t sex[kNetSaveRosterEntries];
    int32_t pcState[kNetSaveRosterEntries];
    char fileName[kNetSaveFileBytes];
};
extern NetSaveRoster gNetSaveRoster;

// Every entry's state and taker and the save's file name cleared (a new session).
void NetSaveRoster_Clear();
// The player who took the stored hero of savegame party row `storedRow`, 0 when no entry of
// the roster's count holds that row taken.
int32_t NetSaveRoster_TakerOfRow(int storedRow);
