/*
 * Fills the path table with built-in defaults, records the nonempty entries in a file as key and
 * path, then brings the paths in memory to one form. No path is read back from the file.
 */
#include "shell/game_paths.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "shell/status_message.h"

char gPathTable[kPathSlots][kPathBytes] = {
    "", "G:/", "SPEECH/", "SPEECH/", "MUSIC/", "", "", "", "", "MOVIE/",
};

namespace {

constexpr const char* kPathKeys[kPathSlots] = {"INSTALL",       "CD-ROM",     "NARRATOR",   "SPEECH",       "MUSIC",
                                               "MODEL-MONSTER", "MODEL-PROP", "MODEL-ITEM", "MODEL-REFPAL", "MOVIE"};
constexpr const char* kPathDefaults[kPathSlots] = {"", "G:/", "SPEECH/", "SPEECH/", "MUSIC/", "", "", "", "", "MOVIE/"};

void SetDefault(int slot) { std::snprintf(gPathTable[slot], kPathBytes, "%s", kPathDefaults[slot]); }

}  // namespace

void LoadPaths() {
    for (int slot = 0; slot < kPathSlots; ++slot) SetDefault(slot);
    std::FILE* f = std::fopen("SSPATH.DAT", "w");
    if (!f) {
        // Returning here leaves the defaults in the table, so the game can still use its paths.
        ShowStatusMessage("ZORN4: Can't Create Z4PATH.DAT!", 1);
        return;
    }
    for (int slot = 0; slot < kPathSlots; ++slot)
        if (gPathTable[slot][0]) std::fprintf(f, "%s %s\n", kPathKeys[slot], gPathTable[slot]);
    std::fclose(f);
    for (char* path : gPathTable) {
        size_t len = std::strlen(path);
        // Other code can then append a file name directly. Empty paths stay empty, and the slash
        // is added only if it and the terminator both fit.
        if (len > 0 && path[len - 1] != '\\' && path[len - 1] != '/' && len + 1 < kPathBytes) {
            path[len] = '/';
            path[len + 1] = 0;
        }
        for (char* c = path; *c; ++c)
            if (*c == '\\') *c = '/';
    }
    for (int slot : {PATH_SPEECH, PATH_NARRATOR, PATH_MOVIE, PATH_MUSIC})
        if (!gPathTable[slot][0]) SetDefault(slot);
}
