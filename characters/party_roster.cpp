#include "characters/party_roster.h"

#include "characters/pc_stats.h"
#include "net/net_state.h"

int32_t gPartyCount = 0;
int32_t gPartyList[kMaxPartyRows];
int32_t gPartyRosterSlot[kMaxPartyRows];
int32_t gPartyMemberWords[kMaxPartyRows][2];
int32_t gPartyWords[2];
int32_t gCharCreateInProgress = 1;
int32_t gNewGameFlag = 0;

// Until character creation exists, the screen makes one ready hero and keeps it in roster
// slot 0, as accepting a new hero does: its default hero (the first race and sex choice,
// class 1) as a finished creation leaves it, with the class's starting kit. The creation
// screen replaces this.
int CharCreate_Run(int mode, int flags) {
    PCRecord& hero = gPendingHeroes[0];
    PC_InitNewHero(&hero, "Hero", 0, 0, 1);
    hero.maxHitPoints = hero.hitPoints = static_cast<int16_t>(PC_CalcMaxHealth(hero));
    hero.maxMana = hero.mana = static_cast<int16_t>(PC_CalcMaxMana(hero));
    PC_GiveFullKit(&hero);
    hero.rosterSlot = 0;
    hero.owner = gNetState.localPlayerId;
    return Roster_WriteHero(0, hero, ROSTER_FREE) == 0 ? 0 : -1;
}

