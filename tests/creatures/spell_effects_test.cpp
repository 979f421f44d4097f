// Spell effects: every spell id with an effect cast on a creature of a small world, the ids
// without one, the refusals and the summoning caps.
#include "creatures/spell_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/conditions.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/statuses.h"
#include "objects/fire_swords.h"
#include "shell/level_services.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"
#include "world/bsp.h"

namespace {

// All five rows lie below 16, so each has a record of its own in recs and falls inside the sixteen
// rows RowBytes copies. Rows 0 and 1 are set up through Hero, the others through Mon.
constexpr int kHero = 0, kAlly = 1, kCaster = 8, kTarget = 9, kBystander = 10;
constexpr int kHp = 500;
constexpr int kSword = 29;  // a melee weapon of the item table

struct SpellEffects : vxtest::CombatWorld {
    // Slow motion and the fire swords are globals outside the creature table, so a cast in one
    // test would still show in the next unless they are put back here. InitSpells has to run
    // before a test looks up a spell row or reads gSpellData.
    void SetUp() override {
        CombatWorld::SetUp();
        InitSpells();
        gSlowMotionState = 0;
        gSlowMotionTimer = 0;
        for (auto& f : gFireSwords) f = FireSwordEffect{};
    }

    // A monster on `row` of body class `bodyClass`, `x` units along from the origin.
    MonsterData& Mon(int row, float x, int bodyClass = 2, int hp = kHp) {
        MonsterData& m = Creature(row, x, 0, hp);
        // The record index wraps at 16: row 9 writes record 9, but row 16 writes record 0 again.
        // Tests that use rows from 16 up therefore share records with the low rows, and the last
        // body class written to a record stands.
        recs[row % 16].data.creatureType = static_cast<int16_t>(bodyClass);
        return m;
    }
    // A hero on party row `row` holding a sword in its main hand, ready to fight.
    MonsterData& Hero(int row, float x, int hp = kHp) {
        MonsterData& m = Creature(row, x, 0, hp);
        ItemDef& sword = Item(kSword, ITEMCLASS_WEAPON);
        sword.weaponGroup = 1;
        // The slot is blanked before the item id goes in, so nothing an earlier case left in it
        // carries over. Tests that want an empty hand blank the same slot again after calling
        // Hero.
        gPCData[row].inventory[131] = ItemInstance{};
        gPCData[row].inventory[131].itemId = kSword;
        gPCActionMode[row] = ACTMODE_STANCE;
        return m;
    }

    // Turns a row into the object tag a cast expects: row 9 becomes OBJTAG_MONSTER + 9, and -1
    // becomes 0, which stands for nobody.
    static int32_t Tag(int row) { return row >= 0 ? OBJTAG_MONSTER + row : 0; }
    // Casts spell `id` from `caster` on `target` (-1: none) at `point` (null: the target's
    // position, else the caster's).
    static void Cast(int id, int caster, int target, const float* point = nullptr) {
        static const float kNowhere[3] = {0, 0, 0};
        // The target's position wins over the caster's, and the origin serves only when neither is
        // given, as in Cast(5, -1, -1). The default is a pointer into the live creature row, not a
        // copy.
        if (!point) point = target >= 0 ? Monster[target].position : caster >= 0 ? Monster[caster].position : kNowhere;
        ApplySpellEffect(Spell_GetIndex(id), Tag(caster), Tag(target), point);
    }

