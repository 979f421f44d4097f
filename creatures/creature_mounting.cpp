// Mounting and dismounting: the mount record links (ADDMOUNT, REMOVEMOUNT), the seated rider's
// heights, and the search for a free spot beside the mount when a rider gets off.
#include "characters/mounts.h"
#include "creatures/creature_actions.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spawn_points.h"
#include "net/order_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/audio.h"
#include "shell/game_math.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/world_collision.h"

namespace {

// Bit d allows direction d: 0xEE has bits 1, 2, 3, 5, 6 and 7 set and leaves out 0 and 4.
constexpr int kDismountMask = 0xEE;  // every direction but straight ahead and straight behind
constexpr float kDismountGap = 128.0f;
constexpr int kErrorSound = 22;
constexpr float kProbeRadius = 768.0f;
constexpr float kSpotClearance = 512.0f;
constexpr int kMoveBlocked = 0x8;

// A row without a record reads as having no flags set.
uint32_t RecordFlags(int row) { return Monster[row].rec ? Monster[row].rec->data.recordFlags : 0; }

float HalfHeight(int row) { return Monster[row].obj ? Monster[row].obj->halfHeight : 0.0f; }
float Radius(int row) { return Monster[row].obj ? Monster[row].obj->radius : 0.0f; }

// The spot of direction d around the mount (a floor point) when the rider can get there and
// stand; false when the way is blocked or the spot is taken.
bool FreeSpot(int mount, int rider, int d, float distance, float drop, float* floor) {
    const float* centre = Monster[mount].position;
    // Directions are 128 angle units apart, counted from the mount's facing: direction 2 adds 256,
    // direction 4 adds 512. The mask wraps the sum into the table, which needs kAngleUnits to be a
    // power of two.
    const int angle = (static_cast<int>(Monster[mount].angles[1]) + 128 * d) & (kAngleUnits - 1);
    floor[0] = centre[0] + distance * gSinTable[angle];
    floor[1] = centre[1];
    floor[2] = centre[2] + distance * gCosTable[angle];
    DropPointToFloor(gWorldGrid, floor, drop);
    const int piece = FindBSPAtPoint(floor);
    // Floor height plus half the rider's height puts the tested point at the body's centre rather
    // than at its feet.
    const float test[3] = {floor[0], floor[1] + HalfHeight(rider), floor[2]};
    // The move gets its own copy to write to, so `test` still holds the intended spot for the
    // clearance check.
    float reached[3] = {test[0], test[1], test[2]};
    if (MoveWithCollision(gWorldGrid, Monster[rider].position, reached, 0, 0, kProbeRadius) & kMoveBlocked)
        return false;
    return CheckSpawnPointClear(test, piece >= 0 ? BSPMapTable[piece].map : nullptr, kSpotClearance) != 0;
}

}  // namespace

// Moves the rider to the first free spot that `mask` allows and returns 0, not the direction. It
// returns -1 with the rider's position unchanged when a row is outside the table or no spot is
// free.
int FindDismountSpot(int mount, int rider, int mask, float distance, float drop) {
    // Both sides are tried first, then the front diagonals, the rear diagonals, behind and ahead.
    static constexpr int kOrder[] = {2, 6, 1, 7, 3, 5, 4, 0};
    if (!Monster_RowInTable(mount) || !Monster_RowInTable(rider)) return -1;
    MonsterData& r = Monster[rider];
    // The mount and the rider stand where the rider sits: neither may block the spots
    // around it, so both leave the object grid while the spots are tested.
    GOBJ* bodies[2] = {Monster[mount].obj, r.obj};
    // Remembers which bodies were in the grid, so that a failed search puts back just those.
    bool listed[2] = {};
    for (int i = 0; i < 2; ++i) {
        listed[i] = bodies[i] && bodies[i]->gridCell != -1;
        if (listed[i]) OLIST_Unlink(bodies[i]);
    }
    float floor[3];
    int found = -1;
    for (int d : kOrder)
        if ((mask & (1 << d)) && FreeSpot(mount, rider, d, distance, drop, floor)) {
            found = d;
            break;
        }
    // The mount is relisted whatever the result; the rider goes back to its old place only on
    // failure, and otherwise is listed at the new spot below.
    if (listed[0]) ADDOLIST(bodies[0], Monster[mount].position);
    if (found == -1) {
        if (listed[1]) ADDOLIST(bodies[1], r.position);
        return -1;
    }
    r.position[0] = floor[0];
    r.position[1] = floor[1];
    r.position[2] = floor[2];
    DropPointToFloor(gWorldGrid, r.position, drop);
    if (r.obj) {
        ADDOLIST(r.obj, r.position);
        GOBJ_SetPosition(r.obj, r.position);
    }
    return 0;
}

