// The frame timer: a periodic timer thread that only takes over an on/off value the game
// thread posts, so the game thread knows the timer has seen each change. Does nothing
// while the 3D renderer is not in use.
#pragma once

#include <cstdint>

// 1 on success; 0 when the timer cannot start or does not answer its check (then the
// failed flag is set and the game does not start).
int D3DTimer_Create();
// 1 when the callback answered a posted 0 within 5000 ms.
int D3DTimer_Verify();
// Posts `value` and waits until the callback has taken it over (at most one period).
void D3DTimer_SetActive(int value);
int D3DTimer_GetActive();
int D3DTimer_Destroy();
// 1 after a creation whose check failed.
int D3DTimer_Failed();
// The timer's callback (runs on the timer thread).
void D3DTimer_Callback(uint32_t id, uintptr_t user);
