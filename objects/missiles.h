// Arrows, bolts and thrown weapons flying as world item objects: the launch, the flight
// through the world and past animated models, and the end of the flight (stuck in a
// creature's hit-zone bone or lying in the world as an item). Flights run in single player
// or on the host; joiners see the item objects through the object messages.
#pragma once

#include <cstdint>

struct GOBJ;

constexpr int kMaxMissiles = 256;

// States of a missile record.
enum : uint8_t {
    MISSILE_LAUNCHED = 0,  // 0 and 1 become straight flight at the next update
    MISSILE_STRAIGHT = 2,
    MISSILE_FALLING = 3,  // missed a body: drops 1024 units a second in its own frame
};

// Result of the last flight step.
enum : uint8_t {
    MISSILEHIT_NONE = 0,
    MISSILEHIT_WORLD = 1,
    MISSILEHIT_OBJECT = 2,
};

// Run-time record; never stored or sent whole.
struct Missile {
    GOBJ* object;          // the flying item object
    int32_t index;         // its world object index
    float orientation[9];  // look-at basis from the launch toward the aim point; local +z forward
    float speed;           // world units per millisecond
    int32_t owner;         // creature row of the shooter, negative without one
    int32_t target;        // object tag aimed at or hit, 0 for none
    int32_t item;          // item record number
    uint8_t active;        // 1 while flying
    uint8_t hitKind;       // MISSILEHIT_...
    uint8_t state;         // MISSILE_...
    float previous[3];     // the object's base at the start of the current update
    int32_t passedTag;     // an object already hit without effect; the flight ignores it
};

extern Missile gMissiles[kMaxMissiles];

// Hit zones of a creature for a stuck missile (the bones of each are tried in order).
enum HitZone : int {
    HITZONE_BACK = 0,
    HITZONE_RIGHT = 1,
    HITZONE_FRONT = 2,
    HITZONE_LEFT = 3,
    HITZONE_ABOVE = 4,
    HITZONE_SHIELD = 5,
};

// Starts a missile of item record `item` from `owner` (row, negative for none) at `targetTag`.
// `object` is an existing item object to fly (null: one is created at `start`). `speed` is in
// units per second; `kind` 1 turns the aim for the item models that fly sideways; `extra`
// has no effect. Nothing happens when all records fly.
void LaunchMissile(int owner, int32_t targetTag, int item, GOBJ* object, uint8_t state, const float* start,
                   const float* point, int kind, float speed, int extra);
// Moves every flying missile one frame; single player or host only.
void UpdateMissiles();
// Forgets creature `row` as the target of every flying missile (the creature is being removed).
void ClearMissileTarget(int row);
// Turns flying item object `missile` (world object `objectIndex`) into an attachment of
// creature `row` under attach code `key` (bone number + 0x10000).
void StickMissileInCreature(GOBJ* missile, int objectIndex, int row, int32_t key);
// Ends and destroys the missiles whose objects lie in x0 <= x < x1, z0 <= z < z1 (a terrain
// block unloads); single player or host only.
void RemoveMissilesInBox(float x0, float x1, float z0, float z1);
// Ends the flights of world object `index` (the object is being destroyed).
void RemoveMissilesOfObject(int index);
// Marks every record free (spoke load and unload).
void ClearMissiles();

// The hit zone of creature `row` a missile at `point` strikes.
int GetHitZone(const float* point, int row);
// The nearest hit-zone bone of creature `row` within `maxDist` of `point` (zone 5 when
// `shield` is set): the attach code (bone number + 0x10000) with `point` moved onto the
// bone, or -1.
int FindNearestHitBone(int row, float* point, float maxDist, int shield);
