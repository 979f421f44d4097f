// Functions of the NPC dialogue, keyword, trade and message work that the script
// interpreter calls; each stands in here, doing nothing, until that work lands.
#pragma once

struct NPCDialogRec;

// Dialogue flow and the line queue.
void NPC_Say(const char* text, int resume, int replies, int speech, int firstReply, int kind);
void NPC_SystemLine(const char* text);
void NPC_SayItemGiven(int pc, int item);
void NPC_SayItemTaken(int pc, int item);
void NPC_DropTalkerLocalActions(NPCDialogRec* rec, int keep);
void NPCMsgQ_RemoveByKey(int npc, int pc);
// Keywords and training.
void PC_LearnKeyword(int pc, int npc, const char* text);
void NPC_AddLexiOp(int npc, const char* text);
void NPC_SetLexiOpBit(int npc, int pc, const char* text, int set);
void NPC_ClearLexiOpMasks(int npc);
void NPC_AddTrainOp(int npc, int value, int a, int b);
void NPC_RemoveTrainOps(int npc, int value);
void NPC_ClearTrainOps(int npc);
// The store.
int NPC_CountStoreItemsFor(int npc, int pc);
// Messages.
void NetMsg_NPCREGS(int reg, int pc);
void NetMsg_NPCKILLMSGQ(int npc, int pc);
void NetMsg_NPCTALKMODE(int pc, int npc);
void NetMsg_NPCFLAGS(int npc);
void NetMsg_NPCCOUNTFLAG(int npc, int pc, int counter);
void NetMsg_NPCTRADE(int pc, int npc);
void NetMsg_NPCTRAIN(int pc, int npc);
void NetMsg_NPCINV(int npc, int place, int price);
void NetMsg_PCCLASS(int pc, int index, int value);
void NetMsg_QUESTLOG(int pc, int id);
void NetMsg_MAPTAG(int pc, int marker, int value);
void NetMsg_HERALDRY(int pc, int value);
