// The object-use requests of a player character (inspect and smash) and their answer.
#pragma once

#include <cstdint>

// The trap a character faces after using a trapped object, waiting for the player's choice.
struct PCTrapPrompt {
    int32_t active;
    int32_t kind;   // the chosen trap kind
    int32_t level;  // the trap's level
    int32_t jam;    // the given-up flag (-1 once the character gave up)
    int32_t object;
};
extern PCTrapPrompt gPCTrapPrompt[8];

constexpr int32_t kMsgInspectSize = 12;
constexpr int32_t kMsgInspectAckSize = 36;

void ProcMsg_INSPECT(const uint8_t* msg);
void ProcMsg_SMASH(const uint8_t* msg);
// Serves the answers of both inspect and smash.
void ProcMsg_INSPECTACK(const uint8_t* msg);
