// Internal state shared by the scene loader, the event interpreter and the waiting-command
// queue.
#pragma once

#include <cstdint>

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
