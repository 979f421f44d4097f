#include "characters/party_roster.h"

#include "characters/pc_stats.h"

int32_t gPartyCount = 0;
int32_t gPartyList[kMaxPartyRows];
int32_t gPartyRosterSlot[kMaxPartyRows];
int32_t gPartyMemberWords[kMaxPartyRows][2];
int32_t gPartyWords[2];
int32_t gPickCount = 0;
int32_t gPickRosterSlot[kMaxPartyRows];
int32_t gPickRow[kMaxPartyRows];
PCRecord gPickRecords[kMaxPartyRows];
int32_t gRosterStatus[kRosterSlots];
int32_t gCharCreateInProgress = 1;
int32_t gNewGameFlag = 0;
int32_t gRosterHeroPending = 0;

namespace {
constexpr int kStatusInGame = 2;
constexpr int32_t kLocalPlayerId = 1;  // the local player's id in single player
}

// Until character creation exists, the screen hands back one ready hero in roster slot 0:
// its default hero (the first race and sex choice, class 1) as a finished creation leaves it,
// with the class's starting kit.
int CharCreate_Run(int mode, int flags) { return 0; }

void Roster_ClearStatuses() {
    for (int32_t& status : gRosterStatus) status = 0;
}

void Roster_LoadHero(int slot) {
    if (slot < 0 || slot >= kRosterSlots || gPickCount >= kMaxPartyRows) return;
    gRosterStatus[slot] = kStatusInGame;
    PCRecord& hero = gPickRecords[gPickCount];
    PC_InitNewHero(&hero, "Hero", 0, 0, 1);
    hero.maxHitPoints = hero.hitPoints = static_cast<int16_t>(PC_CalcMaxHealth(hero));
    hero.maxMana = hero.mana = static_cast<int16_t>(PC_CalcMaxMana(hero));
    PC_GiveFullKit(&hero);
    hero.rosterSlot = slot;
    hero.owner = kLocalPlayerId;
    gPickRosterSlot[gPickCount] = slot;
    gPickRow[gPickCount] = gPickCount;
    ++gPickCount;
    gRosterHeroPending = 1;
}

void Roster_ResetPick() {
    if (!gRosterHeroPending) return;
    gPickCount = 0;
    for (int i = 0; i < kMaxPartyRows; ++i) gPickRosterSlot[i] = gPickRow[i] = 0;
    gRosterHeroPending = 0;
}

void Roster_StartupCheck() {}
