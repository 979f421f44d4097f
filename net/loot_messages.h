// Looting a dead creature or container: the owner's request, the host's answer and the
// host's broadcast of the shrunken loot list. The host decides what is taken and hands the
// items over; every machine follows the host's list.
#pragma once

#include <cstdint>

constexpr int32_t kMsgReqLootSize = 16;
constexpr int32_t kMsgReqLootAckSize = 32;
constexpr int32_t kMsgLootStatusSize = 52;
constexpr int kLootPlaces = 10;  // item ids of a creature's loot list

// Party row `row` asks to take loot place `place` of creature `creature` (-1: every place);
// the row is busy until the answer. Sent to the host, handled at once in single player.
void NetMsg_REQLOOT(int row, int creature, int place);
// Host only: takes the places that hold items, rolls each item's magic and gives it to the
// character, broadcasts the list and answers the owner (also for a creature not in use).
void ProcMsg_REQLOOT(const uint8_t* msg);
// The owner's half: clears the taken places, restores the character's action state and ends
// its busy state.
void ProcMsg_REQLOOTACK(const uint8_t* msg);
// Host broadcast (at least 2 players) of creature `creature`'s loot count and ids.
void NetMsg_LOOTSTATUS(int creature);
// Stores the host's loot list for a creature in use.
void ProcMsg_LOOTSTATUS(const uint8_t* msg);
