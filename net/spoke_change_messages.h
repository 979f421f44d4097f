// The change of spoke in a network game and the load position of a loaded network game.
//
// A change of spoke walks every machine through the segment-load states of the player table
// (gNetPlayerTable.segmentLoad): 1 the host is about to unload (each joiner answers 1 and stops
// drawing), 2 the host has loaded the new spoke (the message carries its number and load
// position; each joiner changes spoke itself and answers 3 once it has loaded), 0 everyone
// runs again. The waits themselves are the stay's (shell/stay.cpp); these messages only move
// the states.
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgSegLoadSize = 32;
constexpr int32_t kMsgMpLoadPosSize = 8;
constexpr int32_t kMsgMpLoadPosAckSize = 28;

// Segment-load states (NetPlayerTable::segmentLoad).
constexpr int32_t SEGLOAD_RUNNING = 0;  // the spoke is loaded and running
constexpr int32_t SEGLOAD_READY = 1;    // the host is changing spoke; ready to unload
constexpr int32_t SEGLOAD_KNOWN = 2;    // the new spoke is known
constexpr int32_t SEGLOAD_LOADED = 3;   // the player has loaded the new spoke

// Reports segment-load state `state` with the spoke number, the use-load-position flag and
// the load position `position` (3 floats; null sends zeros). Nothing with fewer than 2
// players. A joiner stores the state as its own and tells the host; the host tells every
// joiner, and for state 0 first clears every player's state.
void NetMsg_SEGLOAD(int state, int spoke, int useLoadPosition, const float* position);
// Host: stores the sender's state. Joiner (from the host only): stores the state as its own;
// state 1 also clears its party-synced byte and answers 1; state 2 requests the change to the
// carried spoke at the carried load position, which the world loop then carries out.
void ProcMsg_SEGLOAD(const uint8_t* msg);

// Asks the host where the loaded network game stands (a request: the host and a single
// player answer themselves at once). The answer sets gLoadPositionAnswer.
void NetMsg_MPLOADPOS();
// Host: logs the answer and sends the current spoke, its entry point and the load position
// to the asking joiner; its own request takes the answer at once.
void ProcMsg_MPLOADPOS(const uint8_t* msg);
// Joiner (from the host only): takes spoke, entry point, the use-load-position flag and the
// load position as the current and the requested ones. The host only logs it.
void ProcMsg_MPLOADPOSACK(const uint8_t* msg);
