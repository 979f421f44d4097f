/*
 * Checks which animation slots a creature plays when its state, action or idle pose changes. The
 * CreatureAnims tests load demo models into bodies, send state and action codes to them and read
 * back the base, part and queued slots. State codes, action codes and slots are separate
 * numberings, so a code often differs from the slot it plays. The last test loads no model and
 * checks only how the idle pose is chosen in a network game. Targets, weapons and creature rows
 * are globals shared by the tests' steps, so later expectations often build on values set earlier.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "net/net_state.h"
#include "render/model_manager.h"
#include "shell/player_targets.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_models.h"
#include "tools/kit/model_files.h"

namespace {

class CreatureAnims : public ::testing::Test {
protected:
    // The model files have to exist before Body can load them. A failed ASSERT here skips the test
    // body but still runs TearDown, which is why that checks for null models.
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
        std::string error;
        ASSERT_TRUE(vxtest::WriteDemoModels(".", &error)) << error;
        ASSERT_EQ(ZEMGranny_Init(), 0);
        // With no soft target a hero idles in slot 0; a leftover target would turn that into the
        // combat pose.
        gSoftTarget = -1;
    }
    // Frees whatever bodies_ still points to, so a test that frees a model itself must null the
    // pointer or load a new one first. The Monster rows are detached because they point into this
    // fixture.
    void TearDown() override {
        for (int row : {0, 8})
            if (bodies_[row == 0 ? 0 : 1].model) FreeZEMModelInstance(bodies_[row == 0 ? 0 : 1].model);
        for (int row : {0, 8}) Monster[row].obj = nullptr, Monster[row].inUse = 0;
    }
    // Gives `row` a body drawn with model kind `modelKind`, acting as creature kind `kind`.
    ZEMModel* Body(int row, int modelKind, int kind) {
        // Row 0 uses the first body and any other row the second, so a test can have one hero and
        // one monster at a time.
        GOBJ& body = bodies_[row == 0 ? 0 : 1];
        const int index = row < kPartyRows ? kModelInfoPCFirst + 2 * row : CreatureModelIndex(modelKind);
        body.model = LoadMonsterModel(index, modelKind, 0x20000000 + row, 0);
        MonsterData& m = Monster[row];
        m.inUse = 1;
        m.obj = &body;
        // The kind the creature acts as may differ from the model it is drawn with; the
        // attack-chain test relies on this.
        m.modelKind = static_cast<int16_t>(kind);
        m.targetRow = -1;
        m.actionState = 0;
        m.liquidFlags = 0;
        return body.model;
    }
    // queuedSlot is an index into the model's own anim array, not an animation number; below zero
    // means nothing is queued.
    static int Queued(const ZEMModel* m) { return m->queuedSlot >= 0 ? m->anim[m->queuedSlot] : -1; }

    GOBJ bodies_[2]{};
};

}  // namespace

// The same action code 64 goes to two kinds sharing one body. Kind 34 plays slot 16 on the whole
// body, replacing the idle; kind 10 keeps idle slot 0 as its base and plays 16 as a part on top.
TEST_F(CreatureAnims, AttackChainsPlayFullBodyOnlyForTheirKinds) {
    struct Case {
        int kind;
        int base, part;  // slots playing afterwards
    };
    const Case cases[] = {{34, 16, -1}, {10, 0, 16}};
    for (const Case& c : cases) {
        ZEMModel* m = Body(8, 0, c.kind);  // the generic body has slot 16
        ASSERT_NE(m, nullptr);
        SetMonsterStateAnim(8, 0, 0, 1.0f);
        SetMonsterActionAnim(8, 64, 0.0f, 0, 1.0f);
        EXPECT_EQ(GetBaseAnimSlot(m), c.base) << c.kind;
        EXPECT_EQ(GetPartAnimSlot(m), c.part) << c.kind;
        EXPECT_EQ(Monster[8].actionAnimCode, 64);
        if (c.part == -1) {
            EXPECT_EQ(Monster[8].stateAnimCode, -1);
            EXPECT_EQ(Queued(m), 0) << "a full-body action returns to the idle";
        }
        // Nulling the pointer keeps TearDown from freeing the model a second time.
        FreeZEMModelInstance(m);
        bodies_[1].model = nullptr;
    }
}

TEST_F(CreatureAnims, StatesPickTheirSlotsFollowUpsAndCues) {
    ZEMModel* m = Body(0, 30, 30);
    ASSERT_NE(m, nullptr);
    SetMonsterStateAnim(0, 1, 0, 1.0f);  // walk with the footstep entry
    EXPECT_EQ(GetBaseAnimSlot(m), 1);
    // Cue times are frames at 30 a second, turned into milliseconds: frame 3 is 100 ms and 68
    // frames are about 2267 ms.
    const ZEMCue& cue = m->cues[m->baseSlot][0];
    EXPECT_FLOAT_EQ(cue.time, 3 * 1000.0f / 30.0f);
    EXPECT_FLOAT_EQ(cue.value, 68 * 1000.0f / 30.0f);

    m->flags |= ZEMF_MIRRORED;
    SetMonsterStateAnim(0, 3, 0, 1.0f);
    EXPECT_EQ(GetBaseAnimSlot(m), 4) << "a mirrored strafe right plays the left one";
    m->flags &= static_cast<uint8_t>(~ZEMF_MIRRORED);

    // The fall may be either of two slots, so it is started several times and each result is
    // checked against its own lying pose: 50 leads to 55, 51 to 56.
    for (int i = 0; i < 8; ++i) {  // the death fall ends lying in its own pose
        SetMonsterStateAnim(0, 12, 0, 1.0f);
        const int fall = GetBaseAnimSlot(m);
        ASSERT_TRUE(fall == 50 || fall == 51);
        EXPECT_EQ(Queued(m), fall == 50 ? 55 : 56);
    }
    SetMonsterStateAnim(0, 10, 0, 1.0f);  // no entry: nothing changes
    // 12 is the death fall from the loop above, still recorded because state 10 was ignored.
    EXPECT_EQ(Monster[0].stateAnimCode, 12);
}

// The demo's biters idle, move forward and bite on slots their bodies load, and go back to
// their idle after the bite: a flying bat (kind 9) hovers and flies on slots its kind stores,
// a rat (kind 21, the generic body) stands and walks on the generic set's.
TEST_F(CreatureAnims, EachBiterIdlesMovesAndBitesOnSlotsItsBodyLoads) {
    const struct {
        const char* who;
        int kind;
        bool flies;
        int idle;                 // the slot of its idle (state 0)
        int forwardState, forward;  // its move forward (flight or walk) and that move's slot
    } kBiters[] = {{"a flying bat", 9, true, 152, 88, 153}, {"a rat", 21, false, 0, 1, 1}};
    // Counts log lines that begin with SETZEMANIM. The count is compared before and after a
    // creature's moves, so lines logged earlier do not matter.
    const auto missingSlots = [] {
        int n = 0;
        for (const std::string& line : cardtest::Log()) n += line.rfind("SETZEMANIM", 0) == 0 ? 1 : 0;
        return n;
    };
    for (const auto& b : kBiters) {
        SCOPED_TRACE(b.who);
        // Releases the previous creature's body; in the first round there is none and the free is
        // skipped.
        TearDown();
        const int missingBefore = missingSlots();
        ZEMModel* m = Body(8, b.kind, b.kind);
        ASSERT_NE(m, nullptr);
        if (b.flies) {
            // Set after Body, which clears liquidFlags.
            Monster[8].flags |= MONF_CAN_FLY;
            Monster[8].liquidFlags = LIQF_FLYING;
        }
        EXPECT_EQ(ChooseIdleAnimSlot(8), b.idle);
        SetMonsterStateAnim(8, 0, 0, 1.0f);
        EXPECT_EQ(GetBaseAnimSlot(m), b.idle) << "its idle";
        SetMonsterStateAnim(8, b.forwardState, 0, 1.0f);
        EXPECT_EQ(GetBaseAnimSlot(m), b.forward) << "moving forward";
        SetMonsterActionAnim(8, 27, 0.0f, 0, 1.0f);
        EXPECT_EQ(GetBaseAnimSlot(m), 15) << "the bite";
        EXPECT_EQ(Queued(m), b.idle) << "back to its idle";
        EXPECT_EQ(missingSlots(), missingBefore) << "every slot asked for is loaded";
        // Body does not reset the creature's flags, so without this the rat would inherit the
        // bat's MONF_CAN_FLY.
        Monster[8] = MonsterData{};
    }
}

TEST_F(CreatureAnims, AnUpperBodyActionSendsAdvancingLegsToWalking) {
    ZEMModel* m = Body(0, 30, 30);
    ASSERT_NE(m, nullptr);
    ChangePCWeaponStyleAnims(kModelInfoPCFirst, 30, -1, 1);
    SetMonsterStateAnim(0, 62, 0, 1.0f);  // combat advance
    // The legs must really be in the combat advance first, or finding them in slot 1 later would
    // not show a switch.
    ASSERT_EQ(GetBaseAnimSlot(m), 45);
    SetMonsterActionAnim(0, 10, 0.0f, 0, 1.0f);
    EXPECT_EQ(GetBaseAnimSlot(m), 1);
    EXPECT_EQ(Monster[0].stateAnimCode, 1);
    EXPECT_EQ(GetPartAnimSlot(m), 10);
    EXPECT_EQ(m->tag[m->layer1Slot], 1);
}

// Each step adds one condition and keeps the earlier ones, which shows their priority: a target
// gives 9, a bow with it 62, a submerged head 170. An action in progress then gives 0, although
// target and bow are still set.
TEST_F(CreatureAnims, TheIdlePoseFollowsTargetWeaponAndWater) {
    gNumItems = MakeITEMS();
    int bow = 0;
    // Takes the first bow in the item table; 0 is left to mean that none was found.
    for (int id = 1; id <= 955 && !bow; ++id)
        if (Item_Def(id).itemClass == ITEMCLASS_WEAPON && Item_Def(id).subtype == 2) bow = id;
    ASSERT_NE(bow, 0);
    Body(0, 30, 30);
    Body(8, 25, 25);
    EXPECT_EQ(ChooseIdleAnimSlot(0), 0);
    gSoftTarget = 8;
    EXPECT_EQ(ChooseIdleAnimSlot(0), 9);
    gPCData[0].weaponSlots[0] = 120;
    gPCData[0].inventory[120].itemId = static_cast<int16_t>(bow);
    EXPECT_EQ(ChooseIdleAnimSlot(0), 62);
    Monster[0].liquidFlags = LIQF_HEAD;
    EXPECT_EQ(ChooseIdleAnimSlot(0), 170);
    Monster[0].actionState = 3;
    Monster[0].liquidFlags = 0;
    EXPECT_EQ(ChooseIdleAnimSlot(0), 0);

    // gSoftTarget is still 8 here, yet the monster idles plainly: its pose follows its own
    // targetRow, which Body set to -1.
    EXPECT_EQ(ChooseIdleAnimSlot(8), 0);
    Monster[8].targetRow = 0;
    EXPECT_EQ(ChooseIdleAnimSlot(8), 9);
    EXPECT_EQ(ChooseIdleAnimSlot(-1), 0);
}

namespace {
// Only the choice of slot is tested and nothing is played, so the combat world is enough and no
// models are loaded.
struct OtherPlayersHero : vxtest::CombatWorld {};
}  // namespace

TEST_F(OtherPlayersHero, ItsIdlePoseFollowsWhatItFacesNotThisMachinesTarget) {
    constexpr int32_t kLocal = 0x1101, kOther = 0x2202;
    Creature(0, 0, 0);
    Creature(1, 5000, 0);     // another player's hero, facing along +z
    Creature(8, 5000, 1200);  // a monster before it
    // With the network running, comparing owner ids with localPlayerId tells this machine's hero,
    // row 0, from the other player's, row 1.
    gNetState.running = 1;
    gNetState.localPlayerId = kLocal;
    gPCData[0].owner = kLocal;
    gPCData[1].owner = kOther;
    gSoftTarget = -1;
    EXPECT_EQ(ChooseIdleAnimSlot(1), 9) << "the monster before it";
    EXPECT_EQ(ChooseIdleAnimSlot(0), 0) << "this machine's hero follows the player's soft lock";
    gSoftTarget = 8;
    EXPECT_EQ(ChooseIdleAnimSlot(0), 9);
    Monster[8].inUse = 0;
    EXPECT_EQ(ChooseIdleAnimSlot(1), 0) << "nothing before it, whatever this machine's player targets";
    gNetState.running = 0;
    // Row 8 is no longer in use but gSoftTarget still holds 8, so the combat pose here comes from
    // the lock alone.
    EXPECT_EQ(ChooseIdleAnimSlot(1), 9) << "alone, every hero follows the soft lock";
}
