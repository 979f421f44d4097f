// Game messages the event code sends. Least form until the message layer lands: every send
// is noted; the local half of a local-then-broadcast message is applied where the event code
// relies on it (an object deleted by NetMsg_DELTERRO is gone).
#pragma once

#include <cstdint>

struct ItemInstance;

// True on the host of a running network game.
bool Net_IsNetworkHost();

void NetMsg_TEXTMSG(int32_t playerId, int text, int extra);
void NetMsg_OBJTWID(int objectIndex, int kind, int a, int b);
void NetMsg_DELTERRO(int objectIndex);
void NetMsg_SFX(int sound, int emitterKind, int param, const float* offset);
void NetMsg_ADDPUSHPACKLIST(int objectIndex);
void NetMsg_PLAYSFX2D(int sound);
void NetMsg_GIVEITPC(int row, int itemId, int mode, const ItemInstance* instance);
void NetMsg_PCQFLAG(int row, int flag, int value);
void NetMsg_GAMESTATUS(int kind, int value);
void NetMsg_VULNERABLE(int row, int flag);
void NetMsg_MOVENT(int piece, int entity, float pose, int navIndex, int navBlocked, int movedCount);
void NetMsg_PMAN(int row);
void NetMsg_PCSTAT(int row, int kind, int value);
// The chosen reply of a question: NPC row, PC row, resume address, reply index, first reply.
void NetMsg_REPLY(int npc, int row, int resume, int index, int firstReply);
