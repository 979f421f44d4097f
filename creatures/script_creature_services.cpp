/*
 * Gives the AI state tables their storage, zero at program start.
 */
#include "creatures/script_creature_services.h"

int16_t gMonsterAIState[240];
int16_t gMonsterPrevAIState[240];
