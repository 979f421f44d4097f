// Burning and freezing: a fire on a creature that grows, holds and shrinks, with damage
// ticks that weaken and flames on the bones near its point; and the frozen status with its
// ice crust of sprites. Damage ticks run in single player or on the host; the look runs
// everywhere from the state the host sends.
#pragma once

#include <cstdint>

constexpr int kQueuedSpritesMax = 320;  // sprites the renderer draws in one frame
constexpr int kIceSpriteKind = 8;

struct QueuedSprite {
    float position[3];
    int32_t kind;
    int32_t variant;  // 0..4
    float size;
};
// The frame's sprite queue, drawn and emptied by the renderer (count: gQueuedSpriteCount).
extern QueuedSprite gQueuedSprites[kQueuedSpritesMax];

// Sets the row burning, or feeds its fire (a fire never shortens). A damage type other than
// -1 passes the time through the row's resistance; 0 damage only shows.
void SetMonsterOnFire(int row, int kind, const float* point, float size, float growth, int32_t time, int32_t damage,
                      int damageType);
// Per frame: size, flames and (host or single player) the damage ticks.
void UpdateBurning(int row);
// Starts at most one flame emitter per group of bones near `point`; returns how many.
int EmitFireParticles(int row, int kind, const float* point, float size);
// Freezes the row for `time` ms (through its resistance to `damageType` unless -1).
void FreezeMonster(int row, int32_t time, int damageType);
// Per frame: queues the ice crust while the row is frozen or the crust melts.
void UpdateIceVisual(int row);
// Queues the row's ice sprites on its bones; returns how many.
int QueueIceSprites(int row, int kind);
