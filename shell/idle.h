// The idle service and the window message pump.
#pragma once

// Empties the window's message queue, dispatching each message; the quit message sets
// gQuitGame and gExitStatus and is not dispatched.
void PumpMessages();
