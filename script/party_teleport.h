// The pending party teleport a moon-bridge journey asks for and the list of campfires already used
// for a camp.
#pragma once

#include <cstdint>

struct PendingPartyTeleport {
    int32_t pending;
    int32_t spoke;
    int32_t entry;  // BSP piece of the point, -1 for world coordinates
    float point[3];
};
extern PendingPartyTeleport gPendingPartyTeleport;

// Single player or host: moves the party to `point` (relative to BSP piece `piece`, or world
// with -1). The current spoke's party is moved at once; another spoke is asked of the spoke
// loop, which changes spoke at its next pass. A piece outside the BSP table, or one not loaded
// in the current spoke, is refused with one logged line.
void Party_TeleportTo(int spoke, int piece, const float* point);

constexpr int kUsedObjects = 16;               // campfires remembered
constexpr int32_t kUsedObjectStamp = 3600000;  // stamp of a remembered campfire (nothing counts it down)
constexpr float kCampfireReach = 4096.0f;      // the whole party stands this near a campfire to camp

struct UsedObject {
    int32_t tag;
    int32_t stamp;
};
extern UsedObject gUsedObjects[kUsedObjects];  // in order of use
extern int32_t gUsedObjectCount;
// The camp request: 18 while a camp granted in this frame runs (the camp messages set it),
// with the party row whose hero asked for it.
constexpr int32_t kCampGranted = 18;
extern int32_t gCampRequest;
extern int32_t gCampRow;

// Empties the campfire list (scene load).
void UsedObjects_Reset();
// 1 when a camp may start at the campfire of object tag `tag`: no camp granted in this frame,
// the campfire not in the list and the whole party near it; else 0.
int UsedObject_CanUse(int32_t tag);
// Remembers the campfire; a full list forgets its oldest entry first.
void UsedObject_Add(int32_t tag);
// 1 when `tag` names an existing prop and every party member whose creature row is in use
// stands within `distance` of its base; else 0.
int PartyNearObject(int32_t tag, float distance);
