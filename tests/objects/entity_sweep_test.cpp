// Bodies against bodies: the sweep's pushes and what never blocks, the picks along an aim
// through the entity boxes, the sphere test and the list of creatures near a point.
#include <cmath>

#include "objects/entity_sweep.h"
#include "tests/objects/motion_fixture.h"

using namespace motiontest;

namespace {

void SetCentre(GOBJ* o, const float* c) {
    for (int i = 0; i < 3; ++i) o->centre[i] = c[i];
}

}  // namespace

TEST_F(Motion, SweepIgnoresRidersTheDeadAndUnpickableObjects) {
    const WorldPoint at = Rest(-350, 0, -200);
    struct Case {
        const char* what;
        void (*make)(GOBJ* blocker);
    };
    const Case cases[] = {
        {"a rider", [](GOBJ* b) { Monster[b->tag & 0xFFFF].riddenMount = 3; }},
        {"a dead creature", [](GOBJ* b) { Monster[b->tag & 0xFFFF].lifeState = 3; }},
        {"an unpickable object", [](GOBJ* b) { b->flags |= GOBJF_NOPICK; }},
        {"a row not in use", [](GOBJ* b) { Monster[b->tag & 0xFFFF].inUse = 0; }},
    };
    GOBJ* mover = Creature(0, Rest(-350, 0, -260).v);
    int row = 9;
    for (const Case& c : cases) {
        GOBJ* blocker = Creature(row++, at.v);
        c.make(blocker);
    }
    const float start[3] = {mover->centre[0], mover->centre[1], mover->centre[2]};
    float target[3] = {at.v[0], at.v[1] + kBodyHalfHeight, at.v[2]};
    SetCentre(mover, target);
    EXPECT_EQ(MoveEntityVsEntities(mover, start, 0, SWEEP_FREE), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mover->centre[i], target[i]) << "passed through all four";

    // A live one in the same place blocks.
    GOBJ* live = Creature(row, at.v);
    SetCentre(mover, target);
    EXPECT_EQ(MoveEntityVsEntities(mover, start, 0, SWEEP_FREE), live->tag);
    EXPECT_NE(mover->centre[2], target[2]);
}

TEST_F(Motion, SweepPushedTwiceEndsOnItsStart) {
    // Between two bodies that both overlap the target: pushed out of one into the other.
    const WorldPoint a = Rest(-350, 0, -200);
    const float b[3] = {a.v[0] + 300, a.v[1], a.v[2]};
    GOBJ* first = Creature(9, a.v);
    GOBJ* second = Creature(10, b);
    GOBJ* mover = Creature(0, Rest(-350, 0, -260).v);
    const float start[3] = {mover->centre[0], mover->centre[1], mover->centre[2]};
    const float target[3] = {a.v[0] + 150, a.v[1] + kBodyHalfHeight, a.v[2]};
    SetCentre(mover, target);
    const int32_t tag = MoveEntityVsEntities(mover, start, 0, SWEEP_FREE);
    EXPECT_TRUE(tag == first->tag || tag == second->tag);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mover->centre[i], start[i]);
}

TEST_F(Motion, PicksFindTheNearestEntityAlongTheAim) {
    // Heading 0 aims along +z.
    const int ahead[3] = {0, 0, 0};
    const WorldPoint eye = At(-350, 20, -450);  // below the crate's top
    const WorldPoint nearPoint = Rest(-350, 0, -350), farPoint = Rest(-350, 0, -250);
    struct Case {
        bool creatureNear;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        OLISTCLEAR();
        GOBJ* creature = Creature(9, c.creatureNear ? nearPoint.v : farPoint.v);
        GOBJ* crate = Crate(1, 5, c.creatureNear ? farPoint.v : nearPoint.v);
        GOBJ* nearer = c.creatureNear ? creature : crate;
        float end[3];
        const int32_t tag = PickEntityAlongAim(0, eye.v, ahead, end, 4000.0f, 0);
        EXPECT_EQ(tag, nearer->tag) << c.creatureNear;
        const float face = nearer->centre[2] - 0.70710677f * std::fmax(nearer->radius, 128.0f);
        EXPECT_NEAR(end[2], face - 0.5f, 0.01f) << "just in front of the entry face";
        EXPECT_EQ(gEntityFloorContact, 0);
        OLIST_Unlink(creature);
        OLIST_Unlink(crate);
    }
}

