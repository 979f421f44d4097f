// The revive key: in single player the request is decided at once and its answer clears the
// hero's busy word; a joiner sends it to the host.
#include "net/revive_request.h"

#include <gtest/gtest.h>

#include "characters/spoke_character_services.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net_roles.h"
#include "shell/bindings.h"
#include "shell/control_pc.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/support/queued_events.h"

namespace {

constexpr int kCrystal = 122;  // a revival item
constexpr int kCrystalSlot = 7;

// A combat world in single player with hero 0 under control and free, so that the revive command
// acts on the record the tests prepare.
struct ReviveKey : vxtest::CombatWorld {
    void SetUp() override {
        vxtest::CombatWorld::SetUp();
        nettest::SinglePlayer();
        gControlPC = 0;
        gPCBusy[0] = 0;
    }
    // Sums the six attributes, so a lost point is noticed whichever attribute paid it.
    static int Attributes() {
        int sum = 0;
        for (int i = 0; i < 6; ++i) sum += gPCData[0].attributes[i][0];
        return sum;
    }
};

}  // namespace

TEST_F(ReviveKey, ADownedHeroStandsUpAfterTheKeyWithItsItemOrAtTheCostOfAPoint) {
    struct Case {
        const char* what;
        int16_t life;
        bool crystal;
        int16_t lifeAfter;
        int pointsLost;
        int spell;  // the revival visual, 0 none
    } cases[] = {
        {"downed, carrying a crystal", LIFE_DOWNED, true, LIFE_ACTIVE, 0, 63},
        {"dead, carrying a crystal", LIFE_DEAD, true, LIFE_ACTIVE, 0, 63},
        {"downed, no revival item", LIFE_DOWNED, false, LIFE_ACTIVE, 1, 61},
        {"standing", LIFE_ACTIVE, true, LIFE_ACTIVE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A blank record for each case, so that no crystal or lost point carries over from the one
        // before.
        gPCData[0] = PCRecord{};
        MonsterData& m = Creature(0);
        // The life state is held by both the creature and the party record, so the two are set
        // together.
        m.lifeState = gPCData[0].lifeState = c.life;
        // Starting from 0 makes the revival visible as a jump to the maximum; the standing hero
        // must stay at 0, which shows that the key left it alone.
        m.hitPoints = 0;
        if (c.crystal) {
            gPCData[0].inventory[kCrystalSlot].itemId = kCrystal;
            gPCData[0].inventory[kCrystalSlot].count = 1;
        }
        const int before = Attributes();
        // Emptied before the key, so that the event count below belongs to this case alone.
        ZEMEvent_ClearQueue();
        ConLex_Process("pc_revive");
        EXPECT_EQ(m.lifeState, c.lifeAfter);
        EXPECT_EQ(m.hitPoints, c.life == LIFE_ACTIVE ? 0 : m.maxHitPoints);
        EXPECT_EQ(before - Attributes(), c.pointsLost);
        if (c.spell) {
            EXPECT_EQ(vxtest::QueuedLaunches(0, c.spell), 1);
        }
        EXPECT_EQ(gZEMEventCount > 0, c.spell != 0);
        EXPECT_EQ(gPCBusy[0], 0) << "answered";
        EXPECT_TRUE(NetSend_Captured().empty());
    }
}

TEST_F(ReviveKey, OutsideTheWorldTheKeyDoesNothingAndAJoinerAsksTheHost) {
    MonsterData& m = Creature(0);
    m.lifeState = gPCData[0].lifeState = LIFE_DOWNED;
    // In town the command must stop before it marks the hero busy, or no answer would ever free
    // it.
    gNetState.location = PLOC_TOWN;
    ConLex_Process("pc_revive");
    EXPECT_EQ(m.lifeState, LIFE_DOWNED);
    EXPECT_EQ(gPCBusy[0], 0);

    nettest::Joiner();
    ConLex_Process("pc_revive");
    EXPECT_EQ(m.lifeState, LIFE_DOWNED) << "the host decides";
    EXPECT_EQ(gPCBusy[0], 1) << "busy until the answer";
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    // The joiner's own state stays as it was; all that leaves this machine is one request
    // addressed to the host.
    EXPECT_EQ(NetSend_Captured()[0].dest, nettest::kHostId);
    EXPECT_EQ(NetSend_Captured()[0].type, Z4sys_revivepc);
    EXPECT_EQ(NetSend_Captured()[0].bytes.size(), static_cast<size_t>(kMsgRevivePCSize));
}
