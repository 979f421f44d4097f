/*
 * Defines the shared party state, zero at start except gCharCreateInProgress, which is 1.
 */
#include "characters/party_roster.h"

int32_t gPartyCount = 0;
int32_t gPartyList[kMaxPartyRows];
int32_t gPartyRosterSlot[kMaxPartyRows];
int32_t gPartyMemberWords[kMaxPartyRows][2];
int32_t gPartyWords[2];
int32_t gCharCreateInProgress = 1;
int32_t gNewGameFlag = 0;

