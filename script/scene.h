// The scene of a spoke: the event declarations and event code shared by every spoke, and
// the spoke's own triggers, bound areas, specials and switches; the switch states of every
// spoke and the occupant slots that event code fills. Loaded with the spoke, freed with it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_EVENTDECL = 1024;       // declarations in "SCENEDATA/EVENTS.DCL"
constexpr int kEventDeclNameBytes = 42;   // zero-terminated name field
constexpr int kEventDeclFileBytes = 55300;
// A record file of a spoke may hold one record fewer than each of these.
constexpr int MAX_TRIGGERS = 512;
constexpr int MAX_BOUNDAREAS = 280;
constexpr int MAX_SPECIALS = 128;
constexpr int MAX_SWITCHES = 255;
constexpr int kSceneSpokes = 64;          // rows of the switch-state and occupant tables
constexpr int kSpokeSwitches = 256;       // switch numbers 0..255 of one spoke
constexpr int kOccupantSlots = 8;         // occupant slots of one spoke
constexpr int kEventParams = 32;          // the parameter block of a trigger
constexpr int kTriggerNameBytes = 40;
// The active byte of a per-player trigger or area when armed: every player slot may fire it.
constexpr uint8_t kPerPlayerArm = 0xFF;

// One trigger: links a name to an event declaration and carries the event's constants.
struct TriggerRec {
    char name[kTriggerNameBytes];
    int32_t codeOffset;    // set at load from the declaration
    int16_t declIndex;     // set at load
    int16_t watchSwitch;   // switch number watched in the spoke's switch row
    uint8_t active;        // 0 off; a player bit mask in per-player mode
    uint8_t lastSeen;      // last seen value of the watched switch
    uint8_t repeat;        // 0 every time, 1 once, 2 once per player
    uint8_t declAttr;      // low byte of the declaration's second attribute word
    int8_t condition;
    uint8_t unread53[3];
    int32_t params[kEventParams];  // 28..31 are scratch of waiting commands
};
static_assert(sizeof(TriggerRec) == 184 && offsetof(TriggerRec, codeOffset) == 40 &&
              offsetof(TriggerRec, watchSwitch) == 46 && offsetof(TriggerRec, condition) == 52 &&
              offsetof(TriggerRec, params) == 56);

struct __attribute__((packed)) BoundArea {
    int16_t switchNum;   // written with the inside flag when the area has no trigger
    int16_t piece;       // BSP piece the box is relative to in the file, -1 world
    int16_t trigger;     // 0 or below: the area drives its switch
    uint8_t active;
    uint8_t insideBits;
    uint8_t repeat;
    int8_t who;
    float boxMin[3];
    float boxMax[3];
    int32_t creatureTag;
};
static_assert(sizeof(BoundArea) == 38 && offsetof(BoundArea, boxMin) == 10 && offsetof(BoundArea, creatureTag) == 34);

struct __attribute__((packed)) SpecialRec {
    int16_t switchNum;
    int16_t unread2;
    int16_t trigger;
    int8_t kind;         // 1 clock window, 2 listed creatures dead, 3 the party carries an item
    uint8_t active;
    uint8_t unread8;
    uint8_t once;
    int32_t params[4];
};
static_assert(sizeof(SpecialRec) == 26 && offsetof(SpecialRec, params) == 10);

struct __attribute__((packed)) SwitchRec {
    int32_t thing;       // world tag (kind 0) or piece x 100000 + entity (kind 1)
    int32_t next;        // next switch of the chain, 0 = end
    int16_t switchNum;   // negative -t: using the switch runs trigger t
    int16_t sound;
    int16_t keyItem;
    int16_t keyInPlace;
    uint8_t kind;
    uint8_t flags;
    uint8_t enabled;
    uint8_t state;
    uint8_t once;
};
static_assert(sizeof(SwitchRec) == 21 && offsetof(SwitchRec, switchNum) == 8 && offsetof(SwitchRec, kind) == 16);

// Event declarations (kept for the whole run, overwritten at every spoke load).
extern int32_t gNumEventDecls;
extern int32_t gEventDeclOffset[MAX_EVENTDECL];
extern char gEventDeclName[MAX_EVENTDECL][kEventDeclNameBytes];
extern int32_t gEventDeclAttr1[MAX_EVENTDECL];
extern int32_t gEventDeclAttr2[MAX_EVENTDECL];

// The event code of the spoke, read whole.
extern uint8_t* EVENTCODE;
extern int32_t gEventCodeSize;

// The spoke's records, each a block of count + 1 records; record 0 is the unread slot and
// records 1..count are the ones the code, areas, specials and switches name.
extern TriggerRec* gTrigRec;
extern int32_t gNumTriggers;
extern BoundArea* gBoundArea;
extern int32_t gNumBoundAreas;
extern SpecialRec* gSpecialRec;
extern int32_t gNumSpecials;
extern SwitchRec* gSwitchRec;
extern int32_t gNumSwitches;

extern uint8_t gSwitchState[kSceneSpokes][kSpokeSwitches];
extern int32_t gOccupiedSlot[kSceneSpokes][kOccupantSlots];

// Loads the scene of gSpokeNumber. A missing file, a count at or over its limit, a short or
// damaged file, an empty event code or a trigger that names no declaration is fatal.
void Scene_Load();
// Frees the spoke's records and code; declarations, switch states and slots stay.
void Scene_Free();

void Scene_LoadEventDecls(const char* path);
void EventCode_Load(const char* path);
void Scene_LoadTriggers(const char* path);
void Scene_LoadBoundAreas(const char* path);
void Scene_LoadSpecials(const char* path);
void Scene_LoadSwitches(const char* path);
// Index of the first declaration that the trigger's name matches; fatal when none does.
int Scene_LinkTriggerEvent(const TriggerRec* trigger);
// 0 when the trigger name, cut to the declaration name's length and upper-cased, equals it.
int EventName_Match(const char* triggerName, const char* declName);

// Checked switch-state access for the current spoke: false (and no change) for a switch
// number outside 0..255 or a current spoke outside 0..63.
bool SwitchState_Get(int switchNum, uint8_t* value);
bool SwitchState_Set(int switchNum, uint8_t value);
