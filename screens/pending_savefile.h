// Functions of the save and load screen work that the quick save calls and that are not
// built yet: least forms, deleted when that work is merged.
#pragma once

constexpr int kSaveTagBytes = 20;
extern char gSaveTag[kSaveTagBytes];
void SaveList_Build();
void SaveList_Free();
int SaveGame_WriteNamed(int partyRow);
