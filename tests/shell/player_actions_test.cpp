// The player's actions: the action button becomes the attack, smash, use or talk request for
// the thing under the aim; props by their record flags; blocking, power attacks, target
// cycling, the blocking walk, the encounter distance and the combat music delay.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "characters/pc_traits.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_targets.h"
#include "creatures/random_encounters.h"
#include "creatures/spoke_creature_services.h"
#include "net/msg_types.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/player_object_services.h"
#include "render/model_manager.h"
#include "render/mouse_fields.h"
#include "render/view.h"
#include "screens/pc_rest.h"
#include "script/npc_dialog_rec.h"
#include "shell/bindings.h"
#include "shell/config.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "shell/player_targets.h"
#include "shell/script_shell_services.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "tests/objects/prop_records_fixture.h"
#include "tests/shell/fight_requests.h"
#include "tests/shell/player_fixture.h"
#include "tests/support/input_feed.h"
#include "tests/support/msg_probe.h"
#include "tools/kit/object_files.h"

namespace {

constexpr int kFoe = 9;

class PlayerActions : public vxtest::PlayerFixture {
protected:
    CardView view_;

    void SetUp() override {
        vxtest::PlayerFixture::SetUp();
        gPCActionMode[0] = ACTMODE_STANCE;
        gFrameMs = 20;
        gFrameSec = 0.02f;
    }
    // A creature row standing `distance` ahead of the PC (the PC faces +z).
    void PlaceCreature(int row, float distance, float side = 0.0f) {
        MonsterData& m = Monster[row];
        m.inUse = 1;
        m.lifeState = LIFE_ACTIVE;
        m.position[0] = Body().position[0] + side;
        m.position[1] = 0.0f;
        m.position[2] = Body().position[2] + distance;
        if (!m.obj) m.obj = GOBJ_New();
        m.obj->tag = OBJTAG_MONSTER + row;
        m.obj->radius = 256.0f;
        m.obj->halfHeight = 800.0f;
        m.height = 1600.0f;
        StandInGrid(row);
        StandInGrid(0);
    }
    // Puts the row's body object where the row stands, listed in the object grid.
    static void StandInGrid(int row) {
        GOBJ* o = Monster[row].obj;
        OLIST_Unlink(o);
        for (int k = 0; k < 3; ++k) o->base[k] = o->centre[k] = Monster[row].position[k];
        o->centre[1] += o->halfHeight;
        ADDOLIST(o, o->base);
    }
    // A world object (prop or item) of content `content` at `distance` ahead; returns its tag.
    int32_t PlaceObject(int index, int32_t typeBit, int content, float distance) {
        if (!gTerrObj[index]) gTerrObj[index] = GOBJ_New();
        GOBJ* obj = gTerrObj[index];
        obj->base[0] = Body().position[0];
        obj->base[2] = Body().position[2] + distance;
        obj->flags = 0;
        gTerrObjRecNo[index] = content;
        obj->tag = typeBit + index;
        return obj->tag;
    }
};

}  // namespace

TEST_F(PlayerActions, TheThingUnderTheAimBecomesTheTargetAndIsAttacked) {
    PlaceCreature(kFoe, 1500.0f);
    Player_UpdateTargets(&view_, 0);
    EXPECT_EQ(gAimedTag, 0) << "a living monster is locked on, not aimed at";
    EXPECT_EQ(gSoftTarget, kFoe);
    Player_UseTarget(0, OBJTAG_MONSTER + kFoe);  // the object-action request on the creature
    EXPECT_EQ(Body().targetRow, kFoe);
    EXPECT_EQ(gPCTargetLock[0], 1);
    Player_UpdateTargets(&view_, 0);  // the soft lock agrees: the target stays
    EXPECT_EQ(Body().targetRow, kFoe);
    ServiceCall_Clear();
    Player_ActionAttack(0);
    EXPECT_EQ(FightRequests(PCREQ_FIGHT, 9), 1);

    // Not in fighting stance, busy, or dead: no request.
    const struct {
        int mode, busy, life;
    } refused[] = {{ACTMODE_TALKING, 0, LIFE_ACTIVE}, {ACTMODE_STANCE, 1, LIFE_ACTIVE}, {ACTMODE_STANCE, 0, LIFE_DEAD}};
    for (const auto& r : refused) {
        gPCActionMode[0] = r.mode;
        gPCBusy[0] = r.busy;
        Body().lifeState = static_cast<int16_t>(r.life);
        ServiceCall_Clear();
        Player_ActionAttack(0);
        EXPECT_EQ(FightRequests(PCREQ_FIGHT, -2), 0) << r.mode << " " << r.busy << " " << r.life;
    }
}

