// Least forms (see effect_services.h); the effect system and missile work replace them.
#include "objects/effect_services.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void ClearStormTargets(int row) { ServiceCall_Note("ClearStormTargets(%d)", row); }
void ClearMissileTarget(int row) { ServiceCall_Note("ClearMissileTarget(%d)", row); }

void StickMissileInCreature(GOBJ* missile, int objectIndex, int row, int32_t key) {
    ServiceCall_Note("StickMissileInCreature(%d, %d, %d)", objectIndex, row, key);
}
