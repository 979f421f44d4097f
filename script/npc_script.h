// The NPC script interpreter: runs the current NPC's byte code (the registers of
// script/npc_registers.h) until it says a line, asks, waits or ends.
//
// Scripts are our data. A fault the script's own checks name ends the program with its
// fatal text; a fault they leave open (a jump outside the code, operands past its end, a
// text or keyword index outside its blob, a who operand naming no PC where one is needed,
// a runaway loop) stops that NPC's run with one line in the debug log.
#pragma once

#include <cstdint>

constexpr int kNPCScriptOpcodes = 124;   // statements 1..124
constexpr int kNPCTermKinds = 57;        // terms 0..56
constexpr int kNPCScriptMaxSteps = 100000;  // statements one run may execute
constexpr int kNPCMaxReplies = 16;
constexpr int kNPCMaxBranches = 32;

// Runs from gScriptIP with the current registers; returns when the code ends or waits.
// The record's pendingCount is 0 afterwards.
void RunNPCScript();
// Reads the operands of term `kind` at gScriptIP, advances it and returns the value.
int32_t EvalNPCTerm(int kind);
// No typed text, address 0, run.
void NPC_RunFromStart();
// The NPC's idle mode (`SETMODE`): flag 0x20 for -1; the body state for -1, 0, 8, 9, 17.
void NPC_SetMode(int row, int mode);
// The current NPC chooses its target by `kind` (-2 the talking PC's side, -1 the
// creature's own choice, 0 PCs, above 0 that monster number) within `radius`.
void NPC_SetTargetBy(int kind, float radius);

// Runs stopped with a logged line since start-up (tests read it).
extern int32_t gNPCScriptStops;
