// The lock and trap minigame's rules over the game's generator with a fixed seed: the pin
// layout, the chances, the tools, a sweep from the countdown to the last matched target, a
// failed attempt, forcing, a jam the host answers while the screen is open, and the trap
// action requests the screen sends (captured as a joiner sends them to the host).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/object_use_messages.h"
#include "net/trap_messages.h"
#include "screens/lock_minigame.h"
#include "shell/byte_io.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tests/net/net_roles.h"

namespace {

using namespace nettest;

constexpr int kHero = 0;
constexpr int32_t kChest = 0x08000123;
constexpr int kSeed = 90210;
constexpr int kPickSlot = 30, kMasterSlot = 31;

// The trap action request the screen sent: {object, kind, action, tool slot}.
struct SentAction {
    int32_t object, kind, action, slot;
};

class LockMinigame : public ::testing::Test {
protected:
    void SetUp() override {
        Joiner();  // the screen's requests are captured on their way to the host
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        gPCData[kHero].owner = kJoinerId;
        Monster[kHero] = MonsterData{};
        Monster[kHero].inUse = 1;
        Monster[kHero].lifeState = LIFE_ACTIVE;
        // The three tools as the item table defines them.
        Define(198, 20, 1);
        Define(615, 20, 2);
        Define(230, 20, 3);
        Define(29, 1, 0);  // a sword
        gRandSeed = kSeed;
        gFrameMs = 100;
        gFrameSec = 0.1f;
        gPCTrapResult[kHero] = 7;
    }

    static void Define(int item, int itemClass, int toolLevel) {
        gItemData[item] = ItemDef{};
        gItemData[item].itemClass = static_cast<int16_t>(itemClass);
        gItemData[item].toolLevel = static_cast<int16_t>(toolLevel);
    }
    static void Prompt(int kind, int level, int jam = 0) { gPCTrapPrompt[kHero] = {1, kind, level, jam, kChest}; }
    static void Skill(int skill, int level) { gPCData[kHero].skills[skill] = PCSkill{level, 0}; }
    static void Carry(int slot, int item) {
        gPCData[kHero].inventory[slot] = ItemInstance{};
        gPCData[kHero].inventory[slot].itemId = static_cast<int16_t>(item);
        gPCData[kHero].inventory[slot].count = 3;
    }
    static std::vector<SentAction> Sent() {
        std::vector<SentAction> out;
        for (const NetSentMessage& m : NetSend_Captured()) {
            EXPECT_EQ(m.type, Z4sys_disarmtrap);
            EXPECT_EQ(m.dest, kHostId);
            EXPECT_EQ(static_cast<int32_t>(m.bytes.size()), kMsgDisarmTrapSize);
            ByteReader r(m.bytes.data() + 8, 16);
            SentAction a;
            a.object = r.i32();
            a.kind = r.i32();
            a.action = r.i32();
            a.slot = r.i32();
            out.push_back(a);
        }
        return out;
    }
    // The pin position whose symbol target `j` names.
    static int PinOf(int j) {
        for (int p = 0; p < kLockPins; ++p)
            if (gLockPinSymbol[p] == gLockTargets[j].symbol) return p;
        return -1;
    }
    // Starts the sweep: the pick button, then the three seconds of the countdown.
    static void Sweep(LockPickGame& g) {
        LockPick_Click(g, kLockFieldButton);
        gFrameMs = 1000;
        for (int i = 0; i < 3; ++i) LockPick_Tick(g);
        gFrameMs = 100;
    }
};

TEST_F(LockMinigame, TheLevelGivesTheNumberOfTargetsAndTheRowHoldsSevenDifferentSymbols) {
    struct Case {
        int level, targets;
    };
    const Case cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 3}, {7, 4}, {10, 4}, {11, 5}, {40, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        gLockSweepPos = 50.0f;
        const int n = LockPick_SetupPins(0, c.level);
        EXPECT_EQ(n, c.targets);
        EXPECT_EQ(gLockSweepPos, 0.0f);
        std::set<int> symbols(gLockPinSymbol, gLockPinSymbol + kLockPins);
        EXPECT_EQ(symbols.size(), static_cast<size_t>(kLockPins));
        EXPECT_GE(*symbols.begin(), 0);
        EXPECT_LT(*symbols.rbegin(), kLockSymbols);
        for (int j = 0; j < kLockTargetMax; ++j) {
            EXPECT_EQ(gLockTargets[j].flags, j < n ? LOCKTARGET_LIVE : 0);
            if (j < n) {
                EXPECT_GE(PinOf(j), 0) << "every target's symbol lies in the row";
            }
        }
    }
}

