// Freeing creature rows: one monster or hero at a time, or all of them when a segment is
// loaded, a spoke ends or a level is left; the creature model bookkeeping that goes with it;
// and taking a monster out of the world while its row stays (deactivation).
#include <cstring>

#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/creature_actions.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_lifecycle_local.h"
#include "creatures/creature_models.h"
#include "creatures/lasting_spells.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spoke_creature_services.h"
#include "net/creature_messages.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/missiles.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "objects/storm_spells.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "script/message_packs.h"
#include "script/spoke_script_services.h"
#include "shell/ambient_sound.h"
#include "shell/debug_log.h"
#include "shell/world_to_screen.h"
#include "world/bsp.h"

namespace {

constexpr int kFirstMonsterModel = 17;  // model-info indexes of monster kinds: 17..171
constexpr int kLastMonsterModel = 171;
constexpr int kLastResetModel = 2073;
constexpr int32_t kAltModelBit = 0x40000000;  // the defined word of an alternative model

// Takes the row's body out of the object grid, the leaf lists and the tile list, and frees
// it with its attachments and model.
// Takes a body out of the object grid, the leaf lists and the tile list.
void UnlinkBody(GOBJ* obj) {
    REMOLIST(obj, obj->base);
    RemoveFromBspLeaves(obj);
    if (obj->tileX >= 0 && obj->tileZ >= 0 && gWorldGrid) TileList_Remove(gWorldGrid, obj);
}

void FreeBody(int row) {
    GOBJ* obj = Monster[row].obj;
    if (!obj) return;
    DetachCreatureAttachments(row);
    UnlinkBody(obj);
    UnloadMonsterModel(row);
    Monster[row].obj = nullptr;
}

void ClearMouseOverOf(int row) {
    if (gMouseOverTag == OBJTAG_MONSTER + row) ClearMouseOverTarget();
}

// Takes every entry of `row` out of the active NPC list, the others keeping their order.
void LeaveActiveNPCs(int row) {
    int kept = 0;
    const int count = gActiveNPCCount < kMaxActiveNPCs ? gActiveNPCCount : kMaxActiveNPCs;
    for (int i = 0; i < count; ++i)
        if (gActiveNPCs[i] != row) gActiveNPCs[kept++] = gActiveNPCs[i];
    gActiveNPCCount = kept;
}

void UnloadPCModels(int row) {
    const int body = 2 * row + 1, alternative = 2 * row + 2;
    if (gModelInfoDefined[body]) {
        DebugLog("PCMonsterRemove() UNLOAD PC GRANNY MODEL");
        UnloadGrannyModel(body);
        gModelInfoDefined[body] = 0;
    }
    if (gModelInfoDefined[alternative]) {
        DebugLog("PCMonsterRemove() UNLOAD PC GRANNY MODELALT");
        UnloadGrannyALTModel(alternative);
        gModelInfoDefined[alternative] = 0;
    }
}

void ClearPCModelWords(int row) {
    gPCModels[row][0] = gPCModels[row][1] = nullptr;
    gPCModelKind[row] = 0;
}

}  // namespace

void Lifecycle_FreeBody(int row) {
    if (Monster_RowInTable(row)) FreeBody(row);
}

void RemoveMonster(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    RemoveMonsterAlerts(row);
    if (m.npc) {
        DoneNPC(row);
        LeaveActiveNPCs(row);
    }
    ZEMEvent_RemoveMonsterEvents(row);
    StopBoneEmitters(row, -1);
    StopFireSword(row);
    RemoveLastingSpellsOf(row);
    ClearStormTargets(row);
    ClearEffectTargets(row);
    ClearMissileTarget(row);
    FreeBody(row);
    m.inUse = 0;
    m.rec = nullptr;
    NetMsg_MONCLEAR(row);
    ClearMouseOverOf(row);
}

void DeactivateMonster(int row) {
    if (row < kPartyRows || row >= MAX_MONSTER) return;
    MonsterData& m = Monster[row];
    ZEMEvent_RemoveMonsterEvents(row);
    StopBoneEmitters(row, -1);
    StopFireSword(row);
    DetachCreatureAttachments(row);
    m.flags &= ~MONF_FADING;
    m.bodyState = BODY_DORMANT;
    m.actionState = BODY_DORMANT;
    m.actionTimer = m.bodyTimer = 0;
    if (GOBJ* obj = m.obj) {
        obj->visible = 0;
        UnlinkBody(obj);
    }
    m.position[0] = m.position[1] = m.position[2] = 0.0f;
    m.flags = (m.flags & ~MONF_REMOVING) | MONF_INACTIVE;
    ClearMouseOverOf(row);
    if (gNetState.running && gNetState.isHost) NetMsg_MONVANREM(row);
}