    // Equals the damage taken only if the creature stood at full hit points before the cast, so
    // the blast tests build their target anew for each case.
    static int Lost(int row) { return Monster[row].maxHitPoints - Monster[row].hitPoints; }
    // Returns -1 when the creature does not hold the condition, which keeps that apart from a held
    // condition whose value is 0, as spell 145 leaves it.
    static int32_t ConditionMs(int row, int type) {
        const int slot = FindMonsterCondition(row, type);
        return slot < 0 ? -1 : Monster[row].conditions[slot].value;
    }
    static int32_t Status(int row, int index) { return Monster[row].statuses[index].value; }
    static const FireSwordEffect* FireSwordOf(int row) {
        // The in-use flag is tested along with the row, because the row number of a free entry
        // says nothing: row 0 is a real hero. The first match is returned, so stale entries must
        // be cleared before a second cast is judged.
        for (const FireSwordEffect& f : gFireSwords)
            if ((f.flags & FIRESWORD_INUSE) && f.row == row) return &f;
        return nullptr;
    }
};

// Open ground, the demo bestiary on disk and the model manager open, so that summoned
// creatures are placed and made from their records with their bodies.
struct Summoning : SpellEffects {
    void SetUp() override {
        SpellEffects::SetUp();
        cardtest::OpenModelManager(cardtest::Backend::Recording);
        std::string error;
        // The records go to the current directory under the name Z4MONS.DAT. A failed write ends
        // SetUp at this point, before the item table and the grid are made.
        ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(kit::DemoMonsters()), &error))
            << error;
        gNumItems = MakeITEMS();
        gWorldGrid = Terrain_Null(256, 256);  // open ground without a floor to fall through
        // Rows 0 to 15 are left to the test's own creatures. The helper loops below run up to
        // gMonsterCount, so they find summoned creatures in whatever rows that count covers.
        gMonsterCount = 16;
    }
    // The order matters: summoned creatures are removed while the grid and the monster data still
    // exist, the test's own rows are blanked before DoneMonsters can reach their bodies, and the
    // grid goes last.
    void TearDown() override {
        ClearCompanions();
        for (int row = kPartyRows; row < gMonsterCount; ++row)
            if (Ours(row)) Monster[row] = MonsterData{};  // the test's bodies are not the pool's to free
        DoneMonsters();
        FreeSegmentBSPs(gWorldGrid);
        // The pointer is reset so that nothing run later can follow it into the freed grid.
        gWorldGrid = nullptr;
    }

    // The companions summoned for `master` (not the test's own rows).
    std::vector<int> CompanionsOf(int master) const {
        std::vector<int> out;
        for (int row = kPartyRows; row < gMonsterCount; ++row) {
            const MonsterData& m = Monster[row];
            // The owner is stored as its row plus one, so that 0 can mean no owner: the companions
            // of row 8 carry 9. A master of -1 therefore looks for companions that belong to
            // nobody.
            if (m.inUse && (m.flags & MONF_COMPANION) && !Ours(row) &&
                m.statuses[STATUS_CHARM_SIDE].value == master + 1)
                out.push_back(row);
        }
        return out;
    }
    // Skips companions the test built with Mon, whose bodies did not come from the pool. A test
    // that makes such rows has to blank them itself.
    void ClearCompanions() {
        for (int row = kPartyRows; row < gMonsterCount; ++row)
            if (Monster[row].inUse && (Monster[row].flags & MONF_COMPANION) && !Ours(row)) RemoveMonster(row);
    }
    // Tells the test's creatures by their record pointer: theirs points into the fixture's recs
    // array, a summoned creature's points elsewhere. A blanked row with a null record counts as
    // not ours, which is why the callers also test inUse.
    bool Ours(int row) const { return Monster[row].rec >= recs && Monster[row].rec < recs + 16; }
};

// Rows 0..15 as bytes, to see that nothing changed.
std::vector<uint8_t> RowBytes() {
    // Raw bytes are compared rather than chosen fields, so a change to any member shows, pointers
    // included. Two copies can be compared only within one run and with no rebuilding of rows
    // between them.
    std::vector<uint8_t> b(sizeof(MonsterData) * 16);
    std::memcpy(b.data(), Monster, b.size());
    return b;
}

// Together with the ids cast by the other tests this covers 1 to 145: 55 here and 90 there. An id
// that gains an effect has to leave this list and get a case elsewhere, and the count asserted in
// the first test changes with it.
const int kNoEffectIds[] = {1,  8,   9,   10,  18,  19,  20,  21,  22,  23,  24,  25,  26,  35,  36,  37,  38, 43, 48,
                            52, 54,  56,  57,  59,  60,  62,  65,  68,  70,  71,  72,  73,  74,  75,  76,  78, 83, 89,
                            93, 104, 108, 110, 119, 121, 123, 124, 126, 127, 128, 129, 134, 135, 136, 137, 138};

}  // namespace

TEST_F(SpellEffects, IdsWithoutAnEffectLeaveTheWorldUnchanged) {
    ASSERT_EQ(std::size(kNoEffectIds), 55u);
    for (int id : kNoEffectIds) {
        Hero(kHero, 0);
        Mon(kTarget, 600, 2, 100);
        // At 40 of 100 hit points both a heal and a wound would show; at full health a heal could
        // pass unnoticed.
        Monster[kTarget].hitPoints = 40;
        const std::vector<uint8_t> before = RowBytes();
        // The seed is compared as well as the rows, because a spell that rolled dice and then
        // threw the result away would leave the creatures alone but shift every later roll.
        const uint32_t seed = gRandSeed;
        Cast(id, kHero, kTarget);
        EXPECT_EQ(RowBytes(), before) << "spell " << id;
        EXPECT_EQ(gRandSeed, seed) << "spell " << id << " rolled";
        EXPECT_EQ(gZEMEventCount, 0) << "spell " << id;
        EXPECT_EQ(FireSwordOf(kHero), nullptr);
        EXPECT_EQ(gSlowMotionState, 0);
    }
}

