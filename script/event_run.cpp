// The event interpreter's loop: fetching and checking instructions, decoding operands, and
// the checked look-ups the command bodies share; the sound preload walk.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "script/event_local.h"
#include "script/event_queue.h"
#include "script/scene.h"
#include "script/scene_local.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/spoke_state.h"
#include "characters/party_roster.h"
#include "shell/frame_clock.h"
#include "shell/sound_table.h"
#include "world/bsp.h"

// Goes up by one in LogStop, so a run abandoned for too many instructions counts once even when
// several nested runs unwind with it.
int32_t gEventStops;

namespace {

// Operand words each command reads, by command number.
constexpr int8_t kOperandCount[kEventCommands + 1] = {
    -1,                                //
    0,  0,  0,  1,  4,  4,  1,  2,  1,  2,  // 1-10
    1,  1,  1,  1,  1,  1,  1,  5,  0,  0,  // 11-20
    0,  0,  3,  0,  1,  0,  9,  2,  0,  1,  // 21-30
    0,  0,  3,  3,  5,  5,  4,  5,  6,  6,  // 31-40
    4,  8,  1,  1,  2,  1,  7,  1,  1,  1,  // 41-50
    2,  8,  1,  9,  1,  2,  3,  7,  5,  3,  // 51-60
    2,  2,  2,  2,  2,  5,  1,  1,  3,  3,  // 61-70
    2,  8,  6,  4,  9,  10, 3,  10, 1,  2,  // 71-80
    1,  5,  3,  1,  1,  6,  0,  2,  4,  5,  // 81-90
    8,  1,  2,  19, 3,  8,  5,  3,  4,  4,  // 91-100
    6,  9,  7,  3,  5,  2,  3,  7,  2,  2,  // 101-110
    5,  1,  2,                         // 111-113
};

// Event runs now on the stack. Zero on entry to RunEventCode marks the outermost run, which is the
// one that clears the step count and the overrun flag.
int s_depth;
// Instructions run since the outermost run began (nested runs included), and whether that run
// has passed the limit: every nested run then returns at its next instruction.
int32_t s_steps;
bool s_overrun;

// `cmd` is 0 when the run stops before a command number has been decoded.
void LogStop(int32_t at, int cmd, const char* reason) {
    ++gEventStops;
    DebugLog("EVENT CODE STOPPED: offset %d command %d: %s", at, cmd, reason);
}

// Runs instructions from `pc` until a body returns Return or Stop, or a check fails. Each pass
// checks the range before it reads, decodes everything into a fresh context, then lets the body
// choose the next offset. Only this run ends on return; a caller further out keeps going unless
// s_overrun is set.
void RunLoop(int32_t pc, int32_t activator, int32_t* params) {
    for (;;) {
        if (s_overrun) return;
        // Every instruction counts, so event code that jumps back to itself forever still ends
        // here. Only the run that crosses the limit logs; the outer ones leave through the test
        // above.
        if (++s_steps > kEventMaxSteps) {
            s_overrun = true;
            char reason[96];
            std::snprintf(reason, sizeof reason, "more than %d instructions in one run", kEventMaxSteps);
            LogStop(pc, 0, reason);
            return;
        }
        // The four bytes cover the command word and the two bytes after it, since operand words
        // begin at pc + 4.
        if (!EventCode_InRange(pc, 4)) {
            char reason[96];
            std::snprintf(reason, sizeof reason, "offset outside the code (%d bytes)", gEventCodeSize);
            LogStop(pc, 0, reason);
            return;
        }
        EventCtx c{};
        c.instr = pc;
        // The top bit of the word is not part of the command number: 0x8004 and 0x0004 both decode
        // as command 4.
        c.cmd = EventCode_U16(pc) & 0x7FFF;
        // Must come before the kOperandCount look-up, whose entry 0 is -1 and whose last index is
        // kEventCommands. Unlike the other checks this one is fatal, not a logged stop.
        if (c.cmd < 1 || c.cmd > kEventCommands) {
            char text[64];
            std::snprintf(text, sizeof text, "ZORN4: EVENT CMD ERROR (%d)", c.cmd);
            FatalError(text);
        }
        int n = kOperandCount[c.cmd];
        // Jumps and waiting commands carry one more int32 behind their operand words: the jump
        // target, or the resume offset of the queued command.
        int tail = (EventCmd_IsJump(c.cmd) || EventCmd_IsWaiting(c.cmd)) ? 4 : 0;
        // Command 4 at offset 100 has one operand and a target: the operand is at 104, the target
        // at 106 and the next instruction at 110, so six bytes from 104 must exist.
        if (!EventCode_InRange(pc + 4, 2 * n + tail)) {
            LogStop(pc, c.cmd, "operands run past the end of the code");
            return;
        }
        for (int i = 0; i < n; ++i) {
            c.w[i] = static_cast<int16_t>(EventCode_U16(pc + 4 + 2 * i));
            // An operand word is an index into the parameter block, not a value. The cast makes
            // 0xFFFF come out as -1, so both ends need testing before `params` is read.
            if (c.w[i] < 0 || c.w[i] >= kEventParams) {
                char reason[80];
                std::snprintf(reason, sizeof reason, "operand word %d selects no parameter", c.w[i]);
                LogStop(pc, c.cmd, reason);
                return;
            }
            // The body gets both the index and the value read through it. The value is a copy
            // taken before the body runs, so a later write to the block does not change `v`.
            c.v[i] = params[c.w[i]];
        }
        c.next = pc + 4 + 2 * n + tail;
        // Only jumps get a target here. For a waiting command the same int32 is skipped by `next`
        // and read when its queue entry completes.
        if (tail && EventCmd_IsJump(c.cmd)) c.target = EventCode_I32(pc + 4 + 2 * n);
        c.P = params;
        c.activator = activator;

        EventFlow flow = EventFlow::Next;
        // The control commands are offered the instruction first; the world commands see it only
        // when RunControl returns false.
        if (!EventCmd_RunControl(c, &flow)) EventCmd_RunWorld(c, &flow);
        switch (flow) {
            case EventFlow::Next: pc = c.next; break;
            case EventFlow::Jump: pc = c.target; break;
            case EventFlow::Goto: pc = c.next; break;  // the body has set `next`
            case EventFlow::Return:
            case EventFlow::Stop: return;
        }
    }
}

}  // namespace

