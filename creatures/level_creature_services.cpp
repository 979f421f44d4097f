/*
 * Stopping a creature's block only passes its row to ServiceCall_Note.
 */
#include "creatures/level_creature_services.h"

#include "shell/service_calls.h"

void StopMonsterBlocking(int row) { ServiceCall_Note("StopMonsterBlocking(%d)", row); }