TEST_F(SpellEffects, BlastsDealTheirDiceAndTheirFollowUps) {
    struct Case {
        int id;
        int lo, hi;     // unscaled dice range (no caster)
        int condition;  // held afterwards (0: none checked)
        int status;     // raised afterwards (-1: none checked)
    } cases[] = {
        {2, 8, 14, 0, -1},
        {3, 24, 32, 0, -1},
        {15, 20, 24, 0, -1},
        {16, 12, 18, 0, -1},
        {30, 24, 36, 0, -1},
        {31, 16, 24, 0, STATUS_FROZEN},
        {32, 48, 64, 0, STATUS_KNOCKDOWN},
        {33, 36, 48, 0, STATUS_FROZEN},
        {41, 12, 20, COND_8, -1},
        {79, 64, 100, 0, -1},
        {88, 37, 72, 0, -1},
        {109, 3, 6, 0, STATUS_KNOCKDOWN},
        {112, 10, 18, COND_8, -1},
        {13, 10, 18, 0, STATUS_KNOCKDOWN},  // the jolt stuns what it hurt
        {14, 12, 24, 0, -1},
        {42, 16, 24, 0, -1},
        {77, 80, 110, 0, STATUS_FROZEN},
        {115, 38, 54, 0, -1},
    };
    for (const Case& c : cases) {
        // With 500 hit points the target outlives the strongest roll in the table, 110 from spell
        // 77, so the loss is never cut short by death. Building it anew also drops the statuses of
        // the case before.
        Mon(kTarget, 600);
        Cast(c.id, -1, kTarget);
        EXPECT_GE(Lost(kTarget), c.lo) << "spell " << c.id;
        EXPECT_LE(Lost(kTarget), c.hi) << "spell " << c.id;
        if (c.condition) {
            EXPECT_GT(ConditionMs(kTarget, c.condition), 0) << "spell " << c.id;
        }
        if (c.status >= 0) {
            EXPECT_GT(Status(kTarget, c.status), 0) << "spell " << c.id;
        }
    }
}

TEST_F(SpellEffects, TheCastersSkillRaisesTheDice) {
    Hero(kHero, 0);
    // The skill is set relative to the spell's own level, so the margin stays ten whatever the
    // spell table says.
    gPCData[kHero].skills[18].level = static_cast<int16_t>(gSpellData[Spell_GetIndex(2)].level + 10);
    Mon(kTarget, 600);
    Cast(2, kHero, kTarget);
    // 2d4+6 with a margin of ten levels: the bonus grows by the dice's whole range, 14.
    EXPECT_GE(Lost(kTarget), 22);
    // Unscaled, the dice give 8 to 14; raised by 14 they give 22 to 28. The two ranges do not
    // overlap, so a cast that ignored the skill cannot pass by a lucky roll.
    EXPECT_LE(Lost(kTarget), 28);
}

TEST_F(SpellEffects, AnAreaBlastSparesItsCasterAndRollsForEachCreature) {
    Mon(kCaster, 0, 2, kHp);
    Mon(kTarget, 300);
    Mon(kBystander, -300);
    Cast(79, kCaster, -1);  // no target: centred on the caster
    EXPECT_EQ(Lost(kCaster), 0);
    EXPECT_GE(Lost(kTarget), 64);
    EXPECT_GE(Lost(kBystander), 64);
    EXPECT_NE(Lost(kTarget), Lost(kBystander)) << "each creature takes its own roll";

    // The side filter of spell 88 passes only the wide body classes; spell 14 only 2, 4 and 7.
    struct Case {
        int id, bodyClass;
        bool hurt;
    } cases[] = {{88, 1, false}, {88, 3, true}, {14, 3, false}, {14, 7, true}};
    // Class 3 is hurt by spell 88 but spared by spell 14, so a mix-up of the two filters would
    // fail here. The casts have no caster, which leaves the body class as what decides.
    for (const Case& c : cases) {
        Mon(kTarget, 600, c.bodyClass);
        Cast(c.id, -1, kTarget);
        EXPECT_EQ(Lost(kTarget) > 0, c.hurt) << "spell " << c.id << " class " << c.bodyClass;
    }
}

TEST_F(SpellEffects, HealsRestoreTheirAmount) {
    struct Case {
        // Bounds on the hit points gained from a start of 1. Spell 4 gives 26 to 34, spell 97
        // fills the creature up (499 gained), and spell 100 gives half the maximum, 250, whatever
        // is missing.
        int id, lo, hi;
    } cases[] = {{4, 26, 34}, {86, 64, 80}, {97, kHp - 1, kHp - 1}, {100, kHp / 2, kHp / 2}};
    for (const Case& c : cases) {
        Mon(kTarget, 600);
        Monster[kTarget].hitPoints = 1;
        Cast(c.id, -1, kTarget);
        EXPECT_GE(Monster[kTarget].hitPoints - 1, c.lo) << "spell " << c.id;
        EXPECT_LE(Monster[kTarget].hitPoints - 1, c.hi) << "spell " << c.id;
    }

    // Trait 16 adds a fifth of the roll and then 0 or 1, in that order of rolls.
    Hero(kHero, 0);
    PC_SetTrait(&gPCData[kHero], 16);
    Mon(kTarget, 600);
    Monster[kTarget].hitPoints = 1;
    // The expected heal is worked out by making the same rolls beforehand and then putting the
    // seed back, so the cast draws the same numbers. A roll of 30, for example, must heal 30 + 6
    // and then 0 or 1 more. A reordered or additional roll inside the spell breaks the match.
    const uint32_t seed = gRandSeed;
    const int rolled = RollDice(4, 3, 22);
    const int extra = static_cast<int>(Rand_Below(2));
    gRandSeed = seed;
    Cast(4, kHero, kTarget);
    EXPECT_EQ(Monster[kTarget].hitPoints - 1, rolled + rolled / 5 + extra);
}

