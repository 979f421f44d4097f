// Props that shoot scripted missiles on their own. A spitter fires one missile from its
// "EmitBase" bone along a fixed heading at random intervals; a spin-spitter spins on its
// vertical axis, slows down, stops on a quarter turn, fires up to three missiles from three
// bones and rests before it spins again. Both run in single player and on the host only, and
// a spitter tied to a switch of the current spoke runs only while that switch is set. The
// tables are emptied at scene load and refilled while the spoke loads; nothing is saved.
#pragma once

#include <cstdint>

constexpr int MAX_OBJECTSPITTERS = 100;  // spitters of one spoke
constexpr int MAX_OBJECTSPINSPIT = 5;    // spin-spitters of one spoke
constexpr int kSpinSpitBones = 3;        // shots of one spin-spitter stop

constexpr int16_t SPITTER_ACTIVE = 0x1;
constexpr int16_t SPINSPIT_RESTING = 0x2;
constexpr int16_t SPINSPIT_ALIGNING = 0x4;

struct ObjectSpitter {
    int32_t object;       // world object index of the prop
    int32_t kind;         // missile kind
    int32_t sound;        // hit sound
    int32_t spell;        // spell handed to the launch
    int16_t switchIndex;  // 0 or a switch of the current spoke
    int16_t flags;        // SPITTER_ACTIVE
    float emit[3];        // the "EmitBase" bone when registered (the prop's centre without one)
    float target[3];
    int32_t timer;  // ms to the next shot
    int32_t baseInterval;
    int32_t randomInterval;
    float heading;  // 1024ths of a turn
};

struct ObjectSpinSpit {
    int32_t object;
    int32_t kind, sound, spell;
    int16_t switchIndex;
    int16_t flags;  // SPITTER_ACTIVE, SPINSPIT_RESTING, SPINSPIT_ALIGNING
    int32_t timer;  // ms of spinning or resting left
    int32_t spinBase, spinRandom;
    int32_t restTime;
    int32_t bones[kSpinSpitBones];  // attach-point bone numbers 1..11; 0 for no shot
    float spinSpeed;                // aimed-at speed while spinning, 1024ths of a turn per second
    float angularSpeed;             // current turn per frame
};

extern ObjectSpitter gObjectSpitters[MAX_OBJECTSPITTERS];
extern int32_t gObjectSpitterCount;
extern ObjectSpinSpit gObjectSpinSpits[MAX_OBJECTSPINSPIT];
extern int32_t gObjectSpinSpitCount;

// Appends an active spitter on world object `objectIndex` (nothing when it does not exist);
// its first shot comes within `randomInterval` ms. A 101st spitter is fatal.
void ObjectSpitter_Add(int objectIndex, int kind, int sound, int spell, int switchIndex, int baseInterval,
                       int randomInterval, float heading);
// The same for the prop of a world tag, along the prop's own heading.
void ObjectSpitter_AddByTag(int worldTag, int switchIndex, int kind, int sound, int spell, int baseInterval,
                            int randomInterval);
// Appends an active spin-spitter on world object `objectIndex` (nothing when it does not
// exist); `bones` holds three attach-point bone numbers. A 6th spin-spitter is fatal.
void ObjectSpinSpit_Add(int objectIndex, int kind, int sound, int spell, int switchIndex, int spinBase, int spinRandom,
                        int restTime, float spinSpeed, const int32_t* bones);
void ObjectSpinSpit_AddByTag(int worldTag, int switchIndex, int kind, int sound, int spell, int spinBase,
                             int spinRandom, int restTime, float spinSpeed, const int32_t* bones);
// Single player or host: the built-in spitters and spin-spitters of the current spoke; run by
// the spoke loader once the objects are loaded.
void ObjectSpitters_Create();
void ObjectSpinSpits_Create();
// One frame (gFrameMs) of every active spitter or spin-spitter whose switch is 0 or set.
void ObjectSpitters_Update();
void ObjectSpinSpits_Update();
// Empty the tables (scene load).
void ObjectSpitters_Reset();
void ObjectSpinSpits_Reset();
