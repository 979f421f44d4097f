// The pending party teleport and the campfire list.
#include "script/party_teleport.h"

#include <cmath>
#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "script/event_effects.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "world/bsp.h"

PendingPartyTeleport gPendingPartyTeleport;
UsedObject gUsedObjects[kUsedObjects];
int32_t gUsedObjectCount = 0;
int32_t gCampRequest = 0;
int32_t gCampRow = 0;

void Party_TeleportTo(int spoke, int piece, const float* point) {
    if (!Net_HasWorldAuthority()) return;
    // kMaxSpoke itself is a valid spoke, while MAX_BSP_PIECES is one past the last valid piece.
    if (spoke < 0 || spoke > kMaxSpoke || piece < -1 || piece >= MAX_BSP_PIECES) {
        DebugLog("Party_TeleportTo: spoke %d piece %d refused", spoke, piece);
        return;
    }
    // Piece and point are handed over unconverted, because the piece table read below serves the
    // current spoke.
    if (spoke != gSpokeNumber) {
        // As the event code's change of spoke: arrival at the point, no switch set.
        Level_RequestSpokeChange(spoke, piece, point, -1, 0);
        return;
    }
    float at[3] = {point[0], point[1], point[2]};
    if (piece != -1) {
        const BSPMap* map = BSPMapTable[piece].map;
        if (!map) {
            // A peer's request may name a piece this machine has not loaded: refused, not fatal.
            DebugLog("ZORN4: TELEPORT BSP IS NULL");
            return;
        }
        // A piece with origin 100, 0, 50 turns the point 5, 5, 0 into world position 105, 5, 50.
        for (int k = 0; k < 3; ++k) at[k] += map->origin[k];
    }
    Party_Teleport(at);
}

void UsedObjects_Reset() { gUsedObjectCount = 0; }

// One member too far away is enough for 0. The distance includes height, and a member at exactly
// `distance` still counts as near. Unused rows are skipped, so with no row in use the answer is 1.
int PartyNearObject(int32_t tag, float distance) {
    if (!ObjTag_IsProp(tag)) return 0;
    const int index = ObjTag_ToWorldIndex(tag);
    if (index < 0 || !gTerrObj[index]) return 0;
    const float* base = gTerrObj[index]->base;
    for (int row = 0; row < kPartySize; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse) continue;
        const float dx = m.position[0] - base[0], dy = m.position[1] - base[1], dz = m.position[2] - base[2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > distance) return 0;
    }
    return 1;
}

int UsedObject_CanUse(int32_t tag) {
    if (gCampRequest == kCampGranted) return 0;
    for (int i = 0; i < gUsedObjectCount; ++i)
        if (gUsedObjects[i].tag == tag) return 0;
    return PartyNearObject(tag, kCampfireReach);
}

void UsedObject_Add(int32_t tag) {
    if (gUsedObjectCount >= kUsedObjects) {
        // The strict comparison keeps the earliest of equal stamps. Entries are added with the
        // same stamp, so index 0 is normally the one dropped.
        int oldest = 0;
        for (int i = 1; i < gUsedObjectCount; ++i)
            if (gUsedObjects[i].stamp < gUsedObjects[oldest].stamp) oldest = i;
        // Closes the gap and keeps the order of use: dropping index 0 of 16 moves 15 entries down.
        // If the last entry is dropped, the size is 0 and nothing moves.
        std::memmove(&gUsedObjects[oldest], &gUsedObjects[oldest + 1],
                     sizeof(UsedObject) * static_cast<size_t>(gUsedObjectCount - oldest - 1));
        --gUsedObjectCount;
    }
    // Does not look for duplicates; UsedObject_CanUse is what turns down a tag already in the
    // list.
    gUsedObjects[gUsedObjectCount++] = {tag, kUsedObjectStamp};
}

