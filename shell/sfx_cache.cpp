#include "shell/sfx_cache.h"

void SFXCache_Init() {}
void SFXCache_Shutdown() {}
