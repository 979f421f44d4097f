// Least form until missiles are built: the call is noted.
#include "objects/missiles.h"

#include "shell/service_calls.h"

void UpdateMissiles() { ServiceCall_Note("UpdateMissiles()"); }
void RemoveMissilesOfObject(int index) { ServiceCall_Note("RemoveMissilesOfObject(%d)", index); }
void RemoveMissilesInBox(float x0, float x1, float z0, float z1) {
    ServiceCall_Note("RemoveMissilesInBox(%g, %g, %g, %g)", x0, x1, z0, z1);
}
