// Scripted props and puzzles the event code starts: moonbridge spawn events and the chessman
// puzzle. Least form until the scene work builds them: calls are noted; the moonbridge start
// steps over its 19 operand words.
#pragma once

#include <cstdint>

// Reads the 19 operand words that follow `offset` and returns the offset behind them.
int32_t Moonbridge_Start(int32_t offset, int32_t* params);
void Moonbridges_Reset();
void Chessman_Setup(int tagA, int tagB, int tagC, int tagD);
void Chessman_Move(int tag, int piece);
