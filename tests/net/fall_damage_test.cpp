// The fall-damage message's local half: what each flag does to the row.
#include <gtest/gtest.h>

#include "creatures/monster_data.h"
#include "net/combat_messages.h"
#include "net/msg_types.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/support/msg_probe.h"

namespace {

struct FallDamage : vxtest::CombatWorld {};

TEST_F(FallDamage, EachFlagAddsItsPart) {
    struct Case {
        const char* name;
        int flags;
        int timeMs;
        bool hurt;       // hit points lost
        bool sound;      // a hurt sound played at the row
        bool pushed;     // the blow's push from the position
        int32_t stunMs;  // the body timer afterwards (0: no stun)
    } cases[] = {
        {"none: damage of mode -1", 0, 0, true, false, false, 0},
        {"1: damage of mode -3", FALLDAM_HEAVY, 0, true, false, false, 0},
        {"2: a stun", FALLDAM_HEAVY | FALLDAM_STUN, 1500, true, false, false, 1500},
        {"4: the push", FALLDAM_REACT, 0, true, false, true, 0},
        {"8: a hurt sound", FALLDAM_HURT_SOUND, 0, true, true, false, 0},
        {"12: a hit prop's blow", FALLDAM_HURT_SOUND | FALLDAM_REACT, 0, true, true, true, 0},
        {"0x10: no damage", FALLDAM_NO_DAMAGE | FALLDAM_REACT, 0, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        vxtest::MsgProbe sounds(Z4sys_sfx, 28, 3);
        MonsterData& m = Creature(9, 0, 0, 500);
        const float from[3] = {kX - 500.0f, 0.0f, kZ};
        NetMsg_FALLDAM(9, 20, c.flags, c.timeMs, from);
        EXPECT_EQ(m.hitPoints < 500, c.hurt) << c.name;
        EXPECT_EQ(!sounds.seen().empty(), c.sound) << c.name;
        EXPECT_EQ(m.knockBack.force > 0.0f, c.pushed) << c.name;
        if (c.stunMs) {
            EXPECT_GE(m.bodyTimer, c.stunMs) << c.name;
        }
    }
}

}  // namespace
