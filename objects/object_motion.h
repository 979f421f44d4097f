// Moving game objects: creatures, props and world items go from where they are to where their
// caller wants them, with collision against the world and other entities, after their own
// physics (falls, floating, impulses; for creatures jumps, swimming, ledges, knock-back and
// slope sliding). Game thread only; MoveObject is not re-entrant.
#pragma once

#include <cstdint>

struct GOBJ;
struct MonsterData;

// Request flags.
constexpr uint8_t MOVEREQ_BOX = 0x1;         // world collision uses the body box
constexpr uint8_t MOVEREQ_PHYSICS = 0x2;     // run the physics step first
constexpr uint8_t MOVEREQ_KEEP_CHAIN = 0x10;  // keep the moved chain

// The one argument of MoveObject, built on the caller's stack. The wanted end is already in
// the object: its base for props and items, its creature row's position for creatures.
struct MoveRequest {
    float start[3];
    GOBJ* object;
    float stepHeight;  // creature movers 768, the fall passes 0
    uint8_t flags;     // MOVEREQ_...
    int32_t result;    // written: the last MoveWithCollision's result bits
    int32_t blockTag;  // written: the entity that blocked, 0 for none
};

// Object flag-word bits of the motion.
constexpr uint32_t GOBJF_NOFALL = 0x8;
constexpr uint32_t GOBJF_SKIP_FALL = 0x10;  // props: skip the next fall pass once
constexpr uint32_t GOBJF_MOVED = 0x40;

// Motion-state word of an object.
constexpr uint16_t MOTION_GROUND = 0x0001;
constexpr uint16_t MOTION_AIRBORNE = 0x0002;
constexpr uint16_t MOTION_JUMP_REQUEST = 0x0004;
constexpr uint16_t MOTION_BLOCKED = 0x0008;
constexpr uint16_t MOTION_FLOATING = 0x0010;
constexpr uint16_t MOTION_STEEP = 0x0020;
constexpr uint16_t MOTION_NO_HORIZONTAL = 0x0040;
constexpr uint16_t MOTION_ON_ENTITY = 0x0080;
constexpr uint16_t MOTION_DESCENDING = 0x0100;
constexpr uint16_t MOTION_RUNNING = 0x0200;
constexpr uint16_t MOTION_RUNNING_JUMP = 0x0400;
constexpr uint16_t MOTION_LANDED = 0x0800;
constexpr uint16_t MOTION_LEDGE = 0x1000;
constexpr uint16_t MOTION_MOVE_A = 0x2000;
constexpr uint16_t MOTION_MOVE_B = 0x4000;
constexpr uint16_t MOTION_NO_LEDGE = 0x8000;

// The liquid flag word of a creature row (liquidFlags) as the motion reads it.
constexpr uint16_t CMOVE_KNOCKBACK = 0x4;
constexpr uint16_t CMOVE_SURFACE = 0x8;
constexpr uint16_t CMOVE_SUBMERGED = 0x10;
constexpr uint16_t CMOVE_HELD = 0x20;
constexpr uint16_t CMOVE_NOFALL = 0x40;
constexpr uint16_t CMOVE_NO_RISE = 0x80;
constexpr uint16_t CMOVE_NO_SINK = 0x200;
constexpr uint16_t CMOVE_DESCEND = 0x400;
constexpr uint16_t CMOVE_FLIGHT_LANDED = 0x800;
constexpr uint16_t CMOVE_SLOW_FALL = 0x2000;
constexpr uint16_t CMOVE_DAMP_FALL = 0x4000;
constexpr uint16_t CMOVE_LEDGE_CLEAR = 0x8000;

// Prop record flag: floats in water.
constexpr uint32_t PROPF_FLOATS = 0x10000;

// Jump kinds of a take-off.
enum JumpKind : int { JUMP_FORWARD = 0, JUMP_LEFT = 1, JUMP_RIGHT = 2, JUMP_BACK = 3 };

extern GOBJ* gMovedChainHead;
extern MonsterData* gContactCreature;
extern float gGravityDir[3];
extern float gGroundSlide;
extern int32_t gJumpKind;

void MoveObject(MoveRequest* request);
void ObjectPhysicsStep(MoveRequest* request);
// 0x20000000 creature (gContactCreature = its row), 0x08000000 prop, 0x40000000 item, -1.
int32_t GetObjectMotionKind(GOBJ* obj);

void AddCreatureImpulse(int row, const float* dir, float magnitude);
void ApplyCreatureImpulse(int row, const float* dir, float force);
void SetObjectImpulse(GOBJ* obj, const float* dir, float magnitude);

// Appends to the moved chain unless the object is already in it.
void AddToMovedChain(GOBJ* obj);
// Takes the object out of the moved chain.
void RemoveFromMovedChain(GOBJ* obj);
// Empties the moved chain.
void ClearMovedChain();

// Steps of the creature physics.
void FollowFloorPlane(MoveRequest* request, float* P);
void SlideOnTerrainSlope(MonsterData* row, MoveRequest* request, float scale);
void PushKnockbackDownSlope(MonsterData* row, MoveRequest* request, float scale);
int TryLedgeClimb(MoveRequest* request, float yref);
int SlideAroundOverhang(MoveRequest* request, MonsterData* row);
