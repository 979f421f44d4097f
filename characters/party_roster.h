// The party list, and the creation screen's entry (the roster and the pending heroes are
// in characters/roster.h).
#pragma once

#include <cstdint>

#include "characters/char_create.h"
#include "characters/pc_record.h"
#include "characters/roster.h"

constexpr int kMaxPartyRows = kPartySize;

extern int32_t gPartyCount;
extern int32_t gPartyList[kMaxPartyRows];         // party rows in member order
extern int32_t gPartyRosterSlot[kMaxPartyRows];   // roster slot of each member
extern int32_t gPartyMemberWords[kMaxPartyRows][2];
extern int32_t gPartyWords[2];
extern int32_t gCharCreateInProgress;
extern int32_t gNewGameFlag;

