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
// Flags of the fall-damage message.
constexpr int FALLDAM_HEAVY = 0x1;       // damage mode -3 (heavy, no blood); else -1
constexpr int FALLDAM_STUN = 0x2;        // stun for `timeMs` when the body timer is shorter
constexpr int FALLDAM_REACT = 0x4;       // the push of a blow from `position`
constexpr int FALLDAM_HURT_SOUND = 0x8;  // a hurt sound picked for the amount
constexpr int FALLDAM_NO_DAMAGE = 0x10;  // no damage is dealt
// To the host: damage of a fall or a trap to a row in use, without attacker, by the FALLDAM_
// flags. The host or a single player applies it at once.
void NetMsg_FALLDAM(int row, int amount, int flags, int timeMs, const float* position);
