// NPC services the damage rules call: the NPC action queue's attack notice, the end of every
// conversation with an NPC and the NPC state table's life state. Least forms until the NPC
// work builds them: each notes its call. The chessman puzzle also ends an NPC's conversation.
#pragma once

struct NPCDialogRec;

// Queues action `type` (0: the attack notice) from party row `pcRow` for the NPC.
void NPC_PushAction(NPCDialogRec* npc, int pcRow, int type, int argument);
// Ends the conversation of every party member with the NPC of creature row `row`.
void NPC_EndTalkAll(int row);
// Ends the NPC's own conversation state (its queues and keys) for creature row `row`.
void NPC_EndTalk(int row);
// Stores the life state of NPC number `npcNumber` in the NPC state table.
void SetNPCLifeState(int npcNumber, int lifeState);
