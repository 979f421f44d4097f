// The network save roster: choosing the savegame a session starts from, its list lines, the
// roster message and the pick of a saved hero.
#include "net/net_save_roster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "characters/roster.h"
#include "net/front_end_services.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/party_messages.h"
#include "render/gui_text.h"
#include "render/string_files.h"
#include "screens/save_load.h"
#include "screens/savegame_file.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/game_data.h"

// Turns the heroes of one savegame into a table the players pick from, and carries that table from
// the host to the joiners. The host fills it in NetSaveRoster_Start and sends it whole with
// NetMsg_SAVEINFO; a joiner checks and stores it in ProcMsg_SAVEINFO. A pick goes from
// NetMsg_REQUESTPC to ProcMsg_REQUESTPC, which reads the hero from the file, marks the entry taken
// and sends the table again. The columns are parallel arrays by entry, in use up to
// gNetState.rosterCount, so count and table must change together.
NetSaveRoster gNetSaveRoster = {};

namespace {

constexpr const char* kSaveFolderPrefix = "Save/";
constexpr int kTextRaceNames = 1300;  // system text of race 0; the races follow

// Keeps loops and index checks inside the columns whatever the count word holds: 12 gives 8, -1
// gives 0.
int RosterCount() { return std::clamp(gNetState.rosterCount, 0, kNetSaveRosterEntries); }

// True for a name that stays inside the save folder: it ends within its field and holds no
// folder part. An empty name (no savegame) passes.
bool PlainSaveName(const char* name, size_t bytes) {
    const size_t length = strnlen(name, bytes);
    // Tested first: in a field without a NUL, strcmp and strpbrk could run past the end.
    if (length == bytes) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, "/\\:") == nullptr;
}

// The savegame's path in the save folder: false when it does not fit `out`.
bool SavePath(const char* fileName, char* out, size_t outBytes) {
    const int n = std::snprintf(out, outBytes, "%s%s", kSaveFolderPrefix, fileName);
    // snprintf returns the length it wanted without the NUL, so n equal to outBytes already means
    // a cut path: 16 bytes leave room for a name of 10 characters after "Save/".
    return n > 0 && static_cast<size_t>(n) < outBytes;
}

// Reads the hero stored in party row `savedRow` of savegame `fileName` (a plain name in the
// save folder): false when the file, the row or the record is unusable.
bool ReadSavedHero(const char* fileName, int savedRow, PCRecord* out) {
    char path[kSaveNameBytes];
    return SavePath(fileName, path, sizeof path) && SaveGame_ReadPC(path, savedRow, out) == 0;
}

// The two lines of a saved hero that cannot be read: logged and shown in the front end.
void ReportUnreadableHero(int index) {
    char line[256];
    std::snprintf(line, sizeof line, "Load Error: PC[%d]:%.31s in File: %s", index, gNetSaveRoster.name[index],
                  gNetSaveRoster.fileName);
    FrontEnd_AddStatusLine(line);
    std::snprintf(line, sizeof line, "Savegame %s is corrupt - Exit Session and Retry...", gNetSaveRoster.fileName);
    FrontEnd_AddStatusLine(line);
}

}  // namespace

// The other columns and gNetState.rosterCount keep their old values; NetSaveRoster_Start
// overwrites them for the entries it fills and then sets the count.
void NetSaveRoster_Clear() {
    std::memset(gNetSaveRoster.state, 0, sizeof gNetSaveRoster.state);
    std::memset(gNetSaveRoster.taker, 0, sizeof gNetSaveRoster.taker);
    std::memset(gNetSaveRoster.fileName, 0, sizeof gNetSaveRoster.fileName);
}

// Matches the savegame's row, not the entry index: with heroes in rows 0, 2 and 5, row 5 is entry
// 2.
int32_t NetSaveRoster_TakerOfRow(int storedRow) {
    for (int i = 0; i < RosterCount(); ++i)
        if (gNetSaveRoster.state[i] == NETROSTER_TAKEN && gNetSaveRoster.partyRow[i] == storedRow)
            return gNetSaveRoster.taker[i];
    return 0;
}

int NetSaveRoster_Choose() {
    // A result other than 0 ends here with the roster untouched; otherwise the chosen path is
    // taken from gSaveGameName.
    if (SaveLoad_Run(0, 0, 1) != 0) return 0;
    return NetSaveRoster_Start(gSaveGameName);
}

