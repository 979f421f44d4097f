// Internal state shared by the scene loader, the event interpreter and the waiting-command
// queue.
#pragma once

#include <cstdint>

#include "script/scene.h"

// Writes the load-time fatal text "ZORN4: <what> On <path>" and ends the program.
[[noreturn]] void Scene_FatalFile(const char* what, const char* path);

// The trigger that owns a parameter block, 0 when the block is no trigger's.
int Scene_TriggerOfParams(const int32_t* params);
