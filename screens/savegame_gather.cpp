// The host's gathering of its players' whole heroes before it saves a network game.
#include <cstring>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/pc_full_messages.h"
#include "platform/sys/sys.h"
#include "render/modal_frame.h"
#include "screens/save_load.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/held_wait.h"

namespace {

// One frame of the world; true when the stay is ending. A pending spoke change does not end
// the gather: the quick save of a spoke change gathers while the change waits for it.
bool WorldFrame(int row) {
    ModalFrame_DrawWorld(row);
    return ModalFrame_End() != 0 && gGameState != GS_PLAY;
}

bool (*sGatherFrame)(int row) = nullptr;

// A hero whose record this machine still waits for: another player's (this machine's own
// heroes are answered as they are asked for).
bool Awaited(const bool (&asked)[kPartySize], int row) {
    return asked[row] && !gPCFullReceived[row] && gPCData[row].owner != gNetState.localPlayerId;
}

// An awaited hero that can no longer answer: it left the world, or its owner the session.
bool Gone(int row) { return !Monster[row].inUse || Multi_GetPlayerIndex(gPCData[row].owner) < 0; }

bool WaitEnds() { return gQuitGame || gNetState.sessionEnded || !gNetState.running; }

}  // namespace

void SaveGame_SetGatherFrame(bool (*frame)(int row)) { sGatherFrame = frame; }

bool SaveGame_GatherFullPCs(int savingRow, bool (*frame)(int row)) {
    if (Net_IsJoiner()) return false;  // only the host gathers, and saves
    if (!frame) frame = sGatherFrame ? sGatherFrame : WorldFrame;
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
    // The frames of the wait are the other machines' to decide: a replayed game plays none of
    // its input into them, and goes on after the gather from where it stood.
    plat::ReplayPeerWait waiting;
    // A player silent past the session's limit while its hero is awaited leaves the session.
    HeldWait held;
    const auto holds = [&asked](int slot) {
        for (int row = 0; row < kPartySize; ++row)
            if (Awaited(asked, row) && gPCData[row].owner == gNetPlayerTable.playerId[slot]) return true;
        return false;
    };
    for (;;) {
        bool waiting = false;
        for (int row = 0; row < kPartySize; ++row) {
            // An owner's answer the host refused leaves the save without that hero.
            if (asked[row] && gPCFullReceived[row] == kPCFullRefused) return false;
            if (!Awaited(asked, row)) continue;
            // A save without a hero that was in the world when it began would not be the game
            // the player saved.
            if (Gone(row)) return false;
            waiting = true;
        }
        if (!waiting) return true;
        if (WaitEnds()) return false;
        if (frame(savingRow)) return false;
        held.Pass(holds);
    }
}
