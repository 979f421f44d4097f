// Game messages of hit reactions and statuses: the push of a party member owned by another
// player, the end of a block, a creature's afflictions, a status text to a hero's owner and
// the damage of a fall.
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgBlastPCSize = 24;
constexpr int32_t kMsgBlockEndSize = 24;
constexpr int32_t kMsgAffliSize = 84;
constexpr int32_t kMsgStatMsgHeadSize = 8;  // then the text with its NUL
constexpr int32_t kMsgFallDamSize = 32;
constexpr int32_t kStatusTextMax = 255;  // characters a status text carries

// To the PC's owner: the push of a hit (applied at once when the owner is this machine or no
// network game runs). Received: applied only to a hero of this machine.
void NetMsg_BLASTPC(int row, const float* direction, float force);
void ProcMsg_BLASTPC(const uint8_t* msg);
// To `playerId` when at least 2 players are present (never to this machine): the PC's block
// ended. The receiver takes the row's action state only while the row still blocks (body or
// action state 5); the host keeps its own body state. The controlled hero's movement keys
// come back.
void NetMsg_BLOCKEND(int32_t playerId, int row);
void ProcMsg_BLOCKEND(const uint8_t* msg);
// To every other player when at least 2 are present: the creature's sixteen statuses, its two
// animation speeds and its status word (the sender has already changed them).
void NetMsg_AFFLI(int row);
void ProcMsg_AFFLI(const uint8_t* msg);
// To the PC's owner: a status text, cut to its first 255 characters (shown at once when the
// owner is this machine or no network game runs).
void NetMsg_STATMSG(int row, const char* text);
void ProcMsg_STATMSG(const uint8_t* msg);
// Flags of the fall-damage message.
constexpr int FALLDAM_HEAVY = 0x1;       // damage mode -3 (heavy, no blood); else -1
constexpr int FALLDAM_STUN = 0x2;        // stun for `timeMs` when the body timer is shorter
constexpr int FALLDAM_REACT = 0x4;       // the push of a blow from `position`
constexpr int FALLDAM_HURT_SOUND = 0x8;  // a hurt sound picked for the amount
constexpr int FALLDAM_NO_DAMAGE = 0x10;  // no damage is dealt
// Request: damage of a fall or a trap to a row in use, without attacker, by the FALLDAM_
// flags. The host or a single player applies it at once; a joiner sends it to the host.
void NetMsg_FALLDAM(int row, int amount, int flags, int timeMs, const float* position);
void ProcMsg_FALLDAM(const uint8_t* msg);
