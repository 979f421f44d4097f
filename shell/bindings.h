// Key bindings and console commands.
#pragma once

void InitBindings();
// Runs one console command line (for example "exec default.kbd").
void ConLex_Process(const char* line);
// Waits until Enter is pressed and released.
void WaitForEnterKey();
