/*
 * Returns blocks to the C heap through std::free, which ignores null.
 */
#include "world/world_memory.h"

#include <cstdlib>

void FreeBlock(void* block) { std::free(block); }
