// A new game's first steps in the test process: the hero of the first roster slot becomes
// the party, and the party enters the first spoke as a stay begins.
#pragma once

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "script/npc_data.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/spoke.h"
#include "shell/spoke_tables.h"
#include "shell/stay.h"

namespace vxtest {

// The spell, item and statistics tables a ready hero and its checks need.
inline void HeroTables() {
    InitSpells();
    gNumItems = MakeITEMS();
    Stats_InitTables();
}

// A finished new hero of the first race and the class `heroClass` (the first by default) with
// its starting kit.
inline PCRecord ReadyHero(int heroClass = 1) {
    PCRecord hero;
    PC_InitNewHero(&hero, "Hero", 0, 0, heroClass);
    hero.maxHitPoints = hero.hitPoints = static_cast<int16_t>(PC_CalcMaxHealth(hero));
    hero.maxMana = hero.mana = static_cast<int16_t>(PC_CalcMaxMana(hero));
    PC_GiveFullKit(&hero);
    return hero;
}

// The ready hero kept in roster slot 0 as the creation screen leaves it.
inline void StoreNewHero() { Roster_WriteHero(0, ReadyHero(), ROSTER_FREE); }

// The party screen's hand-over: the hero of roster slot 0 becomes the party. The NPC files
// are read first, as the start-up reads them after the players: the spokes' NPCs need them.
inline void NewGameParty() {
    InitPlayers();
    NPC_InitLevel();
    Spoke_ResetNumbers();
    gGameState = GS_PLAY;
    gPendingCount = 0;
    StoreNewHero();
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
