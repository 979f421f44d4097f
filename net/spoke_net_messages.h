// The spoke and entry messages of the stay in the world. Least forms until the
// multiplayer work sends them: in single player nothing is sent.
#pragma once

#include <cstdint>

extern int32_t gNetActionRequest;
extern int32_t gNetServiceWord;

void NetMsg_PENTRY();
void NetMsg_SRQINIT();
// The entity-state pack of a joining player's world: one pose added, then the pack sent.
void NetMsg_ADDGENTPACK(int dest, int piece, int entity, float pose, int navIndex, int navBlocked);
void NetMsg_GENTPACK(int dest);
void NetMsg_PCEXIT();
void NetMsg_DELPC();

// Terrain window transfer (host of a network game on a terrain spoke): the lock notice
// before the window moves, then the new window origin with the released objects.
void NetMsg_TMBLOCK();
void NetMsg_TERRMAPBLOCK(int windowX, int windowZ);
