// The game-message dispatcher: every received game message reaches its handler through
// ProcMsg_Dispatch, by the type the transport carried. Handlers keep the form
// ProcMsg_X(msg) and read the sender of the message being handled from ProcMsg_Sender().
#pragma once

#include <cstdint>

// A handler: reads the message in place, header first.
using ProcMsgHandler = void (*)(const uint8_t* msg);

// Clears host silence when the host sent it, then calls the handler of `type` with `msg` (types outside 1..244 and
// types without a handler are dropped). Handlers read the fields their type defines and check
// every index, count and value they use, but take the message's length as given: a received
// message reaches this call only after the gate has matched its size to its type. `sender` is the transport's stamped
// player id; it is what ProcMsg_Sender() returns while the handler runs. Runs on the game thread only.
void ProcMsg_Dispatch(int32_t sender, int32_t type, const uint8_t* msg);

// True when the handler table has an entry for `type` (false outside 0..244).
bool ProcMsg_HasHandler(int32_t type);

// Replaces the handler of `type` (0..244) and returns the previous one; for tests that install
// probes. Returns nullptr and changes nothing for a type outside the table.
ProcMsgHandler ProcMsg_SetHandlerForTest(int32_t type, ProcMsgHandler fn);

// The sender of the message being handled: the transport's id inside ProcMsg_Dispatch, the
// local player id when a sender calls its handler directly.
int32_t ProcMsg_Sender();

// Runs the handler of `type` on a message this machine built (a sender's local half): the
// sender is the local id and host silence is left alone. Nothing for a type without one.
void ProcMsg_RunLocal(int32_t type, const uint8_t* msg);
// True while the message being handled came from another machine (through ProcMsg_Dispatch).
bool ProcMsg_IsReceived();
// The type of the message being handled, 0 outside a handler.
int32_t ProcMsg_CurrentType();
