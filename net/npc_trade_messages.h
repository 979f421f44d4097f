// The NPC trade and training messages: store requests and their answers, the store slots
// and purses kept alike on every machine, the merchant page and training window opened on
// the PC's owner, the keyword operations of a PC and its class bytes.
//
// Values from a peer are checked before anything is queued or changed: the NPC row holds an
// NPC record, the PC row belongs to the sender, slots and places lie in their tables. A bad
// message is dropped with one logged line (NetMsg_Refuse), never fatal.
#pragma once

#include <cstdint>

// Message sizes (header included).
constexpr int32_t kMsgNpcBuySellSize = 72;
constexpr int32_t kMsgNpcBuyAckSize = 20;
constexpr int32_t kMsgNpcBuyTrainSize = 20;
constexpr int32_t kMsgNpcBuyTrainAckSize = 8;
constexpr int32_t kMsgNpcTradeSize = 12;  // also the training window's message
constexpr int32_t kMsgNpcInvSize = 68;
constexpr int32_t kMsgNpcLexiOpSize = 20;
constexpr int32_t kMsgPCClassSize = 16;

// Store actions of NetMsg_NPCBUYSELL.
enum NpcStoreAction : int32_t {
    NPCSTORE_BUY = 0,       // slot: the store place; value: the count
    NPCSTORE_SELL = 1,      // slot: the inventory slot; value: the count
    NPCSTORE_IDENTIFY = 2,  // slot: the inventory slot
    NPCSTORE_REPAIR = 3,    // slot: the inventory slot
};

// Request: the PC asks the NPC for a store action (marks the PC busy until the answer).
void NetMsg_NPCBUYSELL(int pc, int npc, int action, int slot, int value);
// To the PC's owner: opens the merchant page / training window with the NPC.
void NetMsg_NPCTRADE(int pc, int npc);
void NetMsg_NPCTRAIN(int pc, int npc);
// Any machine, with at least 2 players: a changed store place (-1: only the purse).
void NetMsg_NPCINV(int npc, int place, int price);
// Host with at least 2 players, to player `playerId` (0: every other player): the whole
// store of an NPC that has one.
void NetMsg_LOADNPCINV(int32_t playerId, int npc);
// To the PC's owner when that is another player: the PC's mask of a keyword operation.
void NetMsg_NPCLEXIOP(int pc, int npc, int key, int mask);
// To the PC's owner when that is another player: one of the PC's five class bytes.
void NetMsg_PCCLASS(int pc, int index, int value);

void ProcMsg_NPCBUYSELL(const uint8_t* msg);
void ProcMsg_NPCBUYACK(const uint8_t* msg);
void ProcMsg_NPCBUYTRAIN(const uint8_t* msg);
void ProcMsg_NPCBUYTRAINAC(const uint8_t* msg);
void ProcMsg_NPCTRADE(const uint8_t* msg);
void ProcMsg_NPCTRAIN(const uint8_t* msg);
void ProcMsg_NPCINV(const uint8_t* msg);
void ProcMsg_LOADNPCINV(const uint8_t* msg);
void ProcMsg_NPCLEXIOP(const uint8_t* msg);
void ProcMsg_PCCLASS(const uint8_t* msg);
