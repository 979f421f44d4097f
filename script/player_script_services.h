// NPC services the player's targeting and actions call whose full forms come with the NPC
// work. Least forms until then.
#pragma once

// The talk byte of the creature's NPC record: 255 while a conversation may start; 0 for a
// creature without NPC data.
int NPC_TalkByte(int row);
// The scene flag that makes a creature of the scene kind pickable.
int NPC_SceneFlag(int row);
