// Least form until the effects are built: every call is noted.
#include "objects/effects_frame.h"

#include "shell/service_calls.h"

int32_t gQueuedSpriteCount = 0;

void UpdateEffects() { ServiceCall_Note("UpdateEffects()"); }
void DrawSpellVisuals() { ServiceCall_Note("DrawSpellVisuals()"); }
void UpdateEmitters() { ServiceCall_Note("UpdateEmitters()"); }
void DrawQueuedSprites() {
    ServiceCall_Note("DrawQueuedSprites()");
    gQueuedSpriteCount = 0;
}
void DrawEffects() { ServiceCall_Note("DrawEffects()"); }
void DrawStormSpells() { ServiceCall_Note("DrawStormSpells()"); }
void DrawEmitters() { ServiceCall_Note("DrawEmitters()"); }
void EFXCACHE_Trim() { ServiceCall_Note("EFXCACHE_Trim()"); }

CardView* gEffectView = nullptr;
