// The host's gathering of its players' whole heroes before it saves a network game.
#include <cstring>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/pc_full_messages.h"
#include "render/modal_frame.h"
#include "screens/save_load.h"
#include "shell/entry.h"

namespace {

void WorldFrame(int row) {
    ModalFrame_DrawWorld(row);
    ModalFrame_End();
}

// A requested record still to come: another player's hero still in the world, its owner
// still in the session (this machine's own heroes are answered as they are asked for).
bool Outstanding(const bool (&asked)[kPartySize], int row) {
    if (!asked[row] || gPCFullReceived[row] || !Monster[row].inUse) return false;
    const int32_t owner = gPCData[row].owner;
    return owner != gNetState.localPlayerId && gNetState.running && Multi_GetPlayerIndex(owner) >= 0;
}

bool WaitEnds() { return gQuitGame || gNetState.sessionEnded; }

}  // namespace

bool SaveGame_GatherFullPCs(int savingRow, void (*frame)(int row)) {
    if (Net_IsJoiner()) return false;  // only the host gathers, and saves
    if (!frame) frame = WorldFrame;
    bool asked[kPartySize] = {};
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int row = gPartyList[i];
        if (row < 0 || row >= kPartySize || !Monster[row].inUse) continue;
        asked[row] = true;
        gPCFullReceived[row] = 0;
    }
    for (int row = 0; row < kPartySize; ++row)
        if (asked[row]) NetMsg_PCFULL(row);
    if (savingRow >= 0 && savingRow < kPartySize) gPCFullReceived[savingRow] = 1;
    for (;;) {
        bool waiting = false;
        for (int row = 0; row < kPartySize; ++row) waiting = waiting || Outstanding(asked, row);
        if (!waiting) return true;
        if (WaitEnds()) return false;
        frame(savingRow);
    }
}
