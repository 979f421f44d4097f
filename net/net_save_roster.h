// The network save roster: the heroes of the savegame a host chose to start its session from.
// Each player picks one of them (NetMsg_REQUESTPC); the host reads the picked hero from the
// savegame into a free party row. The roster lives from NetSaveRoster_Choose until
// Multi_ResetNetState; its count and the loading-a-network-save word are gNetState.rosterCount
// and gNetState.netSave.
#pragma once

#include <cstdint>

constexpr int kNetSaveRosterEntries = 8;     // heroes of one savegame
constexpr int kNetSaveRosterNameBytes = 32;  // a hero name with its NUL
constexpr int kNetSaveFileBytes = 128;       // the save's plain file name inside "Save/" with its NUL

// Entry states.
constexpr int32_t NETROSTER_FREE = 1;
constexpr int32_t NETROSTER_TAKEN = 2;

// Message sizes, header included.
constexpr int32_t kMsgSaveInfoSize = 620;
constexpr int32_t kMsgReqPcSize = 12;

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
// Host, front end: runs the load screen; when a savegame was chosen, starts a network save
// from it: one free entry per hero of the savegame, and the roster to everyone. 1 when a
// savegame was chosen and read, else 0 (the roster is then unchanged).
int NetSaveRoster_Choose();
// Host: starts a network save from savegame `path` ("Save/<plain name>"), as the load screen's
// choice does: the path becomes the game's load name, one free entry per hero of the savegame,
// and the roster to everyone. 1 when the savegame was read, else 0 (the roster unchanged).
int NetSaveRoster_Start(const char* path);
// Entry `index` as one list line, "<name> - L<level> <race>", cut to the characters that fit
// `width` in `font`. An index outside the roster gives "".
void NetSaveRoster_FormatLine(int index, char* out, int outBytes, int font, int width);
// Host: every entry `playerId` took becomes free again; the roster goes to everyone after each.
void NetSaveRoster_FreePlayerPicks(int32_t playerId);

// Host broadcast to `dest` (0 all; never the host itself) of the roster.
void NetMsg_SAVEINFO(int32_t dest);
// Request: the local player picks saved hero `index`.
void NetMsg_REQUESTPC(int index);

// From the host: takes the roster (and the savegame's name as the load screen's choice). A
// file name that is not a plain name inside "Save/", a state, party row or race outside its
// range refuses the whole message.
void ProcMsg_SAVEINFO(const uint8_t* msg);
// Host: gives the sender saved hero `index` when that entry is free: the sender's heroes leave
// the party, the hero is read from the savegame into a free party row, and the roster, the
// row (in part to all, whole to the sender) and the party list go out. A taken or unknown
// entry is ignored with a logged line; so is a full party. An unreadable hero leaves the entry
// free and reports the savegame damaged.
void ProcMsg_REQUESTPC(const uint8_t* msg);
