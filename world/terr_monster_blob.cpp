// Packing a creature row (and its NPC record) into a blob and rebuilding the creature.
// Placeholder bodies: the layouts land in the next commit.
#include "world/terr_objects.h"

int TerrQuad_StoreMonsterData(uint8_t*, int, int) { return 0; }
int TerrQuad_FetchMonsterData(const uint8_t*, int, int, int) { return -1; }
uint8_t* TerrQuad_StoreNPCData(uint8_t* cursor, int, int32_t*, int) { return cursor; }
const uint8_t* TerrQuad_FetchNPCData(int, const uint8_t* cursor, int, int32_t*) { return cursor; }
int TerrQuad_MonsterBlobLayoutSize(const uint8_t*, int) { return -1; }
