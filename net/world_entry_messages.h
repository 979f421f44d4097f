// Heroes entering and leaving the world of a network game. A joiner that has loaded a spoke and
// received its world tells the host (NetMsg_PENTRY); the host places the joiner's heroes and
// sends their placement to everyone (NetMsg_ADDPARTY). A joiner leaving tells the host
// (NetMsg_PCEXIT); the host hands their quest items on and takes the heroes out of every world
// (NetMsg_DELPARTY). The initial sync gives a joiner the placement of the whole party
// (NetMsg_SRQPARTY). The joiner's world loop waits on gNetState.entryWait meanwhile.
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgPEntrySize = 8;
constexpr int32_t kMsgPExitSize = 8;
constexpr int32_t kMsgAddPartySize = 336;
constexpr int32_t kMsgDelPartySize = 16;
constexpr int32_t kMsgSrqPartySize = 336;
constexpr int32_t kPartyPlacementBytes = 40;  // one hero's placement in the two party messages

// Joiner of a network game: entry/exit pending, then tells the host its heroes enter.
void NetMsg_PENTRY();
// Joiner of a network game: logs, entry/exit pending, then tells the host its heroes leave.
void NetMsg_PCEXIT();
// Host broadcast: the placement of every party hero of `playerId` whose creature row is in use.
void NetMsg_ADDPARTY(int32_t playerId);
// Host broadcast: `playerId`'s heroes leave the world.
void NetMsg_DELPARTY(int32_t playerId);
// Host broadcast to `dest` during the initial sync: the placement of every party hero in use.
void NetMsg_SRQPARTY(int32_t dest);

// Host in the world, sender in the table: the sender's heroes get their creature rows and are
// placed around the spoke's entry point (a loading network save puts them where it saved
// them); then NetMsg_ADDPARTY for the sender.
void ProcMsg_PENTRY(const uint8_t* msg);
// Host: with the host outside the world it warns "ZORN4: ERROR - PCEXIT Controller Not In
// Spoke!" and removes nothing; otherwise the leaver's quest items and flags go to the host's
// controlled hero, and the leaver's heroes leave the world.
void ProcMsg_PCEXIT(const uint8_t* msg);
// From the host, once the local player's party is synced (ignored before): creates and
// places every present hero. The local player's own entry ends its wait.
void ProcMsg_ADDPARTY(const uint8_t* msg);
// From the host: removes the marked heroes (all of them for the local player, whose exit wait
// then ends) from the world.
void ProcMsg_DELPARTY(const uint8_t* msg);
// From the host: creates the heroes not in use yet (quietly), places every present one,
// recomputes the equipment of those that were there, and marks the local party synced.
void ProcMsg_SRQPARTY(const uint8_t* msg);

// Host, while in the world: `playerId`'s heroes leave the world: their full-record flags
// clear, every creature aiming at one of them loses its target, their creature rows are
// freed, and NetMsg_DELPARTY goes out.
void Multi_RemovePlayerPCFromWorld(int32_t playerId);
