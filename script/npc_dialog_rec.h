// The dialogue record an NPC creature owns from its activation until it is released. Lives
// only in memory; the creature row points to it.
#pragma once

#include <cstdint>

#include "characters/item_instance.h"

constexpr int kNpcDialogPCs = 8;    // per-PC arrays are indexed by party row
constexpr int kMaxNpcLexiOps = 16;  // keyword operations an NPC offers to chosen PCs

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
};
