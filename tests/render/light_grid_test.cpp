// The light-list grid: nodes entering and leaving cells, the gathering window and its order,
// colour and frame lights, and the fatal bounds.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "render/frame_lights.h"
#include "render/light_grid.h"
#include "shell/entry.h"
#include "tests/render/light_fixture.h"
#include "tests/world/bsp_fixture.h"

using namespace vxtest;

namespace {

// The nodes of a cell's list, head first, with the links checked both ways.
std::vector<LightNode*> CellList(int column, int row) {
    std::vector<LightNode*> out;
    std::set<LightNode*> seen;
    LightNode* prev = nullptr;
    for (LightNode* n = LLISTHEADXZ(column, row); n; n = LLISTNEXT(n)) {
        EXPECT_TRUE(seen.insert(n).second) << "cycle";
        if (!seen.count(n) || out.size() > 1000) break;
        EXPECT_EQ(n->prev, prev);
        out.push_back(n);
        prev = n;
    }
    return out;
}

struct Light {
    LightRecord record{};
    LightNode* node = nullptr;
};

// A light of `radius` at p, linked into the grid.
void Place(Light& l, float x, float y, float z, float radius, int32_t value = 0) {
    float p[3] = {x, y, z};
    l.record.radius = radius;
    l.record.colour[0] = l.record.colour[1] = l.record.colour[2] = 255;
    l.node = LLISTNEWNODE(0, p, &l.record, nullptr, value);
    l.record.node = l.node;
}

std::vector<const LightRecord*> Gathered() {
    std::vector<const LightRecord*> out;
    for (int i = 0; i < gActiveLightCount; ++i) out.push_back(gActiveLights[i].light);
    return out;
}

}  // namespace