// Sets the seated flag and heights only; the link itself must already have been made by ADDMOUNT.
// An unseated mount leaves both heights as they are.
void AttachRider(int rider, int mount) {
    if (!Monster_RowInTable(rider) || !Monster_RowInTable(mount)) return;
    MonsterData& r = Monster[rider];
    if (RecordFlags(mount) & MONREC_MOUNT_UNSEATED) {
        r.flags &= ~MONF_SEATED_RIDER;
        return;
    }
    r.flags |= MONF_SEATED_RIDER;
    r.height = 2.0f * HalfHeight(rider);
    MonsterData& m = Monster[mount];
    // The mount's height now covers its rider: with its centre 100 above its position and a rider
    // of half height 80, it becomes 100 + 160 = 260.
    const float centre = m.obj ? m.obj->centre[1] - m.position[1] : 0.0f;
    m.height = centre + r.height;
}

// Without `force`, a busy mount or the lack of a free spot leaves the pair mounted. With it, the
// link is removed even if the rider could not be moved.
void DismountMonster(int rider, int mount, int force) {
    if (!Monster_RowInTable(rider) || !Monster_RowInTable(mount)) return;
    MonsterData& r = Monster[rider];
    MonsterData& m = Monster[mount];
    // Read before REMOVEMOUNT, because the network message at the end still needs the index.
    const int index = m.mountIndex;
    if (index < 0 || index >= kMaxMounts) {
        ShowStatusMessage("ZORN4: Dismount Mount Has no index!");
    } else {
        if (gMounts[index].busy && !force) return;
        if (!(RecordFlags(mount) & MONREC_MOUNT_UNSEATED)) {
            float dy = r.position[1] - m.position[1];
            // A living rider passes half its height above the mount as the drop: 200 above gives
            // 100. A dead one passes the full difference.
            if (r.lifeState < LIFE_DEAD) dy *= 0.5f;
            // Distance between the two centres: radii of 60 and 100 give 60 + 100 + 128 = 288.
            const float gap = Radius(rider) + Radius(mount) + kDismountGap;
            if (FindDismountSpot(mount, rider, kDismountMask, gap, dy) != 0 && !force) {
                Sound_Play(kErrorSound, 0);
                return;
            }
        }
        if (r.riddenMount == mount)
            REMOVEMOUNT(rider, mount);
        else
            ShowStatusMessage("ZORN4: Dismount Mount & Rider Mismatch!");
    }
    // The mount gets its own height back, and its current base as destination, only once it holds
    // no mount index.
    if (m.mountIndex == -1) {
        m.height = 2.0f * HalfHeight(mount);
        if (m.obj) {
            m.destination[0] = m.obj->base[0];
            m.destination[1] = m.obj->base[1];
            m.destination[2] = m.obj->base[2];
        }
    }
    r.riddenMount = -1;
    r.flags &= ~MONF_SEATED_RIDER;
    r.height = 2.0f * HalfHeight(rider);
    NetMsg_DOMOUNT(rider, mount, index);
}

// Gets off when the rider already sits on this mount, and gets on when it rides nothing; a rider
// on another mount must dismount first.
void ToggleMount(int rider, int32_t mountTag) {
    // The tag's low 16 bits are the row.
    const int mount = mountTag & 0xFFFF;
    if (!Monster_RowInTable(rider) || !Monster_RowInTable(mount) || !Monster[mount].inUse) return;
    if (!(RecordFlags(mount) & (MONREC_MOUNTABLE | MONREC_MOUNT_UNSEATED))) return;
    const int ridden = Monster[rider].riddenMount;
    if (ridden == mount) {
        DismountMonster(rider, mount, 0);
        return;
    }
    if (ridden != -1) return;
    const int index = ADDMOUNT(rider, mount);
    // Without a mount record nothing is attached and no message is sent.
    if (index == -1) return;
    AttachRider(rider, mount);
    NetMsg_DOMOUNT(rider, mount, index);
}
