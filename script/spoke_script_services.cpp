/*
 * Defines the shared NPC request word, which starts at zero.
 */
#include "script/spoke_script_services.h"

int32_t gNpcRequestWord = 0;
