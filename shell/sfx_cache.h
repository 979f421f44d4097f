// The sound-effect cache.
#pragma once

void SFXCache_Init();
void SFXCache_Shutdown();