TEST_F(PlayerActions, WithoutATargetTheAimedPropIsSmashed) {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoObjectFiles(".", &error)) << error;  // the bash reads the prop's record
    const int32_t tag = PlaceObject(20, OBJTAG_PROP, 40, 800.0f);
    vxtest::LoadPropRecords({{40, vxtest::PropRecordWith(PROPF_BASHABLE)}});
    gAimedTag = tag;
    vxtest::ObjectRequestProbes requests;
    Player_ActionAttack(0);
    ASSERT_EQ(requests.smash.seen().size(), 1u);
    EXPECT_EQ(requests.smash.word(0, 8), 0x8000014);
    EXPECT_EQ(FightRequests(PCREQ_FIGHT, -2), 0);
    EXPECT_EQ(Body().actionState, ACTION_BASHING) << "the hero swings at the prop";
    Body().actionState = ACTION_FREE;  // the bash is over
    Body().actionTimer = 0;
    gTerrObj[20]->flags |= 0x4000;  // smashed already: a swing at nothing
    Player_ActionAttack(0);
    EXPECT_EQ(requests.smash.seen().size(), 1u) << "no second smash";
    EXPECT_EQ(FightRequests(PCREQ_FIGHT, -1), 1);
}

TEST_F(PlayerActions, UsingAnNpcStartsTheTalk) {
    // The requests reach their handlers at once in single player; the probes note
    // "Probe167(NPC row, PC row)" (end of the talk) and "Probe166(NPC row, PC row)" (its start).
    vxtest::MsgProbe doneTalk(Z4sys_npcdonetalk, 12, 2);
    vxtest::MsgProbe initTalk(Z4sys_npcinittalk, 12, 2);
    PlaceCreature(kFoe, 1000.0f);
    Monster[kFoe].npcNumber = 12;
    NPCDialogRec npc{};
    npc.hostileTo = -1;  // talk byte 255: the NPC talks
    Monster[kFoe].npc = &npc;
    // The hero trades with another NPC.
    constexpr int kMerchant = kFoe + 1;
    PlaceCreature(kMerchant, 2000.0f);
    NPCDialogRec merchant{};
    Monster[kMerchant].npc = &merchant;
    gPCActionMode[0] = ACTMODE_TRADING;
    gPCActionSubject[0] = kMerchant;
    Player_UseTarget(0, OBJTAG_MONSTER + kFoe);
    ASSERT_EQ(ServiceCall_Lines().size(), 2u);
    EXPECT_EQ(ServiceCall_Lines()[0], "Probe167(10, 0)") << "the trade ends first";
    EXPECT_EQ(ServiceCall_Lines()[1], "Probe166(9, 0)");
    EXPECT_EQ(Body().targetRow, kFoe);
    Monster[kFoe].npc = Monster[kMerchant].npc = nullptr;

    // A dead creature opens its loot once its death timer has run out.
    ServiceCall_Clear();
    Monster[kFoe].lifeState = LIFE_DEAD;
    Monster[kFoe].lootLeft = 2;
    Monster[kFoe].corpseTimer[0] = 500;
    gHud.lootRow = -1;
    gHud.lootScroll = 2;
    Player_UseTarget(0, OBJTAG_MONSTER + kFoe);
    EXPECT_EQ(gHud.lootRow, -1);
    Monster[kFoe].corpseTimer[0] = 0;
    Player_UseTarget(0, OBJTAG_MONSTER + kFoe);
    EXPECT_EQ(gHud.lootRow, kFoe) << "the bag opens";
    EXPECT_EQ(gHud.lootScroll, 0) << "at its first entries";
    EXPECT_EQ(initTalk.seen().size(), 1u) << "no talk with the dead";
}

