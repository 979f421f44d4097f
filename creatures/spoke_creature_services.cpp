#include "creatures/spoke_creature_services.h"

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/card_device.h"
#include "render/model_manager.h"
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
void DoneMonsters() { ServiceCall_Note("DoneMonsters()"); }
void PreloadSpokeMonsters(int spoke) { ServiceCall_Note("PreloadSpokeMonsters(%d)", spoke); }

namespace {
// The player body of a race and sex: model file, idle animation and scale (least form of
// the creature models until they are built).
struct PCBody {
    const char* file;
    const char* idle;
    float scale;
};
PCBody BodyFor(int race, int sex) {
    static const PCBody kMale[8] = {{"PCHM_basemodel.gr2", "PCHM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCUM_basemodel_pants.gr2", "PCUM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCDM_basemodel_pants.gr2", "PCDM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCWM_basemodel_pants.gr2", "PCWM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCEM_basemodel.gr2", "PCHM_Idle_DEFAULT.gr2", 7.2f},
                                    {"PCDT_basemodel_pants.gr2", "PCDT_Idle_DEFAULT.gr2", 5.0f},
                                    {"PCZM_basemodel_pants.gr2", "PCZM_Idle_DEFAULT.gr2", 6.9f},
                                    {"PCHM_basemodel.gr2", "PCHM_Idle_DEFAULT.gr2", 7.2f}};
    if (race < 0 || race >= 8) race = 0;
    if (sex == 1 && race == 0) return {"PCHF_basemodel.gr2", "PCHF_Idle_DEFAULT.gr2", 7.2f};
    if (sex == 1 && race == 4) return {"PCEF_basemodel.gr2", "PCHF_Idle_DEFAULT.gr2", 7.2f};
    return kMale[race];
}

void LoadPCBody(int row) {
    MonsterData& m = Monster[row];
    if (m.obj->model || !Card_Device()) return;  // bodies are drawn only with a card
    const PCBody body = BodyFor(gPCData[row].race, gPCData[row].sex);
    const int index = kModelInfoPCFirst + 2 * row;
    if (!ModelInfoTable[index].file) {
        ModelInfo_SetModel(index, body.file, body.scale);
        SetZEMModelAnimInfo(&ModelInfoTable[index], 0, body.idle);
    }
    m.obj->model = LoadGrannyModel(index, m.obj->tag, 0);
    if (m.obj->model) SetZEMModelPlacement(m.obj->model, m.obj->base, m.angles);
}
}  // namespace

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
    GOBJ_CalcBoundRadius(m.obj);
    LoadPCBody(row);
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
void CreateMonster(int row, int number, const float* p, const float* a, int pa, int pb) {
    ServiceCall_Note("CreateMonster(%d, %d, %g, %g, %g, %g, %d, %d)", row, number, p[0], p[1], p[2], a[1], pa, pb);
}
void Preload_Terrain_Block_Monsters(int block) { ServiceCall_Note("Preload_Terrain_Block_Monsters(%d)", block); }
