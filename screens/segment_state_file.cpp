// The segment state file on disk: written whole through a replacing write, read whole and
// checked before anything of it is applied.
#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "platform/sys/files.h"
#include "screens/savegame_file.h"
#include "screens/segment_state_local.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/terr_objects.h"


namespace {

// Stunned and resting creatures get up when their spoke is entered again.
void WakeStunnedAndResting() {
    const int used = gMonsterCount < MAX_MONSTER ? gMonsterCount : MAX_MONSTER;
    for (int row = 0; row < used; ++row) {
        MonsterData& m = Monster[row];
        if (!m.inUse || (m.bodyState != BODY_STUNNED && m.bodyState != BODY_RESTING)) continue;
        m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
        m.bodyTimer = m.actionTimer = 0;
    }
}

}  // namespace

int SegWrite_Segment(const char* name, int leaving) {
    if (gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes && gTerrObjList.recs) TerrQuad_SaveSegmentObjects(leaving);
    const std::string bytes = SegState_Build(leaving);
    std::string error;
    if (plat::WriteFileReplacing(name, bytes.data(), bytes.size(), &error)) return 0;
    char text[320];
    std::snprintf(text, sizeof text, "ZEM: Create Error On %s", name);
    ShowStatusMessage(text);
    DebugLog("SEGWRITE: %s: %s", name, error.c_str());
    return -1;
}

int SegRead_Segment(const char* name) {
    DebugLog("SEGREAD: SEGMENT %s", name);
    std::vector<unsigned char> bytes;
    if (!plat::FileExists(name)) {
        DebugLog("SEGREAD: SEGMENT %s *NOT FOUND*", name);
        return -1;
    }
    DebugLog("SEGREAD: SEGMENT %s READING FILES...", name);
    std::string why = "it cannot be read";
    if (!plat::ReadWholeFile(name, &bytes) || !SegState_Apply(bytes.data(), bytes.size(), &why)) {
        // A damaged file is no visit: the spoke comes back in its initial state.
        char text[384];
        std::snprintf(text, sizeof text, "SEGREAD: SEGMENT %s DAMAGED (%s): INITIAL STATE LOADED", name, why.c_str());
        ShowStatusMessage(text);
        return -1;
    }
    DebugLog("SEGREAD: SEGMENT %s READ FILES DONE", name);
    if (!gSaveGameLoading) WakeStunnedAndResting();
    DebugLog("SEGREAD: SEGMENT %s DONE OK!", name);
    return 0;
}
