// Least form until the brush entities are drawn: the call is noted.
#include "shell/service_calls.h"
#include "world/bsp.h"

void BSP_DrawEntities(BSPMap* map, CardView* view) {
    (void)view;
    ServiceCall_Note("BSP_DrawEntities(%d)", map ? map->numEntities : -1);
}
