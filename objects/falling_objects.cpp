// Least form until falling objects are built: the calls are noted.
#include "objects/falling_objects.h"

#include "shell/service_calls.h"

void UpdateFallingProps() { ServiceCall_Note("UpdateFallingProps()"); }
void UpdateFallingItems() { ServiceCall_Note("UpdateFallingItems()"); }
