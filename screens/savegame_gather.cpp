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
#include "shell/game_loop.h"

namespace {

void WorldFrame(int row) {
    ModalFrame_DrawWorld(row);
    ModalFrame_End();
}

// A requested record still to come: its hero is in the world and its owner in the session.
bool Outstanding(const bool (&asked)[kPartySize], int row) {
    if (!asked[row] || gPCFullReceived[row] || !Monster[row].inUse) return false;
    return !gNetState.running || Multi_GetPlayerIndex(gPCData[row].owner) >= 0;
}

bool WaitEnds() {
    return gQuitGame || (gNetState.running && gNetState.sessionEnded) || gGameState != GS_PLAY;
}

}  // namespace

bool SaveGame_GatherFullPCs(int savingRow, void (*frame)(int row)) {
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
