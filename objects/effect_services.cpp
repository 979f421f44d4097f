// Least forms (see effect_services.h); the effect system and missile work replace them.
#include "objects/effect_services.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void SPELLEFF_Start(int type, const float* start, const float* target, const int32_t* params, int32_t ownerTag,
                    int32_t targetTag, int32_t value, int32_t extra, int32_t flags) {
    ServiceCall_Note("SPELLEFF_Start(%d, %g, %g, %g, %g, %g, %g, %d, 0x%x, 0x%x, %d, %d, %d)", type, start[0], start[1],
                     start[2], target[0], target[1], target[2], params[0], ownerTag, targetTag, value, extra, flags);
}

int32_t gEmittersStarted;

int CreateEmitter(int preset, const float* position, const float* direction, const int32_t* textures, float scale,
                  int flags) {
    if (preset < 0 || preset >= kEmitterPresets) return -1;
    return gEmittersStarted++;
}
void ClearStormTargets(int row) { ServiceCall_Note("ClearStormTargets(%d)", row); }
void ClearEffectTargets(int row) { ServiceCall_Note("ClearEffectTargets(%d)", row); }
void ClearMissileTarget(int row) { ServiceCall_Note("ClearMissileTarget(%d)", row); }

void StickMissileInCreature(GOBJ* missile, int objectIndex, int row, int32_t key) {
    ServiceCall_Note("StickMissileInCreature(%d, %d, %d)", objectIndex, row, key);
}
