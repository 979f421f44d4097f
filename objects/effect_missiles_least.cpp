// Least forms of the missile, bolt, seeker, beam, laser and bubble handlers and of their
// shared routines, until the missile effect work replaces this file: each handler only runs
// its record's life down, and the routines note their call.
#include "objects/effect_handlers.h"
#include "objects/effects.h"
#include "shell/service_calls.h"

void EFX_UpdateMissile(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawMissile(EffectRecord*, const CardView*) {}
void EFX_UpdateBolt(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawBolt(EffectRecord*, const CardView*) {}
void EFX_UpdateSeeker(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdateGroundSeeker(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdateSpiral(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawSpiral(EffectRecord*, const CardView*) {}
void EFX_UpdateModelMissile(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawModelMissile(EffectRecord*, const CardView*) {}
void EFX_UpdateBeam(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawBeamEffect(EffectRecord*, const CardView*) {}
void EFX_UpdateLaser(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawLaser(EffectRecord*, const CardView*) {}
void EFX_UpdateBubbles(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawBubbles(EffectRecord*, const CardView*) {}
void EFX_DrawNothing(EffectRecord*, const CardView*) {}

namespace {
float s_lastBoneMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}  // namespace

bool EFX_GetBonePosition(int32_t creatureTag, int32_t attachCode, float* outPosition, float* outAngles) {
    ServiceCall_Note("EFX_GetBonePosition(0x%x, 0x%x)", creatureTag, attachCode);
    (void)outPosition;
    (void)outAngles;
    return false;
}
const float* EFX_LastBoneMatrix() { return s_lastBoneMatrix; }
void EFX_SetSound(EffectRecord* e, int32_t cue, int, int, const float*) {
    ServiceCall_Note("EFX_SetSound(%d, %d)", e->type, cue);
    e->soundCue = cue;
}
void Bubbles_Clear() {}
int Bubbles_Start(EffectRecord*, const float*) { return -1; }
