#include "screens/segment_files.h"

#include <cstdio>

#include "platform/sys/files.h"
#include "shell/service_calls.h"
#include "shell/spoke.h"
#include "world/terr_objects.h"

// A state file is only a marker until the segment state is saved for real.
int SegRead_Segment(const char* name) {
    ServiceCall_Note("SegRead_Segment(%s)", name);
    return plat::FileExists(name) ? 0 : -1;
}

void SegWrite_Segment(const char* name, int flag) {
    ServiceCall_Note("SegWrite_Segment(%s)", name);
    // The terrain's objects are stored with their spoke.
    if (gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes && gTerrObjList.recs) TerrQuad_SaveSegmentObjects(flag);
    if (std::FILE* f = std::fopen(name, "wb")) std::fclose(f);
}

void SegWrite_EventRecord(std::FILE* file, int32_t piece, int32_t entity, float pose, int32_t navIndex,
                          int32_t navBlocked) {
    ServiceCall_Note("SegWrite_EventRecord(%d, %d, %g, %d, %d)", piece, entity, pose, navIndex, navBlocked);
}

void WorldDat_Read() {}
void WorldDat_Write() {}
int SaveGame_Load(const char* name) { return 1; }
int SaveGame_LoadHost(const char* name) { return 1; }
void SaveGame_Save(int row) {}
