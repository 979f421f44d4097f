// Least forms of what the save and load screen calls that other work owns: the savegame file
// (writer, save-list reader, picture capture, time text: the savegame-file work). Each does
// the least; the owner's forms replace them.
#pragma once

#include <cstdint>

struct Bmp8888;
struct VideoTexture;

constexpr int kSaveThumbSide = 256;      // the picture of a savegame is 256 x 256
constexpr int kSaveDescriptionBytes = 80;
constexpr int kSaveTimeTextBytes = 64;
constexpr int kSaveMemberNameBytes = 32;
constexpr int kSaveMembers = 8;

struct SaveInfoMember {
    int32_t present, partyRow, level, race, sex, state;
    char name[kSaveMemberNameBytes];
};
// One save-list entry as the savegame reader fills it.
struct SaveInfo {
    int32_t multiplayer;
    char description[kSaveDescriptionBytes];
    char timeText[kSaveTimeTextBytes];
    uint32_t thumbnail[kSaveThumbSide * kSaveThumbSide];
    VideoTexture* texture;
    int32_t memberCount;
    SaveInfoMember members[kSaveMembers];
};

// The picture the savegame writer stores: captured by its caller before the write.
extern Bmp8888* gSaveThumbnail;

// Writes a complete savegame; 0, or -1 when it was not written.
int SaveGame_Write(const char* path, const char* description, const char* timeText);
// Fills `info` from the savegame; 1 when filled, 0 when missing, unreadable or of another version.
int SaveGame_ReadInfo(const char* name, SaveInfo* info);
// A new 256 x 256 picture of the back buffer (the caller frees it), or null.
Bmp8888* SaveGame_CaptureThumbnail();
// The local date and time text (at most kSaveTimeTextBytes with its terminator).
void SaveGame_TimeText(char* out);
