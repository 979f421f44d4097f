// The quick save: made before every spoke change and by the save screen's last button. In a
// network game only the host saves; the gathering of the other players' heroes before it
// comes with the multiplayer work, so until then the host writes what it holds.
#include <cstdio>

#include "characters/roster.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "render/image_load.h"
#include "render/string_files.h"
#include "screens/pending_savefile.h"
#include "screens/savegame_file.h"
#include "shell/debug_log.h"
#include "shell/status_lines.h"

namespace {

constexpr int kQuickSaveRosterSlot = 1;

void Report(int result) {
    if (result == 0)
        StatusText_Add(SysString(3042));
    else
        StatusText_AddAlert(SysString(3043));
}

}  // namespace

void SaveGame_Save(int row) {
    if (gNetState.running && !gNetState.isHost) return;
    if (row < 0 || row >= kPartySize) return;
    gSaveThumbImage = SaveGame_CaptureThumbnail();
    SaveList_Build();
    std::snprintf(gSaveTag, sizeof gSaveTag, "%s", SysString(3050));
    int result = -1;
    gPCData[row].rosterSlot = kQuickSaveRosterSlot;
    if (Roster_WriteHero(kQuickSaveRosterSlot, gPCData[row], ROSTER_FREE) != 0)
        DebugLog("SAVEGAME: quick save not made: ZORN4: Write Error On ROSTER.DAT");
    else
        result = SaveGame_WriteNamed(row);
    Report(result);
    SaveList_Free();
    Bitmap_Free(gSaveThumbImage);
    gSaveThumbImage = nullptr;
}
