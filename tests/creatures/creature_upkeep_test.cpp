// The per-frame creature upkeep: corpses kept and faded on time, creatures the party left
// removed, timed statuses with a hero's choking, face blinking and drowning.
#include "creatures/creature_upkeep.h"
#include "characters/party_roster.h"
#include "characters/pc_breath.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "shell/spoke.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/net/net_roles.h"

namespace {

// A combat world in which hero 0 is the whole party. The tests call one upkeep routine over and
// over, so each call stands for one frame.
struct Upkeep : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        // Each update counts 50 ms: a status of 120 reads 70 after one call, and 400 calls make 20
        // seconds.
        SetFrame(50);
        gSpokeNumber = 4;  // a building spoke: no terrain object list
        gPartyCount = 1;
        gPartyList[0] = 0;
    }
    // Frames of the corpse upkeep until the row starts fading; -1 when it does not in `limit`.
    static int FramesToFade(int row, int limit) {
        // Counting starts at 1 and the flag is read after the update, so a corpse that fades on
        // its first update gives 1.
        for (int frame = 1; frame <= limit; ++frame) {
            UpdateMonsterCorpse(row);
            if (Monster[row].flags & MONF_REMOVING) return frame;
        }
        return -1;
    }
};

}  // namespace

TEST_F(Upkeep, CorpsesAreKeptUntilTheirTimerAndThenFade) {
    struct Case {
        const char* what;
        int16_t kind;
        int32_t loot;
        int32_t lootedMs;
        // At 50 ms a frame, 15000 ms is 300 frames. Kind 85 fades on frame 1 although its 100 ms
        // would last 2, so the kind decides there. The last case runs 400 frames, 5 seconds past
        // its timer, which shows that the loot is what holds the corpse.
        int frames;  // to the fade, -1 none within 400 frames
    } cases[] = {
        {"a looted corpse waits for its timer", 10, 0, 15000, 300},
        {"kind 85 fades at once", 85, 0, 100, 1},
        {"loot left: the corpse stays", 10, 3, 15000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterData& m = Creature(8, 5000, 0);
        m.modelKind = c.kind;
        m.bodyState = BODY_DEAD;
        m.lifeState = LIFE_DEAD;
        m.lootLeft = c.loot;
        m.corpseTimer[0] = 2000;
        m.corpseTimer[1] = c.lootedMs;
        EXPECT_EQ(FramesToFade(8, 400), c.frames);
        // corpseTimer[0] needs 40 frames to run from 2000 to 0, so a corpse that fades on frame 1
        // still has most of it left and is not checked.
        if (c.frames != 1) {
            EXPECT_EQ(m.corpseTimer[0], 0) << "the corpse timer ran out on the way";
        }
        if (c.frames > 0) {
            EXPECT_TRUE(m.flags & MONF_FADING);
        }
    }
}

TEST_F(Upkeep, CreaturesThePartyLeftAreRemoved) {
    struct Case {
        const char* what;
        uint32_t flags;
        // The cases bracket the limits: an active spawned creature stays at 20000 and goes at
        // 60000, an ambient one stays at 40000 and goes at 50000.
        float distance;  // from the hero
        int32_t life;    // companion lifetime (ms), -1 none
        // A result of 1 means the row was freed on the spot. A companion whose time is up gives 0
        // instead: it keeps its row and is marked MONF_REMOVING.
        int removed;     // CheckMonsterDespawn's result
        bool fading;
    } cases[] = {
        {"spawned, near", MONF_SPAWNED, 20000, -1, 0, false},
        {"spawned, far", MONF_SPAWNED, 60000, -1, 1, false},
        {"spawned and kept", MONF_SPAWNED | MONF_RECORD_400000, 60000, -1, 0, false},
        {"spawned, inactive", MONF_SPAWNED | MONF_INACTIVE, 100, -1, 1, false},
        {"ambient, far", MONF_AMBIENT, 50000, -1, 1, false},
        {"ambient, near", MONF_AMBIENT, 40000, -1, 0, false},
        {"companion at the end of its life", MONF_COMPANION, 100, 40, 0, true},
        {"companion with time left", MONF_COMPANION, 100, 5000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Creature(0);
        MonsterData& m = Creature(8, c.distance, 0);
        m.obj = nullptr;  // the fixture owns the body: removal must not free it
        m.flags = c.flags;
        // A life of 40 is shorter than one 50 ms frame, so a single call uses it up.
        m.companionLife = c.life;
        m.charmTimer = -1;
        m.targetRow = -1;
        EXPECT_EQ(CheckMonsterDespawn(8), c.removed);
        EXPECT_EQ(Monster[8].inUse != 0, c.removed == 0);
        EXPECT_EQ((Monster[8].flags & MONF_REMOVING) != 0, c.fading);
    }
    // A companion whose party is far away without a target ends on the next update.
    Creature(0);
    MonsterData& m = Creature(8, 70000, 0);
    m.obj = nullptr;
    m.flags = MONF_COMPANION;
    m.companionLife = -1;
    m.targetRow = -1;
    // Removal takes two calls here: this one only sets the life to 0, and the next finds it spent
    // and marks the row.
    EXPECT_EQ(CheckMonsterDespawn(8), 0);
    EXPECT_EQ(m.companionLife, 0);
    CheckMonsterDespawn(8);
    EXPECT_TRUE(m.flags & MONF_REMOVING);
}

namespace {
// The afflictions messages of `row` sent since the capture was last cleared.
int AffliSent(int row) {
    int n = 0;
    // The size is tested before byte 4, which is compared with the row, so a short message is
    // passed over and not read past its end.
    for (const NetSentMessage& m : NetSend_Captured())
        n += m.type == Z4sys_affli && m.bytes.size() >= 8 && m.bytes[4] == row;
    return n;
}
}  // namespace

TEST_F(Upkeep, StatusesCountDownAndTheHeroChokes) {
    nettest::Host();  // a session of two: the changed statuses go to the other player
    MonsterData& hero = Creature(0);
    // Three updates take 120 to 70, 20 and then 0, where plain subtraction would give -30.
    hero.statuses[7].value = 120;  // choking
    hero.statuses[15].value = 30;  // charmed, siding with hero 2
    // This slot holds the side and not a time. It is cleared once slot 15 runs out, and 30 ms does
    // so within the first update.
    hero.statuses[11].value = 2;
    UpdateMonsterStatusTimers(0);
    EXPECT_EQ(hero.statuses[7].value, 70);
    EXPECT_EQ(gPCData[0].statuses[7], 70) << "a hero's record follows";
    EXPECT_EQ(hero.statuses[15].value, 0);
    EXPECT_EQ(hero.statuses[11].value, 0) << "the charm ends with its side";
    // Three statuses changed in this update, yet they go out in a single message.
    EXPECT_EQ(AffliSent(0), 1);
    UpdateMonsterStatusTimers(0);
    UpdateMonsterStatusTimers(0);
    EXPECT_EQ(hero.statuses[7].value, 0) << "never below 0";
    // Drops the messages of the earlier updates, so the check below sees just the update made with
    // these statuses at 0.
    NetSend_ClearCaptured();
    UpdateMonsterStatusTimers(0);
    EXPECT_TRUE(NetSend_Captured().empty()) << "nothing left to count";
    NetSend_StopCapture();
}

TEST_F(Upkeep, FacesBlinkAndTheDeadKeepTheirEyesShut) {
    MonsterData& m = Creature(8);
    m.face.textureSlot = 0;
    int closedFrames = 0, longestClosed = 0, blinks = 0;
    for (int frame = 0; frame < 400; ++frame) {
        const int16_t before = m.face.frame;
        UpdateMonsterFaceBlink(8);
        // Only the step from open (0) to shut counts as a blink, not every frame the eyes stay
        // shut.
        if (before == 0 && m.face.frame != 0) ++blinks;
        closedFrames = m.face.frame != 0 ? closedFrames + 1 : 0;
        longestClosed = std::max(longestClosed, closedFrames);
    }
    EXPECT_GT(blinks, 3) << "20 seconds of blinking";
    // 40 frames are 2 seconds, the bound on one unbroken run of shut frames.
    EXPECT_LT(longestClosed, 40) << "the eyes open again";
    m.lifeState = LIFE_DEAD;
    for (int frame = 0; frame < 20; ++frame) {
        UpdateMonsterFaceBlink(8);
        EXPECT_EQ(m.face.frame, 1);
    }
    // Slot -1 means no face. The frame is put back to 0 because the dead creature's was left at 1.
    m.face.textureSlot = -1;
    m.face.frame = 0;
    UpdateMonsterFaceBlink(8);
    EXPECT_EQ(m.face.frame, 0) << "no face, no blinking";
}

TEST_F(Upkeep, DrowningHurtsByTheMaximumHitPointsUnlessAquatic) {
    struct Case {
        int hp;
        bool aquatic;
        int least, most;
    } cases[] = {{25, false, 3, 4}, {5, false, 2, 3}, {25, true, 0, 0}};
    for (const Case& c : cases) {
        MonsterData& m = Creature(8, 0, 0, c.hp);
        recs[8].data.recordFlags = c.aquatic ? MONREC_AQUATIC : 0u;
        m.liquidFlags = LIQF_FEET;
        m.height = 1600;
        m.liquidSurface = m.position[1] + 4000;  // well over the mouth
        m.air = 0;
        m.maxAir = 50;
        // With no air left and a timer shorter than one frame, a single update reaches the
        // drowning tick.
        m.drownTimer = 40;
        UpdateMonsterBreath(8);
        EXPECT_TRUE(m.liquidFlags & 0x100) << "holding breath";
        EXPECT_EQ(m.drownTimer, 4000);
        const int lost = c.hp - m.hitPoints;
        EXPECT_GE(lost, c.least) << c.hp;
        EXPECT_LE(lost, c.most) << c.hp;
        // An aquatic creature has its air filled to the maximum at the tick where others lose hit
        // points.
        if (c.aquatic) {
            EXPECT_EQ(m.air, 50);
        }
    }
}

TEST_F(Upkeep, AHeroUnderWaterRunsOutOfBreathDrownsAndBreathesAgainInAir) {
    // Replaces the 50 ms frame of SetUp so that each pass of the loop below is worth its 100 ms.
    SetFrame(100);
    MonsterData& m = Creature(0, 0, 0, 100);
    m.height = 1600;
    Creature_CalcMaxAir(0, 2);  // own air 12: three drains of 4
    Creature_RefillAir(0);
    ASSERT_EQ(m.air, 12);
    m.liquidFlags = LIQF_FEET;
    m.liquidSurface = m.position[1] + 4000;
    int firstHurtMs = -1;
    for (int ms = 100; ms <= 16000; ms += 100) {
        UpdateMonsterBreath(0);
        if (m.hitPoints < 100 && firstHurtMs < 0) firstHurtMs = ms;
        // The air goes 12, 8, 4, 0 at 0, 4, 8 and 12 seconds, so two drains have passed here.
        // breath[0] must show the same figure as air.
        if (ms == 8000) {
            EXPECT_EQ(m.air, 4) << "4 breath every 4 s";
            EXPECT_EQ(m.breath[0], 4);
        }
    }
    EXPECT_EQ(firstHurtMs, 12000) << "drowning starts when the breath is gone";
    EXPECT_EQ(m.air, 0);
    // Despite its name this holds the hit points left. The last check compares against it, since
    // surfacing refills the air but heals nothing.
    const int hurt = m.hitPoints;
    EXPECT_LT(hurt, 100 - 10) << "two drowning ticks of at least a tenth of the maximum";
    // The test leaves LIQF_FEET set, so it is the height of the surface that lets the hero
    // breathe.
    m.liquidSurface = m.position[1] - 100;  // the head is out of the water
    UpdateMonsterBreath(0);
    EXPECT_EQ(m.air, 12);
    EXPECT_EQ(m.breath[0], 12);
    EXPECT_EQ(m.drownTimer, 4000);
    EXPECT_FALSE(m.liquidFlags & 0x100) << "breathing again";
    EXPECT_EQ(m.hitPoints, hurt);
}
