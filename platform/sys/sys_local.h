// Internals shared by the files of the system layer.
#pragma once

#include <cstdint>

union SDL_Event;

namespace plat {

// Delivers the replay events of pump pass `pass` in file order.
void Replay_Deliver(uint32_t pass);
// Lets the input layer see every SDL event the pump takes (no-op until it installs a hook).
void Input_OnSdlEvent(const SDL_Event* event);
using SdlEventHook = void (*)(const SDL_Event* event);
void Input_SetSdlEventHook(SdlEventHook hook);
// Tells the input layer that the window is about to close (no-op until it installs a hook).
void Input_OnWindowClosing();
using WindowClosingHook = void (*)();
void Input_SetWindowClosingHook(WindowClosingHook hook);

struct Message;
// Posts a timer message for each pump timer that is due and has no tick waiting (the
// pump's pass calls it), and runs the procedure of a timer message taken from the queue.
void PumpTimer_PostDue();
void PumpTimer_Dispatch(const Message& message);

}  // namespace plat
