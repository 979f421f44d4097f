// The PC action state (Z4sys_pcaop, not guaranteed): each frame a joiner tells the host where
// the hero it steers stands and what it does. kPCActionStateSize bytes on foot,
// kPCActionStateRiddenSize when riding:
//   0  int32 type               4  int16 party row         6  int16 ridden mount row, -1 on foot
//   8  float x 3 position       20 float x 3 angles        32 float x 3 movement since the last send
//      (these three, and the two flag words, of the mount when riding)
//   44 float swim pitch         48 uint16 frame flag word  50 uint16 body-object motion state
//   52 float x 3 model position offset                     64 float x 3 model angle offset
//   76 int16 x 4 body, action, movement and action sub-state, then 8 unused bytes
//   92 (riding) int16 x 4 the mount's four state words, then 8 unused bytes
#pragma once

#include <cstdint>

constexpr int32_t kPCActionStateSize = 92;
constexpr int32_t kPCActionStateRiddenSize = 108;

// A joiner of a session of at least 2 players sends the state of party row `row` to the host
// (the movement then starts again from 0). A riding hero first shows the warning
// "NetMsg_PCAOP: PC is MOUNTED!".
void NetMsg_PCAOP(int row);

// The host in the world takes a hero's state only from the hero's owner, while the owner's
// spoke runs and no terrain-block transfer holds the session: swim pitch and model offsets,
// then position, angles and flag words of the hero (or of the mount it rides, which must be
// the mount the host knows it rides). The body pushes the props and items in its way (they are
// streamed), then stands where the owner put it; the state words follow.
void ProcMsg_PCAOP(const uint8_t* msg);
