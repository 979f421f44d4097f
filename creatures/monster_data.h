// The creature table: Monster[240], one MonsterData row per creature. Rows 0..7 are the
// party's bodies (row n belongs to gPCData[n]); rows 8 and up are monsters and NPCs.
//
// MonsterData lives only in memory (its stored and sent forms are separate records), so
// it holds run-time pointers: the monster record, the body object and the NPC record.
#pragma once

#include <cstdint>

#include "characters/item_instance.h"
#include "world/path_ai.h"

struct GOBJ;          // the game object record (objects/); only pointed to here
struct MonRec;        // creatures/monster_records.h
struct NPCDialogRec;  // script/

constexpr int MAX_MONSTER = 240;   // rows of the creature table
constexpr int kPartyRows = 8;      // rows 0..7 are the party
constexpr int kCarriedItems = 16;  // carried-item slots per row (0..9 used by rules)
constexpr int kConditionSlots = 16;
constexpr int kMonsterStatuses = 16;
constexpr uint16_t kPoseNoTalkPose = 0x20;  // pose flag: the NPC keeps its pose while it talks
constexpr int kMaxMonsterAlerts = 32;  // alert list size; 31 entries usable

// Creature flag bits (flags).
enum : uint32_t {
    MONF_PEACEFUL = 0x1,
    MONF_RUNS = 0x2,
    MONF_FLEEING = 0x4,
    MONF_NONCOMBAT = 0x8,
    MONF_KEEPS_POST = 0x10,
    MONF_IDLE_MINUS1 = 0x20,
    MONF_INVULNERABLE = 0x40,
    MONF_SUNK = 0x100,
    MONF_CAN_FLY = 0x200,
    MONF_KEEPS_HEIGHT = 0x400,
    MONF_FALLING = 0x800,
    MONF_SEVERE_CRUSH = 0x1000,
    MONF_TALK_POSE = 0x4000,  // an NPC in its in-conversation pose
    MONF_MUST_FACE = 0x8000,
    MONF_RECORD_400000 = 0x10000,
    MONF_SEATED_RIDER = 0x20000,
    MONF_MOUNT_MSG = 0x40000,
    MONF_CRUSH_PENDING = 0x80000,
    MONF_INACTIVE = 0x100000,
    MONF_REMOVING = 0x200000,
    MONF_FADING = 0x400000,
    MONF_CONDITION_A = 0x800000,
    MONF_CONDITION_B = 0x1000000,
    MONF_FOLLOWS = 0x2000000,
    MONF_SPAWNED = 0x4000000,
    MONF_COMPANION = 0x8000000,
    MONF_AMBIENT = 0x10000000,
    MONF_FRAME_MARK = 0x20000000,
    MONF_FACES_TARGET = 0x40000000,
    MONF_SNEAK = 0x80000000u,
};

// Body, action and life state values.
enum : int16_t {
    BODY_NORMAL = 0,
    BODY_MOVING = 1,
    BODY_DEAD = 7,
    BODY_NPC_POSE8 = 8,
    BODY_NPC_POSE9 = 9,
    BODY_STUNNED = 12,
    BODY_DORMANT = 13,
    BODY_NO_REACTION = 16,
    BODY_SKIP_UPDATE = 17,
    BODY_RESTING = 18,
};
enum : int16_t {
    ACTION_FREE = 0,
    ACTION_ATTACKING = 2,
    ACTION_CASTING = 3,
    ACTION_BLOCKING = 5,
    ACTION_STUNNED = 6,
    ACTION_DEAD = 7,
    ACTION_BASHING = 10,
    ACTION_GIVING = 15,
};
enum : int16_t { LIFE_ACTIVE = 0, LIFE_DOWNED = 2, LIFE_DEAD = 3 };

struct ConditionSlot {
    int16_t type;
    int32_t value;
};

struct MonsterStatus {
    int32_t value;
};

struct ClimbState {
    float point[3];
    int16_t phase;
    int32_t timer;
    int16_t ladder;
};

struct KnockBackState {
    float direction[3];
    float force;
    int32_t timer;
};

// The burn and ice block: a fire burning on the creature, or its ice crust.
struct BurnState {
    int32_t timeLeft;       // ms; 0 = not burning
    int32_t timeTotal;      // ms; the length of the current burn
    int32_t damagePerTick;  // upper bound of the next tick's damage; 0 = a fire that only shows
    int32_t tickTimer;      // ms to the next damage tick
    float size;             // fire size, or the ice crust size
    float growth;           // units per second the fire grows in its first third
    float offset[3];        // fire point relative to the row's position
    int32_t visualKind;     // fire kind (0 no particles) or the ice sprite kind
    int32_t iceActive;      // 1 while the ice crust is shown or melting
};