TEST_F(PlayerActions, PropsActByTheirRecordFlags) {
    vxtest::LoadPropRecords({{149, vxtest::PropRecordWith(PROPF_SWITCH)},
                             {150, vxtest::PropRecordWith(PROPF_SWITCH)},
                             {60, vxtest::PropRecordWith(PROPF_FOUNTAIN)},
                             {61, vxtest::PropRecordWith(PROPF_INSPECT)},
                             {62, vxtest::PropRecordWith(PROPF_MOONBRIDGE)},
                             {63, vxtest::PropRecordWith(PROPF_CAMP)}});
    struct Case {
        int content;
        float distance;
        int32_t request;  // -1: nothing is sent
    };
    const Case cases[] = {
        {149, 3000.0f, -1},                                         // beyond the reach of 1024
        {149, 1000.0f, Z4sys_hitsw},  {150, 3000.0f, Z4sys_hitsw},  // other switches have no reach rule
        {60, 500.0f, Z4sys_fountain}, {61, 500.0f, Z4sys_inspect}, {62, 500.0f, -1},  // the moon bridge without its key
    };
    vxtest::ObjectRequestProbes requests;
    for (const Case& c : cases) {
        ServiceCall_Clear();
        const size_t before = requests.Count();
        const int32_t tag = PlaceObject(30, OBJTAG_PROP, c.content, c.distance);
        Player_UseTarget(0, tag);
        if (c.request >= 0) {
            EXPECT_EQ(ServiceCall_Count(vxtest::ProbeLine(c.request, {0, tag}).c_str()), 1)
                << c.content << " at " << c.distance;
            EXPECT_EQ(requests.Count(), before + 1);
        } else {
            EXPECT_EQ(requests.Count(), before) << c.content << " at " << c.distance;
        }
    }
    EXPECT_STRNE(StatusText_Last(), "");  // the moon bridge said why

    gPCData[0].inventory[3].itemId = 118;
    Player_UseTarget(0, PlaceObject(30, OBJTAG_PROP, 62, 500.0f));
    EXPECT_EQ(requests.moonbridge.seen().size(), 1u);

    // A rest spot asks for a rest when the PC stands or walks and no rest runs; nothing is sent.
    struct Rest {
        int16_t body;
        int32_t before, after;
    };
    const Rest rests[] = {
        {BODY_NORMAL, PCREST_NONE, PCREST_REQUESTED},
        {BODY_MOVING, PCREST_NONE, PCREST_REQUESTED},
        {BODY_STUNNED, PCREST_NONE, PCREST_NONE},
        {BODY_RESTING, PCREST_NONE, PCREST_NONE},
        {BODY_NORMAL, PCREST_RESTING, PCREST_RESTING},  // already resting: nothing changes
        {BODY_NORMAL, PCREST_GETTING_UP, PCREST_GETTING_UP},
    };
    const size_t sent = requests.Count();
    for (const Rest& r : rests) {
        Body().bodyState = r.body;
        gPCRestState = r.before;
        Player_UseTarget(0, PlaceObject(30, OBJTAG_PROP, 63, 500.0f));
        EXPECT_EQ(gPCRestState, r.after) << r.body << " " << r.before;
        EXPECT_EQ(requests.Count(), sent);
    }
    gPCRestState = PCREST_NONE;
}

TEST_F(PlayerActions, WorldItemsArePickedUpUnlessBarred) {
    vxtest::ObjectRequestProbes requests;
    const int32_t tag = PlaceObject(40, OBJTAG_ITEM, 5, 500.0f);
    Player_UseTarget(0, tag);
    ASSERT_EQ(requests.pickUp.seen().size(), 1u);
    EXPECT_EQ(requests.pickUp.word(0, 8), 0x40000028);
    EXPECT_EQ(requests.pickUp.word(0, 12), 0);
    PlaceObject(40, OBJTAG_ITEM, 5, 500.0f);  // the request took it: another lies there
    gTerrObj[40]->flags = 0x40000;            // not pickable
    Player_UseTarget(0, tag);
    Player_UseTarget(0, tag | OBJTAG_MISSILE);
    Player_UseTarget(0, 0);
    EXPECT_EQ(requests.Count(), 1u);
}

