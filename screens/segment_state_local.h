// The segment state file's sections as the reader holds them between checking the whole file
// and applying it: nothing of a file reaches the game's tables before every count, index and
// value in it has been checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "characters/mounts.h"
#include "net/creature_state.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/world_items.h"
#include "script/chessman.h"
#include "script/event_queue.h"
#include "script/light_beams.h"
#include "script/moonbridges.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_msgq.h"
#include "script/prop_walks.h"
#include "script/scene.h"
#include "script/scene_areas.h"
#include "screens/segment_state_file.h"
#include "shell/byte_io.h"

constexpr int kSegPropWalkBytes = 36;     // 28 bytes of the walk, 8 reserved zero bytes
constexpr int kSegNpcActEntryPoints = 16;  // action entry points the file keeps
constexpr int kSegNpcPendingBytes = 14;    // one reserved action entry (5 int16, a 4-byte 0)
constexpr int kSegNpcLocalBytes = 18;      // one local action entry
constexpr int kSegMsgQArrays = 8;          // parallel queue arrays of the message queue
constexpr int kSegMsgQArrayLen = 129;      // entries of each
constexpr int32_t kSegMaxText = 4096;      // longest action or message text the file may hold
constexpr int kSegEncounterWords = 5;
constexpr int kSegAlertEntries = 32;       // entries of each alert list array

struct SegObjectRec {
    int32_t index = 0;
    int32_t record = 0;
    uint8_t kind = 0;  // 'I', 'P' or anything else
    float base[3] = {};
    float angles[3] = {};
    int32_t timer = 0;
    uint8_t state = 0;
    uint8_t tint = 0;
    float anim[3] = {};
    uint8_t opened = 0, bit18 = 0, bit17 = 0, bit20 = 0;
    uint8_t emitting = 0, hidden = 0;
    int32_t hasExt = 0;
    int32_t ext[sizeof(ObjectExt) / 4] = {};
};

struct SegObjects {
    int32_t terrObjCount = 0;
    int32_t firstObject = 0;
    int32_t numWorldTags = 0;
    int32_t worldTagBase[MAX_WORLDTAG_SECTIONS] = {};
    std::vector<int32_t> objTag;  // MAX_WORLDTAGS
    std::vector<SegObjectRec> objects;
    std::vector<PropWalk> walks;
};

struct SegMonsterRec {
    int32_t row = 0;
    int16_t number = 0, variant = 0;
    uint8_t appearance = 0;
    float position[3] = {}, angles[3] = {};
    ItemInstance items[kCarriedItems] = {};
    int16_t weaponHands[4] = {}, ammunition[4] = {};
    int32_t shield = 0;
    int16_t armourSlots[12] = {};
    uint32_t flags = 0;
    uint16_t flags2 = 0;
    int32_t objState = 0;
    uint8_t objNoPick = 0;
    float centre[3] = {};
    CreatureStateRecord state = {};
    float velocity[3] = {};
    int32_t moveWord = 0;
    int32_t targetDistance = 0, targetWord = 0, engaged = 0, targetRow = 0, weaponValue = 0, offHandValue = 0,
            actionWord = 0;
    uint8_t hitMask = 0;
    int16_t riddenMount = -1, mountIndex = -1;
    MountRec mount = {};
    int16_t combatWord = 0;
    int32_t persistentWord2 = 0;
    uint16_t objFlags16 = 0;
    int32_t objPersistent = 0;
    float persistentPoint[3] = {};
    int32_t sceneAreaWord = 0;
    float modelOffset[3] = {};
    int32_t modelOffsetWord = 0;
    int32_t spawnWords[2] = {};
};

struct SegMonsters {
    int32_t alertCount = 0;
    int32_t alertRow[kSegAlertEntries] = {};
    int32_t alertRadius[kSegAlertEntries] = {};
    bool bsp = false;
    int32_t usedRows = 0;
    std::vector<SegMonsterRec> records;
};

struct SegNpcAction {
    int16_t from = 0, type = 0, resume = 0, arg = 0, arg2 = 0;
    std::string text;
    bool hasText = false;
};

struct SegNpcRec {
    int32_t listIndex = 0, row = 0, npcNum = 0;
    uint32_t bflags = 0;
    int32_t gold = 0;
    std::vector<ItemInstance> storeItems;
    std::vector<int32_t> storePrices;
    int16_t wantedItems[8] = {};
    int8_t exitMode = 0, hostileTo = 0, canTrade = 0;
    int16_t flags[32] = {};
    int32_t cflag[kNpcDialogPCs][8] = {};
    int32_t timer[4] = {};
    int8_t partner[kNpcDialogPCs] = {}, greetBlock[kNpcDialogPCs] = {}, noReply[kNpcDialogPCs] = {};
    int32_t pcTimer[kNpcDialogPCs] = {};
    int32_t wasTalking = 0, talkTimer = 0, greetRadius = 0, leaveRadius = 0;
    int16_t faceHeading = 0;
    int32_t lexiOpCount = 0;
    int32_t lexiOpKey[kMaxNpcLexiOps] = {};
    uint16_t lexiOpMask[kMaxNpcLexiOps] = {};
    int32_t trainOpCount = 0;
    int32_t trainOpValue[kMaxNpcTrainOps] = {};
    int16_t trainOpReserved[kMaxNpcTrainOps] = {}, trainOpA[kMaxNpcTrainOps] = {}, trainOpB[kMaxNpcTrainOps] = {};
    int16_t onAct[kSegNpcActEntryPoints] = {};
    int32_t pendingCount = 0;
    SegNpcAction pending[kMaxNpcActions];
    std::vector<SegNpcAction> actQ;
    int32_t localCount = 0;
    NPCLocalAction local[kMaxNpcActions] = {};
};

