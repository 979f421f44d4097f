// Internal to the NPC script interpreter: operand readers, the run's stop, the checked
// look-ups the statement bodies share.
#pragma once

#include <cstdint>

#include "script/npc_script.h"

struct MonsterData;
struct PCRecord;

enum class NPCFlow { Next, End };

// Operand words of each term (every term operand is a word).
extern const int8_t kNPCTermWords[kNPCTermKinds];

// Readers at gScriptIP. After a stop every reader returns 0 and reads nothing.
int NPCRead_B();
int NPCRead_W();
int NPCRead_A();  // a code address inside the code
int NPCRead_S();  // a StringBuff text index
int NPCRead_K();  // an rspBuff keyword index
int32_t NPCRead_V();
int32_t NPCRead_T();

// The fatal error of a script check, its text formatted.
[[noreturn]] void NPCScript_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs one line naming the NPC, the instruction and the reason, and stops the run.
void NPCScript_Stop(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool NPCScript_Stopped();
// Outside a run, forgets the last run's stop so that a term can be read on its own.
void NPCScript_BeginTerm();
// Offset of the running instruction.
int32_t NPCScript_Instr();
// Logs the warning and shows it without waiting.
void NPCScript_Warn(const char* text);
// A jump to `address`: stops when it lies outside the code.
void NPCScript_Jump(int address);
bool NPCScript_InCode(int address);

// An item id inside the item table, or a stop.
bool NPCScript_ItemChecked(int item);

// The texts of the current NPC (checked by the readers).
const char* NPCScript_Text(int index);

// Who operands. NPCWho_Row: -1 talking PC, -2 the NPC, -3 its target (-1 without one),
// else a creature row (outside the table: a stop, -1). NPCWho_PC: -1 the talking PC, a
// party row itself; anything else -1 (with a stop when `need` is set).
int NPCWho_Row(int who);
int NPCWho_PC(int who, bool need);
bool NPC_IsPC(int row);
bool NPC_RowInUse(int row);
bool NPC_PCActive(int pc);  // party row in use
bool NPC_PCAlive(int pc);   // in use and life state 0
int NPC_Target();           // the NPC's target row or -1
MonsterData& NPC_Self();
PCRecord& NPC_TalkRec();

// Bit checks of flag numbers: fatal with "*ERROR* Flag# %d Out Of Range" at 32 or more.
void NPCScript_CheckFlagBit(int bit);
// Sets or clears `bit` of the PC's PCNPCFlags[npc] and sends the register.
void NPC_SetPCFlag(int pc, int npc, int bit, int value);

// Statement bodies by theme: each returns false for an opcode it does not run. `o` holds
// the decoded operands of fixed-format statements.
bool NPCStmt_Talk(int op, const int32_t* o, NPCFlow* flow);
bool NPCStmt_Party(int op, const int32_t* o, NPCFlow* flow);
bool NPCStmt_World(int op, const int32_t* o, NPCFlow* flow);
// Statements whose operands are read by the body (ASK, ONREPLY, ONEXPR, ASKNOW).
NPCFlow NPCStmt_Ask(int kind);
void NPCStmt_OnReply();
void NPCStmt_OnExpr();
