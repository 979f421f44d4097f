// Storms and ribbons: records start and are refused when the table is full, sprites fly,
// strike the creatures in their way (or turn back off a guard that stops missiles), fade and
// free their record; ribbons trail their head to its end point and hurt what stands near it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/storm_spells.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/creatures/spell_calls.h"
#include "tests/creatures/test_body.h"
#include "world/bsp.h"

namespace {

// 1/32 has an exact binary form, so the running time in RunUntilFree adds up without rounding
// drift. At 4096 units a second a flame sprite covers 128 units a frame, and a ribbon head at 2048
// covers 64; the frame counts in the tests below rest on these steps.
constexpr float kDt = 1.0f / 32.0f;  // a frame of 31.25 ms: whole spawns at the storm intervals

// The parameters SPELLEFF_Start passes for a type (interval .. fadeSpeed).
struct Params {
    float interval, startSize, speed;
    int alpha;
    float endSize, duration, driftY, range, fadeTime, fadeSpeed;
};
// A flame sprite needs 3072 / 4096 = 0.75 s to fly its range and 0.5 s to fade, while the storm
// itself lasts 3 s. The tests size their frame counts and time limits from these values.
constexpr Params kFlames = {0.025f, 128, 4096, 255, 640, 3.0f, 0, 3072, 0.5f, 1024};     // 25, 35
constexpr Params kRibbon = {0.035f, 96, 2048, 80, 1024, 20.0f, -64, 16384, 1.5f, 1024};  // 22, 33

// Every test drives the storms through DrawSpellVisuals, which both moves and draws them, so
// calling it repeatedly is how time passes here. The state it works on is global, hence the full
// reset in SetUp.
class StormSpells : public ::testing::Test {
protected:
    void SetUp() override {
        // Bodies stood by an earlier test would still be struck, and entries left in the storm or
        // lasting-spell tables would spoil the counts, so all of them are emptied first.
        for (MonsterData& m : Monster) m = MonsterData{};
        OLISTCLEAR();
        ClearStormSpells();
        ClearLastingSpells();
        // A zeroed net state means no network game is running, and in that state this machine
        // applies the spells itself. The joiner case below changes it.
        gNetState = NetState{};
        gWorldGrid = nullptr;
        gFrameSec = kDt;
        gFrameMs = 31;
        // The sprites are scattered by random jitter; a fixed seed makes each run repeat the same
        // flight.
        gRandSeed = 12345;
    }
    // The bodies belong to the fixture and die with it, so the object lists are emptied before
    // that happens.
    void TearDown() override { OLISTCLEAR(); }

