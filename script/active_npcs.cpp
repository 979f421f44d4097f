// Least form until the NPC system fills the list.
#include "script/active_npcs.h"

ActiveNPCList gActiveNPCList;
