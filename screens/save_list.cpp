// The save list: the savegames of "Save/" whose names begin with the list's prefix, numbered
// from their names and sorted newest first, each name split into three lines.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sys/files.h"
#include "render/string_files.h"
#include "render/video_texture.h"
#include "screens/save_load.h"
#include "screens/save_load_local.h"
#include "shell/debug_log.h"
#include "shell/status_message.h"

// Builds the save list in two passes and keeps it until SaveList_Free. SaveList_Scan returns the
// matching names as one block of fixed-size slots; SaveList_Build numbers and sorts the entries,
// then copies each name into its entry and splits it for display. The `built` flag makes further
// builds return at once, so a change in the folder shows only after a free and a new build.
// Freeing the list also drops the details read for the screen.
SaveListEntry* gSaveList = nullptr;
int32_t gSaveListCount = 0;
int32_t gSaveNumber = 1;
char gSaveTag[kSaveTagChars + 1] = "";

namespace {

constexpr int kTextFileNameFormat = 3045;  // its first word is the list's prefix
constexpr const char* kSaveFolder = "Save";
constexpr const char* kLeftoverSuffix = ".new";  // a replacing write that never finished

bool built = false;

// A text without a blank is the prefix as a whole.
std::string Prefix() {
    const char* text = SysString(kTextFileNameFormat);
    const char* blank = std::strchr(text, ' ');
    return blank ? std::string(text, static_cast<size_t>(blank - text)) : std::string(text);
}

bool EndsWith(const std::string& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Copies name[from, to) into `out` without leading and trailing blanks, cut to the line's size;
// with `colons` every '.' becomes ':' again.
void CopyLine(const char* name, size_t from, size_t to, char* out, bool colons) {
    while (from < to && name[from] == ' ') ++from;
    while (to > from && name[to - 1] == ' ') --to;
    size_t n = std::min(to - from, static_cast<size_t>(kSaveListLineBytes - 1));
    for (size_t i = 0; i < n; ++i) out[i] = colons && name[from + i] == '.' ? ':' : name[from + i];
    out[n] = '\0';
    // A cut may leave blanks at the new end.
    while (n > 0 && out[n - 1] == ' ') out[--n] = '\0';
}

}  // namespace

namespace saveload {

void SplitName(const char* name, SaveListEntry* entry) {
    const size_t len = std::strlen(name);
    const char* lastDot = std::strrchr(name, '.');
    const size_t end = lastDot ? static_cast<size_t>(lastDot - name) : len;
    size_t dash[3];
    int dashes = 0;
    for (size_t i = 0; i < end && dashes < 3; ++i)
        if (name[i] == '-') dash[dashes++] = i;
    entry->line1[0] = entry->line2[0] = entry->line3[0] = '\0';
    CopyLine(name, 0, dashes > 0 ? dash[0] : end, entry->line1, false);
    if (dashes > 0) CopyLine(name, dash[0] + 1, dashes > 2 ? dash[2] : end, entry->line2, true);
    if (dashes > 2) CopyLine(name, dash[2] + 1, end, entry->line3, false);
}

}  // namespace saveload

char* SaveList_Scan(const char* folder, int* count) {
    const std::string prefix = Prefix();
    std::vector<std::string> names;
    for (const std::string& name : plat::FindFiles(folder, "*")) {
        // Tested before the prefix, so any file in the folder with this suffix is deleted,
        // whatever its name begins with.
        if (EndsWith(name, kLeftoverSuffix)) {
            // The new file of a save that was cut short; the file it was to replace is intact.
            const std::string path = std::string(folder) + "/" + name;
            plat::DeleteFile(path.c_str());
            DebugLog("SAVE LIST: LEFTOVER %s REMOVED", path.c_str());
            continue;
        }
        // A slot holds the name and its terminator, so 259 characters is the longest name listed.
        if (name.size() >= static_cast<size_t>(kSaveListNameBytes)) continue;
        if (strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
        names.push_back(name);
    }
    *count = static_cast<int>(names.size());
    // At least one slot is allocated, so an empty folder also gives a block to free.
    char* out = static_cast<char*>(std::calloc(names.size() ? names.size() : 1, kSaveListNameBytes));
    for (size_t i = 0; i < names.size(); ++i)
        std::memcpy(out + i * kSaveListNameBytes, names[i].c_str(), names[i].size() + 1);
    return out;
}

void SaveList_Build() {
    if (built) return;
    const std::string prefix = Prefix();
    int count = 0;
    char* names = SaveList_Scan(kSaveFolder, &count);
    gSaveList = static_cast<SaveListEntry*>(std::calloc(count ? static_cast<size_t>(count) : 1, sizeof(SaveListEntry)));
    gSaveListCount = count;
    gSaveNumber = 1;
    for (int i = 0; i < count; ++i) {
        const char* name = names + static_cast<size_t>(i) * kSaveListNameBytes;
        SaveListEntry& e = gSaveList[i];
        // A name without a number after the prefix keeps its scan position as its number and does
        // not raise gSaveNumber.
        e.saveNumber = e.index = i;
        int number = 0;
        if (std::sscanf(name + prefix.size(), "%d", &number) == 1) {
            e.saveNumber = number;
            // Files 3 and 7 make the next number 8. The largest value is left out because adding 1
            // would overflow.
            if (number < INT32_MAX) gSaveNumber = std::max(gSaveNumber, number + 1);
        }
    }
    // Stable, so entries with equal numbers stay in scan order.
    std::stable_sort(gSaveList, gSaveList + count,
                     [](const SaveListEntry& a, const SaveListEntry& b) { return a.saveNumber > b.saveNumber; });
    for (int i = 0; i < count; ++i) {
        SaveListEntry& e = gSaveList[i];
        // After the sort, `index` is the only link from an entry to its slot, so the names are
        // freed only after this loop.
        std::memcpy(e.fileName, names + static_cast<size_t>(e.index) * kSaveListNameBytes, kSaveListNameBytes);
        saveload::SplitName(e.fileName, &e);
    }
    std::free(names);
    built = true;
}

// The texture goes first, since only the details hold its pointer.
void SaveList_FreeThumb() {
    SaveInfo* info = saveload::gScreen.details;
    if (!info) return;
    if (info->thumbTexture) CC_FreeVideoTexture(info->thumbTexture);
    delete info;
    saveload::gScreen.details = nullptr;
}

void SaveList_Free() {
    std::free(gSaveList);
    gSaveList = nullptr;
    gSaveListCount = 0;
    built = false;
    SaveList_FreeThumb();
    // No entry counts as read any more, so the screen reads details again from the new list.
    saveload::gScreen.shown = -1;
}

int SaveList_Refresh(int step, int first) {
    SaveList_Build();
    if (gSaveListCount <= 0) return 0;
    // With 4 saves, first 3 and step 1 stay at 3.
    return std::clamp(first + step, 0, gSaveListCount - 1);
}
