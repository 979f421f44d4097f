// NPC services the player's targeting and actions call. NPC_SceneFlag is a least form: no
// rule says yet what sets a scene creature's flag, so it answers 0.
#pragma once

// The talk byte of the creature's NPC record: 255 while a conversation may start; 0 for a
// creature without NPC data.
int NPC_TalkByte(int row);
// The scene flag that makes a creature of the scene kind pickable.
int NPC_SceneFlag(int row);
