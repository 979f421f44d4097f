// The spoke and entry messages of the stay in the world. Least forms until the
// multiplayer work sends them: in single player nothing is sent.
#pragma once

#include <cstdint>

extern int32_t gNetActionRequest;
extern int32_t gNetServiceWord;

void NetMsg_SEGLOAD(int kind, int spoke, int exact, const float* point);
void NetMsg_PENTRY();
void NetMsg_SRQINIT();
void NetMsg_MPLOADPOS();
void NetMsg_PCEXIT();
void NetMsg_DELPC();

// Terrain window transfer (host of a network game on a terrain spoke): the lock notice
// before the window moves, then the new window origin with the released objects.
void NetMsg_TMBLOCK();
void NetMsg_TERRMAPBLOCK(int windowX, int windowZ);