    static int Start(int type, const float* from, const float* to, const Params& p, int32_t spell, int32_t owner,
                     int32_t target) {
        // The type is passed twice, once as the storm type and once narrowed to 16 bits near the
        // end. The result is the number of records in use after the call, not an index: the first
        // start returns 1 and fills record 0.
        return StormSpell_Start(type, from, to, p.interval, p.startSize, p.speed, p.alpha, p.endSize, p.duration,
                                p.driftY, p.range, p.fadeTime, p.fadeSpeed, spell, owner, target,
                                static_cast<int16_t>(type), 0);
    }
    // The ribbon parameters are used whatever the type, and the target is fixed at 0. The count
    // asks for that many records at once.
    static int Ribbon(int type, const float* from, const float* to, int32_t spell, int32_t owner, int count) {
        const Params& p = kRibbon;
        return StormSpell_StartRibbon(type, from, to, p.interval, p.startSize, p.speed, p.alpha, p.endSize, p.duration,
                                      p.driftY, p.range, p.fadeTime, p.fadeSpeed, spell, owner, 0,
                                      static_cast<int16_t>(type), 0, count);
    }
    // Frames until every record is free (false when that takes longer than `seconds`).
    static bool RunUntilFree(float seconds) {
        // Each turn draws first and checks afterwards, so a storm that ends in the last permitted
        // frame still counts as ended. With zero seconds nothing is drawn and the result is false.
        for (float t = 0; t < seconds; t += kDt) {
            DrawSpellVisuals();
            if (gStormSpellCount == 0) return true;
        }
        return false;
    }
    static int LastingSpellsOn(int32_t tag) { return creaturetest::LastingSpellsOn(tag); }
    GOBJ bodies_[4];
};

TEST_F(StormSpells, TheTableHoldsThirtyTwoRecordsAndCountsThemByCaster) {
    const float from[3] = {1000, 0, 1000}, to[3] = {9000, 0, 1000};
    // Owners alternate between two creatures, so the 32 records split 16 and 16 for the caster
    // counts below.
    for (int i = 0; i < MAX_STORM_SPELLS; ++i)
        EXPECT_EQ(Start(25, from, to, kFlames, -1, OBJTAG_MONSTER + (i % 2), 0), i + 1);
    // The refused call returns 32 just as the last accepted one did, so the return value alone
    // does not reveal a refusal; the per-caster counts show that no record was added.
    EXPECT_EQ(Start(25, from, to, kFlames, -1, OBJTAG_MONSTER, 0), MAX_STORM_SPELLS) << "the 33rd is refused";
    EXPECT_EQ(CountStormSpells(OBJTAG_MONSTER), 16);
    EXPECT_EQ(CountStormSpells(OBJTAG_MONSTER + 1), 16);
    ClearStormSpells();
    EXPECT_EQ(gStormSpellCount, 0);

    // A ribbon repeat count starts that many records, each with its head at the start.
    EXPECT_EQ(Ribbon(22, from, to, -1, OBJTAG_MONSTER + 3, 3), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gStormSpells[i].spawnRadius, 3072.0f);
        // In a ribbon record, side holds the position of the moving head; the ribbon test further
        // down follows it frame by frame.
        EXPECT_EQ(gStormSpells[i].side[0], from[0]);
    }
    // A fade time below 0.01 s is raised to it.
    Params quick = kFlames;
    quick.fadeTime = 0.0f;
    Start(25, from, to, quick, -1, 0, 0);
    // The three ribbons occupy records 0 to 2, so this storm lands in record 3.
    EXPECT_FLOAT_EQ(gStormSpells[3].fadeTime, 0.01f);
}

TEST_F(StormSpells, SpritesThatReachTheirRangeFadeWithoutTheirSpellAndTheRecordEnds) {
    // The target lies 8000 units off but the range is 3072, so the sprites run out of range well
    // before they get there.
    const float from[3] = {100000, 500, 100000}, to[3] = {108000, 500, 100000};
    Start(25, from, to, kFlames, 7, 0, 0);
    DrawSpellVisuals();
    const StormSpell& s = gStormSpells[0];
    // 31.25 ms holds the 25 ms interval once, with 6.25 ms left over.
    EXPECT_EQ(s.spriteCount, 1) << "one whole interval per 31.25 ms frame";
    // The sweep and the jitter keep the sprites near the line from the start to the target.
    for (int f = 0; f < 16; ++f) DrawSpellVisuals();
    // After 17 frames, about 0.53 s, roughly twenty intervals have passed; the loose bound leaves
    // room for how the remainders are carried.
    EXPECT_GT(s.spriteCount, 10);
    for (const StormSprite& sp : s.sprites) {
        // Free slots hold no sprite, and fading ones have ended their flight, so neither is held
        // to the line.
        if (!(sp.flags & STORMSPR_INUSE) || (sp.flags & STORMSPR_FADING)) continue;
        EXPECT_GT(sp.direction[0], 0.9f);
        EXPECT_GE(sp.position[0], from[0] - 64);
    }
    // The limit is the 3 s of spawning, 0.75 s of flight for the last sprite, 0.5 s of fading and
    // 0.2 s of slack, 4.45 s in all. The record is released only once its sprites are gone.
    EXPECT_TRUE(RunUntilFree(3.0f + 3072.0f / 4096.0f + 0.5f + 0.2f));
    EXPECT_EQ(gLastingSpellCount, 0) << "nothing stood in the way";
}

