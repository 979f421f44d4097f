// Least forms of the savegame file (the savegame-file work); see the header.
#include "screens/pending_screen.h"

Bmp8888* gSaveThumbnail = nullptr;

int SaveGame_Write(const char* path, const char* description, const char* timeText) { return -1; }
int SaveGame_ReadInfo(const char* name, SaveInfo* info) { return 0; }
Bmp8888* SaveGame_CaptureThumbnail() { return nullptr; }
void SaveGame_TimeText(char* out) { out[0] = '\0'; }
