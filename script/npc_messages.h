// The NPC system's answers to the dialog queue for the NPC lines it queued (kinds 3, 6, 8
// and 9), and the talk pose of a speaking NPC. Least forms until the NPC work builds the dialogue:
// each notes its call; the answers can be set by tests.
#pragma once

// The creature row that speaks the line (the NPC, or the PC it answers); -1 none.
int NpcMsgTalker(int speaker);
// The creature row that owns the line; -1 none.
int NpcMsgOwner(int speaker);
// Starts the line (in the speech box when `inBox` is 1) and returns its initial playback
// state: -1 when no speech plays, 10000000 while the NPC system ends it, else ms.
int NpcMsgStartDialog(int speaker, int inBox);
// Ends the line.
void NpcMsgTerminate(int speaker);
// Sets and clears a live NPC's in-conversation flag.
void NPC_SetTalkPose(int row);
void NPC_ClearTalkPose(int row);

// What the least forms answer: NpcMsgTalker and NpcMsgOwner give `talker`,
// NpcMsgStartDialog gives `startState` (both -1 until set).
void NpcMsg_SetAnswersForTest(int talker, int startState);
