// The fight operation: the weapon a swing uses, the attack and its timing by style, haste
// and combos, sweeps, the hand-over of bows, and monsters without a foe in reach.
#include <string>

#include "characters/pc_equipment.h"
#include "characters/pc_traits.h"
#include "creatures/creature_actions.h"
#include "creatures/creature_appearance.h"
#include "creatures/fight.h"
#include "creatures/melee_hit.h"
#include "objects/object_attach.h"
#include "objects/weapon_trails.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "tests/creatures/arena_fixture.h"
#include "tests/render/model_fixture.h"
#include "tests/support/game_run.h"
#include "tools/kit/model_files.h"
#include "tools/kit/object_files.h"

using combattest::Arena;

namespace {

constexpr int kSword = 29;
constexpr int kSpear = 63;  // a weapon of skill 6
constexpr int kBow = 85;
constexpr int kKnife = 270;  // a thrown weapon

struct Fight : Arena {
    // Hero 0 with a sword and weapon style `style`, monster 9 in reach in front of it.
    void Ready(int style, int level = 0) {
        Body(0, 0, 0, 0, 100);
        Hero(0, level);
        Wield(0, kSword);
        gPCWeaponStyle[0] = style;
        Body(9, 0, 1200, 512, 500);
        Record(9, 0, 1);
    }
    // The queued blows of row 0: {delay ms, attack number, hit flags}.
    struct Blow {
        int delay, attack, flags;
    };
    std::vector<Blow> Blows(int row = 0) const {
        std::vector<Blow> out;
        for (int i = 0; i < gZEMEventCount; ++i) {
            const ZEMEvent& e = gZEMEvents[i];
            if (e.source == row && e.type == ZEMEV_MELEEHIT) out.push_back({e.delay, e.word6, e.parameter >> 16});
        }
        return out;
    }
    // Lets the last attack's recovery pass.
    void Recover() {
        Monster[0].actionTimer = 0;
        Monster[0].actionState = ACTION_FREE;
        ZEMEvent_ClearQueue();
    }
};

}  // namespace

TEST_F(Fight, TheStyleAndHasteSetTheTimeOfTheBlow) {
    struct Case {
        int style;
        uint32_t haste;
        int attack, delay;
    };
    // Attack 21 strikes at 0.43 s one-handed, 0.65 s brawling and 0.3 s with daggers (whose
    // speed is 0.8); haste divides by 1.35.
    const Case cases[] = {{1, 0, 21, 430}, {0, 0, 21, 650}, {3, 0, 21, 375}, {1, 0x80, 21, 318}, {6, 0, 47, 200}};
    for (const Case& c : cases) {
        SetUp();
        Ready(c.style);
        Monster[0].conditionMask = c.haste;
        OPFIGHT(0, 9, 0);
        const auto blows = Blows();
        ASSERT_FALSE(blows.empty()) << c.style;
        EXPECT_EQ(blows[0].attack, c.attack) << c.style;
        EXPECT_EQ(blows[0].delay, c.delay) << c.style << " " << c.haste;
        EXPECT_EQ(Monster[0].actionState, ACTION_ATTACKING);
        EXPECT_GE(Monster[0].actionTimer, 200);
    }
}

