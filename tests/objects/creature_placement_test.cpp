// Creatures placed among other bodies: settling onto a crate, testing the way and the fit,
// body traces through models.
#include "objects/creature_placement.h"
#include "tests/objects/motion_fixture.h"

using namespace motiontest;

// The answer is 0 when the way is clear and the blocker's tag when it is not. Since a call moves
// neither the body nor its row, both targets are tried from the same standing place.
TEST_F(Motion, MoveCreatureObjectOnlyTestsTheWay) {
    const WorldPoint at = Rest(-350, 0, -300);
    GOBJ* body = Creature(0, at.v);
    GOBJ* crate = Crate(1, 5, Rest(-350, 0, -200).v);
    // Copied by value before the first call; pointers into the body would follow any change and
    // hide it.
    const float base[3] = {body->base[0], body->base[1], body->base[2]};
    const float centre[3] = {body->centre[0], body->centre[1], body->centre[2]};
    struct Case {
        float dz;
        int32_t expected;
    };
    // The crate stands at the larger z, so -400 leads away from it and 1600 leads into it.
    for (const Case c : {Case{-400, 0}, Case{1600, crate->tag}}) {
        const float target[3] = {centre[0], centre[1], centre[2] + c.dz};
        EXPECT_EQ(MoveCreatureObject(0, target), c.expected) << c.dz;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(body->base[i], base[i]);
            EXPECT_EQ(body->centre[i], centre[i]);
            EXPECT_EQ(Monster[0].position[i], base[i]);
        }
    }
}

// TestCreaturePlacement works on the row's position, so that position must be back in place
// whether the spot fits or is blocked; it is compared after one call of each kind.
TEST_F(Motion, PlacementOnACrateFitsAndAgainstItDoesNot) {
    const WorldPoint crateAt = Rest(-350, 0, -200);
    GOBJ* crate = Crate(1, 5, crateAt.v);
    Creature(0, Rest(-350, 0, -400).v);
    const float kept[3] = {Monster[0].position[0], Monster[0].position[1], Monster[0].position[2]};
    // From above down onto the crate's top: it stands there.
    const float above[3] = {crateAt.v[0], crateAt.v[1] + 2 * kCrateHalf + 600, crateAt.v[2]};
    // The crate's position lies at its bottom, so its top is 2 * kCrateHalf higher; the extra 2
    // keeps the end point just clear of it.
    const float top[3] = {crateAt.v[0], crateAt.v[1] + 2 * kCrateHalf + 2, crateAt.v[2]};
    EXPECT_EQ(TestCreaturePlacement(0, above, top), 0);
    // From beside it, through it at floor level: the crate blocks.
    const float beside[3] = {crateAt.v[0], crateAt.v[1], crateAt.v[2] - 600};
    // The end point is the crate's own position, so the body would finish inside it.
    EXPECT_EQ(TestCreaturePlacement(0, beside, crateAt.v), crate->tag);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Monster[0].position[i], kept[i]) << "the row is restored";
}

TEST_F(Motion, SettlingLiftsOntoWhatTheBodyOverlaps) {
    const WorldPoint crateAt = Rest(-350, 0, -200);
    Crate(1, 5, crateAt.v);
    struct Case {
        int row, spoke;
        float x;  // local x: on the crate or beside it
        bool onCrate;
    };
    // Two rows on two spokes, each once at the crate's local x of -350 and once 150 to the side.
    const Case cases[] = {{9, 4, -350, true}, {9, 4, -200, false}, {0, 2, -350, true}, {0, 2, -200, false}};
    for (const Case& c : cases) {
        gSpokeNumber = c.spoke;
        GOBJ* body = Creature(c.row, Rest(c.x, 0, -200).v);
        const float y0 = Monster[c.row].position[1];
        SettleCreatureHeight(c.row, 2048, 2048);
        if (c.onCrate)
            EXPECT_NEAR(Monster[c.row].position[1], crateAt.v[1] + 2 * kCrateHalf + 1, 2.0f) << c.row << " " << c.spoke;
        else
            EXPECT_EQ(Monster[c.row].position[1], y0) << "nothing to stand on: the height is kept";
        // Rows come up again in later cases, so this body leaves the object list before the next
        // one is placed.
        OLIST_Unlink(body);
    }
}

TEST_F(Motion, BodyTracesThroughModels) {
    const WorldPoint crateAt = Rest(-350, 0, -200);
    GOBJ* crate = Crate(1, 5, crateAt.v);
    GOBJ* body = Creature(0, Rest(-350, 0, -400).v);
    // Beside the crate: no hit, the end stays.
    const float start[3] = {body->centre[0], body->centre[1] + 1000, body->centre[2]};
    // Not const, because the trace writes the height it reached back into the end point when it
    // hits something.
    float end[3] = {body->centre[0], body->centre[1] - 1000, body->centre[2]};
    EXPECT_EQ(TraceCreatureSegment(body, start, end), 0);
    EXPECT_EQ(end[1], body->centre[1] - 1000);
    // Straight down over the crate: its top, 1 above.
    const float over[3] = {crateAt.v[0], crateAt.v[1] + 2000, crateAt.v[2]};
    // The end lies 5 to the side of the start, so the line meets the crate's top at less than +5.
    // A trace that stored the whole hit point would change x here, not just the height.
    float down[3] = {crateAt.v[0] + 5, crateAt.v[1] - 100, crateAt.v[2]};
    const float centre[3] = {body->centre[0], body->centre[1], body->centre[2]};
    EXPECT_EQ(TraceCreatureSegment(body, over, down), crate->tag);
    EXPECT_NEAR(down[1], crateAt.v[1] + 2 * kCrateHalf + 1, 0.01f);
    EXPECT_EQ(down[0], crateAt.v[0] + 5) << "x and z of the end stay";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(body->centre[i], centre[i]);
}
