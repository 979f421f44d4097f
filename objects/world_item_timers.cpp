// Least form until the world-item list is built: the call is noted.
#include "objects/world_item_timers.h"

#include "shell/service_calls.h"

void UpdateWorldItemList(int slots) { ServiceCall_Note("UpdateWorldItemList(%d)", slots); }
