// Shell services the event code uses.
#pragma once

#include <cstdint>

#include "shell/audio.h"           // Sound_PlayAt, Sound_Stop
#include "shell/control_pc.h"      // gControlPC, the controlled character
#include "shell/level_services.h"  // the action modes of the party rows
#include "shell/spoke.h"           // Level_RequestSpokeChange