TEST_F(StormSpells, ACreatureInThePathTakesTheSpellOnTheHostOnly) {
    // The first pass has no network game at all, the second is a machine that runs one without
    // being its host. Only the running flag differs between them.
    for (const bool joiner : {false, true}) {
        // The framework calls SetUp once per test, so the second pass calls it by hand to drop the
        // storm and the lasting spell of the first.
        SetUp();
        gNetState.running = joiner ? 1 : 0;
        gNetState.isHost = 0;
        const float from[3] = {100000, 0, 100000}, to[3] = {102500, 0, 100000};
        // The body stands 2000 units along a path whose target is at 2500, so the sprites meet it
        // after about 14 frames, well within the 40 drawn.
        creaturetest::StandBody(&bodies_[0], 9, 102000, 100000, 256, 512, 0);
        Start(25, from, to, kFlames, 7, OBJTAG_MONSTER + 1, 0);
        for (int f = 0; f < 40; ++f) DrawSpellVisuals();
        if (joiner) {
            EXPECT_EQ(LastingSpellsOn(OBJTAG_MONSTER + 9), 0) << "a joining machine shows the visual only";
        } else {
            EXPECT_EQ(LastingSpellsOn(OBJTAG_MONSTER + 9), 1) << "one entry gathers every touch";
        }
        // Sprites that struck fade from the body without going further.
        for (const StormSprite& sp : gStormSpells[0].sprites) {
            if (sp.flags & STORMSPR_INUSE) {
                EXPECT_LT(sp.position[0], 102000 + 256 + 1024 + 600);
            }
        }
        OLISTCLEAR();
    }
}

TEST_F(StormSpells, AGuardThatStopsMissilesThrowsTheSpritesBackAtTheCaster) {
    const float from[3] = {100000, 0, 100000}, to[3] = {102500, 0, 100000};
    // With a radius of 200, the caster's body ends exactly at the storm's starting point, so
    // sprites thrown back along the line run into it.
    MonsterData& caster = creaturetest::StandBody(&bodies_[0], 1, 99800, 100000, 200, 512, 256);
    MonsterData& guard = creaturetest::StandBody(&bodies_[1], 9, 102000, 100000, 256, 512, 768);  // faces -x
    // The blocking action and the condition bit are both set before the storm starts, so the guard
    // is already up when the first sprite arrives.
    guard.actionState = ACTION_BLOCKING;
    guard.conditionMask |= 1u << 29;  // a magic guard that stops missiles
    (void)caster;
    Start(25, from, to, kFlames, 7, OBJTAG_MONSTER + 1, OBJTAG_MONSTER + 9);
    // The way out to the guard and back is under 4000 units, about 30 frames, so 48 frames let the
    // earliest sprites return to the caster.
    for (int f = 0; f < 48; ++f) DrawSpellVisuals();
    EXPECT_EQ(LastingSpellsOn(OBJTAG_MONSTER + 9), 0) << "the guard takes nothing";
    EXPECT_GT(LastingSpellsOn(OBJTAG_MONSTER + 1), 0) << "the caster is hurt by its own storm";
    bool thrownBack = false;
    // Only slots in use are considered, since the owner stored in a free slot says nothing about a
    // flying sprite.
    for (const StormSprite& sp : gStormSpells[0].sprites)
        thrownBack |= (sp.flags & STORMSPR_INUSE) && sp.ownerTag == OBJTAG_MONSTER + 9;
    EXPECT_TRUE(thrownBack) << "the guard owns the sprites it threw back";
}

