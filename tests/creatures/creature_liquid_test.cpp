// The liquid test of a creature row, indoors over a building with a water pool and a pool of
// the other liquid, and outdoors over terrain water.
#include <gtest/gtest.h>

#include <cmath>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "shell/spoke.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/terrain_fixture.h"
#include "world/terrain_map.h"

namespace {

constexpr int kRow = 9;
constexpr float kHeight = 512.0f;      // body height: the head point is 384 units above the feet
constexpr float kHalfHeight = 256.0f;  // body object: its top is 512 units above the feet

// The demo building with a pool of the other liquid sunk into the hall floor beside the water.
kit::BspDescription LiquidBuilding() {
    kit::BspDescription d = kit::DemoBuilding();
    d.world.push_back(kit::BspBox{{-550, -64, -400}, {-450, 0, -250}, kit::kBspLiquid2});
    return d;
}

void PlaceRow(const float* feet) {
    MonsterData& m = Monster[kRow];
    for (int i = 0; i < 3; ++i) m.position[i] = feet[i];
    GOBJ_SetPosition(m.obj, feet);
}

class CreatureLiquid : public ::testing::Test {
protected:
    void SetUp() override {
        Monster[kRow] = MonsterData{};
        Monster[kRow].inUse = 1;
        Monster[kRow].height = kHeight;
        Monster[kRow].obj = GOBJ_New();
        Monster[kRow].obj->halfHeight = kHalfHeight;
    }
    void TearDown() override {
        GOBJ_Free(Monster[kRow].obj);
        Monster[kRow] = MonsterData{};
    }
};

class CreatureLiquidIndoors : public CreatureLiquid {
protected:
    void SetUp() override {
        CreatureLiquid::SetUp();
        vxtest::WriteDemo(kit::BuildBsp(LiquidBuilding()), vxtest::DemoTwd());
        map = vxtest::LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        vxtest::UnloadDemoSpoke();
        CreatureLiquid::TearDown();
    }
    BSPMap* map = nullptr;
};

}  // namespace

TEST_F(CreatureLiquidIndoors, FeetAndHeadByTheContentsAroundTheBody) {
    // Points in building units (16 world units each); the surface of both pools is at 0.
    struct Case {
        const char* what;
        float local[3];
        int bits;
        bool objectInLiquid;
        bool surface;  // the surface height is written (it is the pool's top)
    } cases[] = {
        {"dry hall floor", {-350, 1, -100}, 0, false, false},
        {"wading in water", {-320, -10, 170}, LIQF_FEET, false, true},
        {"under water", {-320, -60, 170}, LIQF_FEET | LIQF_HEAD, false, true},
        {"wading in the other liquid", {-500, -20, -320}, LIQF_FEET, true, true},
        {"sunk in the other liquid", {-500, -60, -320}, LIQF_FEET | LIQF_HEAD, true, true},
        {"standing on the other liquid", {-500, 1, -320}, LIQF_FEET, true, true},
        {"standing on water", {-320, 1, 170}, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterData& m = Monster[kRow];
        m.obj->flags |= GOBJF_IN_LIQUID;  // a bit left from the last frame
        m.liquidSurface = -12345.0f;
        PlaceRow(vxtest::AtLocal(map, c.local[0], c.local[1], c.local[2]).v);
        int bits = -1, changed = -1;
        UpdateMonsterLiquidFlags(kRow, &bits, &changed);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(m.liquidFlags & (LIQF_FEET | LIQF_HEAD), c.bits);
        EXPECT_EQ((m.obj->flags & GOBJF_IN_LIQUID) != 0, c.objectInLiquid);
        const float top = vxtest::AtLocal(map, c.local[0], 0, c.local[2]).v[1];
        if (c.surface)
            EXPECT_NEAR(m.liquidSurface, top, 2.0f);
        else
            EXPECT_EQ(m.liquidSurface, -12345.0f);
    }
}

TEST_F(CreatureLiquidIndoors, HeadChangeIsReportedOnceAndFlyingIsMirrored) {
    const float dry[3] = {-350, 1, -100}, deep[3] = {-320, -60, 170};
    struct Step {
        const float* local;
        bool flying;
        int changed;
    } steps[] = {{deep, false, 1}, {deep, true, 0}, {dry, true, 1}, {dry, false, 0}};
    MonsterData& m = Monster[kRow];
    m.liquidFlags = 0x4000;  // a bit the test does not own stays
    for (const Step& s : steps) {
        if (s.flying)
            m.liquidFlags |= LIQF_FLYING;
        else
            m.liquidFlags &= static_cast<uint16_t>(~LIQF_FLYING);
        PlaceRow(vxtest::AtLocal(map, s.local[0], s.local[1], s.local[2]).v);
        int changed = -1;
        UpdateMonsterLiquidFlags(kRow, nullptr, &changed);
        EXPECT_EQ(changed, s.changed);
        EXPECT_EQ((m.liquidFlags & LIQF_FLYING_MIRROR) != 0, s.flying);
        EXPECT_NE(m.liquidFlags & 0x4000, 0);
    }
}

TEST_F(CreatureLiquid, OutdoorsByTheTerrainWater) {
    constexpr float kBlock = 131072.0f;
    kit::TerrainDescription d = vxtest::FlatTerrain();
    d.water = [](int, int) { return 300.0f; };
    d.wet = [](int, int) { return true; };
    for (int z = 10; z < 14; ++z)
        for (int x = 7; x < 11; ++x) d.blocks.push_back(z * 16 + x);
    d.highHeight = 1000.0f;
    const float viewer[3] = {8.5f * kBlock, 0, 11.5f * kBlock};
    gSpokeNumber = 0;
    vxtest::LoadTerrain(d, viewer);
    struct Case {
        float y;
        int bits;
    } cases[] = {{-200, LIQF_FEET | LIQF_HEAD}, {100, LIQF_FEET}, {500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const float feet[3] = {viewer[0], c.y, viewer[2]};
        PlaceRow(feet);
        Monster[kRow].liquidSurface = 0;
        int bits = -1;
        UpdateMonsterLiquidFlags(kRow, &bits, nullptr);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(Monster[kRow].liquidFlags & (LIQF_FEET | LIQF_HEAD), c.bits);
        EXPECT_EQ(Monster[kRow].liquidSurface, c.bits ? 300.0f : 0.0f);
    }
    Terrain_Free();
    gSpokeHasTerrain = 0;
}
