// Least forms of the storms and queued sprites until their work lands: every call is noted.
// The effect list and the texture cache are in objects/effect_update.cpp and
// objects/efx_cache.cpp; decals, bone emitters, burning weapons and trails have their own files.
#include "objects/effects_frame.h"

#include "shell/service_calls.h"

int32_t gQueuedSpriteCount = 0;

void DrawSpellVisuals() { ServiceCall_Note("DrawSpellVisuals()"); }
void DrawQueuedSprites() {
    ServiceCall_Note("DrawQueuedSprites()");
    gQueuedSpriteCount = 0;
}
void DrawStormSpells() { ServiceCall_Note("DrawStormSpells()"); }

CardView* gEffectView = nullptr;
