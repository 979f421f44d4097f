// The event interpreter: runs the event code of a trigger from a code offset with an
// activator and the trigger's parameter block.
//
// Instruction: uint16 command word (bits 0-14 the command 1..113, bit 15 waiting), int16
// operand count n, int16 operand words[n] (word k selects P[k] of the parameter block), and
// an int32 target after jump commands or resume offset after waiting commands.
//
// The code is data: every fetch stays inside the loaded code, every operand word must select
// P[0..31], and every table index an operand names is checked. A run that meets a bad offset,
// operand or index stops with one line in the debug log; an unknown command is fatal.
#pragma once

#include <cstdint>

constexpr int kEventCommands = 113;
constexpr uint16_t kEventWaitFlag = 0x8000;
constexpr int kEventMaxNesting = 32;  // runs nested through command 55 (or switch uses)
// Instructions one outermost run may execute, nested runs included; real code waits or ends
// long before (a loop that waits ends the run).
constexpr int32_t kEventMaxSteps = 100000;

enum EventCmd : int {
    EVC_END = 1,
    EVC_RETURN = 2,
    EVC_JUMP = 3,
    EVC_OPEN = 5,
    EVC_CLOSE = 6,
    EVC_WAIT = 7,
    EVC_RUNTRIGGER = 55,
    EVC_OPENPAIR = 35,
    EVC_CLOSEPAIR = 36,
    EVC_STEPMOVE = 47,
    EVC_MOONBRIDGE = 94,
    EVC_CYCLE = 105,
};

// Operand words each command reads (the interpreter reads exactly this many).
int EventCmd_OperandCount(int cmd);
bool EventCmd_IsJump(int cmd);
bool EventCmd_IsWaiting(int cmd);
// True for the entity moves among the waiting commands (all but the timed wait).
bool EventCmd_IsMove(int cmd);

// Runs code from `offset` until an end command, a waiting command handed to the queue or a
// stop. `activator` is the creature row that caused the event or -1.
void RunEventCode(int32_t offset, int32_t activator, int32_t* params);
// Loads the sounds every trigger's code will play (walks each trigger's code to command 1).
void Scene_PreloadEventSounds();

// Number of runs that stopped on bad code or a bad operand since start-up (for tests).
extern int32_t gEventStops;
