// The session's player table and the network state words.
#include <cstring>

#include "net/net_message.h"
#include "net/net_save_roster.h"
#include "net/net_state.h"
#include "net/net_stats.h"
#include "net/party_messages.h"
#include "net/player_table_messages.h"
#include "net/world_entry_messages.h"
#include "shell/debug_log.h"
#include "shell/game_loop.h"

// Finds a player by walking the slots in order and returns the first match, or -1. The other
// functions here use it to turn an id from the network into a table index, so a caller must test
// for a negative result before indexing.
int Multi_GetPlayerIndex(int32_t playerId) {
    // Zero marks a free slot, so without this test a lookup of id 0 would return the first empty
    // slot as if a player sat there.
    if (playerId == 0) return -1;
    for (int i = 0; i < kMaxNetPlayers; ++i)
        if (gNetPlayerTable.playerId[i] == playerId) return i;
    return -1;
}

int Multi_FindFreePlayerSlot() {
    for (int i = 0; i < kMaxNetPlayers; ++i)
        if (gNetPlayerTable.playerId[i] == 0) return i;
    return -1;
}

int Multi_GetPlayerCount() {
    int count = 0;
    for (int32_t id : gNetPlayerTable.playerId)
        if (id != 0) ++count;
    return count;
}

int Multi_IsPlayerInWorld(int32_t playerId) {
    const int slot = Multi_GetPlayerIndex(playerId);
    return slot >= 0 && gNetPlayerTable.location[slot] == PLOC_WORLD ? 1 : 0;
}

namespace {

// Id 0 frees the slot; the remaining words go too, so the next player to get this slot inherits
// nothing. It only changes local memory: telling the peers is left to the caller.
void ClearSlot(int slot) {
    gNetPlayerTable.playerId[slot] = 0;
    std::memset(gNetPlayerTable.name[slot], 0, kNetPlayerNameBytes);
    gNetPlayerTable.location[slot] = PLOC_TOWN;
    gNetPlayerTable.ready[slot] = 0;
    gNetPlayerTable.segmentLoad[slot] = 0;
    gNetPlayerTable.partySynced[slot] = 0;
    gNetPlayerTable.transferPending[slot] = 0;
}

}  // namespace

// Returns the new slot, or -1 when the table is full or the id is 0, in which case nothing is
// changed or sent.
int Multi_AddPlayer(int32_t playerId, const char* name) {
    const int slot = Multi_FindFreePlayerSlot();
    if (slot < 0 || playerId == 0) return -1;
    ClearSlot(slot);
    gNetPlayerTable.playerId[slot] = playerId;
    // The copy stops one byte short of the field, and ClearSlot has just zeroed it, so a long name
    // still ends in a zero.
    if (name) std::strncpy(gNetPlayerTable.name[slot], name, kNetPlayerNameBytes - 1);
    // The table and the ready flags go to everyone after the slot is filled, so they already
    // include the newcomer; the options and the party go to the newcomer alone.
    NetMsg_ID();
    NetMsg_ALL_PLAYERS_R(0);
    NetMsg_SAVEINFO(playerId);
    NetMsg_MULTIOPS(playerId, gPvpMode, gGameDifficulty);
    Multi_SendPartyTo(playerId);
    return slot;
}

void Multi_RemovePlayer(int32_t playerId) {
    const int slot = Multi_GetPlayerIndex(playerId);
    DebugLog("Multi_RemovePlayer( Player: %d ) CALLED FOR ID:0x%x", slot, static_cast<uint32_t>(playerId));
    // The player's heroes leave the world and the party even when the table never held it.
    Multi_RemovePlayerPCFromWorld(playerId);
    Party_DropPlayerPCs(playerId);
    if (slot < 0) return;
    // Every per-slot word goes, so no wait on a departed player (a terrain block
    // acknowledgement, a spoke change) can hold the session.
    ClearSlot(slot);
    NetMsg_ID();
    NetMsg_ALL_PLAYERS_R(0);
}

// The location is kept in gNetState even when the local player has no slot, because
// Net_LocalInWorld reads it there when no session is running.
void Multi_SetPlayerLocation(int32_t state) {
    gNetState.location = state;
    const int slot = Multi_GetPlayerIndex(gNetState.localPlayerId);
    if (slot < 0) return;
    gNetPlayerTable.location[slot] = state;
    NetMsg_PLOC(state);
}

// Wipes gNetState whole, the running and host flags and the local id included, then empties the
// slots without sending a message.
void Multi_ResetNetState() {
    std::memset(&gNetState, 0, sizeof gNetState);
    for (int slot = 0; slot < kMaxNetPlayers; ++slot) ClearSlot(slot);
    NetSaveRoster_Clear();
    Party_Reset();
    NetStats_Reset();
}

void NetMsg_Init() {
    gNetState.packCount = 0;
    gNetState.pcPackCount = 0;
    gNetState.monStreamCount = 0;
    gNetState.pushPackCount = 0;
    gNetState.objStreamCount = 0;
    gNetState.animPackCount = 0;
    gNetState.animPackBytes = 0;
}

// Both this and Net_IsJoiner are false when no session runs, so one is not the negation of the
// other.
bool Net_IsNetworkHost() { return gNetState.running && gNetState.isHost; }
bool Net_IsJoiner() { return gNetState.running && !gNetState.isHost; }
// The host is whoever holds slot 0; the result is 0 while that slot is free.
int32_t NetMsg_HostPlayerId() { return gNetPlayerTable.playerId[0]; }
bool Net_HasPeers() { return Multi_GetPlayerCount() >= 2; }

bool Net_LocalInWorld() {
    if (!gNetState.running) return gNetState.location == PLOC_WORLD;
    return Multi_IsPlayerInWorld(gNetState.localPlayerId) != 0;
}
