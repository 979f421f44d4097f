// Game messages the event code sends whose message families are not built yet. Least forms
// until the multiplayer work:
// every send is noted; the local half of a local-then-broadcast message is applied where the
// event code relies on it (an object deleted by NetMsg_DELTERRO is gone). The creature,
// effect, object and NPC messages it also sends come with the headers included here.
#pragma once

#include <cstdint>

#include "net/character_messages.h"
#include "net/creature_messages.h"
#include "net/effect_messages.h"
#include "net/net_message.h"
#include "net/npc_messages.h"

struct ItemInstance;

void NetMsg_DELTERRO(int objectIndex);
void NetMsg_PMAN(int row);
