// The per-type update and draw handlers that EFFECT_CREATE installs, and the routines of the
// missile, storm and bone-emitter code that the effect list calls. The handlers follow one
// contract: while `phase` is 0 the effect runs; the frame it ends it sets `phase` 1; on the
// next update `phase` 1 sets `state` 2, and UpdateEffects frees the record.
#pragma once

#include <cstdint>

struct CardView;
struct EffectRecord;

// Missiles, bolts, seekers, beams, lasers and bubbles.
void EFX_UpdateMissile(EffectRecord* e);
void EFX_DrawMissile(EffectRecord* e, const CardView* view);
void EFX_UpdateBolt(EffectRecord* e);
void EFX_DrawBolt(EffectRecord* e, const CardView* view);
void EFX_UpdateSeeker(EffectRecord* e);
void EFX_UpdateGroundSeeker(EffectRecord* e);
void EFX_UpdateSpiral(EffectRecord* e);
void EFX_DrawSpiral(EffectRecord* e, const CardView* view);
void EFX_UpdateModelMissile(EffectRecord* e);
void EFX_DrawModelMissile(EffectRecord* e, const CardView* view);
void EFX_UpdateBeam(EffectRecord* e);
void EFX_DrawBeamEffect(EffectRecord* e, const CardView* view);
void EFX_UpdateLaser(EffectRecord* e);
void EFX_DrawLaser(EffectRecord* e, const CardView* view);
void EFX_UpdateBubbles(EffectRecord* e);
void EFX_DrawBubbles(EffectRecord* e, const CardView* view);
void EFX_DrawNothing(EffectRecord* e, const CardView* view);

// Auras, radiance, vines, rings, novas, explosions, horns and the one-shot bursts.
void EFX_UpdateAura(EffectRecord* e);
void EFX_DrawAura(EffectRecord* e, const CardView* view);
void EFX_UpdateRadiance(EffectRecord* e);
void EFX_DrawRadiance(EffectRecord* e, const CardView* view);
void EFX_UpdateVines(EffectRecord* e);
void EFX_DrawVines(EffectRecord* e, const CardView* view);
void EFX_UpdateGroundRings(EffectRecord* e);
void EFX_DrawGroundRings(EffectRecord* e, const CardView* view);
void EFX_UpdateNova(EffectRecord* e);
void EFX_DrawNova(EffectRecord* e, const CardView* view);
void EFX_UpdateExplosion(EffectRecord* e);
void EFX_DrawExplosion(EffectRecord* e, const CardView* view);
void EFX_UpdateHorn(EffectRecord* e);
void EFX_DrawHorn(EffectRecord* e, const CardView* view);
void EFX_UpdateFlash(EffectRecord* e);
void EFX_UpdateBurst(EffectRecord* e);
void EFX_UpdateSpray(EffectRecord* e);
void EFX_UpdatePuff(EffectRecord* e);
void EFX_UpdateCloud(EffectRecord* e);
void EFX_UpdatePillar(EffectRecord* e);
void EFX_UpdateSmokeColumn(EffectRecord* e);
void EFX_UpdateVortex(EffectRecord* e);

// The lightning types 92, 93 and 137 over the engine library's lightning effect.
void Lightning_Update(EffectRecord* e);
void Lightning_Draw(EffectRecord* e, const CardView* view);

// Storm and ribbon visuals: objects/storm_spells.h.

// Shared routines of the flying effects.
// World position (and angles) of a creature's attach point; false when the tag is not a
// creature in use or the code is negative. Keeps the point's matrix as the last bone matrix.
bool EFX_GetBonePosition(int32_t creatureTag, int32_t attachCode, float* outPosition, float* outAngles);
// The matrix EFX_GetBonePosition kept last.
const float* EFX_LastBoneMatrix();
// Starts, moves or stops (cue -1) a record's looping sound.
void EFX_SetSound(EffectRecord* e, int32_t cue, int emitterKind, int emitterIndex, const float* point);
// Bubble groups of effect 43.
void Bubbles_Clear();
int Bubbles_Start(EffectRecord* e, const float* point);