namespace {

// Frees party row `row`'s body with its attachments and its models.
void ReleasePCRow(int row) {
    MonsterData& m = Monster[row];
    FreeBody(row);
    UnloadPCModels(row);
    UnloadPCAttachModels(row);
    ClearPCModelWords(row);
    m.inUse = 0;
    m.rec = nullptr;
    ClearMouseOverOf(row);
}

}  // namespace

void PCMonsterRemove(int row) {
    if (row < 0 || row >= kPartyRows) return;
    MonsterData& m = Monster[row];
    PCTalk_Free(row);
    if (Net_HasWorldAuthority() && m.riddenMount != -1) DismountMonster(row, m.riddenMount, 1);
    ReleasePCRow(row);
}

void ClearPCMonsters() {
    for (int row = 0; row < kPartyRows; ++row) {
        MonsterData& m = Monster[row];
        // A hero the last stay left in the world is freed here, not forgotten with its body. The
        // leave removes every hero while its models are still loaded; once they are unloaded, the
        // body's copies of its skinned meshes can no longer be counted and stay behind.
        if (m.obj) {
            DebugLog("ClearPCMonsters() PC %d STILL HELD ITS BODY: FREED", row);
            PCTalk_Free(row);
            ReleasePCRow(row);
        }
        m.rec = nullptr;
        m.obj = nullptr;
        m.inUse = 0;
        gPCActionRequests[row].kind = -1;
        gPCRequestPending[row] = 0;
    }
}

void ClearMonsterRows() {
    ClearGrannyTexSubs();
    ClearMonsterAlerts();
    gMonRecCount = 0;
    gActiveNPCCount = 0;
    for (int row = kPartyRows; row < MAX_MONSTER; ++row) {
        Monster[row].rec = nullptr;
        Monster[row].obj = nullptr;
        Monster[row].inUse = 0;
    }
}

void ReleaseMonsterRows() {
    StopCreatureSounds();
    const int active = gActiveNPCCount < kMaxActiveNPCs ? gActiveNPCCount : kMaxActiveNPCs;
    for (int i = 0; i < active; ++i) {
        const int row = gActiveNPCs[i];
        if (Monster_RowInTable(row) && Monster[row].npc) DoneNPC(row);
    }
    gActiveNPCCount = 0;
    NPCMsgQ_Clear();
    MonRec_FreeAll();
    for (int row = kPartyRows; row < MAX_MONSTER; ++row) {
        Monster[row].rec = nullptr;
        FreeBody(row);
        Monster[row].inUse = 0;
    }
}

void DoneMonsters() {
    ReleaseMonsterRows();
    for (int index = kFirstMonsterModel; index <= kLastMonsterModel; ++index) {
        if (!gModelInfoDefined[index]) continue;
        DebugLog("DoneMonsters() UNLOAD GRANNY MODEL [%d]", index);
        UnloadGrannyModel(index);
        gModelInfoDefined[index] = 0;
    }
    FreeGrannyTexSubs();
    ClearMouseOverTarget();
}

void UnloadModels() {
    for (int index = 0; index <= kLastMonsterModel; ++index) {
        if (!gModelInfoDefined[index]) continue;
        DebugLog("UnloadModels() UNLOAD GRANNY MODELS [%d]", index);
        if (gModelInfoDefined[index] & kAltModelBit)
            UnloadGrannyALTModel(index);
        else
            UnloadGrannyModel(index);
        gModelInfoDefined[index] = 0;
    }
    for (int row = 0; row < kPartyRows; ++row) ClearPCModelWords(row);
}

void ResetModelCaches() {
    std::memset(gModelInfoDefined, 0, sizeof(int32_t) * (kLastResetModel + 1));
    for (int row = 0; row < kPartyRows; ++row) ClearPCModelWords(row);
    gMonRecCount = 0;
    ClearAllModelSoundCues();
}

void StopCreatureSounds() { LoopSound_Stop(); }
