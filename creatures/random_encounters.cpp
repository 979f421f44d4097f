// Least form until the encounter spawner is built: the calls are noted.
#include "creatures/random_encounters.h"

#include "shell/service_calls.h"

void UpdateRandomEncounters(int pc, int flag) { ServiceCall_Note("UpdateRandomEncounters(%d, %d)", pc, flag); }
void DelayEncounters(int row) { ServiceCall_Note("DelayEncounters(%d)", row); }