// What a scripted placement leaves on the row: the two placement words it sends with the
// creature, and the movement words and timers a placement clears.
struct PlacementState {
    int16_t words[2];
    int16_t moveWords[4];
    int32_t moveTimers[2];
};

struct FaceState {
    int32_t blinkTimer;
    int16_t textureSlot;
    int16_t frame;
    int16_t cleared;
    int16_t frameTable[8];
};

struct MonsterData {
    const MonRec* rec;  // null for party rows
    GOBJ* obj;          // the body object; swapped for the real record at merge
    int16_t inUse;
    int16_t monsterNumber;
    int16_t variant;
    int16_t modelKind;
    uint32_t flags;
    uint16_t maneuverBits;
    float animSpeed[2];
    float position[3];
    float angles[3];  // pitch, yaw, roll
    float matrix[9];
    float turnRamp;
    float liquidSurface;
    float stepOffset[3];
    float height;
    float sceneArea;
    int32_t corpseTimer[2];
    int16_t netHeading;
    float walkSpeed;
    float currentSpeed;
    float fallStart;
    PathAIRecord path;  // the path planner's state (world/path_ai.h)
    int32_t planTimer;  // ms until the path is planned anew; 0 or less plans at once
    float destination[3];
    float maneuverPoint[3];
    float steerGoal[3];
    int32_t blockingTag;
    int32_t blockedTime;
    int32_t targetDistance;
    int32_t secondRow;
    int32_t engaged;
    int32_t targetRow;
    int32_t actionMode;
    int32_t actionSlot;
    int32_t actionValue;
    int16_t radiusLink;
    float radiusDistance;
    int16_t bodyState;
    int16_t actionState;
    int16_t moveState;
    int16_t actionSubState;
    int32_t bodyTimer;
    int32_t actionTimer;
    int32_t spellRecovery;
    int32_t spellRecoveryLeft;
    int32_t castHold;
    int32_t castHoldLeft;
    const char* spellName;
    int32_t holdMark;
    int32_t contactTarget;
    int32_t magicShield;
    int32_t actionAnimCode;
    int32_t stateAnimCode;
    int16_t npcNumber;
    NPCDialogRec* npc;
    int16_t weaponHands[4];
    int16_t ammunition[4];
    int32_t shield;
    int16_t armourSlots[12];
    ItemInstance items[kCarriedItems];
    ConditionSlot conditions[kConditionSlots];
    int16_t targetingMods[5];
    uint32_t conditionMask;
    int16_t bonusTotals[6];
    int16_t combatWord;
    int16_t attributes[6];
    int16_t resistances[6];
    int16_t hitPoints;
    int16_t maxHitPoints;
    int16_t mana;
    int16_t maxMana;
    float manaRegen;
    int16_t ackWord;
    int16_t combatValues[4];
    int16_t lifeState;
    int32_t actionDelay;
    int32_t extraDelay;
    MonsterStatus statuses[kMonsterStatuses];
    int32_t poisonTimer;
    uint32_t crushTimer;
    int16_t schoolPools[6];
    int32_t experienceValue;
    float sceneArea2;
    uint16_t liquidFlags;
    uint8_t hitMask;
    int16_t riddenMount;
    int16_t mountIndex;
    uint8_t appearance;  // appearance variant, from the monster record
    uint8_t tintLevel;
    int8_t tintDirection;
    uint8_t tintLimit;
    int16_t tintStart;
    int16_t tintClock;
    int16_t breath[2];
    int32_t air;
    int32_t maxAir;
    int32_t drownTimer;
    int32_t drownDamage;
    float modelOffset[3];
    int16_t hurtCooldown;
    int32_t holdStill;
    int32_t maneuverCooldown;
    int32_t blockingTime;
    int32_t fleeTime;
    int32_t noRun;
    int32_t jumpCooldown;
    int32_t walkStop;
    KnockBackState knockBack;
    BurnState burn;
    PlacementState placement;
    ClimbState climb;
    int16_t fireSword;
    int16_t comboCode;
    int32_t comboDelay;
    int32_t comboWindow;
    int32_t finisherCode;
    int32_t finisherWindow;
    FaceState face;
    int32_t companionLife;
    int32_t charmTimer;
    int32_t lootLeft;
    int32_t loot[10];
    // Movement and camera words shared with the player's controller and the follow camera.
    uint8_t liquidState;        // bit 3: in liquid
    float waterLevel;           // surface height while in liquid
    float velocity[3];          // units per second
    int32_t walkTarget = -1;    // row walked to, -1 while no walk runs
    float bodyOffsetBase;       // the row's own body offset angle
    float bodyOffsetAngles[3];  // current body offset angles (1024ths)
    float bodyPositionOffset[3];
    float slopeSlide;  // speed of the slide down a steep terrain slope
    int32_t leader;      // row + 1 of the creature it follows, 0 without a leader
    uint16_t poseFlags;  // 0x8 destination distance in three dimensions, kPoseNoTalkPose
};