TEST_F(LockMinigame, ATrapsTargetsAreTheLowestSymbolsOfItsKind) {
    // Kind 9 at level 5: three targets, the symbols 0, 1 and 2, wherever they lie.
    EXPECT_EQ(LockPick_SetupPins(9, 5), 3);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(gLockTargets[j].symbol, j);
    // At level 11 every kind's five symbols, lowest first.
    for (int kind = 1; kind < kTrapKinds; ++kind) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(LockPick_SetupPins(kind, 11), 5);
        int j = 0;
        for (int s = 0; s < kLockSymbols; ++s)
            if (gTrapPinMask[kind] & (1 << s)) {
                EXPECT_EQ(gLockTargets[j++].symbol, s);
            }
        EXPECT_EQ(j, 5);
    }
}

TEST_F(LockMinigame, AFixedSeedLaysTheSameRowOut) {
    auto layout = [](uint32_t seed) {
        gRandSeed = seed;
        LockPick_SetupPins(0, 7);
        std::vector<int> row(gLockPinSymbol, gLockPinSymbol + kLockPins);
        for (const LockTarget& t : gLockTargets) row.push_back(t.symbol);
        return row;
    };
    EXPECT_EQ(layout(kSeed), layout(kSeed));
    EXPECT_NE(layout(kSeed), layout(kSeed + 2));
}

TEST_F(LockMinigame, SweepSpeedAndToolChance) {
    const struct {
        int chance;
        float speed;
    } speeds[] = {{99, 16.0f}, {93, 16.0f}, {1, 118.88f}, {50, 64.0f}, {0, 120.0f}};
    for (const auto& c : speeds) EXPECT_NEAR(LockPick_SweepSpeed(c.chance), c.speed, 1e-4) << c.chance;
    const struct {
        int base, quality, pick;
    } tools[] = {{-70, 2, 10}, {-70, 0, 1}, {30, 1, 55}, {80, 1, 99}, {-100, 3, 15}, {200, 0, 99}, {40, 0, 40}};
    for (const auto& c : tools) EXPECT_EQ(LockPick_ToolChance(c.base, c.quality), c.pick) << c.base << " " << c.quality;
}

TEST_F(LockMinigame, TheChancesComeFromTheSkillsTheLevelAndTheTraits) {
    EXPECT_EQ(LockPick_TraitBonus(kHero), 0);
    PC_SetTrait(&gPCData[kHero], 17);
    EXPECT_EQ(LockPick_TraitBonus(kHero), 10);
    PC_SetTrait(&gPCData[kHero], 39);
    EXPECT_EQ(LockPick_TraitBonus(kHero), 15);
    PC_SetTrait(&gPCData[kHero], 27);
    EXPECT_EQ(LockPick_TraitBonus(kHero), 25);
    Monster[kHero].lifeState = LIFE_DOWNED;
    EXPECT_EQ(LockPick_TraitBonus(kHero), 0) << "a downed hero's traits do not help";
    Monster[kHero].lifeState = LIFE_ACTIVE;
    PC_ClearTrait(&gPCData[kHero], 27);

    Skill(29, 3);  // locks
    Skill(30, 0);  // traps
    Skill(28, 1);  // reveal
    Skill(36, 2);  // force
    Prompt(0, 2);
    LockPickGame g;
    LockPick_Start(g, kHero);
    EXPECT_EQ(gPCTrapResult[kHero], 0);
    EXPECT_EQ(g.base, 25 * (3 - 2 + 2) + 15);
    EXPECT_EQ(g.pick, 90);
    EXPECT_EQ(g.reveal, 25 * (1 - 2 + 2) + 15);
    EXPECT_EQ(g.forceChance, 25);
    EXPECT_NEAR(g.speed, 120.0f - 1.12f * 90, 1e-4);
    EXPECT_EQ(g.targets, 2);
    // A trap reads the trap skill; the chances are clamped.
    Prompt(3, 9);
    LockPick_Start(g, kHero);
    EXPECT_EQ(g.base, 25 * (0 - 9 + 2) + 15);
    EXPECT_EQ(g.pick, 1);
    EXPECT_EQ(g.reveal, 0);
    EXPECT_EQ(g.forceChance, 5);
    // A kind outside the table counts as a lock.
    Prompt(40, 2);
    LockPick_Start(g, kHero);
    EXPECT_EQ(g.kind, 0);
}