TEST_F(PlayerActions, BlockingIsRefusedWhileAPowerAttackCharges) {
    Body().obj->flags = 0;
    gPowerAttackCharge[0] = 1;
    gPowerAttackTimer[0] = 400;
    Player_RequestBlock(0);
    EXPECT_EQ(FightRequests(PCREQ_BLOCK, -1), 0);
    Player_CancelPowerAttack(0);
    Player_RequestBlock(0);
    EXPECT_EQ(FightRequests(PCREQ_BLOCK, -1), 1);
    Body().obj->flags = 0x2;
    Player_RequestBlock(0);
    EXPECT_EQ(FightRequests(PCREQ_BLOCK, -2), 0);
}

TEST_F(PlayerActions, PowerAttackGoesOffWhenTheChargeRunsOutWithTheButtonHeld) {
    PlaceCreature(kFoe, 1000.0f);
    Body().targetRow = kFoe;
    gPowerAttackCharge[0] = 1;
    gPowerAttackTimer[0] = 40;
    gMouseFlags = 0x4;
    gMouseLookLeftHold = 1;
    EXPECT_EQ(Player_UpdatePowerAttack(0), 0);  // 20 ms left
    EXPECT_EQ(Player_UpdatePowerAttack(0), 1);
    EXPECT_EQ(FightRequests(PCREQ_POWERATTACK, 9), 1);
    EXPECT_EQ(gPowerAttackCharge[0], 0);
    // Released early: the charge is dropped.
    gPowerAttackCharge[0] = 1;
    gPowerAttackTimer[0] = 10;
    gMouseFlags = 0;
    EXPECT_EQ(Player_UpdatePowerAttack(0), 0);
    EXPECT_EQ(gPowerAttackCharge[0], 0);
    EXPECT_EQ(FightRequests(PCREQ_POWERATTACK, -2), 0) << "no second request";
}

TEST_F(PlayerActions, CycleTargetWalksTheHostilesInFront) {
    PlaceCreature(10, 1000.0f);
    PlaceCreature(11, 2000.0f, 200.0f);
    PlaceCreature(12, -2000.0f);  // behind
    Player_CycleTarget(0);
    EXPECT_EQ(Body().targetRow, 10);
    Player_CycleTarget(0);
    EXPECT_EQ(Body().targetRow, 11);
    Player_CycleTarget(0);
    EXPECT_EQ(Body().targetRow, 10);
    EXPECT_EQ(gPCTargetLock[0], 1);
}

TEST_F(PlayerActions, TalkRangeByKind) {
    const struct {
        int kind;
        float range;
    } cases[] = {{55, 8192.0f}, {96, 8192.0f}, {59, 20480.0f}, {147, 20480.0f}, {56, 4096.0f}, {0, 4096.0f}};
    for (const auto& c : cases) {
        Monster[kFoe].modelKind = static_cast<int16_t>(c.kind);
        EXPECT_FLOAT_EQ(NPC_TalkRange(kFoe), c.range) << c.kind;
    }
}

TEST_F(PlayerActions, BlockingWalkScalesTheMovement) {
    struct Case {
        int slot;
        float request[3];
        float moved;  // distance of one step
        int animation;
    };
    const Case cases[] = {{MOVE_FORWARD, {0, 0, 100.0f}, 100.0f, 62}, {MOVE_LEFT, {-100.0f, 0, 0}, 60.0f, 42}};
    // A body model without animation files: the row still records the state asked for.
    ZEMModel model{};
    model.modelIndex = 1;
    model.baseSlot = model.queuedSlot = model.layer1Slot = model.layer2Slot = -1;
    for (int16_t& a : model.anim) a = -1;
    Body().obj->model = &model;
    for (const Case& c : cases) {
        Body().position[0] = Body().position[2] = 0.0f;
        Body().moveState = 0;
        Move_RestoreInput();
        for (uint8_t& k : gMoveKeys) k = 0;
        gMoveKeys[c.slot] = 1;
        Move_FreezeInput();
        for (int i = 0; i < 3; ++i) gMoveRequest[i] = c.request[i];
        ServiceCall_Clear();
        Player_Move(0);
        const float moved = std::hypot(Body().position[0], Body().position[2]);
        EXPECT_NEAR(moved, c.moved, 0.01f) << c.slot;
        EXPECT_EQ(Body().stateAnimCode, c.animation) << c.slot;
    }
    // Letting go returns the body to its idle state.
    for (uint8_t& k : gMoveKeysHeld) k = 0;
    gMoveRequest[0] = gMoveRequest[2] = 0.0f;
    Player_Move(0);
    EXPECT_EQ(Body().moveState, 0);
    EXPECT_EQ(Body().stateAnimCode, 14);
    Body().obj->model = nullptr;
}

