// The NPC system's answers to the dialog queue for the NPC lines it handed on (kinds 3, 6, 8
// and 9), and the talk pose of a speaking NPC. The dialog queue names the line it shows by
// its index in the NPC message queue, which is always 0; any other index is fatal.
#pragma once

// The creature row whose speech the line follows: the listener for a PC's line or a line
// without voice to a PC, else the speaker; -1 without a line.
int NpcMsgTalker(int index);
// The creature row that says the line; -1 without a line.
int NpcMsgOwner(int index);
// Starts line 0 (with the talk pose when `pose` is 1): its voice, the keywords it teaches and,
// for a question, the reply lock. Returns its dialog time in ms: -1 to end at once,
// kNPCQuestionHold while a question waits for its answer.
int NpcMsgStartDialog(int index, int pose);
// Ends line 0: the talk pose, the resume request of a line the script waits for.
void NpcMsgTerminate(int index);
// Sets and clears a live NPC's talk pose (creature flag 0x4000).
void NPC_SetTalkPose(int row);
void NPC_ClearTalkPose(int row);
