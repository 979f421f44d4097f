// The spoke and entry messages of the stay in the world. Least forms until the
// multiplayer work sends them: in single player nothing is sent.
#pragma once

#include <cstdint>

extern int32_t gNetActionRequest;
extern int32_t gNetServiceWord;

void NetMsg_PENTRY();
void NetMsg_PCEXIT();
void NetMsg_DELPC();
