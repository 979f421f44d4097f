#include "shell/sound_table.h"

void Sound_StopAll() {}
