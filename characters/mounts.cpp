// The mount table. Records are filled by the mount and dismount actions (ADDMOUNT and
// REMOVEMOUNT, not here yet) and emptied all together at start-up and on each segment load.
#include "characters/mounts.h"

MountRec gMounts[kMaxMounts];

void Mount_ResetAll() {
    for (MountRec& m : gMounts) {
        m = MountRec{};
        m.mountRow = -1;
        for (int16_t& r : m.riders) r = -1;
    }
}
