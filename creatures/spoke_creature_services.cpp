#include "creatures/spoke_creature_services.h"

#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/service_calls.h"

EncounterTiming gEncounterTiming = {10000, 5120, 240000, 30000, 0};

namespace {
constexpr float kPCRadius = 128.0f;
constexpr float kPCHalfHeight = 384.0f;
constexpr int32_t kCreatureTagBase = 0x20000000;
}  // namespace

void Monster_InitPoisonTicks() {}
void Monster_ClearModelLoads() {}
void ShortenEncounterDelay() {}
void ClearMonsterRows() { ServiceCall_Note("ClearMonsterRows()"); }
void ClearLastingSpells() {}
void ZEMEvent_ClearQueue() {}
void DoneMonsters() { ServiceCall_Note("DoneMonsters()"); }
void PreloadSpokeMonsters(int spoke) { ServiceCall_Note("PreloadSpokeMonsters(%d)", spoke); }

void InitPCMonsterSlot(int row) {
    if (row < 0 || row >= kPartyRows) return;
    MonsterData& m = Monster[row];
    if (!m.obj) m.obj = GOBJ_New();
    m.inUse = 1;
    m.lifeState = LIFE_ACTIVE;
    m.bodyState = BODY_NORMAL;
    m.targetRow = -1;  // no target
    m.riddenMount = -1;
    m.mountIndex = -1;
    m.targetRow = -1;
    m.walkTarget = -1;
    m.obj->tag = kCreatureTagBase + row;
    m.obj->radius = kPCRadius;
    m.obj->halfHeight = kPCHalfHeight;
    m.height = 2 * kPCHalfHeight;
}

void ClearPCMonsters() {
    for (int row = 0; row < kPartyRows; ++row) PCMonsterRemove(row);
}

void PCMonsterRemove(int row) {
    if (row < 0 || row >= kPartyRows) return;
    MonsterData& m = Monster[row];
    if (m.obj) {
        OLIST_Unlink(m.obj);
        GOBJ_Free(m.obj);
        m.obj = nullptr;
    }
    m.inUse = 0;
}

void ComputePCOwnerIndexes() {}
void ResetMonsterActions(int row) {}
void DismountMonster(int row, int mount, int a, int b) {}
void UnloadModels() {}
void SettleCreatureHeight(int row, float up, float down) {}
int TestCreaturePlacement(int row, const float* point) { return 0; }