int EventCmd_OperandCount(int cmd) { return cmd >= 1 && cmd <= kEventCommands ? kOperandCount[cmd] : -1; }

// This list decides the instruction length as well as the flow. A jump missing from it would have
// its target bytes decoded as the next instruction.
bool EventCmd_IsJump(int cmd) {
    switch (cmd) {
        case 3: case 4: case 30: case 43: case 44: case 50: case 51: case 60: case 67: case 81: case 85: case 106:
            return true;
        default: return false;
    }
}

bool EventCmd_IsWaiting(int cmd) { return cmd == EVC_WAIT || EventCmd_IsMove(cmd); }

// These commands are also waiting commands, so a number added here gains the four-byte tail in
// RunLoop.
bool EventCmd_IsMove(int cmd) {
    return cmd == EVC_OPEN || cmd == EVC_CLOSE || cmd == EVC_OPENPAIR || cmd == EVC_CLOSEPAIR || cmd == EVC_STEPMOVE ||
           cmd == EVC_CYCLE;
}

// Without a parameter block nothing runs. Command bodies may call this again from inside a run,
// and the nested run finishes before the calling body goes on.
void RunEventCode(int32_t offset, int32_t activator, int32_t* params) {
    if (!params) return;
    if (s_depth >= kEventMaxNesting) {
        LogStop(offset, 0, "event runs nested too deep");
        return;
    }
    // Nested runs share the budget of the outermost one; clearing it at each level would let runs
    // that start each other escape the limit.
    if (s_depth == 0) {
        s_steps = 0;
        s_overrun = false;
    }
    ++s_depth;
    RunLoop(offset, activator, params);
    --s_depth;
}