TEST_F(Motion, PickBoxesInsideMissilesAndTops) {
    const WorldPoint at = Rest(-350, 0, -200);
    GOBJ* body = Creature(9, at.v);
    body->radius = 512;
    // A start inside the box: that creature, the end on the start.
    float start[3] = {body->centre[0] + 100, body->centre[1], body->centre[2]};
    float end[3] = {start[0] + 3000, start[1], start[2]};
    EXPECT_EQ(TraceEntitiesOnSegment(0, start, end, 0), body->tag);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(end[i], start[i]);

    // 200 to the side of the centre: inside the plain box (half size 362), outside the
    // missile box (radius 128: half size 90.5).
    struct Case {
        int32_t ignore;
        int32_t expected;
    };
    for (const Case c : {Case{0, body->tag}, Case{OBJTAG_MISSILE, 0}}) {
        float a[3] = {body->centre[0] + 200, body->centre[1], body->centre[2] - 2000};
        float b[3] = {a[0], a[1], a[2] + 4000};
        EXPECT_EQ(TraceEntitiesOnSegment(c.ignore, a, b, 0), c.expected) << c.ignore;
    }
    // From above: through the top plane, which counts as floor contact.
    float above[3] = {body->centre[0], body->centre[1] + 2000, body->centre[2]};
    float below[3] = {above[0], above[1] - 4000, above[2]};
    gEntityFloorContact = 0;
    EXPECT_EQ(TraceEntitiesOnSegment(0, above, below, 0), body->tag);
    EXPECT_EQ(gEntityFloorContact, 1);
    EXPECT_NEAR(below[1], body->centre[1] + kBodyHalfHeight + 0.5f, 0.01f);
    // The ignored tag and a zero-length segment find nothing.
    float again[3] = {above[0], above[1] - 4000, above[2]};
    EXPECT_EQ(TraceEntitiesOnSegment(body->tag, above, again, 0), 0);
    EXPECT_EQ(TraceEntitiesOnSegment(0, above, above, 0), 0);
}

TEST(EntityQueries, SegmentHitsSphere) {
    const float K[3] = {0, 0, 100};
    struct Case {
        float x;    // sideways offset of the segment
        float len;  // its length along +z
        int inside;
        int hit;
    };
    const Case cases[] = {{0, 200, 0, 1}, {29, 200, 0, 1}, {31, 200, 0, 0}, {0, 50, 0, 0}};
    for (const Case& c : cases) {
        const float P0[3] = {c.x, 0, 0};
        float P1[3] = {c.x, 0, c.len};
        EXPECT_EQ(SegmentHitsSphere(P0, P1, 10, K, 20, c.inside), c.hit) << c.x << " " << c.len;
        if (c.hit) {
            EXPECT_LT(P1[2], c.len);
        }
    }
    // Behind the start: only with the inside flag and within reach.
    const float P0[3] = {0, 0, 110};
    float P1[3] = {0, 0, 300};
    EXPECT_EQ(SegmentHitsSphere(P0, P1, 10, K, 20, 1), 1);
    EXPECT_EQ(P1[2], 110.0f);
}

TEST_F(Motion, CreaturesNearAPoint) {
    const WorldPoint at = Rest(-350, 0, -200);
    Creature(9, at.v);
    const float near[3] = {at.v[0] + 500, at.v[1], at.v[2]};
    Creature(10, near);
    const float far[3] = {at.v[0] + 3000, at.v[1], at.v[2]};
    Creature(11, far);
    const float dead[3] = {at.v[0] + 100, at.v[1], at.v[2]};
    Creature(12, dead);
    Monster[12].lifeState = 3;
    const int head = ListCreaturesNearPoint(at.v, 1500.0f);
    std::vector<int> rows;
    for (int r = head; r >= 0; r = Monster[r].radiusLink) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int>{9, 10}));
    // The edge distance is measured from the body's centre.
    EXPECT_FLOAT_EQ(Monster[10].radiusDistance, std::hypot(500.0f, kBodyHalfHeight) - kBodyRadius + 512);
    EXPECT_EQ(ListCreaturesNearPoint(Rest(500, 0, 0).v, 100.0f), -1);
}
