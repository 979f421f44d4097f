// The script runs the dialogue calls; they do nothing until the interpreter lands.
#pragma once

void RunNPCScript();
void NPC_RunFromStart();
