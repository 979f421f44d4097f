// The roster module's own state: the open roster, held whole in memory between
// Roster_Open and Roster_Close (every write replaces the file on disk with it).
#pragma once

#include <cstdint>
#include <vector>

#include "characters/roster.h"

constexpr size_t kRosterMaxBytes = kRosterHeaderSize + static_cast<size_t>(kRosterSlots) * kPCRecordSize;

struct RosterOpenFile {
    bool open = false;
    std::vector<uint8_t> bytes;      // the file as read, then as changed by the writers
    bool usable[kRosterSlots] = {};  // the slot's offset is its own place and its record is whole
};
extern RosterOpenFile gRosterOpen;

// Reads an existing roster into gRosterOpen and decodes its list; false when the file is
// missing or cannot be read (nothing is created).
bool Roster_OpenExisting();