TEST_F(StormSpells, ClearingATargetLeavesTheSpritesFlying) {
    const float from[3] = {100000, 0, 100000}, to[3] = {104000, 0, 100000};
    Start(25, from, to, kFlames, -1, OBJTAG_MONSTER + 4, OBJTAG_MONSTER + 5);
    // Creature 5 is the target of the first storm and the caster of the second, so a single clear
    // has to handle both roles.
    Start(25, from, to, kFlames, -1, OBJTAG_MONSTER + 5, OBJTAG_MONSTER + 6);
    for (int f = 0; f < 4; ++f) DrawSpellVisuals();
    const int sprites = gStormSpells[0].spriteCount;
    // The argument is the creature's index, not its object tag. Every matching tag becomes 0,
    // while the other tag of each record stays as it was.
    ClearStormTargets(5);
    EXPECT_EQ(gStormSpells[0].ownerTag, OBJTAG_MONSTER + 4);
    EXPECT_EQ(gStormSpells[0].targetTag, 0);
    EXPECT_EQ(gStormSpells[1].ownerTag, 0);
    EXPECT_EQ(gStormSpells[1].targetTag, OBJTAG_MONSTER + 6);
    EXPECT_EQ(gStormSpells[0].spriteCount, sprites);
    DrawSpellVisuals();
    // Losing its target does not stop the storm from spawning: one more frame adds to the count.
    EXPECT_GT(gStormSpells[0].spriteCount, sprites);
    EXPECT_EQ(CountStormSpells(OBJTAG_MONSTER + 4), 1);
}

TEST_F(StormSpells, ARibbonHeadStopsOneStepPastItsEndAndHurtsWhatStandsNearIt) {
    const float from[3] = {100000, 0, 100000}, to[3] = {106000, 0, 100000};
    creaturetest::StandBody(&bodies_[0], 9, 106500, 100000, 128, 512, 0);
    creaturetest::StandBody(&bodies_[1], 10, 112000, 100000, 128, 512, 0);
    Ribbon(33, from, to, 11, 0, 1);
    StormSpell& s = gStormSpells[0];
    float last = s.side[0];
    int steps = 0;
    // 6000 units at 64 a frame take about 94 frames; 400 is only a ceiling that keeps a stuck head
    // from looping forever.
    for (int f = 0; f < 400 && !s.arrived; ++f) {
        DrawSpellVisuals();
        // The head may pause but must not move back towards the start.
        EXPECT_GE(s.side[0], last);
        if (s.side[0] > last) ++steps;
        last = s.side[0];
    }
    ASSERT_TRUE(s.arrived);
    // 6000 / 64 = 93.75 is no whole number of steps, yet the head rests at 106064, exactly 64 past
    // the end. The resting place is thus measured from the end point and not from wherever the
    // last full step landed.
    EXPECT_NEAR(s.side[0], to[0] + 2048.0f * kDt, 0.5f) << "one frame's step beyond the end point";
    for (int f = 0; f < 64; ++f) DrawSpellVisuals();
    EXPECT_NEAR(s.side[0], to[0] + 2048.0f * kDt, 0.5f) << "and there it stays";
    // This body stands 436 units from the resting head. The other is 5936 away, far outside 0.8 *
    // 3072 = 2457.6 even after its radius of 128 is taken off.
    EXPECT_GT(LastingSpellsOn(OBJTAG_MONSTER + 9), 0);
    EXPECT_EQ(LastingSpellsOn(OBJTAG_MONSTER + 10), 0) << "beyond 0.8 of the sprite field";
    // Its sprites stand around the head until they fade and rise.
    for (const StormSprite& sp : s.sprites) {
        if (!(sp.flags & STORMSPR_INUSE) || (sp.flags & STORMSPR_FADING)) continue;
        const float dx = sp.position[0] - s.side[0], dz = sp.position[2] - s.side[2];
        // Height is left out because fading sprites rise. The bound is the spawn radius of 3072
        // plus a margin of 2048.
        EXPECT_LT(std::sqrt(dx * dx + dz * dz), 3072.0f + 2048.0f);
    }
    // The ribbon lasts 20 s, and 3.1 s more are allowed for its sprites to go. Time already spent
    // above comes on top as slack.
    EXPECT_TRUE(RunUntilFree(20.0f + 3.1f));
}

