// Writing savegames from the world: the file name of a new save, a save over a chosen entry,
// the quick save and its report, and old versions moved aside.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "characters/pc_record.h"
#include "characters/roster.h"
#include "net/net_state.h"
#include "platform/sys/files.h"
#include "render/image_load.h"
#include "render/string_files.h"
#include "render/video_texture.h"
#include "screens/save_load.h"
#include "screens/save_load_local.h"
#include "screens/text_format.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "shell/str_helpers.h"

namespace {

constexpr int kTextAm = 3040, kTextPm = 3041;
constexpr int kTextSaved = 3042, kTextNotSaved = 3043;
constexpr int kTextWorldTime = 3044;
constexpr int kTextFileName = 3045, kTextFileNameTagged = 3049;
constexpr int kTextQuickTag = 3050;
constexpr const char* kSaveFolder = "Save";
constexpr int kRosterSaveSlot = 1;

// The hero's name as it goes into a file name: title case, no folder separators, no leading dot.
void FileHeroName(const PCRecord& pc, char* out, size_t outBytes) {
    char name[sizeof pc.name + 1];
    std::memcpy(name, pc.name, sizeof pc.name);
    name[sizeof pc.name] = '\0';
    Str_TitleCase(name);
    size_t n = 0;
    for (const char* c = name; *c && n + 1 < outBytes; ++c) {
        if (n == 0 && *c == '.') continue;
        const unsigned char u = static_cast<unsigned char>(*c);
        out[n++] = (*c == '/' || *c == '\\' || u < 32 || u == 127) ? '_' : *c;
    }
    out[n] = '\0';
}

}  // namespace

void SaveGame_WorldTimeText(char* out, size_t outBytes) {
    const uint32_t seconds = gWorldClock.seconds;
    const uint32_t minutes = seconds / 60, hours = minutes / 60;
    const int day = static_cast<int>(seconds / 86400 + 1);
    int hour = static_cast<int>((hours % 24) % 12);
    if (hour == 0) hour = 12;
    const int minute = static_cast<int>(minutes % 60);
    const char* suffix = SysString(hours % 24 < 12 ? kTextAm : kTextPm);
    Text_Format(out, outBytes, SysString(kTextWorldTime), {day, hour, minute, suffix});
}

