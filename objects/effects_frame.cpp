// Least form until the effects are built: every call is noted.
#include "objects/effects_frame.h"

#include "shell/service_calls.h"

int32_t gQueuedSpriteCount = 0;

void UpdateDecals() { ServiceCall_Note("UpdateDecals()"); }
void UpdateBoneEmitters() { ServiceCall_Note("UpdateBoneEmitters()"); }
void UpdateFireSwords() { ServiceCall_Note("UpdateFireSwords()"); }
void UpdateEffects() { ServiceCall_Note("UpdateEffects()"); }
void DrawSpellVisuals() { ServiceCall_Note("DrawSpellVisuals()"); }
void DrawDecals() { ServiceCall_Note("DrawDecals()"); }
void DrawWeaponTrails() { ServiceCall_Note("DrawWeaponTrails()"); }
void DrawFireSwords() { ServiceCall_Note("DrawFireSwords()"); }
void DrawQueuedSprites() {
    ServiceCall_Note("DrawQueuedSprites()");
    gQueuedSpriteCount = 0;
}
void DrawEffects() { ServiceCall_Note("DrawEffects()"); }
void DrawStormSpells() { ServiceCall_Note("DrawStormSpells()"); }
void DrawBoneEmitters() { ServiceCall_Note("DrawBoneEmitters()"); }
void EFXCACHE_Trim() { ServiceCall_Note("EFXCACHE_Trim()"); }

CardView* gEffectView = nullptr;
