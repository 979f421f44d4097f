// The world texture cache cursors.
#include "render/world_cache.h"

#include <cstdint>

namespace {
int32_t s_cursor512 = 0, s_cursor256 = 0, s_cursor128 = 0;
}

void WorldCache_ResetCursors() { s_cursor512 = s_cursor256 = s_cursor128 = 0; }