TEST_F(LockMinigame, ASelectedToolRaisesThePickChanceAndOnlyRealToolsCount) {
    Skill(29, 0);
    PC_SetTrait(&gPCData[kHero], 39);  // +5: B = 25 x (0 - 5 + 2) + 5 = -70
    Carry(kMasterSlot, 615);
    Carry(kPickSlot, 198);
    Prompt(0, 5);
    LockPickGame g;
    LockPick_Start(g, kHero);
    ASSERT_EQ(g.base, -70);
    EXPECT_EQ(g.tools[0], kPickSlot);
    EXPECT_EQ(g.tools[1], kMasterSlot);
    EXPECT_EQ(g.tools[2], -1);
    EXPECT_EQ(g.pick, 1);
    LockPick_Click(g, kLockFieldTool + 1);
    EXPECT_EQ(g.selected, 1);
    EXPECT_EQ(g.pick, 10) << "-20 raised to 5 x 2";
    EXPECT_NEAR(g.speed, LockPick_SweepSpeed(10), 1e-4);
    LockPick_Click(g, kLockFieldTool + 1);
    EXPECT_EQ(g.selected, -1);
    EXPECT_EQ(g.pick, 1);
    LockPick_Click(g, kLockFieldTool + 2);
    EXPECT_EQ(g.selected, -1) << "an empty place takes no clicks";
    // A place whose slot no longer holds its tool does not stay selected.
    Carry(kPickSlot, 29);
    LockPick_Click(g, kLockFieldTool + 0);
    EXPECT_EQ(g.selected, -1);
    EXPECT_EQ(g.pick, 1);
}

TEST_F(LockMinigame, MatchingEveryTargetPicksTheLockWithTheSelectedTool) {
    Skill(29, 4);
    Carry(kPickSlot, 198);
    Prompt(0, 4);
    LockPickGame g;
    LockPick_Start(g, kHero);
    ASSERT_EQ(g.targets, 3);
    LockPick_Click(g, kLockFieldTool + 0);
    LockPick_Click(g, kLockFieldTarget + 0);
    EXPECT_FALSE(gLockTargets[0].flags & LOCKTARGET_MATCHED) << "targets take no clicks before the sweep";
    LockPick_Click(g, kLockFieldButton);
    EXPECT_EQ(g.countdown, kLockCountdownMs);
    const int before = g.force;
    LockPick_Click(g, kLockFieldButton + 1);
    EXPECT_EQ(g.force, before) << "no forcing during the countdown";
    gFrameMs = 1000;
    LockPick_Tick(g);
    LockPick_Tick(g);
    EXPECT_EQ(g.countdown, 1000);
    EXPECT_FALSE(g.sweeping);
    LockPick_Tick(g);
    EXPECT_EQ(g.countdown, 0);
    EXPECT_TRUE(g.sweeping);
    // The sweep moves by its speed; each target is clicked while the sweep is over its pin.
    gFrameSec = 0.5f;
    LockPick_AdvanceSweep(g.speed, g.sweeping);
    EXPECT_NEAR(gLockSweepPos, g.speed * 0.5f, 1e-3);
    for (int j = 0; j < 3; ++j) {
        gLockSweepPos = static_cast<float>(PinOf(j) * kLockPinWidth + 20);
        LockPick_Click(g, kLockFieldTarget + j);
        EXPECT_TRUE(gLockTargets[j].flags & LOCKTARGET_MATCHED) << j;
        EXPECT_EQ(g.done, j == 2);
    }
    const std::vector<SentAction> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].object, kChest);
    EXPECT_EQ(sent[0].kind, 0);
    EXPECT_EQ(sent[0].action, TRAPACT_PICKED);
    EXPECT_EQ(sent[0].slot, kPickSlot);
}