// Formats and logs the reason, cut to 199 characters, and returns Stop so that a body can return
// the result directly.
EventFlow Event_Stop(EventCtx& c, const char* format, ...) {
    char reason[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    LogStop(c.instr, c.cmd, reason);
    return EventFlow::Stop;
}

// Shares a contract with the checks below: true leaves `flow` untouched, false has already logged
// and set it to Stop, so the caller only has to leave.
bool Event_GetSwitch(EventCtx& c, int num, uint8_t* value, EventFlow* flow) {
    if (SwitchState_Get(num, value)) return true;
    *flow = Event_Stop(c, "switch number %d outside the spoke's switches", num);
    return false;
}

bool Event_SetSwitch(EventCtx& c, int num, uint8_t value, EventFlow* flow) {
    if (SwitchState_Set(num, value)) return true;
    *flow = Event_Stop(c, "switch number %d outside the spoke's switches", num);
    return false;
}

// Record numbers start at 1, so index 0 is refused, and a count of 0 refuses every index.
bool Event_CheckRecord(EventCtx& c, int index, int count, const char* what, EventFlow* flow) {
    if (index >= 1 && index <= count) return true;
    *flow = Event_Stop(c, "%s %d outside 1..%d", what, index, count);
    return false;
}

// Coordinates are relative to a map piece, or absolute when `piece` is -1. With a piece origin of
// (1000, 0, 500), the point (10, 20, 30) becomes (1010, 20, 530). `out` is written before the
// piece is checked, so it must not be used after a false return.
bool Event_PiecePoint(EventCtx& c, int piece, int x, int y, int z, const char* nullText, float* out, EventFlow* flow) {
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
    if (piece == -1) return true;
    if (piece < 0 || piece >= MAX_BSP_PIECES) {
        *flow = Event_Stop(c, "BSP piece %d out of range", piece);
        return false;
    }
    const BSPMap* map = BSPMapTable[piece].map;
    if (!map) FatalError(nullText);
    for (int k = 0; k < 3; ++k) out[k] += map->origin[k];
    return true;
}

bool Event_IsPC(int row) { return row >= 0 && row < kPartyRows; }
bool Event_RowValid(int row) { return Monster_RowInTable(row); }
bool Event_RowAlive(int row) {
    return Monster_RowInTable(row) && Monster[row].inUse && Monster[row].lifeState == LIFE_ACTIVE;
}

// The low 16 bits of the entry are the object index. The mask rules out negatives, so only the
// upper bound and the object's presence need testing.
int Event_TagObject(int worldTag) {
    int32_t entry = WorldTag_Lookup(worldTag);
    if (!entry) return -1;
    int index = entry & 0xFFFF;
    if (index >= MAX_WORLDOBJECTS || !gTerrObj[index]) return -1;
    return index;
}

// An unknown tag looks up as 0, which also fails the monster bit test and gives -1.
int Event_TagRow(int worldTag) {
    int32_t entry = WorldTag_Lookup(worldTag);
    if (!(entry & OBJTAG_MONSTER)) return -1;
    int row = entry & 0xFFFF;
    return Monster_RowInTable(row) ? row : -1;
}

// Both table indices are checked before the look-up, and the stored object index before gTerrObj
// is read, so an empty or stale slot gives -1.
int Event_SlotObject(int slot) {
    if (gSpokeNumber < 0 || gSpokeNumber >= kSceneSpokes || slot < 0 || slot >= kOccupantSlots) return -1;
    int index = gOccupiedSlot[gSpokeNumber][slot];
    if (index < 0 || index >= MAX_WORLDOBJECTS || !gTerrObj[index]) return -1;
    return index;
}

// Triggers are numbered from 1. Each walk uses that trigger's own parameter block because operands
// select parameters, so the same code can name different sounds for different triggers.
void Scene_PreloadEventSounds() {
    if (!EVENTCODE) return;
    for (int t = 1; t <= gNumTriggers; ++t) {
        EventCode_Walk(gTrigRec[t].codeOffset, gTrigRec[t].params, [](const EventWalkStep& s) {
            // Position of the sound kind among the operands, which differs by command; -1 means
            // the command has none.
            int kindOperand = -1;
            if (s.cmd == EVC_OPEN || s.cmd == EVC_CLOSE) kindOperand = 3;
            if (s.cmd == EVC_OPENPAIR || s.cmd == EVC_CLOSEPAIR || s.cmd == EVC_CYCLE) kindOperand = 4;
            if (s.cmd == EVC_STEPMOVE) kindOperand = 6;
            if (kindOperand >= 0) EntitySound_Preload(s.Param(kindOperand));
            if (s.cmd == 68 || s.cmd == 113) SFX_LoadIndex(s.Param(0));
        });
    }
}
