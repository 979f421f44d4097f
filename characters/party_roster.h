// The roster, the heroes picked for the next game, and the party list.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

constexpr int kMaxPartyRows = kPartySize;

constexpr int kRosterSlots = 15;

extern int32_t gPartyCount;
extern int32_t gPartyList[kMaxPartyRows];         // party rows in member order
extern int32_t gPartyRosterSlot[kMaxPartyRows];   // roster slot of each member
extern int32_t gPartyMemberWords[kMaxPartyRows][2];
extern int32_t gPartyWords[2];
extern int32_t gPickCount;                        // heroes picked for the next game
extern int32_t gPickRosterSlot[kMaxPartyRows];
extern int32_t gPickRow[kMaxPartyRows];
extern PCRecord gPickRecords[kMaxPartyRows];      // the picked heroes' records
extern int32_t gRosterStatus[kRosterSlots];
extern int32_t gCharCreateInProgress;
extern int32_t gNewGameFlag;
extern int32_t gRosterHeroPending;

int CharCreate_Run(int mode, int flags);
void Roster_ClearStatuses();
void Roster_LoadHero(int slot);
void Roster_ResetPick();
void Roster_StartupCheck();
