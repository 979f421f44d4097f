// A creature's death hands what it carried to the loot rules: a monster's corpse bags its
// items, a temporary companion leaves them where they are. (The rules themselves, bag or
// ground, are tested with the world items.)
#include "creatures/damage.h"
#include "tests/creatures/arena_fixture.h"

using combattest::Arena;

namespace {

struct DeathLoot : Arena {};

constexpr int kSword = 29;

}  // namespace

TEST_F(DeathLoot, AMonsterCorpseBagsWhatItCarriedButACompanionGivesNothing) {
    struct Case {
        const char* name;
        int row;
        uint32_t flags;
        int wantBagged, wantCarried;
    };
    const Case cases[] = {
        {"a monster", 9, 0, 3, 0},
        {"a temporary companion", 10, MONF_COMPANION, 0, 3},
    };
    for (const Case& c : cases) {
        MonsterData& v = Body(c.row, 0, 2000.0f * static_cast<float>(c.row));
        Record(c.row, 0, 3);
        v.flags = c.flags;
        for (int i = 0; i < 3; ++i) {
            v.items[i].itemId = kSword;
            v.items[i].count = 1;
        }
        DamageMonster(c.row, 500, -1, nullptr, -1, 0, 0);
        ASSERT_EQ(v.lifeState, LIFE_DEAD) << c.name;
        EXPECT_EQ(v.lootLeft, c.wantBagged) << c.name;
        for (int i = 0; i < c.wantBagged; ++i) EXPECT_EQ(v.loot[i], kSword) << c.name;
        int carried = 0;
        for (int i = 0; i < 3; ++i) carried += v.items[i].itemId == kSword;
        EXPECT_EQ(carried, c.wantCarried) << c.name;
    }
}
