// Least form until props carry sounds and walk entries: nothing is listed.
#include "script/prop_sounds.h"

void PropSounds_RemoveObject(GOBJ* obj) {}
void PropWalk_RemoveObject(GOBJ* obj) {}
