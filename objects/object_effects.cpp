// Least form until weapon trails and effect sprites exist: the starts and draws are noted.
#include "objects/object_effects.h"

#include "objects/gobj.h"
#include "shell/service_calls.h"

void StopWeaponTrail(GOBJ* obj) { obj->trail = nullptr; }
void AddWeaponTrailPoint(GOBJ* weapon, GOBJ* wielder) {
    ServiceCall_Note("AddWeaponTrailPoint()");
    (void)weapon;
    (void)wielder;
}

void StartWeaponTrail(GOBJ* weapon, GOBJ* wielder, int colour, int width) {
    ServiceCall_Note("StartWeaponTrail(0x%x, 0x%x, %d, %d)", weapon->tag, wielder->tag, colour, width);
}
