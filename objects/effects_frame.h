// Effects of one frame: decals, bone emitters, fire swords, spell visuals, sprites.
#pragma once

void UpdateDecals();
void UpdateBoneEmitters();
void UpdateFireSwords();
void UpdateEffects();
void DrawSpellVisuals();
void DrawDecals();
void DrawWeaponTrails();
void DrawFireSwords();
void DrawQueuedSprites();
void DrawEffects();
void DrawStormSpells();
void DrawBoneEmitters();
void EFXCACHE_Trim();

#include <cstdint>

struct CardView;

extern int32_t gQueuedSpriteCount;  // sprites queued this frame
extern CardView* gEffectView;       // the view the effects are placed and drawn in
