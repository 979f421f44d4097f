// What the timed event queue holds: counts of queued events by source, type and value.
#pragma once

#include "creatures/combat_events.h"

namespace vxtest {

// Queued launches of travelling visual `visual` (types 2 and 3) from creature row `source`.
inline int QueuedLaunches(int source, int visual) {
    int n = 0;
    for (int i = 0; i < gZEMEventCount; ++i) {
        const ZEMEvent& e = gZEMEvents[i];
        if (e.source == source && (e.type == ZEMEV_PCLAUNCH || e.type == ZEMEV_MONSTERLAUNCH) &&
            (e.parameter >> 16) == visual)
            ++n;
    }
    return n;
}

}  // namespace vxtest
