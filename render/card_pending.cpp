// Renderer services the shell calls.
#include "render/card_pending.h"

#include <cstdio>

#include "platform/input/input.h"
#include "platform/sys/files.h"
#include "render/screen.h"
#include "shell/input_devices.h"

// Holds the storage for two shared integers, a box height and a rebuild request.
int32_t gTwoLineBoxHeight = 160;

int32_t gModelLightListRebuild = 0;