// Liquid flags (liquidFlags).
constexpr uint16_t LIQF_FLYING_MIRROR = 0x2;
constexpr uint16_t LIQF_HEAD = 0x8;
constexpr uint16_t LIQF_FEET = 0x10;
constexpr uint16_t LIQF_FLYING = 0x20;
constexpr uint16_t LIQF_FRAME_BITS = 0xC0;  // cleared at the end of every creature update

// Liquid-flag bits as the player controller names them.
constexpr uint16_t MOVEF_JUMP_TAKEN = 0x4;
constexpr uint16_t MOVEF_IN_WATER = 0x8;
constexpr uint16_t MOVEF_CLIMB = 0x10;
constexpr uint16_t MOVEF_FLY = 0x20;
// Body state bits of the movers (the body object's motionState).
constexpr uint16_t BODYM_AIRBORNE = 0x2;
constexpr uint16_t BODYM_JUMP_REQUEST = 0x4;
constexpr uint16_t BODYM_LANDING = 0x100;
constexpr uint16_t BODYM_LONG_JUMP = 0x200;
constexpr uint16_t BODYM_BIT11 = 0x800;
constexpr uint16_t BODYM_NO_OFFSET = 0x1000;
constexpr uint16_t BODYM_DASH = 0x8000;

extern MonsterData Monster[MAX_MONSTER];
extern int32_t gMonsterCount;

extern int32_t gMonsterAlertRow[kMaxMonsterAlerts];
extern float gMonsterAlertRadius[kMaxMonsterAlerts];
extern int32_t gMonsterAlertCount;
extern float gDifficultyScale;

// The row's level: party rows from their hero record, monsters from their record (0
// without one), 0 for negative rows.
int GetMonsterLevel(int row);
bool CanMonsterMove(int row);
bool CanMonsterAct(int row);
void ClearMonsterAlerts();
void AddMonsterAlert(int row, float radius);
void RemoveMonsterAlerts(int row);
// Wakes the dormant monsters of the alert list within their radius of party row `row`.
void WakeMonstersInRadius(int row);
// The recovery of an action in ms (at least 500); clears the row's extra delay.
int GetActionRecovery(int row);
void UpdateMonsterMatrix(int row);
// Sets the row's target, its engaged value and the whole distance between the two bodies'
// centres; a target that is -1, not in use or inactive leaves the row without one.
void SetMonsterTarget(int row, int target, int engaged);
// Starts a colour tint; the fourth argument is kept for the callers and not used.
void SetMonsterTint(int row, int8_t direction, uint8_t level, uint8_t limit, int unused);
// One frame of the tint fade (gFrameMs).
void UpdateMonsterTint(int row);
// Carries the riders of mount record `mountIndex` along with mount row `row`: the mount's
// body is synchronised, then every rider takes the mount's position, angles and orientation
// and is relinked in the object grid there. A mount index of -1 does nothing.
void MoveMountRiders(int row, int mountIndex);
// The liquid test of a row, once a frame: feet (LIQF_FEET) and head (LIQF_HEAD) in liquid, the
// surface height, the body object's in-liquid bit, and the flying mirror bit. `flags` gets the
// new feet and head bits, `headChanged` 1 when the head bit differs from the row's last one.
// Costs a few BSP point lookups indoors, a water-height lookup or two outdoors.
void UpdateMonsterLiquidFlags(int row, int* flags = nullptr, int* headChanged = nullptr);
// True for a row index 0..239.
inline bool Monster_RowInTable(int row) { return row >= 0 && row < MAX_MONSTER; }
// True while the row holds a condition of `type` (1..30).
inline bool Monster_HasCondition(const MonsterData& m, int type) { return (m.conditionMask >> type) & 1u; }