bool SaveGame_MakeFileName(int row, char* out, size_t outBytes) {
    if (row < 0 || row >= kPartySize) return false;
    const PCRecord& pc = gPCData[row];
    char time[kSaveListLineBytes];
    SaveGame_WorldTimeText(time, sizeof time);
    for (char* c = time; *c; ++c)
        if (*c == ':') *c = '.';
    char hero[sizeof pc.name + 1];
    FileHeroName(pc, hero, sizeof hero);
    const int16_t level = pc.level;
    char name[kSaveListNameBytes];
    if (gSaveTag[0])
        Text_Format(name, sizeof name, SysString(kTextFileNameTagged), {gSaveNumber, gSaveTag, time, hero, level});
    else
        Text_Format(name, sizeof name, SysString(kTextFileName), {gSaveNumber, time, hero, level});
    // The name must stay a plain name inside the folder.
    for (char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\') *c = '_';
    const int n = std::snprintf(out, outBytes, "%s.svg", name[0] == '.' ? name + 1 : name);
    return n > 0 && static_cast<size_t>(n) < outBytes;
}

int SaveGame_WriteNamed(int row) {
    char name[kSaveListNameBytes];
    char path[kSaveNameBytes];
    if (!SaveGame_MakeFileName(row, name, sizeof name)) return -1;
    const int n = std::snprintf(path, sizeof path, "%s/%s", kSaveFolder, name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        DebugLog("SAVE: NAME TOO LONG: %s", name);
        return -1;
    }
    char description[kSaveDescriptionBytes];
    std::snprintf(description, sizeof description, "%s", SysString(kSpokeNameString + gSpokeNumber));
    Str_TitleCase(description);
    char timeText[kSaveTimeTextBytes];
    SaveGame_TimeText(timeText, sizeof timeText);
    plat::CreateFolder(kSaveFolder);
    const int result = SaveGame_Write(path, description, timeText);
    DebugLog("SAVE: %s %s", path, result == 0 ? "WRITTEN" : "*** NOT WRITTEN ***");
    return result;
}

namespace saveload {

bool StoreHero(int row) {
    if (row < 0 || row >= kPartySize) return false;
    gPCData[row].rosterSlot = kRosterSaveSlot;
    return Roster_WriteHero(kRosterSaveSlot, gPCData[row], 0) == 0;
}

bool PrepareHeroes(int row) {
    if (!gNetState.running) return StoreHero(row);
    // In a network game only the host saves, once it holds its players' whole heroes.
    if (!gNetState.isHost) return false;
    if (SaveGame_GatherFullPCs(row)) return true;
    // Without every player's whole hero the save would hold others as last seen: none is written.
    DebugLog("SAVE: THE PLAYERS' HEROES WERE NOT ALL GATHERED, NOTHING WRITTEN");
    return false;
}

int SaveOver(int row, int chosen, int (*write)(int row)) {
    std::string chosenPath;
    if (chosen >= 0 && chosen < gSaveListCount && gSaveList)
        chosenPath = std::string(kSaveFolder) + "/" + gSaveList[chosen].fileName;
    const int result = write(row);
    // The chosen file goes only once its replacement is complete.
    if (result == 0 && !chosenPath.empty()) {
        plat::DeleteFile(chosenPath.c_str());
        DebugLog("SAVE: %s REPLACED", chosenPath.c_str());
    }
    return result;
}

void ReportSave(int result) {
    if (result == 0)
        StatusText_Add(SysString(kTextSaved));
    else
        StatusText_AddAlert(SysString(kTextNotSaved));
}

bool TakeTag(const char* text) {
    for (const char* c = text; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != ' ') return false;
    std::snprintf(gSaveTag, sizeof gSaveTag, "%s", text);
    return true;
}

void CapturePicture() {
    FreePicture();
    gScreen.picture = SaveGame_CaptureThumbnail();
    gScreen.pictureTexture = gScreen.picture ? CreateARGB8888(gScreen.picture) : nullptr;
    gSaveThumbImage = gScreen.picture;
}

void FreePicture() {
    if (gScreen.pictureTexture) CC_FreeVideoTexture(gScreen.pictureTexture);
    if (gScreen.picture) Bitmap_Free(gScreen.picture);
    gScreen.picture = nullptr;
    gScreen.pictureTexture = nullptr;
    gSaveThumbImage = nullptr;
}

int QuickSave(int row) {
    SaveList_Build();
    std::snprintf(gSaveTag, sizeof gSaveTag, "%s", SysString(kTextQuickTag));
    int result = -1;
    if (PrepareHeroes(row)) result = SaveGame_WriteNamed(row);
    ReportSave(result);
    SaveList_Free();
    return result;
}

bool ExitSave(int row) {
    const bool network = gNetState.running != 0;
    if (QuickSave(row) == 0) return true;
    // A gather cut short by the window's closing, the session's end or the stay's: the game
    // ends whatever the save did, and the exit goes on as chosen. Only a network game has a
    // session to end: a game of one player reads no mark an earlier session left.
    const bool sessionGone = network && (gNetState.sessionEnded || !gNetState.running);
    if (gQuitGame || sessionGone || gGameState != GS_PLAY) {
        DebugLog("SAVE SCREEN: THE EXIT'S SAVE WAS CUT SHORT, THE GAME ENDS");
        return true;
    }
    DebugLog("SAVE SCREEN: THE EXIT'S SAVE FAILED, THE GAME GOES ON");
    return false;
}

}  // namespace saveload

void SaveGame_Save(int row) {
    if (!Net_HasWorldAuthority()) return;
    using namespace saveload;
    CapturePicture();
    QuickSave(row);
    FreePicture();
}
