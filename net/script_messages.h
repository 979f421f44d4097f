// Game messages the event code sends whose message families are not built yet. Least forms
// until the NPC work (the NPC reply, farewell, text and quest-flag messages) and the
// multiplayer work (the others):
// every send is noted; the local half of a local-then-broadcast message is applied where the
// event code relies on it (an object deleted by NetMsg_DELTERRO is gone). The creature,
// effect and object messages it also sends come with the headers included here.
#pragma once

#include <cstdint>

#include "net/character_messages.h"
#include "net/creature_messages.h"
#include "net/effect_messages.h"
#include "net/net_message.h"

struct ItemInstance;

void NetMsg_TEXTMSG(int32_t playerId, int text, int extra);
void NetMsg_DELTERRO(int objectIndex);
void NetMsg_ADDPUSHPACKLIST(int objectIndex);
void NetMsg_PCQFLAG(int row, int flag, int value);
void NetMsg_PMAN(int row);
// The NPC's farewell to a PC that walked off.
void NetMsg_NPCBYE(int npc, int row);
// The chosen reply of a question: NPC row, PC row, resume address, reply index, first reply.
void NetMsg_REPLY(int npc, int row, int resume, int index, int firstReply);
