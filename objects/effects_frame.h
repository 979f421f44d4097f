// Effects of one frame: decals, bone emitters, fire swords, spell visuals, sprites.
#pragma once

#include "objects/bone_emitters.h"
#include "objects/creature_decals.h"
#include "objects/fire_swords.h"
#include "objects/weapon_trails.h"

void UpdateEffects();
void DrawSpellVisuals();
void DrawQueuedSprites();
void DrawEffects();
void DrawStormSpells();
void EFXCACHE_Trim();

#include <cstdint>

struct CardView;

extern int32_t gQueuedSpriteCount;  // sprites queued this frame
extern CardView* gEffectView;       // the view the effects are placed and drawn in
