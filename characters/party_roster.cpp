#include "characters/party_roster.h"

#include <cstdio>
#include <cstring>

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

// Until character creation exists, the screen hands back one ready hero in roster slot 0.
int CharCreate_Run(int mode, int flags) { return 0; }

void Roster_ClearStatuses() {
    for (int32_t& status : gRosterStatus) status = 0;
}

void Roster_LoadHero(int slot) {
    if (slot < 0 || slot >= kRosterSlots || gPickCount >= kMaxPartyRows) return;
    gRosterStatus[slot] = kStatusInGame;
    std::memset(&gPickRecords[gPickCount], 0, sizeof(PCRecord));
    gPickRecords[gPickCount].owner = kLocalPlayerId;
    std::snprintf(gPickRecords[gPickCount].name, sizeof gPickRecords[gPickCount].name, "%s", "Hero");
    gPickRecords[gPickCount].level = 1;  // every hero starts at level 1
    // The body follows race and sex.
    gPickRecords[gPickCount].modelKind = gPickRecords[gPickCount].modelKind2 =
        static_cast<int16_t>(PC_ModelKind(gPickRecords[gPickCount]));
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
void Mount_ResetAll() {}
void PCOrder_ResetAll() {}