TEST_F(SpellEffects, TheHealingAuraReachesOnlyTheCastersSide) {
    Hero(kHero, 0);
    Hero(kAlly, 2000);
    Monster[kAlly].hitPoints = 1;
    // The monster stands at 1000, nearer to the caster than the ally at 2000, so it is left out
    // for its side and not for its distance.
    Mon(kTarget, 1000);
    Monster[kTarget].hitPoints = 1;
    Cast(90, kHero, kTarget);
    EXPECT_GE(Monster[kAlly].hitPoints - 1, 36);
    EXPECT_LE(Monster[kAlly].hitPoints - 1, 48);
    EXPECT_EQ(Monster[kTarget].hitPoints, 1);
}

TEST_F(SpellEffects, ConditionsLandWithTheirDuration) {
    struct Case {
        int id, type;
        int32_t ms;
    } cases[] = {
        {27, 9, 60000},   {28, 16, 20000},  {53, 3, 60000},   {67, 19, 60000},  {81, 20, 300000},
        {87, 24, 20000},  {92, 30, 60000},  {94, 14, 120000}, {98, 25, 20000},  {101, 26, 20000},
        {105, 7, 15000},  {106, 27, 60000}, {116, 12, 30000}, {118, 28, 20000}, {120, 29, 20000},
        {125, 15, 15000}, {143, 31, 10000}, {145, 2, 0},      {12, 8, 15000},  // through the resistance (none here) and
                                                                               // the attack's bookkeeping
    };
    for (const Case& c : cases) {
        Mon(kTarget, 600);
        Cast(c.id, -1, kTarget);
        // The match is exact, so the cast must store the full duration without any time running
        // off. For spell 145 the expected 0 still means the condition is held, since a missing one
        // reads -1.
        EXPECT_EQ(ConditionMs(kTarget, c.type), c.ms) << "spell " << c.id;
    }
}

TEST_F(SpellEffects, StatusesLandOnTheTargetOrAroundTheirCentre) {
    struct Case {
        int id, index;
        // Equal bounds mark a fixed duration; spells 51 and 84 roll theirs, hence the two-second
        // spread.
        int32_t lo, hi;
    } cases[] = {
        {11, STATUS_FEAR, 10000, 10000},       {34, STATUS_SHOCK, 20000, 20000}, {80, STATUS_HELD, 20000, 20000},
        {122, STATUS_KNOCKDOWN, 10000, 10000}, {51, STATUS_STUN, 13000, 15000},  {84, STATUS_SILENCE, 10000, 12000},
    };
    for (const Case& c : cases) {
        Hero(kHero, 0);
        Mon(kTarget, 600);
        Cast(c.id, kHero, kTarget);
        EXPECT_GE(Status(kTarget, c.index), c.lo) << "spell " << c.id;
        EXPECT_LE(Status(kTarget, c.index), c.hi) << "spell " << c.id;
    }
    // One-sided dice: 60 + 1d1 seconds.
    for (int id : {44, 49}) {
        Hero(kHero, 0);
        Mon(kTarget, 600);
        Cast(id, kHero, kTarget);
        EXPECT_EQ(ConditionMs(kTarget, id == 44 ? COND_HIT_5 : COND_ARMOUR_DOWN), 61000) << "spell " << id;
        EXPECT_EQ(ConditionMs(kHero, id == 44 ? COND_HIT_5 : COND_ARMOUR_DOWN), -1) << "the caster's side is spared";
    }
    // Spell 34 leaves a set status 13 alone.
    Mon(kTarget, 600);
    // The value 5 is far below the 20000 a fresh cast gives, so a refresh, an extension or a
    // replacement would each be noticed.
    SetMonsterStatus(kTarget, STATUS_SHOCK, 5);
    Cast(34, -1, kTarget);
    EXPECT_EQ(Status(kTarget, STATUS_SHOCK), 5);
}

