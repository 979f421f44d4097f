/*
 * Only notes the removal request through ServiceCall_Note; no list is changed.
 */
#include "world/script_world_services.h"

#include "shell/service_calls.h"

void TerrQuad_RemoveListObject(int kind, int index) { ServiceCall_Note("TerrQuad_RemoveListObject(%d, %d)", kind, index); }
