// NPCs greeting the heroes that come near, and saying goodbye to those that walk off
// (single player or host).
#pragma once

// 1 when the NPC may greet the PC: a few NPCs always may, the others when they see it.
int CanNPCGreetPC(int npc, int pc);
// Starts the greeting of every active NPC willing to talk that the PC has come within its
// greeting distance of and has not met yet. Once a frame for each PC in use.
void GreetApproachingPC(int pc);
// Ends the conversations of the PCs that left the world or walked beyond an NPC's leave
// distance. Once a frame.
void DismissDepartedListeners();
