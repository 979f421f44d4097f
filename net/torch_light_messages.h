// The torch light of each hero: four words per party row, kept with the party's state. No
// machine sends the message that sets them; game code hands it to the dispatcher itself.
#pragma once

#include <cstdint>

constexpr int32_t kMsgTorchLightSize = 24;
constexpr int kTorchLightWords = 4;

// The torch-light words of party rows 0..7 (words 1..4 of a row at 0..3).
extern int32_t gPCTorchLight[8][kTorchLightWords];

// In the world: the four words of the party row the parameter names (a received message only
// from the hero's owner or the host).
void ProcMsg_TORCHLIGHT(const uint8_t* msg);
