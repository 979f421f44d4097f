// Least forms until the real operations land: each call is noted.
#include "creatures/burning.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

QueuedSprite gQueuedSprites[kQueuedSpritesMax];

void SetMonsterOnFire(int row, int kind, const float* point, float size, float growth, int32_t time, int32_t damage,
                      int damageType) {
    ServiceCall_Note("SetMonsterOnFire(%d, %d, %g, %g, %d, %d, %d)", row, kind, static_cast<double>(size),
                     static_cast<double>(growth), time, damage, damageType);
}

void UpdateBurning(int row) { (void)row; }

int EmitFireParticles(int row, int kind, const float* point, float size) {
    ServiceCall_Note("EmitFireParticles(%d, %d, %g)", row, kind, static_cast<double>(size));
    return 0;
}

void FreezeMonster(int row, int32_t time, int damageType) {
    ServiceCall_Note("FreezeMonster(%d, %d, %d)", row, time, damageType);
}

void UpdateIceVisual(int row) { (void)row; }

int QueueIceSprites(int row, int kind) {
    ServiceCall_Note("QueueIceSprites(%d, %d)", row, kind);
    return 0;
}
