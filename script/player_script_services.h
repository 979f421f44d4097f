// NPC services the player's targeting and actions call.
#pragma once

// The talk byte of the creature's NPC record: 255 while a conversation may start; 0 for a
// creature without NPC data.
int NPC_TalkByte(int row);
// The scene flag that makes a creature of the scene kind pickable. Nothing in the game sets
// this flag (no NPC record, script command or message carries it), so it is 0 for every
// creature and the free pointer never keeps a creature of the scene kind.
int NPC_SceneFlag(int row);
