// The path table with its defaults (the start-up's paths step rewrites them and writes
// "SSPATH.DAT").
#include "shell/game_paths.h"

char gPathTable[kPathSlots][kPathBytes] = {
    "", "G:/", "SPEECH/", "SPEECH/", "MUSIC/", "", "", "", "", "MOVIE/",
};
