// Least forms for the save and load screen work (see the header): they do nothing.
#include "screens/pending_savefile.h"

char gSaveTag[kSaveTagBytes] = "";
void SaveList_Build() {}
void SaveList_Free() {}
int SaveGame_WriteNamed(int partyRow) { return 0; }
