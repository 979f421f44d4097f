// Feeding the input layer from tests, as the replay would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/sys/sys.h"
#include "shell/entry.h"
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

// Replays `events` ("<passes from now>", "<event>" as a replay file's line has it, e.g.
// "button 0 down" or "text abc") from the next pass of the message pump on; an empty list
// drops what is left of an earlier one. Use through ASSERT_NO_FATAL_FAILURE.
inline void ReplayFromNow(const std::vector<std::pair<int, std::string>>& events) {
    const uint32_t now = plat::Pump_PassCount();
    {
        std::ofstream file("replay_from_now.txt");
        for (const auto& [pass, event] : events) file << now + static_cast<uint32_t>(pass) << " " << event << "\n";
    }
    setenv("VORNAK_INPUT_REPLAY", "replay_from_now.txt", 1);
    std::string error;
    const bool loaded = plat::Replay_Load(&error);
    unsetenv("VORNAK_INPUT_REPLAY");
    ASSERT_TRUE(loaded) << error;
}

// ReplayFromNow, with the typed text and the key presses also handed straight to the window
// procedure, as the message pump hands them over when a window runs (the tests run none).
inline void TypeFromNow(const std::vector<std::pair<int, std::string>>& events) {
    static bool sinkInstalled = false;
    if (!sinkInstalled) {
        plat::Replay_AddSink([](const plat::ReplayEvent& e) {
            if (e.kind == plat::ReplayKind::Text)
                for (unsigned char c : e.text) WndProc(0, plat::MSG_CHAR, c, 0);
            else if (e.kind == plat::ReplayKind::Key && e.b)
                WndProc(0, plat::MSG_KEYDOWN, static_cast<uintptr_t>(plat::MessageKey_FromKeyCode(e.a)), 0);
        });
        sinkInstalled = true;
    }
    ReplayFromNow(events);
}

}  // namespace vxtest
