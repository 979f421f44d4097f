// The fight messages: the melee and power-attack requests with their answer, the experience
// award and the floating hit texts. A request reaches its host handler at once in single
// player and on the host; answers, awards and texts go to the hero's owner (handled at once
// when that is the local player).
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgFightSize = 36;
constexpr int32_t kMsgFightAckSize = 60;
constexpr int32_t kMsgPowerAttackSize = 44;
constexpr int32_t kMsgAwardExpSize = 36;
constexpr int32_t kMsgTargetSize = 16;
constexpr int32_t kMsgHitMsgHeadSize = 16;  // then the text with its NUL
constexpr int kHitTextChars = 255;

// Requests of party row `row`.
void NetMsg_FIGHT(int row, int target);
void NetMsg_POWERATTACK(int row, int target);
void ProcMsg_FIGHT(const uint8_t* msg);
void ProcMsg_POWERATTACK(const uint8_t* msg);
// The answer of a fight or power-attack request: the row's combat state.
void NetMsg_FIGHTACK(int row);
void ProcMsg_FIGHTACK(const uint8_t* msg);
// To player `playerId`: party row `row` now fights `target` (engaged flag `engaged`).
void NetMsg_TARGET(int32_t playerId, int row, int target, int engaged);
void ProcMsg_TARGET(const uint8_t* msg);
// The experience `amount` the hero of party row `row` has just been given.
void NetMsg_AWARDEXP(int row, int amount);
void ProcMsg_AWARDEXP(const uint8_t* msg);
// A floating text over `target` for the party member involved (the attacker when it is a
// party row, else the target); colour -1 picks the font by the row.
void NetMsg_HITMSG(int attacker, int target, int colour, const char* text);
void ProcMsg_HITMSG(const uint8_t* msg);
