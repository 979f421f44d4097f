/*
 * Defines the two shared network words, both zero at program start.
 */
#include "net/spoke_net_messages.h"

int32_t gNetActionRequest = 0;
int32_t gNetServiceWord = 0;
