// The frame timer: an on/off value that the card layer switches around each frame.
#pragma once

#include <cstdint>

// 1 on success, 0 on failure.
int D3DTimer_Create();
// 1 on success.
int D3DTimer_Destroy();
// Posts a value (1 on, 0 off) and returns once it has been taken over.
void D3DTimer_SetActive(int32_t value);
// The value last taken over (0 with no timer).
int32_t D3DTimer_GetActive();
