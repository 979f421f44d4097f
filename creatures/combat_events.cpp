// Least form until the combat-event queue is built: the call is noted.
#include "creatures/combat_events.h"

#include "shell/service_calls.h"

void ZEMEvent_ProcessQueue() { ServiceCall_Note("ZEMEvent_ProcessQueue()"); }
