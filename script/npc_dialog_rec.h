// The dialogue record an NPC creature owns from its activation until it is released. Lives
// only in memory; the creature row points to it.
#pragma once

#include <cstdint>

#include "characters/item_instance.h"

constexpr int kNpcDialogPCs = 8;    // per-PC arrays are indexed by party row
constexpr int kMaxNpcLexiOps = 16;  // keyword operations an NPC offers to chosen PCs
constexpr int kMaxNpcTrainOps = 25; // training operations an NPC offers
constexpr int kNpcActTypes = 17;    // action types 0..16 a script can handle
constexpr int kMaxNpcActions = 16;  // entries of each action queue

// An action queued for the NPC's script: who, what, where to resume and its arguments. Only
// type 9 carries a text, which the entry owns.
struct NPCAction {
    int16_t from;  // party row
    int16_t type;
    int16_t resume;  // code address
    int16_t arg;
    int16_t arg2;
    char* text;
};

// A greeting or a timed resumption of the NPC's script for one PC.
struct NPCLocalAction {
    int16_t pc;
    int16_t kind;    // 0 timed resume, 1 greeting
    int16_t resume;  // code address
    int32_t delay;   // ms
    int32_t second;  // always 0
    uint8_t reserved[4];
};

struct NPCActQueue {
    int32_t count;
    NPCAction entries[kMaxNpcActions];
};
struct NPCLocalActQueue {
    int32_t count;
    NPCLocalAction entries[kMaxNpcActions];
};

struct NPCDialogRec {
    char name[24];
    int32_t row;
    int32_t npcNum;
    uint32_t bflags;
    int32_t gold;
    int16_t flags[32];
    int32_t cflag[kNpcDialogPCs][8];
    int32_t timer[4];
    int8_t exitMode;
    int8_t hostileTo;  // -1 (0xFF): no PC as foe; else the PC row the NPC turned against
    int8_t canTrade;
    int16_t storeTableA, storeTableB;
    int16_t storeCount;
    int32_t* storePrices;
    ItemInstance* storeItems;
    int16_t wantedItems[8];
    int16_t buyPercent;
    int16_t sellPercent;
    uint8_t* codeBuff;
    uint8_t* strBuff;
    uint8_t* rspBuff;
    int32_t wasTalking;
    int32_t talkTimer;
    int8_t partner[kNpcDialogPCs];
    int8_t greetBlock[kNpcDialogPCs];
    int8_t noReply[kNpcDialogPCs];
    int32_t pcTimer[kNpcDialogPCs];
    int32_t greetRadius;  // world units within which a PC is greeted
    int32_t leaveRadius;  // world units beyond which a partner drifts out of the talk
    int32_t reserved1;
    int16_t faceHeading;  // -1: no turn pending
    int32_t leaveCount;
    int8_t leaveList[kNpcDialogPCs];
    int32_t lexiOpCount;  // 0..kMaxNpcLexiOps
    int32_t lexiOpKey[kMaxNpcLexiOps];
    uint16_t lexiOpMask[kMaxNpcLexiOps];  // bit n: party row n may ask the keyword
    int32_t trainOpCount;                 // 0..kMaxNpcTrainOps
    int32_t trainOpValue[kMaxNpcTrainOps];  // training service codes
    int16_t trainOpReserved[kMaxNpcTrainOps];
    int16_t trainOpA[kMaxNpcTrainOps];
    int16_t trainOpB[kMaxNpcTrainOps];
    int16_t onAct[kNpcActTypes];  // script entry per action type; -1: not handled
    int32_t pendingCount;         // set to 0 by the end of every script run
    NPCAction pendingActQ[kMaxNpcActions];  // kept in saved state; nothing fills it
    NPCActQueue npcActQ;
    NPCLocalActQueue localActQ;
    int32_t reserved2;
    uint8_t* extraBuffer;  // owned by the record when set
};