int NetSaveRoster_Start(const char* path) {
    if (!path) return 0;
    const size_t prefix = std::strlen(kSaveFolderPrefix);
    if (std::strncmp(path, kSaveFolderPrefix, prefix) != 0) return 0;
    const std::string plainName = path + prefix;  // a copy: `path` may be gSaveGameName itself
    const char* plain = plainName.c_str();
    if (!PlainSaveName(plain, sizeof gNetSaveRoster.fileName)) return 0;
    // When `path` is gSaveGameName itself, the load name already holds the choice and needs no
    // setting.
    if (path != gSaveGameName && !SaveGame_SetLoadPath(path)) return 0;
    SaveInfo info{};
    // The last step that can fail: the network-save flag and the roster change only after it, so a
    // failed start leaves both as they were.
    if (!SaveGame_ReadInfo(gSaveGameName, &info)) return 0;
    gNetState.netSave = 1;
    NetSaveRoster_Clear();
    std::memcpy(gNetSaveRoster.fileName, plain, std::strlen(plain) + 1);  // fits: checked above
    int count = 0;
    // Packs the heroes present into entries 0, 1, 2 and so on without gaps; partyRow keeps the row
    // each one has in the file, which ReadSavedHero needs later.
    for (const SaveInfoMember& m : info.members) {
        if (!m.present) continue;
        std::memcpy(gNetSaveRoster.name[count], m.name, kNetSaveRosterNameBytes);
        gNetSaveRoster.name[count][kNetSaveRosterNameBytes - 1] = '\0';
        gNetSaveRoster.state[count] = NETROSTER_FREE;
        gNetSaveRoster.partyRow[count] = m.row;
        gNetSaveRoster.level[count] = m.level;
        gNetSaveRoster.race[count] = m.race;
        gNetSaveRoster.sex[count] = m.sex;
        gNetSaveRoster.pcState[count] = m.state;
        ++count;
    }
    // Set before the send, because NetMsg_SAVEINFO writes this count into the message header.
    gNetState.rosterCount = count;
    NetMsg_SAVEINFO(0);
    SaveInfo_Free(&info);
    return 1;
}

void NetSaveRoster_FormatLine(int index, char* out, int outBytes, int font, int width) {
    if (!out || outBytes <= 0) return;
    out[0] = '\0';
    if (index < 0 || index >= RosterCount()) return;
    const int32_t race = gNetSaveRoster.race[index];
    // A race outside the table gives no name instead of a wrong text; race 2 reads system text
    // 1302.
    const char* raceName = race >= 0 && race < kNumRaces ? SysString(kTextRaceNames + race) : "";
    std::snprintf(out, static_cast<size_t>(outBytes), "%.*s - L%d %s %s", kNetSaveRosterNameBytes - 1,
                  gNetSaveRoster.name[index], gNetSaveRoster.level[index], raceName, "");
    const int fit = GUIText_CharsInWidth(font, out, width);
    // Cuts only when fewer characters fit than the line has, and only inside `out`.
    if (fit >= 0 && fit < outBytes && static_cast<size_t>(fit) < std::strlen(out)) out[fit] = '\0';
}

void NetSaveRoster_FreePlayerPicks(int32_t playerId) {
    for (int i = 0; i < RosterCount(); ++i) {
        // The state is tested too, since free entries hold taker 0 and would match a player id of
        // 0.
        if (gNetSaveRoster.taker[i] != playerId || gNetSaveRoster.state[i] != NETROSTER_TAKEN) continue;
        gNetSaveRoster.state[i] = NETROSTER_FREE;
        gNetSaveRoster.taker[i] = 0;
        NetMsg_SAVEINFO(0);
    }
}

