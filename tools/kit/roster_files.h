// "ROSTER.DAT", the hero roster: a 120-byte header (int32 record offsets of slots 0..14,
// 0 for an empty slot, then their int32 statuses) and each slot's 47,806-byte hero record
// at 120 + slot x 47,806. A roster is a test fixture only: the demo tree has none, and the
// game makes the player's own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

constexpr int kRosterFileSlots = 15;
constexpr int kRosterHeroBytes = 47806;

struct RosterSlot {
    std::vector<uint8_t> record;  // the stored hero record (cut or zero-padded to 47,806 bytes)
    int32_t status = 0;           // 0 free, 1 flagged for the roster screen, 2 taken by a game
};

// The whole file for the slots given (slot numbers 0..14); the file ends with the highest
// slot's record, and slots below it without a hero are zero bytes with offset 0.
std::vector<uint8_t> RosterFileBytes(const std::map<int, RosterSlot>& slots);

// The fallen hero's picture of the roster screen, "INTERFACE/FALLENHERO.BMP".
bool WriteRosterArt(const std::string& root, std::string* error);

}  // namespace kit
