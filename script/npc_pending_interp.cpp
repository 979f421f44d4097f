// Stand-ins for the NPC dialogue, keyword, trade and message work (whose each function
// is): each does nothing until its owner's version replaces it.
#include "script/npc_pending_interp.h"

void NPC_Say(const char*, int, int, int, int, int) {}
void NPC_SystemLine(const char*) {}
void NPC_SayItemGiven(int, int) {}
void NPC_SayItemTaken(int, int) {}
void NPC_DropTalkerLocalActions(NPCDialogRec*, int) {}
void NPCMsgQ_RemoveByKey(int, int) {}
void PC_LearnKeyword(int, int, const char*) {}
void NPC_AddLexiOp(int, const char*) {}
void NPC_SetLexiOpBit(int, int, const char*, int) {}
void NPC_ClearLexiOpMasks(int) {}
void NPC_AddTrainOp(int, int, int, int) {}
void NPC_RemoveTrainOps(int, int) {}
void NPC_ClearTrainOps(int) {}
int NPC_CountStoreItemsFor(int, int) { return 0; }
void NetMsg_NPCREGS(int, int) {}
void NetMsg_NPCKILLMSGQ(int, int) {}
void NetMsg_NPCTALKMODE(int, int) {}
void NetMsg_NPCFLAGS(int) {}
void NetMsg_NPCCOUNTFLAG(int, int, int) {}
void NetMsg_NPCTRADE(int, int) {}
void NetMsg_NPCTRAIN(int, int) {}
void NetMsg_NPCINV(int, int, int) {}
void NetMsg_PCCLASS(int, int, int) {}
void NetMsg_QUESTLOG(int, int) {}
void NetMsg_MAPTAG(int, int, int) {}
void NetMsg_HERALDRY(int, int) {}
