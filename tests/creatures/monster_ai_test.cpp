// The monster AI in the demo building: walking round the pillar to a destination, a companion
// following its master through the doorway, fleeing and escaping, blocked creatures sharing
// targets, the ledge a walker will not step off, and the creatures standing still behind a save
// screen.
#include "tests/creatures/ai_fixture.h"

#include "creatures/monster_path.h"
#include "render/modal_frame.h"
#include "script/npc_dialog_rec.h"
#include "shell/control_pc.h"
#include "tests/net/net_roles.h"
#include "world/nav_points.h"

using namespace aitest;

TEST_F(BuildingAI, AWalkerReachesItsDestinationRoundThePillar) {
    // It keeps its post (no wandering) and will not fight: its destination is its path goal.
    MonsterData& m = Creature(8, 200, -260, MONF_KEEPS_POST | MONF_NONCOMBAT);
    const WorldPoint goal = Centre(490, -260);
    std::memcpy(m.destination, goal.v, sizeof m.destination);
    const auto path = Run(8, 400, [&] { return Flat(m.obj->centre, goal.v) <= 32.0f; });
    ASSERT_LE(Flat(m.obj->centre, goal.v), 32.0f) << "after " << path.size() - 1 << " frames";
    bool wentRound = false;
    for (size_t k = 1; k < path.size(); ++k) {
        EXPECT_TRUE(BSP_ClearLine(map, path[k - 1].data(), path[k].data())) << "frame " << k;
        float x, z;
        Local(path[k].data(), &x, &z);
        EXPECT_FALSE(x > kPillar[0] && x < kPillar[2] && z > kPillar[1] && z < kPillar[3]) << "frame " << k;
        wentRound |= std::fabs(z + 260) > 60;  // off the straight line through the pillar
    }
    EXPECT_TRUE(wentRound);
    // Standing at its goal it rests: the walk ends and the plan waits.
    for (int f = 0; f < 10; ++f) UpdateMonsterAI(8, 0);
    EXPECT_EQ(m.bodyState, BODY_NORMAL);
    EXPECT_LE(Flat(m.obj->centre, goal.v), 32.0f);
}

TEST_F(BuildingAI, ACompanionFollowsItsMasterThroughTheDoorway) {
    Hero(0, -400, -300);
    MonsterData& hound = Creature(8, 450, -400, MONF_FOLLOWS);
    hound.statuses[11].value = 1;  // its master is party row 0
    const float near = hound.obj->radius + Monster[0].obj->radius + 1536.0f + 64.0f;
    const auto path = Run(8, 600, [&] { return Flat(hound.obj->centre, Monster[0].obj->centre) <= near; });
    ASSERT_LE(Flat(hound.obj->centre, Monster[0].obj->centre), near) << "after " << path.size() - 1 << " frames";
    for (size_t k = 1; k < path.size(); ++k)
        EXPECT_TRUE(BSP_ClearLine(map, path[k - 1].data(), path[k].data())) << "frame " << k;
    EXPECT_EQ(hound.targetRow, -1) << "its master is no foe";

    // The master walks off into the hall's far corner: the companion follows again.
    float to[3];
    std::memcpy(to, AtLocal(map, -450, 0, 200).v, sizeof to);
    vxtest::SetFeet(0, to);
    Run(8, 600, [&] { return Flat(hound.obj->centre, Monster[0].obj->centre) <= near; });
    EXPECT_LE(Flat(hound.obj->centre, Monster[0].obj->centre), near);
}