// The held block key walks the blocking walk as a held right button does: a strafe at 0.6
// of its speed; once the key is let go the walk is a plain one again.
TEST_F(PlayerActions, TheHeldBlockKeyWalksTheBlockingWalk) {
    InitBindings();
    ConLex_Process("bind K_LSHIFT +blockbutton");
    gCombatMode = 0;
    gMouseFlags = 0;
    Move_RestoreInput();
    for (uint8_t& k : gMoveKeys) k = 0;
    gMoveKeys[MOVE_LEFT] = 1;
    for (const bool held : {true, false}) {
        vxtest::FeedKey(42, held);
        DI_ReadKeyboard();
        Bindings_Update(kInputPlay);
        ASSERT_EQ(BlockKeyHeld(), held);
        Body().position[0] = Body().position[2] = 0.0f;
        gMoveRequest[0] = -100.0f;
        gMoveRequest[1] = gMoveRequest[2] = 0.0f;
        Player_Move(0);
        EXPECT_NEAR(std::hypot(Body().position[0], Body().position[2]), held ? 60.0f : 100.0f, 0.01f) << held;
    }
    gMoveRequest[0] = 0.0f;
    Bindings_Clear();
}

TEST_F(PlayerActions, WalkingBringsTheEncounterCheck) {
    // A forced check restarts the check timer; 25 spawned creatures about end every check there,
    // so no encounter starts.
    gRandomEncountersOff = 0;
    gEncounterTiming.retryDelay = 7000;
    gEncounterTimeOffset[1] = 0;
    const int32_t monsterCount = gMonsterCount;
    gMonsterCount = kPartyRows + 25;
    for (int row = kPartyRows; row < gMonsterCount; ++row) {
        Monster[row].inUse = 1;
        Monster[row].flags = MONF_SPAWNED;
    }
    auto checks = [] {
        const int passed = gEncounterClock.checkTimer == 7000;
        gEncounterClock = {};
        return passed;
    };
    gEncounterClock = {};
    gMoveRequest[0] = gMoveRequest[1] = 0.0f;
    gMoveRequest[2] = 100.0f;
    for (int i = 0; i < 52; ++i) Player_Move(0);  // 5200 units: one check
    EXPECT_EQ(checks(), 1);
    gCombatFlag = 1;  // in a fight ten times as much walking is needed
    for (int i = 0; i < 510; ++i) Player_Move(0);
    EXPECT_EQ(checks(), 0);
    for (int i = 0; i < 10; ++i) Player_Move(0);
    EXPECT_EQ(checks(), 1);
    for (int row = kPartyRows; row < gMonsterCount; ++row) Monster[row] = MonsterData{};
    gMonsterCount = monsterCount;
    gRandomEncountersOff = 1;
}

TEST_F(PlayerActions, CombatMusicEndsSoonWithNoHostileNear) {
    gCombatMusicDelayMs = 10000;
    Player_UpdateTargets(&view_, 0);
    EXPECT_EQ(gCombatMusicDelayMs, 3000);
    gCombatMusicDelayMs = 10000;
    PlaceCreature(kFoe, 5000.0f);
    Player_UpdateTargets(&view_, 0);
    EXPECT_EQ(gCombatMusicDelayMs, 10000);
}

TEST(PlayerClock, TwelveHourDial) {
    const struct {
        int hhmm;
        const char* text;
    } cases[] = {{0, "12:00"}, {1305, "1:05"}, {1200, "12:00"}, {2359, "11:59"}, {901, "9:01"}};
    for (const auto& c : cases) {
        char text[16];
        HUD_ClockText(c.hhmm, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}
