// Key bindings and console commands.
#pragma once

#include <cstdint>

constexpr int kPageHotkeys = 6;
// The one-character hotkeys of the six page commands, as written to "default.kbd".
extern char gPageHotkeys[kPageHotkeys];

void InitBindings();
// Runs one console command line (for example "exec default.kbd").
void ConLex_Process(const char* line);
// Waits until Enter is pressed and released.
void WaitForEnterKey();
// Writes the bindings to "default.kbd"; nothing happens when it cannot be written.
void WriteDefaultKbd();