TEST_F(SpellEffects, AurasGiveTheCastersSideTheirCondition) {
    struct Case {
        int id, type;
        int32_t ms;
    } cases[] = {{111, COND_ARMOUR_UP, 60000}, {113, COND_SLOW, 15000}, {114, COND_GUARD_2, 60000}};
    for (const Case& c : cases) {
        Hero(kHero, 0);
        // The ally is much farther away than the monster at 600, so the aura has to choose by
        // side: reaching the ally while missing the monster rules out a plain distance test.
        Hero(kAlly, 4000);
        Mon(kTarget, 600);
        Cast(c.id, kHero, kTarget);
        EXPECT_EQ(ConditionMs(kHero, c.type), c.ms) << "spell " << c.id;
        EXPECT_EQ(ConditionMs(kAlly, c.type), c.ms) << "spell " << c.id;
        EXPECT_EQ(ConditionMs(kTarget, c.type), -1) << "spell " << c.id;
    }
    Hero(kHero, 0);
    Hero(kAlly, 4000);
    Cast(117, kHero, -1);
    // Spell 117 gives the ally the kind and the second combat value that spell 107 gives its own
    // caster in the next test. The assertion stops the test before a null entry is read.
    ASSERT_NE(FireSwordOf(kAlly), nullptr);
    EXPECT_EQ(FireSwordOf(kAlly)->kind, 1);
    EXPECT_EQ(FireSwordOf(kAlly)->combat[1], 25);
}

TEST_F(SpellEffects, BurningWeaponsNeedAHeroWithSomethingInHand) {
    struct Case {
        int id, kind;
        int32_t ms;
        int32_t combat[4];
    } cases[] = {{7, 0, 60000, {10, 50, 1, 95}}, {96, 2, 30000, {20, 35, 10, 115}}, {107, 1, 30000, {10, 25, 9, 30}}};
    for (const Case& c : cases) {
        // The sword from the previous case would otherwise still be found for this hero and could
        // pass for the new one.
        for (auto& f : gFireSwords) f = FireSwordEffect{};
        Hero(kHero, 0);
        Cast(c.id, kHero, -1);
        const FireSwordEffect* f = FireSwordOf(kHero);
        ASSERT_NE(f, nullptr) << "spell " << c.id;
        EXPECT_EQ(f->kind, c.kind);
        EXPECT_EQ(f->timeLeftMs, c.ms);
        EXPECT_EQ(f->itemId, kSword);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f->combat[i], c.combat[i]) << "spell " << c.id << " value " << i;

        for (auto& g : gFireSwords) g = FireSwordEffect{};
        Hero(kHero, 0);
        // Hero has just put the sword back in the slot, so the hand is emptied after that call and
        // before the cast.
        gPCData[kHero].inventory[131] = ItemInstance{};
        Cast(c.id, kHero, -1);
        EXPECT_EQ(FireSwordOf(kHero), nullptr) << "an empty hand";
        Mon(kCaster, 0);
        Cast(c.id, kCaster, -1);
        EXPECT_EQ(FireSwordOf(kCaster), nullptr) << "a monster caster";
    }
}

TEST_F(Summoning, EachSummonCallsItsMonstersBesideTheCasterForTheirLifetime) {
    struct Case {
        // The counts are bounds on the number made, equal where the spell calls a fixed number.
        // Spells 102 and 141 call the same monster, 802, and differ in lifetime: 60 seconds
        // against 180.
        int id, monster, lo, hi, seconds;
    } cases[] = {
        {6, 444, 2, 4, 180},   {17, 727, 2, 4, 180},  {47, 728, 1, 2, 180},  {50, 729, 1, 1, 180},
        {55, 730, 1, 1, 180},  {58, 732, 1, 1, 180},  {61, 731, 1, 1, 180},  {64, 733, 1, 1, 180},
        {66, 734, 1, 1, 180},  {69, 735, 1, 1, 180},  {99, 736, 1, 1, 60},   {102, 802, 1, 1, 60},
        {103, 737, 1, 1, 180}, {130, 540, 3, 5, 120}, {131, 387, 3, 6, 120}, {132, 464, 1, 2, 120},
        {133, 710, 1, 1, 240}, {139, 461, 2, 3, 180}, {141, 802, 1, 1, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Mon(kCaster, 0);
        Cast(c.id, kCaster, -1);
        const std::vector<int> made = CompanionsOf(kCaster);
        EXPECT_GE(static_cast<int>(made.size()), c.lo);
        EXPECT_LE(static_cast<int>(made.size()), c.hi);
        for (int row : made) {
            const MonsterData& m = Monster[row];
            ASSERT_NE(m.rec, nullptr);
            EXPECT_EQ(m.monsterNumber, c.monster);
            ASSERT_NE(m.obj, nullptr);
            EXPECT_NE(m.obj->model, nullptr) << "its kind's body";
            EXPECT_EQ(m.companionLife, c.seconds * 1000) << "a monster's summons keep the plain lifetime";
            const float* at = Monster[kCaster].position;
            // Distance is taken over x and z alone, so a difference in ground height does not
            // count against the creature.
            EXPECT_LT(std::hypot(m.position[0] - at[0], m.position[2] - at[2]), 8192.0f) << "beside the caster";
        }
        // Without this the next case would count these creatures as its own, since the caster's
        // row is the same, and they would also press on the summoning caps.
        ClearCompanions();
    }
}

TEST_F(Summoning, AHerosSummonsLastLongerWithItsSkill) {
    Hero(kHero, 0);
    // Skill 20 is the one that sets the lifetime: 180 seconds plus two levels at 60 seconds each
    // makes 300000 ms.
    gPCData[kHero].skills[20].level = 6;  // two above the summon level of spell 50
    Cast(50, kHero, -1);
    const std::vector<int> made = CompanionsOf(kHero);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Monster[made[0]].companionLife, 180000 + 2 * 60000) << "a minute more per level of margin";
}

