// The mount table: which creature carries which riders. The mount and dismount actions fill
// and empty it; the creature update and the movers carry the riders along with their mount.
#pragma once

#include <cstdint>

constexpr int kMaxMounts = 16;        // mount records a creature's mount index selects
constexpr int kMountRiderPlaces = 6;  // rider places of one mount record

// One mount record, 18 bytes, as the world state keeps it.
struct MountRec {
    int16_t mountRow;  // creature row of the mount; -1 = free record
    int8_t places;     // rider places in use (1 when the record is made)
    uint8_t streamed;  // set while the creature update has streamed the mount this frame
    uint8_t busy;      // second per-frame mark, cleared at the end of each creature update
    uint8_t reserved;
    int16_t riders[kMountRiderPlaces];  // rider rows; -1 = empty place
};
static_assert(sizeof(MountRec) == 18, "mount record layout");

extern MountRec gMounts[kMaxMounts];

// Frees every record; at start-up and on each segment load.
void Mount_ResetAll();
// The first free record, or -1.
int Mount_FindFree();
// Puts `rider` on `mount`, making the mount's record when it has none. Returns the record
// index, or -1 (no free record or no free place) with the rider left unmounted.
int ADDMOUNT(int rider, int mount);
// Takes `rider` off `mount`; the record is freed when its last rider leaves.
void REMOVEMOUNT(int rider, int mount);
