// Game messages the HUD and the talk window send: the loot requests (net/loot_messages.h),
// the talk messages (net/npc_messages.h) and the trade messages (net/npc_trade_messages.h).
#pragma once

#include "net/loot_messages.h"
#include "net/npc_messages.h"
#include "net/npc_trade_messages.h"