TEST_F(LockMinigame, AFailedAttemptJamsTheLockOnlyWithinTheGraceOfItsLevel) {
    struct Case {
        int kind, level, skill;
        bool sent;
        int action;
    };
    // P = 1 always draws 0: never above the level + 5, the lock jams. A level far below the
    // skill draws above it at any chance: nothing is sent. A trap always springs.
    const Case cases[] = {{0, 5, 0, true, TRAPACT_FAILED},
                          {0, -20, 8, false, 0},
                          {4, 1, 8, true, TRAPACT_FAILED},
                          {4, 1, 0, true, TRAPACT_FAILED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.level << " " << c.skill);
        NetSend_ClearCaptured();
        Skill(29, c.skill);
        Skill(30, c.skill);
        Prompt(c.kind, c.level);
        LockPickGame g;
        LockPick_Start(g, kHero);
        Sweep(g);
        // A click on a target whose symbol is not under the sweep fails the attempt.
        gLockSweepPos = static_cast<float>(((PinOf(0) + 1) % kLockPins) * kLockPinWidth);
        LockPick_Click(g, kLockFieldTarget + 0);
        EXPECT_TRUE(g.done);
        const std::vector<SentAction> sent = Sent();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sent[0].action, c.action);
            EXPECT_EQ(sent[0].slot, -1);
        }
    }
}

TEST_F(LockMinigame, ForcingGrowsByAShareOfTheForceChanceUntilTheLockGives) {
    Skill(36, 10);  // F = 15 x (10 - 1) + 25, clamped to 95
    for (int level : {1, 11}) {
        SCOPED_TRACE(level);
        Prompt(0, level);
        LockPickGame g;
        LockPick_Start(g, kHero);
        if (level == 11) g.forceChance = 95;  // the level's own reduction aside
        ASSERT_EQ(g.forceChance, 95);
        const int n = g.targets;
        NetSend_ClearCaptured();
        int presses = 0;
        while (!g.done && presses < 200) {
            const int before = g.force;
            LockPick_Click(g, kLockFieldButton + 1);
            ++presses;
            EXPECT_GE(g.force - before, 47 / n);
            EXPECT_LE(g.force - before, 93 / n);
        }
        ASSERT_TRUE(g.done) << "forced open at last";
        EXPECT_GT(g.force, 75);
        const std::vector<SentAction> sent = Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().action, TRAPACT_FORCED);
        EXPECT_EQ(sent.back().slot, -1);
        for (size_t i = 0; i + 1 < sent.size(); ++i) EXPECT_NE(sent[i].action, TRAPACT_PICKED);
    }
}

TEST_F(LockMinigame, AJamAnsweredWhileOpenLeavesOnlyTheWayOut) {
    Prompt(0, 2);
    LockPickGame g;
    LockPick_Start(g, kHero);
    gPCTrapResult[kHero] = TRAPACT_FAILED;  // the host jammed the lock
    LockPick_Tick(g);
    EXPECT_EQ(g.jam, -1);
    LockPick_Click(g, kLockFieldButton);
    EXPECT_EQ(g.countdown, 0) << "the pick button is dead";
    LockPick_Click(g, kLockFieldButton + 1);
    EXPECT_EQ(g.force, 0) << "so is forcing";
    EXPECT_FALSE(g.done);
    LockPick_Click(g, kLockFieldButton + 2);
    EXPECT_TRUE(g.done);
    EXPECT_TRUE(NetSend_Captured().empty()) << "leaving sends nothing";
    // A jam in the prompt itself is the same; the close box leaves too.
    Prompt(0, 2, -1);
    LockPick_Start(g, kHero);
    LockPick_Click(g, kLockFieldButton);
    EXPECT_EQ(g.countdown, 0);
    LockPick_Click(g, kLockFieldClose);
    EXPECT_TRUE(g.done);
    // A trap has no jam: its buttons stay live.
    Prompt(5, 2, -1);
    LockPick_Start(g, kHero);
    LockPick_Click(g, kLockFieldButton);
    EXPECT_EQ(g.countdown, kLockCountdownMs);
}

TEST_F(LockMinigame, OnlyTheResultsTheHostActsOnAreSent) {
    Prompt(6, 3);
    const struct {
        int result, slot;
        bool sent;
        int sentSlot;
    } cases[] = {{0, 12, true, 12}, {2, 12, true, 12}, {3, 12, true, -1}, {4, 12, true, -1},
                 {1, 12, false, 0}, {5, 12, false, 0}, {-1, 12, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        NetSend_ClearCaptured();
        LockPick_SendResult(kHero, c.result, c.slot);
        const std::vector<SentAction> sent = Sent();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        EXPECT_EQ(sent[0].action, c.result);
        EXPECT_EQ(sent[0].slot, c.sentSlot);
        EXPECT_EQ(sent[0].kind, 6);
        EXPECT_EQ(sent[0].object, kChest);
    }
}

}  // namespace
