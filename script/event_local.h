// Internal to the event interpreter: the decoded instruction a command body works on, and
// the checked look-ups the bodies share.
#pragma once

#include <cstdint>

#include "script/event_code.h"

struct GOBJ;

constexpr int kEventMaxOperands = 19;

// One decoded instruction. Operand words are already checked to select P[0..31].
struct EventCtx {
    int cmd;
    int32_t instr;      // offset of the instruction
    int32_t next;       // offset behind its operands (and target)
    int32_t target;     // jump target of jump commands
    int16_t w[kEventMaxOperands];  // operand words
    int32_t v[kEventMaxOperands];  // the parameters they select
    int32_t* P;         // the parameter block
    int32_t activator;
};

enum class EventFlow { Next, Jump, Goto, Return, Stop };

// Logs one line naming the instruction and the reason, and stops the run.
EventFlow Event_Stop(EventCtx& c, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Command bodies, by family. Each returns false for a command it does not run.
bool EventCmd_RunControl(EventCtx& c, EventFlow* flow);
bool EventCmd_RunWorld(EventCtx& c, EventFlow* flow);

// Checked look-ups. On a bad index they log a stop into `flow` and return false.
bool Event_GetSwitch(EventCtx& c, int num, uint8_t* value, EventFlow* flow);
bool Event_SetSwitch(EventCtx& c, int num, uint8_t value, EventFlow* flow);
bool Event_CheckRecord(EventCtx& c, int index, int count, const char* what, EventFlow* flow);
// The point (x, y, z) made world coordinates: piece -1 world, 0..15 relative to that piece
// (not loaded: fatal `nullText`), anything else a stop.
bool Event_PiecePoint(EventCtx& c, int piece, int x, int y, int z, const char* nullText, float* out, EventFlow* flow);

bool Event_IsPC(int row);
bool Event_RowValid(int row);
bool Event_RowAlive(int row);
// The world object index behind a world tag, -1 when the tag names no existing object.
int Event_TagObject(int worldTag);
// The creature row behind a world tag, -1 when it names none.
int Event_TagRow(int worldTag);
// The world object in occupant slot `slot` of the current spoke, -1 when none.
int Event_SlotObject(int slot);
