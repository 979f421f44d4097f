// The pending heroes: how a roster hero enters the next game.
#include "characters/roster_local.h"
#include "net/net_state.h"
#include "shell/game_loop.h"

PCRecord gPendingHeroes[kPendingHeroes];
int32_t gPendingRows[kPendingHeroes];
int32_t gPendingFlags[kPendingHeroes];
int32_t gPendingCount = 0;

// Loads a roster hero into pending entry 0 and records on disk that the slot is in game. If the
// hero cannot be read, no hero is pending and the status is left alone.
void Roster_LoadHero(int slot) {
    Roster_Open();
    bool loaded = false;
    if (Roster_ReadHeroAt(slot, &gPendingHeroes[0]) == 0) {
        // The status must be set and written before Roster_Close, which discards the open bytes.
        gRosterHeader.status[slot] = ROSTER_IN_GAME;
        Roster_WriteHeader();
        loaded = true;
    }
    Roster_Close();
    if (!loaded) {
        gPendingCount = 0;
        return;
    }
    PCRecord& hero = gPendingHeroes[0];
    gPendingRows[0] = 0;
    hero.banner = 0;
    gPendingCount = 1;
    gPendingFlags[0] = 1;
    hero.owner = gNetState.localPlayerId;
    gScreenPartyRow = 0;
}

// Clears the rows and flags only when a hero is pending; the hero records themselves stay in
// place. The result is 0 either way.
int Roster_ResetPick() {
    if (gPendingCount > 0) {
        for (int i = 0; i < kPendingHeroes; ++i) gPendingRows[i] = gPendingFlags[i] = 0;
        gPendingCount = 0;
    }
    return 0;
}
