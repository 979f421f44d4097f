// The mount table: records are filled by ADDMOUNT and emptied by REMOVEMOUNT, and all freed
// together at start-up and on each segment load.
#include "characters/mounts.h"

#include "creatures/monster_data.h"
#include "shell/status_message.h"

// Static storage starts as zeros, and mountRow 0 does not count as free. Mount_ResetAll must
// therefore run before Mount_FindFree can find a record.
MountRec gMounts[kMaxMounts];

namespace {

bool ValidIndex(int index) { return index >= 0 && index < kMaxMounts; }

// Caps the stored count so that loops over `riders` stay inside the array.
int Places(const MountRec& rec) { return rec.places < kMountRiderPlaces ? rec.places : kMountRiderPlaces; }

void FreeRecord(MountRec& rec) {
    rec = MountRec{};
    // Row 0 is a valid index, so the zeroed fields must be set to -1 to mean free or empty.
    rec.mountRow = -1;
    for (int16_t& r : rec.riders) r = -1;
}

}  // namespace

void Mount_ResetAll() {
    // Resets the records alone; mountIndex and riddenMount in the creature rows are not touched
    // here.
    for (MountRec& m : gMounts) FreeRecord(m);
}

int Mount_FindFree() {
    for (int i = 0; i < kMaxMounts; ++i)
        if (gMounts[i].mountRow == -1) return i;
    return -1;
}

int ADDMOUNT(int rider, int mount) {
    if (!Monster_RowInTable(rider) || !Monster_RowInTable(mount)) return -1;
    MonsterData& r = Monster[rider];
    MonsterData& m = Monster[mount];
    // Without a valid index the mount gets a new record, with this rider in place 0 and one place
    // in use. Otherwise the rider needs an empty place among those in use.
    if (!ValidIndex(m.mountIndex)) {
        const int index = Mount_FindFree();
        if (index == -1) {
            r.riddenMount = -1;
            return -1;
        }
        MountRec& rec = gMounts[index];
        FreeRecord(rec);
        rec.mountRow = static_cast<int16_t>(mount);
        rec.places = 1;
        rec.riders[0] = static_cast<int16_t>(rider);
        r.riddenMount = static_cast<int16_t>(mount);
        m.mountIndex = static_cast<int16_t>(index);
        return index;
    }
    MountRec& rec = gMounts[m.mountIndex];
    for (int place = 0; place < Places(rec); ++place) {
        if (rec.riders[place] != -1) continue;
        rec.riders[place] = static_cast<int16_t>(rider);
        r.riddenMount = static_cast<int16_t>(mount);
        return m.mountIndex;
    }
    r.riddenMount = -1;
    return -1;
}

void REMOVEMOUNT(int rider, int mount) {
    if (!Monster_RowInTable(rider) || !Monster_RowInTable(mount)) return;
    // The rider is released before the mount's index is checked, so it ends up unmounted even when
    // the mount has no record.
    Monster[rider].riddenMount = -1;
    MonsterData& m = Monster[mount];
    if (!ValidIndex(m.mountIndex)) {
        ShowStatusMessage("ZORN4: REMOVEMOUNT PC MOUNT HAS NO INDEX");
        return;
    }
    MountRec& rec = gMounts[m.mountIndex];
    bool occupied = false;
    for (int place = 0; place < Places(rec); ++place) {
        if (rec.riders[place] == rider) rec.riders[place] = -1;
        // Tested after the removal, so the leaving rider does not count as an occupant.
        occupied = occupied || rec.riders[place] != -1;
    }
    if (occupied) return;
    FreeRecord(rec);
    m.mountIndex = -1;
}