struct SegNpcs {
    int32_t activeCount = 0;
    int32_t active[128] = {};
    std::vector<SegNpcRec> records;
};

struct SegMsgQ {
    int32_t present = 0;
    int32_t keyCounter = 0;
    int32_t keys[kNPCMsgKeys] = {}, values[kNPCMsgKeys] = {};
    std::vector<std::string> texts;
    int32_t arrays[kSegMsgQArrays][kSegMsgQArrayLen] = {};
};

struct SegEntityRec {
    int32_t piece = 0, entity = 0;
    float pose = 0;
    int32_t navIndex = 0, navBlocked = 0;
};
struct SegTimerRec {
    int32_t tag = 0, timer = 0;
    uint8_t opened = 0;
};

struct SegTriggerRec {
    int32_t index = 0;
    int16_t watch = 0;
    uint8_t active = 0, lastSeen = 0, repeat = 0;
    int32_t params[kEventParams] = {};
};
struct SegSmallRec {  // bound areas, specials and switches
    int32_t index = 0;
    int16_t word = 0;
    uint8_t b[3] = {};
    int16_t keyInPlace = 0;  // switches only
};
struct SegTrapRec {
    int32_t index = 0;
    int32_t kindSet = 0, chosen = 0;
    int16_t state = 0, switchNo = 0, disarms = 0;
    uint8_t scratch[6] = {};
};

struct SegQueued {
    int32_t slot = 0;
    QEvent event = {};
    int32_t trigger = 0;
};

struct SegGlobals {
    int32_t spoke = 0;
    int32_t encounter[kSegEncounterWords] = {};
    int32_t slideLocks[kSceneAreaLocks] = {};
    ChessTrack chess[kChessmen] = {};
    int32_t beamCount = 0;
    LightBeam beams[kMaxLightBeams] = {};
    int32_t occupied[kOccupantSlots] = {};
    MoonbridgeEvent moonbridges[kMoonbridgeEvents] = {};
    bool bsp = false;
    int32_t itemCursor = 0;
    int32_t itemIndex[kWorldItemSlots] = {}, itemCountdown[kWorldItemSlots] = {};
    int32_t head = -1, tail = -1;
    std::vector<SegQueued> queue;
};

struct SegmentState {
    int32_t header[kSegHeaderWords] = {};
    bool bsp = false;
    SegObjects objects;
    SegMonsters monsters;
    SegNpcs npcs;
    SegMsgQ msgq;
    std::vector<SegEntityRec> entities;
    std::vector<SegTimerRec> switchTimers;
    std::vector<SegTimerRec> trapStates;
    std::vector<SegTriggerRec> triggers;
    std::vector<SegSmallRec> boundAreas, specials, switches;
    std::vector<SegTrapRec> traps;
    SegGlobals globals;
};

// Section writers: each records its offset and count in gSegHeader.
void SegHeader_Clear();
void SegWrite_Header(ByteWriter& w);
void SegWrite_ObjectData(ByteWriter& w);
void SegWrite_Monsters(ByteWriter& w);
void SegWrite_NPCData(ByteWriter& w, int leaving);
void SegWrite_NPCMsgQueue(ByteWriter& w, int leaving);
void SegWrite_SwitchTimers(ByteWriter& w);
void SegWrite_TrapStates(ByteWriter& w);
void SegWrite_SceneState(ByteWriter& w);

// Section readers: each reads and checks its section into `s`; false with `why` set on damage.
bool SegRead_Header(ByteReader& r, SegmentState* s, std::string* why);
bool SEGREAD_OBJECTDATA(ByteReader& r, SegmentState* s, std::string* why);
bool SegRead_Monsters(ByteReader& r, SegmentState* s, std::string* why);
bool SegRead_NPCData(ByteReader& r, SegmentState* s, std::string* why);
bool SegRead_NPCMsgQueue(ByteReader& r, SegmentState* s, std::string* why);
bool SegRead_EventRecords(ByteReader& r, SegmentState* s, std::string* why);
bool SegRead_SwitchTimers(ByteReader& r, SegmentState* s, std::string* why);
bool SegRead_TrapStates(ByteReader& r, SegmentState* s, std::string* why);
bool SegRead_SceneState(ByteReader& r, SegmentState* s, std::string* why);

// Reads every section of a file image into `s`; false with the reason on the first damage.
bool SegState_Read(const uint8_t* data, size_t size, SegmentState* s, std::string* why);

// Appliers, in the readers' order, once the whole file has been checked.
void SegApply_Objects(const SegmentState& s);
void SegApply_Monsters(const SegmentState& s);
void SegApply_NPCs(const SegmentState& s);
void SegApply_NPCMsgQueue(const SegmentState& s);
void SegApply_EventRecords(const SegmentState& s);
void SegApply_SwitchTimers(const SegmentState& s);
void SegApply_TrapStates(const SegmentState& s);
void SegApply_SceneState(const SegmentState& s);

// The world object a world tag names through the tag table, or -1.
int SegState_ObjectOfWorldTag(int32_t worldTag);
