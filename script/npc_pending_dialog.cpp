#include "script/npc_pending_dialog.h"

void RunNPCScript() {}
void NPC_RunFromStart() {}
void Lexicon_LearnMarkedWords(const char*, int, int) {}
void PCTalk_Say(int, int) {}
void PCTalk_SayWith(int, int, const char*) {}
