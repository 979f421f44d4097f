// The idle service every waiting loop calls once per pass, the window message pump, and
// the recovery from a lost 3D device.
#pragma once

#include <cstdint>

// Empties the window's message queue, dispatching each message; the quit message sets
// gQuitGame and gExitStatus and is not dispatched. The ticks of the pump timers are among
// the messages: their procedures run here, on the game thread.
void PumpMessages();

// Frame clock, messages, music and network; holds the game still (while staying
// responsive) as long as a world transfer to a joining player is in progress.
void IdleService();

// Waits until the lost device can be reset, resets it with every device resource released
// and re-created around the reset, and restarts the model system.
void QRTZ_LostDevice_Reset();
void QRTZ_LostDevice_ReleaseResources();
void QRTZ_LostDevice_RestoreResources();

extern int32_t gSavedShadowIndices;
extern int32_t gSavedShadowVertices;