TEST_F(Summoning, TheTreeCallerSummonsExactlyOne) {
    // Sets keep the different counts seen over the rounds. The caster of model kind 116 must show
    // nothing but 1, while the plain caster must show both 1 and 2, which proves that spell 132
    // normally rolls its number.
    std::set<size_t> counts, others;
    for (int i = 0; i < 12; ++i) {
        Mon(kCaster, 0).modelKind = 116;
        Cast(132, kCaster, -1);
        counts.insert(CompanionsOf(kCaster).size());
        ClearCompanions();
        Mon(kCaster, 0);
        Cast(132, kCaster, -1);
        others.insert(CompanionsOf(kCaster).size());
        ClearCompanions();
    }
    EXPECT_EQ(counts, std::set<size_t>{1});
    EXPECT_EQ(others, (std::set<size_t>{1, 2}));
}

TEST_F(Summoning, SummoningStopsAtTheCaps) {
    struct Case {
        // Three creatures are asked for in each case. With 8 of the caster's own all three come,
        // with 9 or 11 just one, with 12 none. Companions of another member weigh less: three
        // still come at 14, and one at 15 or 16.
        int own, others;  // companions of the caster and of another party member
        size_t made;
    } cases[] = {
        {0, 0, 3}, {8, 0, 3}, {9, 0, 1}, {11, 0, 1}, {12, 0, 0}, {0, 14, 3}, {0, 15, 1}, {0, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " of the caster's, " << c.others << " of another's");
        Hero(kHero, 0);
        int row = 16;
        for (int i = 0; i < c.own + c.others; ++i, ++row) {
            // These companions are placed from 30000 units out, away from the spot beside the hero
            // where the new ones appear. They use the fixture's records, so CompanionsOf leaves
            // them out and c.made counts new arrivals alone.
            Mon(row, 30000.0f + 600.0f * static_cast<float>(i)).flags |= MONF_COMPANION;
            Monster[row].statuses[STATUS_CHARM_SIDE].value = i < c.own ? kHero + 1 : kAlly + 1;
        }
        // The count is moved past the rows just filled, so that the placed companions lie inside
        // the table the caps are judged by.
        gMonsterCount = row;
        SummonCreatures(kHero, 20, 1, 444, 3, 0, 180);
        EXPECT_EQ(CompanionsOf(kHero).size(), c.made);
        ClearCompanions();
        // ClearCompanions passes over the test's own rows, so they are blanked here; left
        // standing, they would raise the totals of the next case.
        for (int r = 16; r < row; ++r) Monster[r] = MonsterData{};
    }
    // A count of nothing summons nothing below the caps.
    Hero(kHero, 0);
    gMonsterCount = 16;
    SummonCreatures(kHero, 20, 1, 444, 0, 0, 180);
    EXPECT_TRUE(CompanionsOf(kHero).empty());
    SummonCreatures(-1, 20, 1, 444, 3, 0, 180);
    EXPECT_TRUE(CompanionsOf(-1).empty()) << "no caster, nobody to stand beside";
}

TEST_F(SpellEffects, CuresClearTheirStatusFamilies) {
    struct Case {
        int id;
        std::vector<int> set, cleared, kept;
    } cases[] = {
        {85, {STATUS_STUN, STATUS_KNOCKDOWN, STATUS_POISON}, {STATUS_STUN, STATUS_KNOCKDOWN}, {STATUS_POISON}},
        {95,
         {STATUS_POISON, STATUS_CHOKING, STATUS_4, STATUS_FEAR},
         {STATUS_POISON, STATUS_CHOKING, STATUS_4},
         {STATUS_FEAR}},
        {97,
         {STATUS_STUN, STATUS_POISON, STATUS_FEAR, STATUS_SILENCE, STATUS_CHOKING, STATUS_4},
         {0, 6, 1, 2, 7, 4},
         {}},
    };
    for (const Case& c : cases) {
        Mon(kTarget, 600);
        Monster[kTarget].hitPoints = 10;
        for (int k : c.set) SetMonsterStatus(kTarget, k, 5000);
        // Gives the creature running timers like those of a stun, so that a cure which clears the
        // status but forgets the timers is caught.
        Monster[kTarget].bodyTimer = Monster[kTarget].actionTimer = 700;
        ApplyMonsterCondition(kTarget, COND_ARMOUR_UP, 0, 9000);
        Cast(c.id, -1, kTarget);
        for (int k : c.cleared) EXPECT_EQ(Status(kTarget, k), 0) << "spell " << c.id << " status " << k;
        for (int k : c.kept) EXPECT_EQ(Status(kTarget, k), 5000) << "spell " << c.id << " status " << k;
        // Spell 95 is left out because its case sets neither stun nor knockdown, the statuses
        // whose timers are at issue.
        if (c.id != 95) {
            EXPECT_EQ(Monster[kTarget].bodyTimer, 0) << "spell " << c.id << " stops the stun's timers";
        }
        // Checks both directions at once: the armour condition must be gone after spell 97 and
        // must still be there after spells 85 and 95.
        EXPECT_EQ(ConditionMs(kTarget, COND_ARMOUR_UP) == -1, c.id == 97) << "spell " << c.id;
        EXPECT_EQ(Monster[kTarget].hitPoints, c.id == 97 ? kHp : 10);
    }
}

