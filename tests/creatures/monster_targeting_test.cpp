// The target scans of monsters and allies, the helping-spell target and the marked list.
// No world is loaded: every sight test is clear.
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/creature_search.h"
#include "creatures/creature_targets.h"
#include "creatures/help_target.h"
#include "tests/creatures/combat_fixture.h"

#include <utility>
#include <vector>

namespace {

constexpr int kMe = 9;

struct Targeting : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        gPartyCount = 0;
        gMonsterCount = MAX_MONSTER;
    }
    // The searcher on row 9 at the origin, facing +z, of `level`.
    MonsterData& Searcher(int level = 3) {
        MonsterData& m = Creature(kMe);
        recs[kMe].data.level = level;
        return m;
    }
    // A hero on `row` at (x, z) with stealth `stealth`.
    MonsterData& HeroAt(int row, float x, float z, int stealth = 0) {
        MonsterData& m = Creature(row, x, z);
        gPCData[row].skills[27].level = stealth;
        return m;
    }
};

TEST_F(Targeting, FrontBeforeRearAndTheRearRange) {
    struct Case {
        const char* what;
        float front, behind;  // distances of hero 0 in front and hero 1 behind; 0 absent
        int expected;
    };
    const Case cases[] = {
        {"in front wins over behind", 20000, 2000, 0},
        {"behind only when nothing is in front", 0, 3000, 1},
        {"behind beyond 4096 is not noticed", 0, 6000, -1},
        {"far in front still counts", 40000, 0, 0},
        {"beyond 49152 nothing", 52000, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& m : Monster) m = MonsterData{};
        OLISTCLEAR();
        MonsterData& me = Searcher();
        if (c.front > 0) HeroAt(0, 0, c.front);
        if (c.behind > 0) HeroAt(1, 0, -c.behind);
        UpdateMonsterTargeting(kMe);
        EXPECT_EQ(me.targetRow, c.expected);
        if (c.expected != -1) {
            EXPECT_NEAR(me.targetDistance, c.expected == 0 ? c.front : c.behind, 300);
        }
    }
}