// A hero's recovery is its speed and bonus total shortened by its traits and haste, a fifth
// less with trait 29 and a skill-6 weapon, at least 200 ms and at least the combo delay.
TEST_F(Fight, AHerosRecoveryComesFromItsSpeedTraitsAndHaste) {
    struct Case {
        const char* what;
        int weapon, style;
        uint32_t haste;
        bool trait29;
        int speed, bonus;
        int16_t moveState;  // 7 while moving: attack 1, which leaves the combo delay alone
        int timer;
    };
    const Case cases[] = {
        {"one-handed", kSword, 1, 0, false, 1000, 0, 0, 1000},
        {"the bonus total adds", kSword, 1, 0, false, 900, 100, 0, 1000},
        {"haste takes 35 %", kSword, 1, 0x80, false, 1000, 0, 0, 650},
        {"trait 29 needs a skill-6 weapon", kSword, 1, 0, true, 1000, 0, 0, 1000},
        {"the spear with trait 29", kSpear, 5, 0, true, 1000, 0, 0, 800},
        {"the spear with trait 29 and haste", kSpear, 5, 0x80, true, 1000, 0, 0, 520},
        {"the staff style's combo delay is longer", kSpear, 5, 0, false, 500, 0, 0, 700},
        {"a quick hero waits 200 ms", kSword, 1, 0, false, 100, 0, 7, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Ready(c.style);
        Wield(0, c.weapon);
        gPCData[0].speedValue = c.speed;
        Monster[0].bonusTotals[4] = static_cast<int16_t>(c.bonus);
        Monster[0].conditionMask = c.haste;
        if (c.trait29) PC_SetTrait(&gPCData[0], 29);
        if (c.moveState) {
            Monster[0].bodyState = BODY_MOVING;
            Monster[0].moveState = c.moveState;
        }
        OPFIGHT(0, 9, 0);
        ASSERT_FALSE(Blows().empty());
        EXPECT_EQ(Monster[0].actionTimer, c.timer);
    }
}

// A hero's throw recovers by its missile action time (trait 26 takes a quarter) plus 600 ms.
TEST_F(Fight, AHerosThrowRecoversByItsMissileTime) {
    for (const bool trait26 : {false, true}) {
        SCOPED_TRACE(trait26);
        SetUp();
        Ready(1);
        Wield(0, kKnife);
        GOBJAttachSlot hands[kGOBJAttachSlots] = {};  // the throw looks for the knife in the hand
        for (int i = 0; i < kGOBJAttachSlots; ++i) bodies[0].attach[i] = &hands[i];
        gPCData[0].speedValue = 1000;
        if (trait26) PC_SetTrait(&gPCData[0], 26);
        OPFIGHT(0, 9, 0);
        EXPECT_TRUE(Blows().empty()) << "the knife flies";
        EXPECT_EQ(Monster[0].actionTimer, trait26 ? 1350 : 1600);
    }
}

// The weapon in the hero's hand draws its trail from 0.1 s into the swing until 0.2 s past
// the blow.
TEST_F(Fight, AHerosSwingDrawsItsWeaponTrail) {
    cardtest::OpenModelManager(cardtest::Backend::Recording);
    std::string error;
    ASSERT_TRUE(kit::WriteDemoObjectFiles(".", &error)) << error;  // the sword's model
    ASSERT_TRUE(kit::WriteDemoModelTextures(".", &error)) << error;  // the hero's skin
    PCRecord& pc = Hero(0, 0);
    pc.modelKind = 30;
    CreateMonsterModel(0, pc.modelKind);
    MonsterData& m = Monster[0];
    GOBJ* body = m.obj;
    ASSERT_NE(body->model, nullptr);
    body->base[0] = combattest::kX;
    body->base[2] = combattest::kZ;
    body->halfHeight = 800.0f;
    body->radius = 100.0f;
    ADDOLIST(body, body->base);
    std::copy(body->base, body->base + 3, m.position);
    m.height = 1600.0f;
    m.hitPoints = m.maxHitPoints = 100;
    m.targetRow = m.mountIndex = -1;
    Wield(0, kSword);
    pc.inventory[131].flags |= INST_EQUIPPED;
    PC_RecalcEquipment(0, 0);
    // The weapon object in the hand (readying the weapon for the swing may replace it).
    const auto inHand = [body]() -> const GOBJ* {
        const int slot = FindAttachSlot(0, 0);
        return slot >= 0 ? body->attach[slot]->object : nullptr;
    };
    ASSERT_NE(inHand(), nullptr) << "the sword in the hand";
    Body(9, 0, 1200, 512, 500);
    Record(9, 0, 1);

    OPFIGHT(0, 9, 0);
    ASSERT_FALSE(Blows().empty());
    const int hit = Blows()[0].delay;  // 430 ms: attack 21, one-handed
    const GOBJ* sword = inHand();
    ASSERT_NE(sword, nullptr);
    gFrameMs = 10;
    const WeaponTrail* trail = nullptr;
    for (int ms = 10; ms <= hit + 250; ms += 10) {
        ZEMEvent_ProcessQueue();
        const WeaponTrail* t = sword->trail;
        if (t) trail = t;
        const bool drawing = t && (t->flags & TRAIL_INUSE) && !(t->flags & TRAIL_ENDING);
        EXPECT_EQ(drawing, ms >= 100 && ms < hit + 200) << ms << " ms";
    }
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->texture, 112) << "a plain blade's trail";
    EXPECT_NE(trail->visibleMask, 0u) << "the blade was recorded as the trail started";
    EXPECT_EQ(trail->flags, TRAIL_INUSE | TRAIL_ENDING) << "its last pairs fade";
    DetachCreatureAttachments(0);
    UnloadMonsterModel(0);
}

