// The per-frame NPC update and the pump of the NPC message queue.
#pragma once

#include <cstdint>

#include "script/npc_msgq.h"

constexpr int32_t kNPCRandomBitMs = 10000;  // a random script bit of every active NPC clears this often
extern int32_t gNPCRandomBitClock;

// Every frame on every machine: the NPC timers; where scripts run, each active NPC's queues,
// leave list and exit mode.
void NPC_UpdateAll();
