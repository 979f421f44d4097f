// Least form until the NPC system fills the list.
#include "script/active_npcs.h"

ActiveNPCList gActiveNPCList;

#include "shell/service_calls.h"

void NPC_Activate(int row, int slot) { ServiceCall_Note("NPC_Activate(%d, %d)", row, slot); }