TEST_F(Fight, CombosRunTheirChainsAndTheStyleCutsThem) {
    struct Case {
        int style;
        std::vector<int> chain;  // the attacks of successive swings
    };
    const Case cases[] = {{0, {21, 22, 21}}, {1, {21, 22, 23, 21}}, {2, {21, 22, 23, 24, 21}}};
    for (const Case& c : cases) {
        SetUp();
        Ready(c.style);
        for (size_t i = 0; i < c.chain.size(); ++i) {
            Recover();
            OPFIGHT(0, 9, 0);  // the row's running combo goes on
            const auto blows = Blows();
            ASSERT_FALSE(blows.empty());
            EXPECT_EQ(blows[0].attack, c.chain[i]) << "style " << c.style << " swing " << i;
        }
    }
    // A two-handed fighter skilled above 4 is offered the finisher.
    SetUp();
    Ready(2);
    gPCData[0].skills[Item_Def(kSword).requiredSkill].level = 5;
    OPFIGHT(0, 9, 0);
    EXPECT_EQ(Monster[0].finisherCode, 64);
    EXPECT_EQ(Monster[0].finisherWindow, 700);
    Recover();
    OPFIGHT(0, 9, 64);
    ASSERT_FALSE(Blows().empty());
    EXPECT_EQ(Blows()[0].attack, 26);
}

TEST_F(Fight, ASweepOnlyHitsWhatLiesInItsArc) {
    Ready(1);
    Body(10, 1200, 0, 0, 500);  // to the right of the hero
    Record(10, 1, 1);
    Monster[0].comboCode = 0;
    OPFIGHT(0, 9, 74);  // the finisher 32: a sweep of mode 1, no main hit
    const auto blows = Blows();
    ASSERT_FALSE(blows.empty());
    for (const auto& b : blows) {
        EXPECT_EQ(b.attack, 32);
        EXPECT_TRUE(b.flags & HITF_SWEEP);
    }
}

TEST_F(Fight, ABowHandsOverAndNoBlowIsQueued) {
    Ready(1);
    Wield(0, kBow);
    OPFIGHT(0, 9, 0);
    EXPECT_TRUE(Blows().empty());
    // The bow nocks its arrow (item 86) and looses it at the target.
    int nocks = 0, shots = 0;
    for (int i = 0; i < gZEMEventCount; ++i) {
        const ZEMEvent& e = gZEMEvents[i];
        nocks += e.source == 0 && e.type == ZEMEV_ATTACH && e.parameter == 86;
        shots += e.source == 0 && e.type == ZEMEV_THROW && e.target == 9;
    }
    EXPECT_EQ(nocks, 1);
    EXPECT_EQ(shots, 1);
}

TEST_F(Fight, AMonsterWithoutAFoeInReachDoesNotCommit) {
    MonsterData& m = Body(9, 0, 0, 0, 100);
    Record(9, 0, 3);
    m.items[0].itemId = kSword;
    m.items[0].condition = 200;
    m.weaponHands[0] = 0;
    m.modelKind = 3;
    Body(0, 0, 9000, 0, 100);
    Hero(0, 1);
    OPFIGHT(9, 0, 0);
    EXPECT_TRUE(Blows(9).empty());
    EXPECT_EQ(m.actionState, ACTION_FREE);
    EXPECT_EQ(m.actionTimer, 0);
    // In reach it swings its model kind's attack.
    Monster[0] = MonsterData{};
    Body(0, 0, 1200, 0, 100);
    Hero(0, 1);
    OPFIGHT(9, 0, 0);
    ASSERT_EQ(Blows(9).size(), 1u);
    EXPECT_EQ(Blows(9)[0].attack, 0);
    EXPECT_EQ(m.actionTimer, m.actionDelay + 500);
}

TEST_F(Fight, AnAttackWithoutAnimationIsLoggedAndGoesOn) {
    MonsterData& m = Body(9, 0, 0, 0, 100);
    Record(9, 0, 3);
    m.items[0].itemId = kSword;
    m.items[0].condition = 200;
    m.weaponHands[0] = 0;
    m.modelKind = 4;  // chooses no attack
    Body(0, 0, 1200, 0, 100);
    Hero(0, 1);
    OPFIGHT(9, 0, 0);
    EXPECT_EQ(Blows(9).size(), 1u);
    bool logged = false;
    for (const std::string& line : vxtest::ReadLines("debug.log"))
        logged = logged || line.find("DEBUG: OPFIGHT() NO ANIMATION FOR ATTACK") != std::string::npos;
    EXPECT_TRUE(logged);
}