TEST_F(StormSpells, AreaSpellsReachByHorizontalDistanceAndVerticalGap) {
    const float point[3] = {100000, 0, 100000};
    // The point lies at height 0, so y is both the height of the body's feet and its offset from
    // the point. Bodies are 512 tall: feet at -2500 put the head at -1988.
    struct Case {
        float dx, y;
        float bodyRadius;
        float radius;
        int16_t life;
        bool reached;
    } cases[] = {
        // clang-format off
        {1000, 0, 128, 0, 0, true},       // radius 0 is 1280
        {1500, 0, 128, 0, 0, false},      // 1500 - 128 is past 1280
        {1500, 0, 128, 2048, 0, true},
        {500, 3000, 128, 1280, 0, false},  // its feet 1720 above the sphere's top
        {500, 2000, 128, 1280, 0, true},   // 720 above it: the gap less half the body counts
        {500, -2500, 128, 1280, 0, false}, // its head 1988 below the point
        {500, -1400, 128, 1280, 0, true},  // its head 888 below
        {500, 0, 128, 1280, 3, false},     // the dead take nothing
        // clang-format on
    };
    for (const Case& c : cases) {
        // Without this reset the entry gained in one case would still be counted in the next.
        OLISTCLEAR();
        ClearLastingSpells();
        for (MonsterData& m : Monster) m = MonsterData{};
        MonsterData& m = creaturetest::StandBody(&bodies_[0], 9, point[0] + c.dx, point[2], c.bodyRadius, 512, 0);
        // StandBody takes no height, so the creature's record and its object are raised together;
        // the two must agree.
        m.position[1] = bodies_[0].base[1] = c.y;
        m.lifeState = c.life;
        AreaSpellEffect(point, 4, c.radius, 1.0f, OBJTAG_MONSTER + 1);
        EXPECT_EQ(LastingSpellsOn(OBJTAG_MONSTER + 9), c.reached ? 1 : 0) << c.dx << " " << c.y;
    }
    OLISTCLEAR();
    ClearLastingSpells();
    // A spell number of -1 stands for no spell and leaves no lasting entry.
    AreaSpellEffect(point, -1, 0, 1.0f, 0);
    EXPECT_EQ(gLastingSpellCount, 0);
}

// The bodies are stood in the reverse order of their distance, at 3000, 2000 and 1000 units, so
// the answer cannot simply follow the order in which they were added.
TEST_F(StormSpells, TheSegmentFindsTheNearestCreatureItMeets) {
    creaturetest::StandBody(&bodies_[0], 9, 103000, 100000, 200, 512, 0);
    creaturetest::StandBody(&bodies_[1], 10, 102000, 100000, 200, 512, 0);
    MonsterData& marked = creaturetest::StandBody(&bodies_[2], 11, 101000, 100000, 200, 512, 0);
    marked.flags |= MONF_CONDITION_A;
    const float from[3] = {100000, 200, 100000}, to[3] = {105000, 200, 100000};
    // One list serves all the searches below; a list of -1 is empty and finds nothing.
    const int list = ListCreaturesNearPoint(from, 8191);
    EXPECT_EQ(FindCreatureOnSegment(list, 0, from, to, 0.75f, 512, 0, 0), OBJTAG_MONSTER + 11);
    EXPECT_EQ(FindCreatureOnSegment(list, 0, from, to, 0.75f, 512, 0, 4), OBJTAG_MONSTER + 10)
        << "flag 0x4 passes the marked body";
    // The second argument names a creature to leave out. With 10 left out and the marked 11 passed
    // over, 9 is the nearest that remains.
    EXPECT_EQ(FindCreatureOnSegment(list, OBJTAG_MONSTER + 10, from, to, 0.75f, 512, 0, 4), OBJTAG_MONSTER + 9);
    EXPECT_EQ(FindCreatureOnSegment(-1, 0, from, to, 0.75f, 512, 0, 0), 0);
    // This line runs off at an angle: body 10, 2000 units along x, lies 2000 * 4000 / 6403, about
    // 1249 units, from it, far more than its radius of 200.
    const float aside[3] = {105000, 200, 104000};
    EXPECT_EQ(FindCreatureOnSegment(list, 0, from, aside, 0.75f, 0, 0, 4), 0) << "the segment passes them all";
}

}  // namespace
