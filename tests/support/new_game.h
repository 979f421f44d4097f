// A new game's first steps in the test process: the hero of the first roster slot becomes
// the party, and the party enters the first spoke as a stay begins.
#pragma once

#include "characters/party_roster.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/spoke_tables.h"
#include "shell/stay.h"

namespace vxtest {

// The party screen's hand-over: one hero from the pick.
inline void NewGameParty() {
    InitPlayers();
    Spoke_ResetNumbers();
    gGameState = GS_PLAY;
    gPickCount = 0;
    gRosterHeroPending = 0;
    Roster_LoadHero(0);
    Party_AddCreatedPCs();
}

// The stay's start: the first spoke loads and the hero stands at its entry, controlled.
inline void EnterFirstSpoke() {
    gNetState.location = 0;
    InitLevel();
    InitPCMonsterSlot(0);
    Party_PlaceMembers(1);
    gControlPC = 0;
}

}  // namespace vxtest
