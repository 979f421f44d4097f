// Least form of the weapon blade points until the bone-emitter and burning-weapon work
// replaces this file: no blade is known.
#include "objects/effect_handlers.h"

int GetWeaponBladePoints(int, int, float, float*, float*) { return -1; }
