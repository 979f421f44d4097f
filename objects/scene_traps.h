// Trapped objects of a spoke: the trap file "SCENEDATA/Z4TRAP%02d.DAT", springing a trap when
// its object is used, disarming it and what each action does to it.
#pragma once

#include <cstdint>

constexpr int kMaxSceneTraps = 256;   // traps of one spoke stay below this
constexpr int kTrapRecordBytes = 36;  // one trap record (and the file's header record)

// Trap states.
constexpr int16_t TRAP_DONE = 0;
constexpr int16_t TRAP_ARMED = 1;
constexpr int16_t TRAP_SPRUNG = 2;

struct TrapRecord {
    int32_t worldTag;  // the trapped object
    int32_t kindSet;   // bit k allows kind k (0..13); 0: no trap or disarmed
    int32_t chosen;    // kind chosen once sprung
    int16_t state;     // TRAP_...
    int16_t table;     // treasure table of the container it guards
    int16_t switchNo;  // switch set when disarmed or used
    int16_t disarms;   // failed attempts; -1: the character gave up
    int8_t level;
    uint8_t countFails;  // failed attempts count towards triggering
    uint8_t scratch[6];
    uint8_t dudChance;
    uint8_t ambushChance;
    int16_t ambushMonster;
    uint8_t ambushFlags;  // 0x1: the monster appears 160 above the object
    uint8_t reserved[3];
};
static_assert(sizeof(TrapRecord) == kTrapRecordBytes);

struct SceneTraps {
    TrapRecord* trap[kMaxSceneTraps];
    int32_t count;
};
extern SceneTraps gSceneTraps;

// Reads the current spoke's trap file; a missing file or too many traps is fatal.
void LoadSceneTraps();
void FreeSceneTraps();

int UseTrappedObject(int row, int32_t tag, int skill, int* switchResult, int* level, int* gaveUp);
int DisarmTrap(int row, int32_t tag, int success);
int TrapAction(int row, int32_t tag, int ignored, int action);
void SpringTrap(int row, int trap, int32_t tag);
void FireTrap(int row, int trap, int32_t tag, int clear);
void FireTrapEffect(int row, int kind, int32_t tag, int level);
void CompleteTrappedUse(int row, int32_t tag, int trap, int useFlag, int* switchResult);
void PlayDisarmPose(int row);