TEST_F(SpellEffects, ForcedStrikesMakeTheTargetLashOutAtItsOwnTarget) {
    struct Case {
        int id, condition, target;
    } cases[] = {{29, 1, kTarget}, {39, 21, kTarget}, {40, 22, kTarget}, {46, 4, kTarget}, {82, 11, kAlly}};
    for (const Case& c : cases) {
        Mon(kCaster, 0);
        if (c.target == kAlly)
            Hero(kAlly, 600);
        else
            Mon(kTarget, 600);
        // The strike goes at whatever the victim is itself targeting, so that is set to the
        // caster, and the caster is the one expected to be hit.
        Monster[c.target].targetRow = kCaster;
        // Events of the previous case would stay in the queue, and the checks below rely on
        // entries 0 and 1 coming from this cast.
        ZEMEvent_ClearQueue();
        Cast(c.id, kCaster, c.target);
        EXPECT_EQ(ConditionMs(c.target, c.condition), 900) << "spell " << c.id;
        ASSERT_EQ(gZEMEventCount, 2) << "spell " << c.id;
        const ZEMEvent& hit = gZEMEvents[0];
        EXPECT_EQ(hit.type, ZEMEV_MELEEHIT);
        EXPECT_EQ(hit.source, c.target);
        EXPECT_EQ(hit.target, kCaster);
        EXPECT_EQ(hit.parameter, 1);
        EXPECT_EQ(hit.delay, 400);
        EXPECT_EQ(hit.word6, 4);
        // A hero's strike carries 405 in this word and a monster's carries -1; spell 82 is the
        // case that covers the hero.
        EXPECT_EQ(hit.word7, c.target == kAlly ? 405 : -1);
        const ZEMEvent& cry = gZEMEvents[1];
        EXPECT_EQ(cry.type, ZEMEV_SOUND);
        EXPECT_EQ(cry.source, c.target);
        EXPECT_TRUE(cry.target == 493 || cry.target == 494) << cry.target;
        // The cry is queued after the hit but has the shorter delay, 300 against 400, so queue
        // order is not the order in which the events fall due.
        EXPECT_EQ(cry.delay, 300);
    }
}

TEST_F(SpellEffects, SingleRules) {
    // Slow motion needs nobody.
    gSlowMotionTimer = 5;
    Cast(5, -1, -1);
    EXPECT_EQ(gSlowMotionState, 1);
    // The timer began at 5 and ends at 65: the spell adds 60 to what is left instead of starting
    // over.
    EXPECT_FLOAT_EQ(gSlowMotionTimer, 65);

    // Poison of strength 4 for a caster without skill.
    Mon(kTarget, 600);
    Cast(45, -1, kTarget);
    EXPECT_GT(Status(kTarget, STATUS_POISON), 0);

    // Charm for 30 s, by a caster far above its target so that the charm always takes.
    Mon(kCaster, 0);
    recs[kCaster].data.level = 40;
    Cast(63, kCaster, kTarget);
    EXPECT_EQ(Status(kTarget, STATUS_CHARM_SIDE), kCaster + 1);
    EXPECT_EQ(Status(kTarget, STATUS_CHARM_TIME), 30000);

    // Contact target: not oneself.
    Cast(142, kCaster, kCaster);
    // A refused cast leaves the field at 0. The valid cast that follows stores the plain row
    // number, 9, not the row plus one used for the charm's side.
    EXPECT_EQ(Monster[kCaster].contactTarget, 0);
    Cast(142, kCaster, kTarget);
    EXPECT_EQ(Monster[kCaster].contactTarget, kTarget);
}

