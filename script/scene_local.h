// Internal state shared by the scene loader, the event interpreter and the waiting-command
// queue.
#pragma once

#include <cstdint>

#include "script/event_code.h"
#include "script/scene.h"

// Writes the load-time fatal text "ZORN4: <what> On <path>" and ends the program.
[[noreturn]] void Scene_FatalFile(const char* what, const char* path);

// The trigger that owns a parameter block, 0 when the block is no trigger's.
int Scene_TriggerOfParams(const int32_t* params);

// Checked reads of the loaded event code: `bytes` bytes at `at` lie inside it.
inline bool EventCode_InRange(int32_t at, int32_t bytes) {
    return EVENTCODE && at >= 0 && bytes >= 0 && at <= gEventCodeSize - bytes;
}
// Unchecked little-endian reads; callers test EventCode_InRange first.
inline uint16_t EventCode_U16(int32_t at) { return static_cast<uint16_t>(EVENTCODE[at] | (EVENTCODE[at + 1] << 8)); }
inline int32_t EventCode_I32(int32_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(EventCode_U16(at)) |
                                (static_cast<uint32_t>(EventCode_U16(at + 2)) << 16));
}

// One instruction as the code walkers see it.
struct EventWalkStep {
    int cmd;
    int32_t operandsAt;  // offset of its operand words
    int n;               // operand words it carries
    const int32_t* P;    // the trigger's parameter block
    // The parameter operand k selects; 0 when the instruction carries no operand k or the
    // word selects no parameter.
    int32_t Param(int k) const {
        if (k >= n) return 0;
        const int w = static_cast<int16_t>(EventCode_U16(operandsAt + 2 * k));
        return (w >= 0 && w < kEventParams) ? P[w] : 0;
    }
};

// Walks code from `pc` to its end command (or the end of the code) by the walkers' length
// rule: 4 + 2n bytes, 4 more for a waiting command and 4 more for a jump; calls f(step) for
// every other instruction whose operand words lie in the code.
template <typename F>
void EventCode_Walk(int32_t pc, const int32_t* P, F&& f) {
    while (EventCode_InRange(pc, 4)) {
        const uint16_t word = EventCode_U16(pc);
        const int cmd = word & 0x7FFF;
        const int n = static_cast<int16_t>(EventCode_U16(pc + 2));
        if (cmd == EVC_END || n < 0 || !EventCode_InRange(pc + 4, 2 * n)) return;
        f(EventWalkStep{cmd, pc + 4, n, P});
        pc += 4 + 2 * n + ((word & kEventWaitFlag) ? 4 : 0) + (EventCmd_IsJump(cmd) ? 4 : 0);
    }
}
