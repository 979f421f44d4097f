// Update and draw handlers of the effects that sit on a creature or a spot: aura models held
// by a condition or status, gripping vines, radiance, rings rising from the ground,
// expanding novas, explosion sprites, light flashes, the horn, and one-shot emitter bursts,
// sprays, puffs, clouds, the circling pillar, the smoke column and the vortex. The effect
// factory installs them; each runs once per frame from UpdateEffects / DrawEffects.
#pragma once

struct CardView;
struct EffectRecord;

void EFX_UpdateAura(EffectRecord* effect);
void EFX_DrawAura(EffectRecord* effect, const CardView* view);
void EFX_UpdateVines(EffectRecord* effect);
void EFX_DrawVines(EffectRecord* effect, const CardView* view);
void EFX_UpdateRadiance(EffectRecord* effect);
void EFX_DrawRadiance(EffectRecord* effect, const CardView* view);
void EFX_UpdateGroundRings(EffectRecord* effect);
void EFX_DrawGroundRings(EffectRecord* effect, const CardView* view);
void EFX_UpdateNova(EffectRecord* effect);
void EFX_DrawNova(EffectRecord* effect, const CardView* view);
void EFX_UpdateExplosion(EffectRecord* effect);
void EFX_DrawExplosion(EffectRecord* effect, const CardView* view);
void EFX_UpdateHorn(EffectRecord* effect);
void EFX_DrawHorn(EffectRecord* effect, const CardView* view);
// Drawn by their emitters (EFX_DrawNothing).
void EFX_UpdateFlash(EffectRecord* effect);
void EFX_UpdateBurst(EffectRecord* effect);
void EFX_UpdateSpray(EffectRecord* effect);
void EFX_UpdatePuff(EffectRecord* effect);
void EFX_UpdateCloud(EffectRecord* effect);
void EFX_UpdatePillar(EffectRecord* effect);
void EFX_UpdateSmokeColumn(EffectRecord* effect);
void EFX_UpdateVortex(EffectRecord* effect);
