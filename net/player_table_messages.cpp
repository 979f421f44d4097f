/*
 * Builds and handles the messages that copy the host's view of the players to the other machines
 * and carry their own changes back. Each sender writes into the shared gNetMsgBuffer and hands it
 * on before returning, and the matching handler reads the same fields back at fixed offsets, so
 * the two must be changed together. Host broadcasts overwrite local copies of the table, the ready
 * flags and the options. In the other direction a handler finds the player's slot from the
 * message's sender, and a ready change makes the host send all the flags out again. Chat is
 * handled locally as well as sent.
 */
#include "net/player_table_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/front_end_status.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/session_page.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"

int32_t gPvpMode;
int32_t gGameDifficulty;

namespace {

// The offset counts from the start of the message: 4 is the parameter after the type word, 8 the
// first field after that.
int32_t ReadWord(const uint8_t* msg, int offset) {
    ByteReader r(msg + offset, 4);
    return r.i32();
}

// The sender of the message being handled, as the table knows it: its slot or -1.
int SenderSlot() { return Multi_GetPlayerIndex(ProcMsg_Sender()); }

}  // namespace

// Writes the type word, then the ids, names and locations as three separate runs. With 8 slots and
// 128-byte names that is 4 + 32 + 1024 + 32 = 1092 bytes, which is kMsgIdSize.
void NetMsg_ID() {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    w.i32(Z4sys_id);
    for (int32_t id : gNetPlayerTable.playerId) w.i32(id);
    for (const auto& name : gNetPlayerTable.name) w.fixedString(name, kNetPlayerNameBytes);
    for (int32_t loc : gNetPlayerTable.location) w.i32(loc);
    NetMsg_Broadcast(gNetMsgBuffer, NetMsg_Finish(w));
}

// Reads the three runs in the order NetMsg_ID wrote them and replaces the local table's ids, names
// and locations; the ready flags travel in their own message.
void ProcMsg_ID(const uint8_t* msg) {
    ByteReader r(msg, kMsgIdSize);
    r.skip(4);
    for (int32_t& id : gNetPlayerTable.playerId) id = r.i32();
    for (auto& name : gNetPlayerTable.name) {
        r.bytes(name, kNetPlayerNameBytes);
        // The bytes come from the network, so the last one is forced to zero to keep the name a
        // terminated string.
        name[kNetPlayerNameBytes - 1] = 0;
    }
    for (int32_t& loc : gNetPlayerTable.location) loc = r.i32();
}

void NetMsg_PLOC(int32_t location) {
    if (!Net_HasPeers()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_ploc, gNetState.localPlayerId);
    w.i32(location);
    NetMsg_SendGuaranteed(0, Z4sys_ploc, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_PLOC(const uint8_t* msg) {
    // The location is the sender's own; the parameter only repeats its id.
    const int slot = SenderSlot();
    // A sender without a slot is ignored, as -1 would index before the array.
    if (slot < 0) return;
    gNetPlayerTable.location[slot] = ReadWord(msg, 8);
}

void NetMsg_PLAYER_READY(uint8_t ready) {
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_player_ready, gNetState.localPlayerId);
    w.u8(ready);
    NetMsg_Request(gNetMsgBuffer, NetMsg_Finish(w));
}

// Only the machine with world authority records the flag; it then sends the full set out, so the
// others learn of the change from that broadcast.
void ProcMsg_PLAYER_READY(const uint8_t* msg) {
    if (!Net_HasWorldAuthority()) return;
    const int slot = SenderSlot();
    if (slot < 0) return;
    gNetPlayerTable.ready[slot] = msg[8];
    NetMsg_ALL_PLAYERS_R(0);
}

void NetMsg_ALL_PLAYERS_R(int32_t dest) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    // This message has no parameter word, so the flags start at byte 4 and the handler copies them
    // from there.
    w.i32(Z4sys_all_players_r);
    for (uint8_t ready : gNetPlayerTable.ready) w.u8(ready);
    NetMsg_SendGuaranteed(dest, Z4sys_all_players_r, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_ALL_PLAYERS_R(const uint8_t* msg) { std::memcpy(gNetPlayerTable.ready, msg + 4, kMaxNetPlayers); }

void NetMsg_STARTGAME(int32_t spoke, int32_t entry) {
    if (!Net_HasPeers()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_startgame, spoke);
    w.i32(entry);
    NetMsg_SendGuaranteed(0, Z4sys_startgame, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_STARTGAME(const uint8_t* msg) {
    const int32_t spoke = ReadWord(msg, 4);
    if (gNetState.isHost) {
        DebugLog("ProcMsg_STARTGAME HOST RECEIVED (IGNORING SPOKE: %d)", spoke);
        return;
    }
    // The range is tested before anything is stored, so a refused message leaves the spoke, the
    // entry and the started flag as they were.
    if (spoke < 0 || spoke > kMaxSpoke) {
        NetMsg_Refuse("ProcMsg_STARTGAME: spoke %d refused", spoke);
        return;
    }
    gSpokeNumber = spoke;
    gEntryNumber = ReadWord(msg, 8);
    gNetState.gameStarted = 1;
}

void NetMsg_MULTIOPS(int32_t dest, int32_t option1, int32_t option2) {
    if (!NetMsg_HostBroadcasts()) return;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_multiops, option1);
    w.i32(option2);
    NetMsg_SendGuaranteed(dest, Z4sys_multiops, gNetMsgBuffer, NetMsg_Finish(w));
}

void ProcMsg_MULTIOPS(const uint8_t* msg) {
    // The options name system strings further on: keep them inside their ranges.
    gPvpMode = std::clamp(ReadWord(msg, 4), 0, 1);
    gGameDifficulty = std::clamp(ReadWord(msg, 8), -1, 1);
    // The page pointer is null when no session page exists; the options are stored either way.
    if (gNetSessionPage) gNetSessionPage->UpdateOptionCaptions();
}

void NetMsg_NETCHAT(int32_t speaker, int32_t dest, const char* text) {
    // Counting stops at the limit, so longer text is cut and a null text becomes an empty line.
    // The zero written below ends the string: "hi" makes 8 + 2 + 1 = 11 bytes.
    const size_t length = text ? strnlen(text, kNetChatMaxChars) : 0;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_netchat, speaker);
    w.bytes(text ? text : "", length);
    w.u8(0);
    NetMsg_LocalThenBroadcast(gNetMsgBuffer, NetMsg_Finish(w), dest);
}

void ProcMsg_NETCHAT(const uint8_t* msg) {
    // A received line speaks for its sender alone; a local one for the speaker it names.
    const int32_t speaker = ProcMsg_IsReceived() ? ProcMsg_Sender() : ReadWord(msg, 4);
    const int slot = Multi_GetPlayerIndex(speaker);
    if (slot < 0) return;
    const char* text = reinterpret_cast<const char*>(msg + 8);
    // Room for the longest line: 127 name characters, the colon and space, 891 of text and the
    // final zero are 1021 bytes, within the 1023 reserved.
    char line[kNetPlayerNameBytes + kNetChatMaxChars + 4];
    std::snprintf(line, sizeof line, "%.*s: %.*s", kNetPlayerNameBytes - 1, gNetPlayerTable.name[slot],
                  kNetChatMaxChars, text);
    FrontEnd_AddSessionChatLine(line);
}
