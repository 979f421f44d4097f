// Feeding the input layer from tests, as the replay would.
#pragma once

#include "platform/input/input.h"
#include "shell/input_devices.h"

namespace vxtest {

inline void FeedInput(plat::ReplayKind kind, int a, int b = 0) {
    plat::ReplayEvent e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    plat::Input_Feed(e);
}
inline void FeedKey(int code, bool down) { FeedInput(plat::ReplayKind::Key, code, down); }
inline void FeedButton(int n, bool down) { FeedInput(plat::ReplayKind::Button, n, down); }

// Opens the input object with the keyboard and the mouse, as the start-up does.
inline bool StartInputDevices() { return DI_Init() && DI_InitKeyboard() && DI_InitMouse(); }

}  // namespace vxtest
