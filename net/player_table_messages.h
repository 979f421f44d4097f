// The messages that keep the player table in step: the table, a player's location, ready
// flags, the start of the game, the two session options and session chat.
#pragma once

#include <cstdint>

// The two session options the host sets on the session page; received values are clamped to
// the options' ranges (player-versus-player 0..1, difficulty -1..1).
extern int32_t gPvpMode;
extern int32_t gGameDifficulty;

// Message sizes, header included.
constexpr int32_t kMsgIdSize = 1092;
constexpr int32_t kMsgPlocSize = 12;
constexpr int32_t kMsgStartGameSize = 12;
constexpr int32_t kMsgPlayerReadySize = 9;
constexpr int32_t kMsgAllPlayersReadySize = 12;
constexpr int32_t kMsgMultiOpsSize = 12;

void NetMsg_ID();                         // host broadcast of the table
void NetMsg_PLOC(int32_t location);       // this player's location, to 0 with at least 2 players
void NetMsg_PLAYER_READY(uint8_t ready);  // request
void NetMsg_ALL_PLAYERS_R(int32_t dest);  // host broadcast of the ready flags to dest
void NetMsg_STARTGAME(int32_t spoke, int32_t entry);
void NetMsg_MULTIOPS(int32_t dest, int32_t option1, int32_t option2);
// Shows the line here, then sends it to dest (0 = all); the text is cut to 891 characters.
void NetMsg_NETCHAT(int32_t speaker, int32_t dest, const char* text);

void ProcMsg_ID(const uint8_t* msg);
void ProcMsg_PLOC(const uint8_t* msg);
void ProcMsg_PLAYER_READY(const uint8_t* msg);
void ProcMsg_ALL_PLAYERS_R(const uint8_t* msg);
void ProcMsg_STARTGAME(const uint8_t* msg);
void ProcMsg_MULTIOPS(const uint8_t* msg);
void ProcMsg_NETCHAT(const uint8_t* msg);
