// Least form until missiles are built: the call is noted.
#include "objects/missiles.h"

#include "shell/service_calls.h"

void UpdateMissiles() { ServiceCall_Note("UpdateMissiles()"); }
