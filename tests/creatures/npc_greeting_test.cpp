// NPCs greeting heroes that come near and letting go of those that walk off.
#include "creatures/npc_greeting.h"
#include "net/msg_types.h"
#include "script/active_npcs.h"
#include "script/npc_dialog_rec.h"
#include "shell/level_services.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/support/msg_probe.h"

namespace {

constexpr int kNpc = 20;

struct Greeting : vxtest::CombatWorld {
    NPCDialogRec rec{};
    // The farewell and the answer reach their handlers at once in single player; the probes
    // note "Probe24(NPC row, PC row)" and "Probe21(NPC row, PC row, resume, reply, first reply)".
    vxtest::MsgProbe bye{Z4sys_npcbye, 12, 2};
    vxtest::MsgProbe reply{Z4sys_reply, 24, 5};

    void SetUp() override {
        CombatWorld::SetUp();
        rec = NPCDialogRec{};
        rec.hostileTo = -1;
        rec.greetRadius = 4096;
        rec.leaveRadius = 6000;
        gActiveNPCCount = 1;
        gActiveNPCs[0] = kNpc;
        for (auto& link : gPCTalkChoice) link = TalkChoiceState{};
    }
    void TearDown() override { gActiveNPCCount = 0; }

    // The NPC at the origin and hero 0 `distance` away.
    MonsterData& Meet(float distance, int number = 1) {
        Creature(0, 0, distance);
        MonsterData& n = Creature(kNpc);
        n.npc = &rec;
        n.npcNumber = static_cast<int16_t>(number);
        return n;
    }
};

TEST_F(Greeting, WhoGreetsAnApproachingHero) {
    struct Case {
        const char* what;
        float distance;
        int hostile, flags, met, ignore, bodyState, number;
        bool greets;
    };
    const Case cases[] = {
        {"a peaceful NPC within its distance", 3000, -1, 0, 0, 0, 0, 1, true},
        {"beyond the greeting distance", 5000, -1, 0, 0, 0, 0, 1, false},
        {"already met", 3000, -1, 0, 1, 0, 0, 1, false},
        {"ignoring the hero", 3000, -1, 0, 0, 1, 0, 1, false},
        {"a hostile NPC", 3000, 0, 0, 0, 0, 0, 1, false},
        {"a hostile NPC that greets anyway", 3000, 0, 0x1, 0, 0, 0, 1, true},
        {"a dormant NPC", 3000, -1, 0, 0, 0, BODY_DORMANT, 1, false},
        {"a dormant NPC of the busy greeters", 3000, -1, 0, 0, 0, BODY_DORMANT, 93, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceCall_Clear();
        rec.localActQ.count = 0;
        MonsterData& n = Meet(c.distance, c.number);
        rec.hostileTo = static_cast<int8_t>(c.hostile);
        rec.bflags = static_cast<uint32_t>(c.flags);
        rec.partner[0] = static_cast<int8_t>(c.met);
        rec.greetBlock[0] = static_cast<int8_t>(c.ignore);
        n.bodyState = static_cast<int16_t>(c.bodyState);
        GreetApproachingPC(0);
        EXPECT_EQ(rec.localActQ.count, c.greets ? 1 : 0) << "the greeting waits in the local queue";
        EXPECT_EQ(rec.partner[0], c.greets || c.met ? 1 : 0);
    }
}

TEST_F(Greeting, SomeNpcsGreetWithoutSeeing) {
    Meet(3000, 15);
    EXPECT_EQ(CanNPCGreetPC(kNpc, 0), 1);
    Monster[0].obj = nullptr;  // nothing to see
    EXPECT_EQ(CanNPCGreetPC(kNpc, 0), 1);
    Monster[kNpc].npcNumber = 16;
    EXPECT_EQ(CanNPCGreetPC(kNpc, 0), 0);
}

TEST_F(Greeting, AListenerWalkingOffIsLetGo) {
    // Within the leave distance nothing happens; beyond it the NPC says goodbye, and a hero
    // talking with it leaves the talk first.
    Meet(5000);
    rec.partner[0] = 1;
    DismissDepartedListeners();
    EXPECT_EQ(Notes("Probe24"), 0);

    Meet(7000);
    DismissDepartedListeners();
    EXPECT_EQ(Notes("Probe24(20, 0)"), 1);
    EXPECT_EQ(Notes("Probe21"), 0);

    ServiceCall_Clear();
    rec.greetBlock[0] = 0;
    gPCTalkChoice[0] = TalkChoiceState{1, kNpc, 3, 40, 7, 0};
    DismissDepartedListeners();
    EXPECT_EQ(Notes("Probe21(20, 0, 40, 2, 7)"), 1) << "the hero leaves the talk with the last reply";
    EXPECT_EQ(gPCTalkChoice[0].active, 0);
    EXPECT_EQ(Notes("Probe24(20, 0)"), 1);

    // Some NPCs keep their listeners at any distance.
    ServiceCall_Clear();
    Monster[kNpc].npcNumber = 52;
    DismissDepartedListeners();
    EXPECT_EQ(Notes("Probe24"), 0);
}

TEST_F(Greeting, AHeroThatLeftTheWorldIsForgotten) {
    MonsterData& n = Meet(1000);
    rec.partner[0] = 1;
    rec.greetBlock[0] = 1;
    rec.pcTimer[0] = 300;
    n.targetRow = 0;
    n.engaged = 1;
    gPCTalkChoice[0].active = 1;
    gPCTalkChoice[0].npc = kNpc;
    Monster[0].inUse = 0;
    DismissDepartedListeners();
    EXPECT_EQ(rec.partner[0], 0);
    EXPECT_EQ(rec.greetBlock[0], 0);
    EXPECT_EQ(rec.pcTimer[0], 0);
    EXPECT_EQ(n.targetRow, -1);
    EXPECT_EQ(n.engaged, 0);
    EXPECT_EQ(gPCTalkChoice[0].active, 0);
    EXPECT_EQ(Notes("Probe24"), 0);
}

}  // namespace
