// Least forms (see effect_services.h); the effect system and missile work replace them.
#include "objects/effect_services.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void ClearStormTargets(int row) { ServiceCall_Note("ClearStormTargets(%d)", row); }