TEST_F(BuildingAI, AFleeingCreatureEscapesOnlyWhenNoPartyMemberIsNear) {
    struct Case {
        const char* what;
        float heroX, heroZ;  // building-local; far away when x is 0
        int32_t status1;
        int16_t npcNumber;
        bool escapes;
    } cases[] = {
        {"nobody within 8192", 0, 0, 0, 0, true},        {"a hero in the room", 400, -100, 0, 0, false},
        {"hesitating (status 1)", 0, 0, 1, 0, false},    {"an NPC", 0, 0, 0, 12, false},
        {"the NPC that may escape", 0, 0, 0, 157, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vxtest::FreePathActors();
        gPartyCount = 0;
        Hero(0, c.heroX ? c.heroX : -450, c.heroX ? c.heroZ : -450);
        if (!c.heroX) {  // carried out of the building, far beyond 8192
            float far[3] = {Monster[0].position[0] + 40000.0f, Monster[0].position[1], Monster[0].position[2]};
            vxtest::SetFeet(0, far);
        }
        MonsterData& m = Creature(8, 450, -300, MONF_FLEEING | MONF_NONCOMBAT);
        m.fleeTime = 20000;
        m.statuses[1].value = c.status1;
        m.npcNumber = c.npcNumber;
        UpdateMonsterAI(8, 0);
        EXPECT_EQ((m.flags & MONF_REMOVING) != 0, c.escapes);
        EXPECT_EQ((m.flags & MONF_FADING) != 0, c.escapes);
        EXPECT_TRUE(m.flags & MONF_FLEEING);
    }
}

TEST_F(BuildingAI, AFlightEndsWhenItsTimeRunsOutAndTheCreatureTurnsOnTheParty) {
    Hero(0, 400, -100);
    MonsterData& m = Creature(8, 450, -400, MONF_FLEEING | MONF_NONCOMBAT);
    m.fleeTime = 3 * gFrameMs;
    for (int f = 0; f < 2; ++f) {
        UpdateMonsterAI(8, 0);
        EXPECT_TRUE(m.flags & MONF_FLEEING);
        EXPECT_EQ(m.targetRow, -1) << "a fleeing creature fights nobody";
    }
    UpdateMonsterAI(8, 0);
    EXPECT_FALSE(m.flags & (MONF_FLEEING | MONF_NONCOMBAT));
    EXPECT_EQ(m.targetRow, 0);
    EXPECT_EQ(m.fleeTime, 0);
}

TEST_F(BuildingAI, TwoIdleCreaturesBlockingEachOtherShareTheLowerRowsDestination) {
    MonsterData& a = Creature(8, 150, -400);
    MonsterData& b = Creature(9, 250, -400);
    const WorldPoint da = Centre(550, -450), db = Centre(150, 50);
    std::memcpy(a.destination, da.v, sizeof da.v);
    std::memcpy(b.destination, db.v, sizeof db.v);
    const int32_t tagB = b.obj->tag;
    // The first report only notes the blocker; after 500 ms of the same blocker they act.
    ResolveMonsterBlocked(8, tagB);
    EXPECT_EQ(a.blockingTag, tagB);
    for (int t = 0; t <= 500; t += gFrameMs) ResolveMonsterBlocked(8, tagB);
    EXPECT_NE(std::memcmp(a.destination, da.v, sizeof da.v), 0);
    EXPECT_FLOAT_EQ(a.destination[0], db.v[0]);
    EXPECT_FLOAT_EQ(a.destination[2], db.v[2]);
    EXPECT_EQ(a.blockedTime, 0);

    // With targets the one without takes the other's; the higher row never copies.
    Hero(0, -400, -300);
    b.targetRow = 0;
    b.engaged = 1;
    for (int t = 0; t <= 550; t += gFrameMs) ResolveMonsterBlocked(8, tagB);
    EXPECT_EQ(a.targetRow, 0);
    EXPECT_EQ(a.planTimer, 0);
}

TEST_F(BuildingAI, AHeroInTheWayBecomesTheTargetOfAHostileCreatureOnly) {
    Hero(0, 250, -400);
    const int32_t tag = Monster[0].obj->tag;
    const struct {
        const char* what;
        uint32_t flags;
        int16_t npcNumber;
        int expected;
    } cases[] = {{"hostile", 0, 0, 0}, {"afraid", MONF_NONCOMBAT, 0, -1}, {"an NPC", 0, 12, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterData& m = Creature(8, 150, -400, c.flags);
        m.npcNumber = c.npcNumber;
        m.targetRow = -1;
        m.blockingTag = 0;
        for (int t = 0; t <= 600; t += gFrameMs) ResolveMonsterBlocked(8, tag);
        EXPECT_EQ(m.targetRow, c.expected);
    }
}

TEST_F(BuildingAI, AWalkerStopsAtTheLedgeAndTriesOtherHeadings) {
    // On the ledge of the hall's west wall (112 up, 1792 world units): a long step east would
    // drop off it, one north stays on it.
    MonsterData& m = Creature(8, -560, -100);
    float from[3];
    std::memcpy(from, AtLocal(map, -560, 112, -100).v, sizeof from);
    vxtest::SetFeet(8, from);
    const struct {
        const char* what;
        float dx, dz;  // the wanted step, building-local
        int heading;
        bool moved;  // an alternative on the ledge exists
    } cases[] = {{"east off the ledge", 200, 0, 256, false}, {"north along it, safe", 0, 20, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float to[3];
        std::memcpy(to, AtLocal(map, -560 + c.dx, 112, -100 + c.dz).v, sizeof to);
        const float wanted[3] = {to[0], to[1], to[2]};
        const float step = std::hypot(c.dx, c.dz) * 16;
        const int result = AvoidMonsterLedge(8, from, to, step, c.heading);
        if (c.moved) {
            EXPECT_EQ(result, 0) << "a safe step is left alone";
            EXPECT_FLOAT_EQ(to[0], wanted[0]);
        } else {
            EXPECT_EQ(result, 1);
            float x, z;
            Local(to, &x, &z);
            EXPECT_LE(x, -520.0f) << "the end stays on the ledge";
        }
    }
    // Outdoors the rule does not apply.
    gSpokeHasTerrain = 1;
    float to[3];
    std::memcpy(to, AtLocal(map, -500, 112, -100).v, sizeof to);
    EXPECT_EQ(AvoidMonsterLedge(8, from, to, 960, 256), 0);
    (void)m;
}

TEST_F(BuildingAI, BehindASaveScreenOnlyTheTalkPartnerAndNpcsThatGoOnWalk) {
    // A walker on its way round the pillar; the controlled PC is row 0. While a modal screen of
    // single player draws the world (AI mode word 2) only the creature the PC talks to, or an
    // NPC whose record flag 0x2 says so, walks on. While the PC talks, outside a modal screen,
    // a creature without an NPC record and a hostile NPC stand; an NPC with flag 0x2 walks on.
    enum Kind { CREATURE, NPC_GOES_ON, NPC_OTHER_FLAG, HOSTILE_GOES_ON, HOSTILE_OTHER_FLAG };
    struct Case {
        const char* what;
        int32_t mode;      // the AI mode word
        int32_t pcMode;    // the controlled PC's action mode
        int32_t partner;   // its mode partner row
        Kind kind;
        bool walks;
    } cases[] = {
        {"no modal screen", 0, ACTMODE_STANCE, -1, CREATURE, true},
        {"a save screen", 2, ACTMODE_STANCE, -1, CREATURE, false},
        {"a save screen while the PC talks to another", 2, ACTMODE_TALKING, 9, CREATURE, false},
        {"a save screen while the PC talks to it", 2, ACTMODE_TALKING, 8, NPC_OTHER_FLAG, true},
        {"any other mode word", 1, ACTMODE_TALKING, 8, CREATURE, false},
        {"a save screen, an NPC that goes on", 2, ACTMODE_TALKING, 9, NPC_GOES_ON, true},
        {"a save screen, an NPC with another flag", 2, ACTMODE_TALKING, 9, NPC_OTHER_FLAG, false},
        {"a save screen, nobody talks, an NPC that goes on", 2, ACTMODE_STANCE, -1, NPC_GOES_ON, false},
        {"the PC talks: a creature stands", 0, ACTMODE_TALKING, 9, CREATURE, false},
        {"the PC talks: a peaceful NPC walks", 0, ACTMODE_TALKING, 9, NPC_OTHER_FLAG, true},
        {"the PC talks: a hostile NPC stands", 0, ACTMODE_TALKING, 9, HOSTILE_OTHER_FLAG, false},
        {"the PC talks: a hostile NPC that goes on", 0, ACTMODE_TALKING, 9, HOSTILE_GOES_ON, true},
        {"nobody talks: a hostile NPC walks", 0, ACTMODE_STANCE, -1, HOSTILE_OTHER_FLAG, true},
    };
    nettest::SinglePlayer();
    gControlPC = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vxtest::FreePathActors();
        gRandSeed = 12345;
        MonsterData& m = Creature(8, 200, -260, MONF_KEEPS_POST | MONF_NONCOMBAT);
        NPCDialogRec npc{};
        if (c.kind != CREATURE) {
            npc.hostileTo = static_cast<int8_t>(c.kind == HOSTILE_GOES_ON || c.kind == HOSTILE_OTHER_FLAG ? 0 : -1);
            npc.bflags = c.kind == NPC_GOES_ON || c.kind == HOSTILE_GOES_ON ? 0x2u : 0x4u;
            m.npcNumber = 5;
            m.npc = &npc;
        }
        const WorldPoint goal = Centre(490, -260);
        std::memcpy(m.destination, goal.v, sizeof m.destination);
        m.bodyTimer = 400;
        gModalFrameMode = c.mode;
        gPCActionMode[0] = c.pcMode;
        gPCActionSubject[0] = c.partner;
        const float start[3] = {m.obj->centre[0], m.obj->centre[1], m.obj->centre[2]};
        Run(8, 20, [] { return false; });
        EXPECT_EQ(Flat(m.obj->centre, start) > 100.0f, c.walks);
        if (c.mode != 0) {
            EXPECT_EQ(m.bodyTimer == 400, !c.walks) << "its timers stand still with it";
        }
        m.npc = nullptr;
        m.npcNumber = 0;
    }
    gModalFrameMode = 0;
    gPCActionMode[0] = 0;
}