void NetMsg_SAVEINFO(int32_t dest) {
    if (!NetMsg_HostBroadcasts() || dest == gNetState.localPlayerId) return;
    const NetSaveRoster& s = gNetSaveRoster;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_saveinfo, gNetState.rosterCount);
    w.i32(gNetState.netSave);
    w.bytes(s.fileName, sizeof s.fileName);
    w.bytes(s.name, sizeof s.name);
    // The column order is the wire format: ProcMsg_SAVEINFO must read the same seven columns in
    // the same order.
    for (const int32_t* column : {s.state, s.taker, s.partyRow, s.level, s.race, s.sex, s.pcState})
        for (int i = 0; i < kNetSaveRosterEntries; ++i) w.i32(column[i]);
    // 8 header bytes, 4 for the flag, 128 for the file name and 8 entries of 32 + 28 bytes make
    // 620.
    static_assert(8 + 4 + kNetSaveFileBytes + kNetSaveRosterEntries * (kNetSaveRosterNameBytes + 7 * 4) ==
                  kMsgSaveInfoSize);
    NetMsg_SendGuaranteed(dest, Z4sys_saveinfo, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_SAVEINFO(const uint8_t* msg) {
    if (!ProcMsg_FromHost("ProcMsg_SAVEINFO")) return;
    // Skips only the type word: the header's second word is the entry count.
    ByteReader r(msg + 4, kMsgSaveInfoSize - 4);
    const int32_t count = r.i32();
    const int32_t netSave = r.i32();
    // Everything is read into a local copy first, so a refused message leaves the current roster
    // whole.
    NetSaveRoster in{};
    r.bytes(in.fileName, sizeof in.fileName);
    r.bytes(in.name, sizeof in.name);
    for (int32_t* column : {in.state, in.taker, in.partyRow, in.level, in.race, in.sex, in.pcState})
        for (int i = 0; i < kNetSaveRosterEntries; ++i) column[i] = r.i32();
    if (count < 0 || count > kNetSaveRosterEntries || (netSave != 0 && netSave != 1)) {
        NetMsg_Refuse("ProcMsg_SAVEINFO: count %d, flag %d refused", count, netSave);
        return;
    }
    if (!PlainSaveName(in.fileName, sizeof in.fileName)) {
        NetMsg_Refuse("ProcMsg_SAVEINFO: file name refused");
        return;
    }
    for (int i = 0; i < kNetSaveRosterEntries; ++i) {
        // Names are checked in all 8 entries, the other columns only below `count`: an unused
        // entry may have state 0, which is neither free nor taken.
        bool ok = strnlen(in.name[i], kNetSaveRosterNameBytes) < kNetSaveRosterNameBytes;
        if (i < count)
            ok = ok && (in.state[i] == NETROSTER_FREE || in.state[i] == NETROSTER_TAKEN) && in.partyRow[i] >= 0 &&
                 in.partyRow[i] < kSaveRows && in.race[i] >= 0 && in.race[i] < kNumRaces;
        if (!ok) {
            NetMsg_Refuse("ProcMsg_SAVEINFO: entry %d refused", i);
            return;
        }
    }
    gNetSaveRoster = in;
    gNetState.rosterCount = count;
    gNetState.netSave = netSave;
    // The load name follows the host's choice; without a file name it is emptied, so no earlier
    // choice stays behind.
    if (in.fileName[0])
        SaveGame_SetLoadPath((kSaveFolderPrefix + std::string(in.fileName)).c_str());
    else
        gSaveGameName[0] = '\0';
}

// Changes nothing in the roster itself: on a joiner the request goes to the host, otherwise
// NetMsg_Request runs the handler here at once.
void NetMsg_REQUESTPC(int index) {
    const int32_t id = gNetState.localPlayerId;
    DebugLog("SEND NetMsg_REQUESTPC( %d ) PINDEX: %d ID:0x%x", index, Multi_GetPlayerIndex(id),
             static_cast<uint32_t>(id));
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_reqpc, id);
    w.i32(index);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_REQUESTPC(const uint8_t* msg) {
    if (Net_IsJoiner()) return;
    int32_t sender = 0;
    if (!ProcMsg_PlayerSender("ProcMsg_REQUESTPC", &sender)) return;
    // Skips type and player id; the pick is credited to the sender ProcMsg_PlayerSender gives, not
    // to the id written in the message.
    ByteReader r(msg + 8, kMsgReqPcSize - 8);
    const int32_t index = r.i32();
    // Of two players who ask for the same hero, the first one handled gets it: the second finds
    // the entry taken.
    if (index < 0 || index >= RosterCount() || gNetSaveRoster.state[index] != NETROSTER_FREE) {
        NetMsg_Refuse("ProcMsg_REQUESTPC: saved hero %d is not free", index);
        return;
    }
    Party_DropPlayerPCs(sender);
    const int row = Party_TakeFreeRow("ProcMsg_REQUESTPC");
    if (row < 0) return;
    static PCRecord hero;
    // Read into `hero`, not into the party row, so that a failed read leaves gPCData and the
    // entry's state alone.
    if (!ReadSavedHero(gNetSaveRoster.fileName, gNetSaveRoster.partyRow[index], &hero)) {
        ReportUnreadableHero(index);
        return;
    }
    gNetSaveRoster.state[index] = NETROSTER_TAKEN;
    gNetSaveRoster.taker[index] = sender;
    NetMsg_SAVEINFO(0);
    Party_AppendRow(row);
    PCRecord& pc = gPCData[row];
    pc = hero;
    // The host's own pick is also kept as its first pending hero, with the host as owner.
    if (sender == gNetState.localPlayerId) {
        gPendingHeroes[0] = hero;
        gPendingHeroes[0].owner = gNetState.localPlayerId;
    }
    // Must follow the copy, which brought in the owner word stored in the savegame.
    pc.owner = sender;
    NetMsg_PPC(row, 0, 0);
    NetMsg_PPC(row, sender, 1);
    NetMsg_PALL(0);
}
