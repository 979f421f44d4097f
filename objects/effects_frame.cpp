// Least forms of the decals, bone emitters, burning weapons, storms and emitters until
// their work lands: every call is noted. The effect list and the texture cache
// are in objects/effect_update.cpp and objects/efx_cache.cpp.
#include "objects/effects_frame.h"

#include "shell/service_calls.h"

int32_t gQueuedSpriteCount = 0;

void UpdateDecals() { ServiceCall_Note("UpdateDecals()"); }
void UpdateBoneEmitters() { ServiceCall_Note("UpdateBoneEmitters()"); }
void UpdateFireSwords() { ServiceCall_Note("UpdateFireSwords()"); }
void DrawDecals() { ServiceCall_Note("DrawDecals()"); }
void DrawWeaponTrails() { ServiceCall_Note("DrawWeaponTrails()"); }
void DrawFireSwords() { ServiceCall_Note("DrawFireSwords()"); }
void DrawBoneEmitters() { ServiceCall_Note("DrawBoneEmitters()"); }

CardView* gEffectView = nullptr;
