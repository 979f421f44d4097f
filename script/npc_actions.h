// What moves between a PC and an NPC's script where scripts run (single player or the host):
// the NPC's action queue and local queue, the conversation partners, the end of a
// conversation, and the lines the script says, sent to the machine of the PC spoken to.
#pragma once

#include <cstdint>

#include "script/npc_dialog_rec.h"

// Action types of NPCAction (the local queue's kinds are -2 and -1).
enum : int16_t {
    LOCACT_DELAY = -2,
    LOCACT_GREET = -1,
    ACT_ATTACK = 0,
    ACT_EXIT = 1,
    ACT_USE = 2,
    ACT_STEAL = 3,
    ACT_GIVEITEM = 4,
    ACT_SELLITEM = 5,
    ACT_BUYITEM = 6,
    ACT_GIVEGOLD = 7,
    ACT_REPLY = 8,
    ACT_TALK = 9,
    ACT_MSGRETURN = 10,
    ACT_ALONE = 11,
    ACT_INITTALK = 12,
    ACT_DONETALK = 13,
    ACT_DONETRADE = 14,
    ACT_FREE4 = 15,
};
// Kinds of NPCLocalAction.
enum : int16_t { LOCAL_DELAY = 0, LOCAL_GREET = 1 };

// The name of an action type (types -2..15), or "?".
const char* NPC_ActionName(int type);

// Appends {from, type, argument, no text}; ignored when 16 are queued.
void NPC_PushAction(NPCDialogRec* npc, int from, int type, int argument);
// Appends a whole action; with `reserved` set the last place is kept for an exit, reply, line
// return or alone action (dropped at 15 queued), otherwise a full queue first loses its last
// entry of another type. False when nothing was queued (the text stays the caller's).
bool NPC_QueueAction(NPCDialogRec* npc, const NPCAction& action, bool reserved);
// Runs the current NPC's action queue and local queue (single player and host).
void NPC_DispatchActions();
// The keyword action `entry` (ACT_TALK) of the current NPC; frees the entry's text.
void NPC_HandleTalk(NPCAction& entry);
// Makes the PC a partner of the NPC and queues its greeting (when the local queue has room).
void NPC_AddListener(int npc, int pc);
// Makes the PC a partner: clears its greet block and timer and takes it off the leave list.
void NPC_JoinPartner(NPCDialogRec* rec, int pc);
// Ends the NPC's conversation state: queues, lines, keys; queues ACT_ALONE for a live NPC.
void NPC_EndTalk(int row);
// Says farewell to every PC the NPC talks with, then NPC_EndTalk.
void NPC_EndTalkAll(int row);
// Says farewell to one PC; NPC_EndTalk once no partner is left.
void NPC_EndTalkWithPC(int row, int pc);
// Removes every local entry of the PC.
void NPC_DropLocalActionsForPC(int row, int pc);
// Removes every local entry of gTalkPC; with `keep` its first greeting stays.
void NPC_DropTalkerLocalActions(NPCDialogRec* rec, int keep);

// Lines of the current NPC. NPC_Say splits the text at "@" and sends each piece with the
// NPC's name; an empty text says nothing.
void NPC_Say(const char* text, int resume, int replies, int speech, int firstReply, int kind);
// Sends one line to the talking PC's machine, registering a key when the script resumes.
void NPC_SendLine(const char* line, int speaker, int resume, int replies, int speech, int firstReply, int kind);
void NPC_SystemLine(const char* text);
void NPC_SayReplyEcho(int pc, int textIndex);
void NPC_SayPCWords(const char* text);
void NPC_SayItemGiven(int pc, int item);
void NPC_SayItemTaken(int pc, int item);
