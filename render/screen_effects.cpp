// Bloom and toon screen effects.
#include "render/screen_effects.h"

void Bloom_CreateRenderTargets() {}
void Bloom_ReleaseRenderTargets() {}
void Bloom_CreateEffect() {}
void Bloom_ReleaseEffect() {}
void Toon_CreateEffect() {}
void Toon_ReleaseEffect() {}