TEST_F(SpellEffects, RevivalRaisesOnlyADeadHero) {
    struct Case {
        bool hero;
        int16_t lifeState;
        bool revived;
    } cases[] = {{true, LIFE_DEAD, true}, {true, LIFE_DOWNED, false}, {false, LIFE_DEAD, false}};
    // The three cases vary one thing at a time from the revivable one: a hero who is merely downed
    // and a monster that is dead must both stay at 0 hit points.
    for (const Case& c : cases) {
        const int row = c.hero ? kAlly : kTarget;
        MonsterData& m = c.hero ? Hero(kAlly, 600) : Mon(kTarget, 600);
        m.hitPoints = 0;
        m.lifeState = c.lifeState;
        Cast(91, -1, row);
        EXPECT_EQ(m.lifeState == LIFE_ACTIVE, c.revived) << c.hero << " " << c.lifeState;
        EXPECT_EQ(m.hitPoints > 0, c.revived);
    }
}

TEST_F(SpellEffects, FadeAndMagicShield) {
    // Spell 140: a hero's length follows skill 45 of the caster, a monster's is 10 s, once.
    Hero(kHero, 0);
    Hero(kAlly, 600);
    Cast(140, kHero, kAlly);
    EXPECT_EQ(ConditionMs(kAlly, COND_FADE_A), 30000);
    EXPECT_EQ(ConditionMs(kAlly, COND_MOVE_RESET), 30000);
    // One level above the spell's own adds 6 seconds: 30000 becomes 36000. The second cast on the
    // hero takes effect although the first still holds, unlike the repeat on a monster further
    // down.
    gPCData[kHero].skills[45].level = static_cast<int16_t>(gSpellData[Spell_GetIndex(140)].level + 1);
    Cast(140, kHero, kAlly);
    EXPECT_EQ(ConditionMs(kAlly, COND_FADE_A), 36000);
    Mon(kTarget, 600);
    Cast(140, kHero, kTarget);
    EXPECT_EQ(ConditionMs(kTarget, COND_FADE_A), 10000);
    // The time left is cut below the 10000 a cast would give, so that a restarted fade would show.
    AdjustMonsterCondition(kTarget, COND_FADE_A, 0, 4000);
    Cast(140, kHero, kTarget);
    EXPECT_EQ(ConditionMs(kTarget, COND_FADE_A), 4000) << "already faded";

    // Spell 144 raises the shield to its amount, never lowers it, and restarts condition 6.
    struct Case {
        int32_t before, after;
    } cases[] = {{0, 15}, {10, 15}, {100, 100}};
    // The middle case tells raising from adding: 10 becomes 15, not 25. The last shows that a
    // shield of 100 is kept, while the condition still runs its 20000 ms.
    for (const Case& c : cases) {
        Mon(kTarget, 600).magicShield = c.before;
        Cast(144, -1, kTarget);
        EXPECT_EQ(Monster[kTarget].magicShield, c.after);
        EXPECT_EQ(ConditionMs(kTarget, COND_MAGIC_SHIELD), 20000);
    }
}

TEST_F(SpellEffects, BadRowsAndMissingOrDeadTargetsChangeNothing) {
    struct Case {
        const char* what;
        // The marker is -2 because -1 is itself one of the bad rows under test.
        int row;  // spell row, or -2: the row of spell 4
        int32_t targetTag;
        bool dead;
    } cases[] = {
        {"negative row", -1, OBJTAG_MONSTER + kTarget, false},
        {"row past the table", kNumSpells, OBJTAG_MONSTER + kTarget, false},
        {"row not in use", -2, OBJTAG_MONSTER + 40, false},
        {"row past the creature table", -2, OBJTAG_MONSTER + 0xFFFF, false},
        {"world item", -2, OBJTAG_ITEM + 3, false},
        {"prop", -2, OBJTAG_PROP + 3, false},
        {"no target", -2, 0, false},
        {"dead target", -2, OBJTAG_MONSTER + kTarget, true},
    };
    // The ids take one or more from several kinds of effect: heal, condition, blast, poison,
    // shield, cure, status and charm. Each has to refuse a bad row or target by itself or through
    // the common entry.
    for (int id : {4, 27, 42, 45, 144, 97, 34, 63}) {
        for (const Case& c : cases) {
            Hero(kHero, 0);
            MonsterData& t = Mon(kTarget, 600);
            // Low but not zero, so that a heal reaching the creature by mistake would change its
            // bytes.
            t.hitPoints = 10;
            if (c.dead) {
                t.hitPoints = 0;
                t.lifeState = LIFE_DEAD;
            }
            const std::vector<uint8_t> before = RowBytes();
            const int row = c.row == -2 ? Spell_GetIndex(id) : c.row;
            // The point is the living monster's position even when the tag names something else,
            // so an effect that fell back on the point would strike that monster and show up in
            // the comparison.
            ApplySpellEffect(row, OBJTAG_MONSTER + kHero, c.targetTag, Monster[kTarget].position);
            if (c.dead && (id == 97 || id == 144)) continue;  // these name no refusal of the dead
            EXPECT_EQ(RowBytes(), before) << "spell " << id << ": " << c.what;
        }
    }
}
