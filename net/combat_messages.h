// Game messages of hit reactions and statuses: the push of a party member owned by another
// player, the end of a block, a creature's afflictions, a status text to a hero's owner and
// the damage of a fall.
// Least forms until the multiplayer work sends them: each send is noted and its local half
// runs at once by its pattern.
#pragma once

#include <cstdint>

// To the PC's owner: the push of a hit (applied here when the owner is this machine).
void NetMsg_BLASTPC(int row, const float* direction, float force);
// To `playerId`: the PC's block ended.
void NetMsg_BLOCKEND(int32_t playerId, int row);
// Host broadcast of the creature's sixteen statuses and three state values.
void NetMsg_AFFLI(int row);
// To the PC's owner: a status text of at most 255 characters (shown here when the owner is
// this machine or no network game runs).
void NetMsg_STATMSG(int row, const char* text);
// To the host: falling damage of a row in use (flag 1: `amount` without attacker) and a stun
// (flag 2: held for `timeMs` when its body timer is shorter). The host or a single player
// applies it at once. `position` is carried along and not used.
void NetMsg_FALLDAM(int row, int amount, int flags, int timeMs, const float* position);
