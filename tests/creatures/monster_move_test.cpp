// The creature mover's step moves the body through MoveObject: it stays listed in the object
// grid cell and the leaf lists where it stands, and other bodies stop it.
#include <cmath>
#include <set>

#include "creatures/monster_move.h"
#include "creatures/monster_update.h"
#include "tests/objects/motion_fixture.h"

using namespace motiontest;

namespace {

int GridCellOf(const float* p) { return static_cast<int>(p[0] / 8192.0f) * 256 + static_cast<int>(p[2] / 8192.0f); }

bool InLeafList(const BSPMap* map, const GOBJ* o) {
    for (const GOBJ* e = map->leafEntities[o->feetLeaf]; e; e = e->feetNext)
        if (e == o) return true;
    return false;
}

// One step of `forward` units along the body's heading, then the creature update's relink.
void Step(float forward) {
    float turn[3] = {0, 0, 0}, move[3] = {0, 0, forward};
    MoveMonsterStep(0, turn, move);
    SyncMonsterObject(0);
}

}  // namespace

TEST_F(Motion, TheMoverRelinksTheBodyInTheGridAndTheLeaves) {
    GOBJ* body = Creature(0, Rest(-350, 0, -140).v);
    Monster[0].angles[1] = 256;  // east, through the doorway into the room
    SyncMonsterObject(0);
    std::set<int> cells, leaves;
    for (int i = 0; i < 32; ++i) {
        Step(400);
        ASSERT_EQ(body->gridCell, GridCellOf(body->base)) << i;
        ASSERT_EQ(gOListHead[body->gridCell] != nullptr, true);
        ASSERT_EQ(body->feetLeaf, BSP_LeafAtPoint(map, body->base)) << i;
        ASSERT_TRUE(InLeafList(map, body)) << i;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(body->base[k], Monster[0].position[k]);
        cells.insert(body->gridCell);
        leaves.insert(body->feetLeaf);
    }
    EXPECT_GT(body->base[0], At(300, 0, 0).v[0]) << "reached the room";
    EXPECT_GE(cells.size(), 2u) << "crossed a grid cell";
    EXPECT_GE(leaves.size(), 2u);
}

TEST_F(Motion, TheMoverStopsAtACrateAndSlidesAlongIt) {
    const WorldPoint crateAt = Rest(-250, 0, -200);
    GOBJ* crate = Crate(1, 5, crateAt.v);
    GOBJ* body = Creature(0, Rest(-300, 0, -215).v);
    Monster[0].angles[1] = 256 - 64;  // east and a little north, into the crate's west face
    SyncMonsterObject(0);
    const float reach = kCrateHalf + 0.70710677f * kBodyRadius;
    bool stopped = false;
    for (int i = 0; i < 30; ++i) {
        const float before[3] = {body->base[0], body->base[1], body->base[2]};
        Step(100);
        const bool overlapX = std::fabs(body->base[0] - crate->base[0]) < reach - 1.0f;
        const bool overlapZ = std::fabs(body->base[2] - crate->base[2]) < reach - 1.0f;
        ASSERT_FALSE(overlapX && overlapZ) << "inside the crate's box at step " << i;
        if (body->base[0] - before[0] < 10.0f && body->base[0] < crate->base[0]) {
            stopped = true;  // held at the west face, still going north along it
            EXPECT_GT(body->base[2], before[2] + 10.0f) << "slides along the face at step " << i;
        }
    }
    EXPECT_TRUE(stopped) << "the crate's box stopped the eastward motion";
    EXPECT_GT(body->base[2], crate->base[2] + reach - 1.0f) << "slid past the crate's corner";
}
