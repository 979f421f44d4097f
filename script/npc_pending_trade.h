// Functions of the NPC dialogue that the trade work calls before they exist on this
// branch: each does nothing.
#pragma once

void NPC_SystemLine(const char* text);
