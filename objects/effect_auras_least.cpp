// Least forms of the aura, ring, nova, burst and lightning handlers and of the storm starters,
// until the storm and aura work replaces this file: each handler only runs its record's life
// down (the novas, which live until their handler ends them, end on their first update), and
// the storm starters note their call.
#include "objects/effect_handlers.h"
#include "objects/effects.h"
#include "shell/service_calls.h"

namespace {
void EndAtOnce(EffectRecord* e) {
    if (e->lifeMs < 0) e->lifeMs = 0;
    Effect_RunDownLife(e);
}
}  // namespace

void EFX_UpdateAura(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawAura(EffectRecord*, const CardView*) {}
void EFX_UpdateRadiance(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawRadiance(EffectRecord*, const CardView*) {}
void EFX_UpdateVines(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawVines(EffectRecord*, const CardView*) {}
void EFX_UpdateGroundRings(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawGroundRings(EffectRecord*, const CardView*) {}
void EFX_UpdateNova(EffectRecord* e) { EndAtOnce(e); }
void EFX_DrawNova(EffectRecord*, const CardView*) {}
void EFX_UpdateExplosion(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawExplosion(EffectRecord*, const CardView*) {}
void EFX_UpdateHorn(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_DrawHorn(EffectRecord*, const CardView*) {}
void EFX_UpdateFlash(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdateBurst(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdateSpray(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdatePuff(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdateCloud(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdatePillar(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdateSmokeColumn(EffectRecord* e) { Effect_RunDownLife(e); }
void EFX_UpdateVortex(EffectRecord* e) { Effect_RunDownLife(e); }
void Lightning_Update(EffectRecord* e) { EndAtOnce(e); }
void Lightning_Draw(EffectRecord*, const CardView*) {}

int StormSpell_Start(int type, const float*, const float*, float, float, float, int32_t, float, float, float, float,
                     float, float, int32_t spellId, int32_t ownerTag, int32_t targetTag, int32_t, int32_t attachCode) {
    ServiceCall_Note("StormSpell_Start(%d, %d, 0x%x, 0x%x, 0x%x)", type, spellId, ownerTag, targetTag, attachCode);
    return 0;
}
int StormSpell_StartRibbon(int type, const float*, const float*, float, float, float, int32_t, float, float, float,
                           float, float, float, int32_t spellId, int32_t ownerTag, int32_t targetTag, int32_t,
                           int32_t attachCode, int repeat) {
    ServiceCall_Note("StormSpell_StartRibbon(%d, %d, 0x%x, 0x%x, 0x%x, %d)", type, spellId, ownerTag, targetTag,
                     attachCode, repeat);
    return 0;
}