TEST(LightGrid, CellsOfPointsCutTowardZero) {
    struct Case {
        float x, z;
        int column, row, result;
    };
    const Case cases[] = {
        {-100, 5000, 0, 0, 0}, {8192, 16383, 1, 1, 0},     {2097151, 0, 255, 0, 0},
        {-8192, 0, -1, 0, -1}, {2097152, 100, 256, 0, -1}, {100, -8192.5f, 0, -1, -1},
    };
    for (const Case& c : cases) {
        float p[3] = {c.x, 12345, c.z};
        int column = 99, row = 99;
        EXPECT_EQ(LLISTCELLXZ(p, &column, &row), c.result) << c.x << "," << c.z;
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

TEST(LightGrid, NodesEnterAndLeaveTheirCells) {
    LLISTRESET();
    LightNode a{}, b{}, c{};
    float p[3] = {10000, 0, 20000};
    for (LightNode* n : {&a, &b, &c}) {
        std::copy(p, p + 3, n->position);
        ADDLLIST(n, n->position);
    }
    EXPECT_EQ(CellList(1, 2), (std::vector<LightNode*>{&c, &b, &a}));  // newest first
    REMLLIST(&b, b.position);
    EXPECT_EQ(CellList(1, 2), (std::vector<LightNode*>{&c, &a}));
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);

    // A moving light: out of its cell, then into the new one.
    REMLLIST(&c, c.position);
    c.position[0] = 30000;
    ADDLLIST(&c, c.position);
    EXPECT_EQ(CellList(1, 2), (std::vector<LightNode*>{&a}));
    EXPECT_EQ(CellList(3, 2), (std::vector<LightNode*>{&c}));

    // A node in no list leaves the grid as it was.
    LightNode never{};
    never.position[0] = 10000;
    never.position[2] = 20000;
    REMLLIST(&never, never.position);
    EXPECT_EQ(CellList(1, 2), (std::vector<LightNode*>{&a}));
    REMLLIST(&a, a.position);
    REMLLIST(&c, c.position);
    EXPECT_EQ(LinkedLightNodes(), 0);
}

TEST(LightGrid, RelinkingALinkedNodeWarnsAndLinksItOnce) {
    LLISTRESET();
    gQuitGame = 1;  // ends the warning's wait for Enter
    LightNode a{}, b{};
    a.id = 77;
    float p[3] = {100, 0, 100}, q[3] = {9000, 0, 100};
    ADDLLIST(&b, p);
    ADDLLIST(&a, p);
    ADDLLIST(&a, q);  // still linked in the first cell
    EXPECT_NE(DebugLogText().find("ZORN4: ADDLLIST OBJID:77 NOT REMOVED!"), std::string::npos);
    EXPECT_EQ(CellList(0, 0), (std::vector<LightNode*>{&b}));
    EXPECT_EQ(CellList(1, 0), (std::vector<LightNode*>{&a}));
    ADDLLIST(&a, q);  // again, in its own cell
    EXPECT_EQ(CellList(1, 0), (std::vector<LightNode*>{&a}));
    EXPECT_EQ(LinkedLightNodes(), 2);
}

TEST(LightGrid, OutsideTheGridLinkingIsFatal) {
    LightNode n{};
    float p[3] = {-8192, 0, 100};
    EXPECT_EXIT(ADDLLIST(&n, p), FailedExit, "");
    EXPECT_NE(DebugLogText().find("ZORN4: ADDLLIST BOUND ERROR X:-1 Z:0"), std::string::npos);
    EXPECT_EXIT(REMLLIST(&n, p), FailedExit, "");
    EXPECT_NE(DebugLogText().find("ZORN4: REMLLIST BOUND ERROR X:-1 Z:0"), std::string::npos);
    EXPECT_EXIT(LLISTHEADXZ(0, 256), FailedExit, "");
    EXPECT_NE(DebugLogText().find("ZORN4: LLISTHEADXZ() BOUND ERROR!"), std::string::npos);
    float inside[3] = {0, 0, 0};
    EXPECT_EXIT(ADDLLIST(nullptr, inside), FailedExit, "");
    EXPECT_NE(DebugLogText().find("ZORN4: ADDLLIST NULL GOBJ!"), std::string::npos);
}

TEST(LightGrid, NewNodeOnlyForARecordWithoutOne) {
    LLISTRESET();
    Light l;
    Place(l, 500, 0, 500, 100);
    ASSERT_NE(l.node, nullptr);
    float p[3] = {600, 0, 600};
    EXPECT_EQ(LLISTNEWNODE(0, p, &l.record, nullptr, 0), nullptr);
    EXPECT_EQ(LinkedLightNodes(), 1);
    LLISTFREENODE(l.node);
    LLISTFREENODE(nullptr);
    EXPECT_EQ(LinkedLightNodes(), 0);
}

TEST(LightGrid, ResetDropsEveryListWithoutLeavingStaleLinks) {
    LLISTRESET();
    Light a, b;
    Place(a, 100, 0, 100, 50);
    Place(b, 200, 0, 200, 50);
    LLISTRESET();
    EXPECT_EQ(LinkedLightNodes(), 0);
    EXPECT_EQ(a.node->next, nullptr);
    EXPECT_EQ(b.node->next, nullptr);
    LLISTFREENODE(b.node);  // touches no other node
    EXPECT_EQ(a.node->prev, nullptr);
    LLISTFREENODE(a.node);
}

TEST(LightGrid, GatheringWindowFollowsTheQueryRadius) {
    LLISTRESET();
    // The query point sits at the centre of cell (10, 10); lights one and two cells east,
    // each with a radius that reaches the point.
    const float cx = 10.5f * 8192, cz = 10.5f * 8192;
    Light near, far;
    Place(near, cx + 8192, 0, cz, 20000);
    Place(far, cx + 2 * 8192, 0, cz, 40000);
    float p[3] = {cx, 0, cz};
    GatherLightsAtPoint(p, 0, 0, 0);  // 3 x 3 cells
    EXPECT_EQ(Gathered(), (std::vector<const LightRecord*>{&near.record}));
    GatherLightsAtPoint(p, 8192, 8192, 0);  // 5 x 5 cells
    EXPECT_EQ(Gathered().size(), 2u);
}

TEST(LightGrid, ALightTouchingTheQuerySphereExactlyIsNotTaken) {
    LLISTRESET();
    Light edge, inside;
    Place(edge, 1000, 0, 0, 600);  // d - r = 1000 - 400 = 600 = its radius
    Place(inside, 1000, 0, 0, 600.5f);
    float p[3] = {0, 0, 0};
    GatherLightsAtPoint(p, 400, 400, 0);
    EXPECT_EQ(Gathered(), (std::vector<const LightRecord*>{&inside.record}));
    // Outside the grid nothing is gathered.
    float out[3] = {-8192, 0, 0};
    GatherLightsAtPoint(out, 1.0e6f, 1.0e6f, 0);
    EXPECT_EQ(gActiveLightCount, 0);
}

TEST(LightGrid, GatheringOrderIsRowsThenColumnsThenNewestFirst) {
    LLISTRESET();
    const float c = 20.5f * 8192;
    Light l[5];
    Place(l[0], c + 8192, 0, c - 8192, 1.0e6f);  // column 21, row 19
    Place(l[1], c - 8192, 0, c, 1.0e6f);         // column 19, row 20
    Place(l[2], c, 0, c, 1.0e6f);                // column 20, row 20, older
    Place(l[3], c + 10, 0, c, 1.0e6f);           // column 20, row 20, newer
    Place(l[4], c - 8192, 0, c - 8192, 1.0e6f);  // column 19, row 19
    float p[3] = {c, 0, c};
    GatherLightsAtPoint(p, 1, 1, 0);
    EXPECT_EQ(Gathered(),
              (std::vector<const LightRecord*>{&l[4].record, &l[0].record, &l[1].record, &l[3].record, &l[2].record}));
}

TEST(LightGrid, FrameLightsStopAtSixtyFourAndLeaveTheGridWhenFreed) {
    LLISTRESET();
    ClearTempLights();
    for (int i = 0; i < kMaxFrameLights + 1; ++i) {
        float p[3] = {1000.0f + i, 0, 1000};
        AddTempLight(p, 0x102030, 500, 7, i & 1);
    }
    EXPECT_EQ(gFrameLightCount, kMaxFrameLights);
    EXPECT_EQ(LinkedLightNodes(), kMaxFrameLights);
    EXPECT_EQ(gFrameLights[3].colour[0], 0x10);
    EXPECT_EQ(gFrameLights[3].colour[1], 0x20);
    EXPECT_EQ(gFrameLights[3].colour[2], 0x30);
    EXPECT_EQ(gFrameLights[3].intensity, 7);
    EXPECT_EQ(gFrameLights[3].node, &gFrameLightNodes[3]);
    EXPECT_EQ(gFrameLightNodes[3].value, 1);
    FreeTempLights();
    EXPECT_EQ(gFrameLightCount, 0);
    EXPECT_EQ(LinkedLightNodes(), 0);

    // A frame that added lights and was never freed: the next frame's lights replace them.
    float p[3] = {1000, 0, 1000};
    AddTempLight(p, 0xFFFFFF, 500, 0, 0);
    ClearTempLights();
    AddTempLight(p, 0xFFFFFF, 500, 0, 0);
    EXPECT_EQ(LinkedLightNodes(), 1);
    EXPECT_EQ(DebugLogText().find("NOT REMOVED"), std::string::npos);
    FreeTempLights();
}

TEST(LightGrid, ColourLightsLiveUntilFreedAndTheTwoHundredFiftySeventhIsFatal) {
    LLISTRESET();
    for (int i = 0; i < kMaxColorLights; ++i) {
        float p[3] = {5000.0f * (i % 16), 0, 5000.0f * (i / 16)};
        AddColorLight(p, 0xFF8000, 1000, 16, 0);
    }
    EXPECT_EQ(gColorLightCount, kMaxColorLights);
    EXPECT_EQ(LinkedLightNodes(), kMaxColorLights);
    float p[3] = {0, 0, 0};
    EXPECT_EXIT(AddColorLight(p, 0, 1, 1, 0), FailedExit, "");
    EXPECT_NE(DebugLogText().find("COLORLIGHT MAX EXCEEDED!"), std::string::npos);
    FreeColorLights();
    EXPECT_EQ(gColorLightCount, 0);
    EXPECT_EQ(LinkedLightNodes(), 0);
}

TEST(LightGrid, BrushModelsHideBuildingLights) {
    WriteDemo(DemoFiles(), DemoTwd());
    LLISTRESET();
    BSPMap* map = LoadDemoSpoke();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->numStaticLights, 3);
    const LightRecord* hall = &map->staticLights[0];
    const LightRecord* room = &map->staticLights[1];
    // Beside the doorway in the hall: the room's lamp shows through the open doorway.
    WorldPoint doorway = AtLocal(map, -120, 60, -140);
    EXPECT_TRUE(BSP_LineOfSight(map, doorway.v, room->node->position));
    GatherLightsAtPoint(doorway.v, 100, 100, 0);
    std::vector<const LightRecord*> got = Gathered();
    EXPECT_NE(std::find(got.begin(), got.end(), room), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), hall), got.end());
    // High on the hall's east wall the wall stands between the point and the room's lamp.
    WorldPoint high = AtLocal(map, -120, 160, -40);
    EXPECT_FALSE(BSP_LineOfSight(map, high.v, room->node->position));
    GatherLightsAtPoint(high.v, 100, 100, 0);
    got = Gathered();
    EXPECT_EQ(std::find(got.begin(), got.end(), room), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), hall), got.end());
    UnloadDemoSpoke();
    EXPECT_EQ(LinkedLightNodes(), 0);
}