TEST_F(Targeting, StealthLowersPriorityAndShrinksTheRearRange) {
    // Searcher level 6 (level / 3 = 2); a stealth of 6 is 4 above: 2 priority lost and the
    // rear range 2048 shorter. With a bias of 2 the hero is noticed behind within 2048.
    struct Case {
        int stealth;
        float behind;
        bool noticed;
    };
    const Case cases[] = {{6, 1500, true}, {6, 2800, false}, {2, 2800, true}, {2, 5500, true}, {2, 6500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stealth " << c.stealth << " at " << c.behind);
        for (auto& m : Monster) m = MonsterData{};
        OLISTCLEAR();
        MonsterData& me = Searcher(6);
        HeroAt(0, 0, -c.behind, c.stealth).targetingMods[0] = 2;
        UpdateMonsterTargeting(kMe);
        EXPECT_EQ(me.targetRow, c.noticed ? 0 : -1);
    }
}

TEST_F(Targeting, ExclusionsAndTheNearerRival) {
    MonsterData& me = Searcher();
    HeroAt(0, 0, 3000);
    Creature(10, 0, 2000);  // a plain monster: no foe of another monster
    Creature(11, 0, 1000).flags |= MONF_SNEAK;
    UpdateMonsterTargeting(kMe);
    EXPECT_EQ(me.targetRow, 0);

    // With a target, a rival in front must be nearer by more than 256 (plus its bias).
    me.targetDistance = 3000;
    HeroAt(1, 100, 2900);
    UpdateMonsterTargeting(kMe);
    EXPECT_EQ(me.targetRow, 0);
    HeroAt(1, 100, 2000);
    UpdateMonsterTargeting(kMe);
    EXPECT_EQ(me.targetRow, 1);

    // A creature that will not fight forgets its target.
    me.flags |= MONF_NONCOMBAT;
    UpdateMonsterTargeting(kMe);
    EXPECT_EQ(me.targetRow, -1);
}

TEST_F(Targeting, AHunterFixesOnTheNearestMarkedHero) {
    MonsterData& me = Searcher();
    recs[kMe].data.recordFlags = MONREC_HUNTER;
    recs[kMe].data.hunterMarker = 40;
    HeroAt(0, 0, -30000);  // far behind, beyond any rear range
    HeroAt(1, 0, -20000);
    gPartyCount = 2;
    gPartyList[0] = 0;
    gPartyList[1] = 1;
    gPCData[0].questFlags[40] = 1;
    gPCData[1].questFlags[40] = 0;
    UpdateMonsterTargeting(kMe);
    EXPECT_EQ(me.targetRow, 0) << "only the marked hero is hunted, wherever it stands";
    EXPECT_EQ(me.engaged, 1);
}

TEST_F(Targeting, AlliesTargetMonstersOnly) {
    MonsterData& me = Searcher();
    me.statuses[11].value = 1;
    me.targetRow = 0;
    HeroAt(0, 0, 1000);
    Creature(10, 0, 5000);
    Creature(11, 0, 3000).statuses[11].value = 2;  // another ally
    Creature(12, 3000, 3000);                      // 128 off the facing: within the wider view
    ChooseMonsterTarget(kMe, 8192.0f);
    EXPECT_EQ(me.targetRow, 12);

    // The pet only ever follows its master.
    me.monsterNumber = 736;
    ChooseMonsterTarget(kMe, 8192.0f);
    EXPECT_EQ(me.targetRow, 0);
}

TEST_F(Targeting, HelpGoesToTheMostHurtInFront) {
    MonsterData& me = Searcher();
    me.statuses[11].value = 1;  // on the party's side: helps heroes
    HeroAt(0, 0, 2000).hitPoints = 80;
    HeroAt(1, 0, -2000).hitPoints = 10;  // behind
    HeroAt(2, 500, 3000).hitPoints = 50;
    HeroAt(3, 0, 9000).hitPoints = 5;  // out of range
    ChooseHelpTarget(kMe, 8192.0f, 0, 2);
    EXPECT_EQ(me.targetRow, 2);
    EXPECT_EQ(me.engaged, 0);
    // Behind counts only when nobody in front needs it.
    Monster[2].hitPoints = Monster[0].hitPoints = 100;
    ChooseHelpTarget(kMe, 8192.0f, 0, 2);
    EXPECT_EQ(me.targetRow, 1);
    // Revival looks for the fallen only.
    Monster[1].lifeState = LIFE_DEAD;
    ChooseHelpTarget(kMe, 8192.0f, 0, 5);
    EXPECT_EQ(me.targetRow, 1);
}

TEST_F(Targeting, TheMarkedListKeepsTheTwelveNearestInOrder) {
    Creature(0);  // the controlled hero at the origin facing +z
    // Fourteen monsters in front at falling distances, and one behind.
    for (int i = 0; i < 14; ++i) Creature(10 + i, 40.0f * i, 8000.0f - 500.0f * i);
    Creature(30, 0, -1000);
    EXPECT_EQ(MarkMonstersInFront(0, 12000.0f), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(gMarkedList[i].row, 23 - i) << "entry " << i;
    for (int i = 1; i < 12; ++i) EXPECT_LE(gMarkedList[i - 1].distance, gMarkedList[i].distance);

    // A full list: a farther entry is refused, a nearer one pushes the farthest out.
    AddMarkedMonster(40, 99999.0f);
    EXPECT_EQ(gMarkedList[11].row, 12);
    AddMarkedMonster(41, 0.5f);
    EXPECT_EQ(gMarkedList[0].row, 41);
    EXPECT_EQ(gMarkedList[11].row, 13);
    EXPECT_EQ(gMarkedCount, 12);
}

TEST_F(Targeting, HostileCandidatesFollowTheRadiusList) {
    // A crowd over several grid cells, many sharing a cell: heroes, monsters, allies, confused
    // and fallen ones. The short list must hold the radius list's candidates in its order.
    for (int row = 0; row < 90; ++row) {
        const float x = static_cast<float>(Rand_Below(60000)) - 30000.0f;
        const float z = static_cast<float>(Rand_Below(60000)) - 30000.0f;
        MonsterData& m = Creature(row, x, z, 100, 200.0f + static_cast<float>(Rand_Below(800)));
        if (row >= kPartyRows && Rand_Below(4) == 0) m.statuses[11].value = 1 + static_cast<int>(Rand_Below(8));
        if (row >= kPartyRows && Rand_Below(6) == 0) m.conditionMask |= 0x80000;
        if (Rand_Below(8) == 0) m.lifeState = LIFE_DEAD;
    }
    gMonsterCount = 90;
    using List = std::vector<std::pair<int, float>>;
    const float radii[] = {4096.0f, 20000.0f, 49152.0f};
    for (int centreRow : {0, 17, 42, 89}) {
        for (float radius : radii) {
            SCOPED_TRACE(testing::Message() << "centre row " << centreRow << ", radius " << radius);
            const float* centre = Monster[centreRow].position;
            List expected, got;
            for (int c = ListMonstersInRadius(centre, radius); c >= 0; c = Monster[c].radiusLink) {
                const MonsterData& m = Monster[c];
                const bool sides = m.statuses[11].value >= 1 && m.statuses[11].value <= 8;
                if (c < kPartyRows || sides || (m.conditionMask & 0x80000)) expected.emplace_back(c, m.radiusDistance);
            }
            for (int c = ListHostileCandidates(centre, radius); c >= 0; c = Monster[c].radiusLink)
                got.emplace_back(c, Monster[c].radiusDistance);
            EXPECT_EQ(got, expected);
            if (radius == 49152.0f) {
                EXPECT_FALSE(expected.empty());
            }
        }
    }
}

}  // namespace
