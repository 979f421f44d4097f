// The terrain map: its files, the window that follows the viewer, the queries and the quad
// texture cache with the light patches, over fixtures written by the data kit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "render/screen.h"
#include "render/view.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/world/terrain_fixture.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/terrain_map.h"
#include "world/terrain_services.h"

namespace {

constexpr float kBlock = 131072.0f;

std::string DebugLogText() {
    std::ifstream in("debug.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
bool FailedExit(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

// Ground rising 2 units a cell along x and 3 along z: every triangle is the same plane.
float Slope(int gx, int gz) { return 2.0f * static_cast<float>(gx) + 3.0f * static_cast<float>(gz); }

// The 16 blocks of the window at origin (wx, wz).
std::vector<int> WindowBlocks(int wx, int wz) {
    std::vector<int> b;
    for (int z = wz; z < wz + 4; ++z)
        for (int x = wx; x < wx + 4; ++x) b.push_back(z * 16 + x);
    return b;
}

kit::TerrainDescription SlopeTerrain() {
    kit::TerrainDescription d;
    d.height = Slope;
    d.light = [](int gx, int gz) { return static_cast<uint8_t>((gx * 7 + gz * 3) & 255); };
    d.water = [](int gx, int gz) { return 100.0f + static_cast<float>(gx % 4) * 10.0f + static_cast<float>(gz % 4); };
    d.wet = [](int gx, int gz) { return (gx / 2) % 8 == 0 && (gz / 2) % 8 == 0; };
    d.texture = [](int gx, int) { return static_cast<uint16_t>((gx / 2) % 3); };
    d.textures = {kit::TerrainTexture(10, 200, 10, 1), kit::TerrainTexture(200, 10, 10, 2),
                  kit::TerrainTexture(10, 10, 200, 3)};
    d.blocks = WindowBlocks(7, 10);
    d.highHeight = 20000.0f;
    return d;
}

// The viewer in block (8, 11): the window's origin becomes (7, 10).
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};

class Terrain : public ::testing::Test {
protected:
    void SetUp() override { gSpokeNumber = 0; }
    void TearDown() override {
        Terrain_Free();
        gSpokeHasTerrain = 0;
    }
};

// Overwrites `bytes` at `offset` of a written file.
void Patch(const char* path, long offset, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path, "rb+");
    ASSERT_NE(f, nullptr) << path;
    std::fseek(f, offset, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
std::vector<uint8_t> I32(int32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

TEST_F(Terrain, NodeNumberingAndFileRoundTrip) {
    EXPECT_EQ(TerrQuad_NodeCount(128), 5461);
    const kit::TerrainDescription d = SlopeTerrain();
    vxtest::LoadTerrain(d, kViewer);
    ASSERT_NE(g_TerrMap, nullptr);
    EXPECT_EQ(g_TerrMap->width, 2048);
    EXPECT_EQ(g_TerrMap->blockWidth, 128);
    // Level by level from size 2, z outer, x inner.
    EXPECT_EQ(TerrQuad_NodeIndex(1, 1), 0);
    EXPECT_EQ(TerrQuad_NodeIndex(3, 1), 1);
    EXPECT_EQ(TerrQuad_NodeIndex(1, 3), 64);
    EXPECT_EQ(TerrQuad_NodeIndex(2, 2), 4096);
    EXPECT_EQ(TerrQuad_NodeIndex(64, 64), 5460);
    EXPECT_EQ(TerrQuad_NodeIndex(2, 1), -1);
    EXPECT_EQ(gTerrWindowX, 7);
    EXPECT_EQ(gTerrWindowZ, 10);
    EXPECT_EQ(gTerrBlocksLoaded, 16);
    EXPECT_FLOAT_EQ(gTerrHighHeight, 20000.0f);

    // Vertices and node records come back as written, in every slot.
    for (int ox = 0; ox < 4; ++ox)
        for (int oz = 0; oz < 4; ++oz) {
            const int block = (10 + oz) * 16 + 7 + ox;
            EXPECT_EQ(gTerrWindow[ox][oz], block);
            const TerrSlot& s = gTerrSlots[ox][oz];
            const int gx0 = (7 + ox) * 128, gz0 = (10 + oz) * 128;
            for (int z : {0, 5, 128})
                for (int x : {0, 77, 128}) {
                    const TerrainVertex& v = s.verts[z * 129 + x];
                    EXPECT_FLOAT_EQ(v.height, Slope(gx0 + x, gz0 + z));
                    EXPECT_EQ(v.light, static_cast<uint8_t>(((gx0 + x) * 7 + (gz0 + z) * 3) & 255));
                    EXPECT_EQ(v.dynLight, 0);
                }
            const std::vector<kit::TerrainNodeRecord> records = kit::BuildTerrainNodes(d, block);
            for (int i : {0, 1, 4095, 4096, 5460}) {
                EXPECT_FLOAT_EQ(s.nodes[i].maxHeight, records[i].maxHeight);
                EXPECT_EQ(s.nodes[i].texWord, records[i].texWord);
                EXPECT_EQ(s.nodes[i].flags, records[i].flags);
                for (const TerrPlane& p : s.nodes[i].planes) EXPECT_GT(p.n[1], 0.0f);
            }
        }
    // Parent centres and the master nodes in the node grid.
    const TerrQuadNode* n = TerrQuad_GridNode(3, 5);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->parentX, 2);
    EXPECT_EQ(n->parentZ, 6);
    EXPECT_EQ(TerrQuad_GridNode(64, 64)->parentX, 128);
    ASSERT_NE(TerrQuad_GridNode(384, 128), nullptr);
    EXPECT_FLOAT_EQ(TerrQuad_GridNode(384, 128)->maxHeight, 131072.0f);
    EXPECT_FLOAT_EQ(TerrQuad_GridNode(256, 256)->lodError, 262144.0f);
    EXPECT_EQ(TerrQuad_GridNode(256, 256)->weight, 255);
}

struct DamagedCase {
    const char* name;
    std::function<void()> damage;
    const char* message;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class TerrainDamaged : public Terrain, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(TerrainDamaged, EndsWithTheFatalText) {
    std::string error;
    ASSERT_TRUE(kit::WriteTerrainFiles(".", 0, SlopeTerrain(), &error)) << error;
    ASSERT_TRUE(kit::WriteSkyTextures(".", &error)) << error;
    GetParam().damage();
    static CardView view;
    EXPECT_EXIT(TERRQUAD_INITTERRAIN(&view, kViewer), FailedExit, "");
    EXPECT_NE(DebugLogText().find(std::string("KORVEX ERROR: ") + GetParam().message), std::string::npos)
        << DebugLogText();
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerrainDamaged,
    ::testing::Values(
        DamagedCase{"MissingGrid", [] { std::remove("Spoke0/TERRDATA.GRD"); },
                    "TerrQuad_ReadGridHead:: Open Error On Spoke0/TERRDATA.GRD"},
        DamagedCase{"MissingObjects", [] { std::remove("Spoke0/TERRDATA.OBJ"); },
                    "TerrQuad_OpenTerrQuadTreeFile:: Open Error On Spoke0/TERRDATA.OBJ"},
        DamagedCase{"QuadCountNot5461", [] { Patch("Spoke0/TERRDATA.QAD", 16, I32(5460)); },
                    "TerrQuad_ReadQuadHead:: Open Error On Spoke0/TERRDATA.QAD"},
        DamagedCase{"GridBlocksBeyondTheFile", [] { Patch("Spoke0/TERRDATA.GRD", 0, I32(1 << 30)); },
                    "TerrQuad_ReadGridBlock:: Read Error On Spoke0/TERRDATA.GRD"},
        DamagedCase{"QuadBlocksBeyondTheFile", [] { Patch("Spoke0/TERRDATA.QAD", 0, I32(1 << 30)); },
                    "TerrQuad_ReadQuadBlock:: Read Error On Spoke0/TERRDATA.QAD"},
        DamagedCase{"QuadTextureIdOutOfTable",
                    [] { Patch("Spoke0/TERRDATA.QAD", 20 + (10 * 16 + 7) * 5461 * 20 + 12, I32(2560)); },
                    "TerrQuad_OpenQuadTextures:: Open Error On Spoke0/TERRDATA.TEX"},
        DamagedCase{"QuadTextureWithoutImages", [] { Patch("Spoke0/TERRDATA.TEX", 10244 + 4 * 1, I32(1 << 30)); },
                    "TerrQuad_OpenQuadTextures:: Open Error On Spoke0/TERRDATA.TEX"},
        DamagedCase{"ShortTextureHead", [] { std::filesystem::resize_file("Spoke0/TERRDATA.TEX", 20000); },
                    "TerrQuad_OpenQuadTextures:: Open Error On Spoke0/TERRDATA.TEX"},
        DamagedCase{"ObjectCountBeyondTheFile", [] { Patch("Spoke0/TERRDATA.OBJ", 1024 + 4 * 5, I32(3)); },
                    "TerrQuad_OpenTerrQuadTreeFile:: Open Error On Spoke0/TERRDATA.OBJ"},
        DamagedCase{"NegativeObjectCount", [] { Patch("Spoke0/TERRDATA.OBJ", 1024, I32(-1)); },
                    "TerrQuad_OpenTerrQuadTreeFile:: Open Error On Spoke0/TERRDATA.OBJ"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(Terrain, WindowFollowsTheViewer) {
    kit::TerrainDescription d = vxtest::FlatTerrain();
    vxtest::LoadTerrain(d, kViewer);
    EXPECT_EQ(gTerrBlocksLoaded, 16);
    EXPECT_FLOAT_EQ(gTerrOrigin[0], 7 * kBlock);
    EXPECT_FLOAT_EQ(gTerrOrigin[2], 10 * kBlock);
    TerrainVertex* keep = gTerrSlots[2][1].verts;  // block (9, 11)

    // From offset 1 to offset 2: the window stays.
    float p[3] = {9.5f * kBlock, 0, 11.5f * kBlock};
    TerrQuad_UpdateWindow(p);
    EXPECT_EQ(gTerrWindowX, 7);
    EXPECT_EQ(gTerrBlocksLoaded, 16);
    // Into offset 3: one block further, exactly the four new blocks are read and the kept
    // blocks change slot without being read again.
    p[0] = 10.5f * kBlock;
    TerrQuad_UpdateWindow(p);
    EXPECT_EQ(gTerrWindowX, 8);
    EXPECT_EQ(gTerrWindowZ, 10);
    EXPECT_EQ(gTerrBlocksLoaded, 20);
    EXPECT_EQ(gTerrSlots[1][1].verts, keep);
    EXPECT_EQ(gTerrWindow[3][3], 13 * 16 + 11);
    // Back into offset 0: one block back.
    p[0] = 8.2f * kBlock;
    TerrQuad_UpdateWindow(p);
    EXPECT_EQ(gTerrWindowX, 7);
    EXPECT_EQ(gTerrBlocksLoaded, 24);
    // A jump reloads the whole window; the world's edges hold the origin at 0 and 12.
    const struct {
        float x, z;
        int wx, wz;
    } jumps[] = {{0.5f, 0.5f, 0, 0}, {15.5f, 15.9f, 12, 12}, {-3.0f, 15.0f, 0, 12}};
    for (const auto& j : jumps) {
        const int before = gTerrBlocksLoaded;
        float q[3] = {j.x * kBlock, 0, j.z * kBlock};
        TerrQuad_UpdateWindow(q);
        EXPECT_EQ(gTerrWindowX, j.wx) << j.x;
        EXPECT_EQ(gTerrWindowZ, j.wz) << j.z;
        EXPECT_EQ(gTerrBlocksLoaded - before, 16) << j.x;
    }
    // An origin outside the world is refused.
    TerrQuad_CheckMapBlocking(13, 0);
    EXPECT_EQ(gTerrWindowX, 0);
    EXPECT_EQ(gTerrWindowZ, 12);
}

// The host fits its window to the players the test places in the player table.
class HostTerrain : public Terrain {
protected:
    GOBJ bodies[2]{};
    void SetUp() override {
        Terrain::SetUp();
        gNetState.running = gNetState.isHost = 1;
        for (int slot = 0; slot < 2; ++slot) {
            gNetPlayerTable.playerId[slot] = slot + 1;
            Monster[slot].obj = &bodies[slot];
            Monster[slot].inUse = 1;
        }
    }
    void TearDown() override {
        for (int slot = 0; slot < 2; ++slot) {
            gNetPlayerTable.playerId[slot] = 0;
            Monster[slot].obj = nullptr;
            Monster[slot].inUse = 0;
        }
        gNetState.running = gNetState.isHost = 0;
        Terrain::TearDown();
    }
    void Place(int slot, float bx, float bz) {
        bodies[slot].base[0] = bx * kBlock;
        bodies[slot].base[2] = bz * kBlock;
    }
};

TEST_F(HostTerrain, WindowIsFittedToThePlayers) {
    const struct {
        float px, pz;  // the second player, in blocks (the first stands in block (5, 5))
        int wx, wz;    // origin after fitting (5, 5) from (4, 4)
    } cases[] = {
        {6.5f, 5.5f, 4, 4},  // adjacent in x: lower block - 1
        {4.5f, 5.5f, 3, 4},  // adjacent on the other side
        {4.5f, 6.5f, 3, 4},  // z spans 5..6: lower block - 1 is 4
        {7.5f, 5.5f, 9, 4},  // two blocks apart: no fit in x
        {5.5f, 5.5f, 9, 4},  // same block
    };
    for (const auto& c : cases) {
        Place(0, 5.5f, 5.5f);
        Place(1, c.px, c.pz);
        int wx = 9, wz = 4;
        TerrQuad_FitWindowToPlayers(5, 5, &wx, &wz);
        EXPECT_EQ(wx, c.wx) << c.px << "," << c.pz;
        EXPECT_EQ(wz, c.wz) << c.px << "," << c.pz;
    }
    // Next to the world's edge the origin stays at 0.
    Place(0, 0.5f, 0.5f);
    Place(1, 1.5f, 0.5f);
    int wx = 5, wz = 5;
    TerrQuad_FitWindowToPlayers(1, 0, &wx, &wz);
    EXPECT_EQ(wx, 0);
    EXPECT_EQ(wz, 5);
    // A player who left the world (slot freed) does not count.
    gNetPlayerTable.playerId[1] = 0;
    Place(1, 9.5f, 9.5f);
    EXPECT_EQ(TerrQuad_PlayersInWindow(0, 0), 1);
    gNetPlayerTable.playerId[1] = 2;
    EXPECT_EQ(TerrQuad_PlayersInWindow(0, 0), 0);
}

TEST_F(HostTerrain, WindowStaysWhereAPlayerWouldBeLeftOut) {
    Place(0, 8.5f, 11.5f);
    Place(1, 8.2f, 11.5f);
    vxtest::LoadTerrain(vxtest::FlatTerrain(), kViewer);
    ASSERT_EQ(gTerrWindowX, 7);
    gTerrForceWindow = 1;  // no transfer messages in this test
    // The viewer walks to block 10; the other player in block 8 would fall outside the
    // window at 8 (it begins three quarters into block 8): the window stays and reads nothing.
    const int loaded = gTerrBlocksLoaded;
    float p[3] = {10.5f * kBlock, 0, 11.5f * kBlock};
    Place(0, 10.5f, 11.5f);
    TerrQuad_UpdateWindow(p);
    EXPECT_EQ(gTerrWindowX, 7);
    EXPECT_EQ(gTerrBlocksLoaded, loaded);
    // The other player follows into block 9: the blocks 9 and 10 are fitted and the window moves.
    Place(1, 9.5f, 11.5f);
    TerrQuad_UpdateWindow(p);
    EXPECT_EQ(gTerrWindowX, 8);
    EXPECT_EQ(gTerrBlocksLoaded, loaded + 4);
    gTerrForceWindow = 0;
}

TEST_F(Terrain, BlockWindowBounds) {
    int x0, z0, x1, z1;
    TerrQuad_GetBlockWindowBounds(0, 12, &x0, &z0, &x1, &z1);
    EXPECT_EQ(x0, 256);
    EXPECT_EQ(x1, 425984);
    EXPECT_EQ(z0, 12 * 131072 + 98304);
    EXPECT_EQ(z1, 2096896);
    TerrQuad_GetBlockWindowBounds(7, 10, &x0, &z0, &x1, &z1);
    EXPECT_EQ(x0, 7 * 131072 + 98304);
    EXPECT_EQ(x1, 7 * 131072 + 425984);
}

TEST_F(Terrain, HeightsCellsAndTriangles) {
    vxtest::LoadTerrain(SlopeTerrain(), kViewer);
    // On one plane every point answers the plane's height, also on cell and block edges.
    const float points[][2] = {{8.5f * kBlock, 11.5f * kBlock},
                               {8 * kBlock, 11 * kBlock},
                               {8 * kBlock + 1024, 11 * kBlock + 2047.5f},
                               {7 * kBlock + 3.25f, 13.99f * kBlock}};
    for (const auto& pt : points) {
        float p[3] = {pt[0], 1.0e6f, pt[1]};
        EXPECT_EQ(TerrainHeightAt(p, 0), 0);  // above the ground: left alone
        EXPECT_FLOAT_EQ(p[1], 1.0e6f);
        EXPECT_EQ(TerrainHeightAt(p, 1), 1);  // dropped onto it
        EXPECT_NEAR(p[1], 2 * pt[0] / 1024 + 3 * pt[1] / 1024, 0.05f) << pt[0] << "," << pt[1];
        p[1] = -1.0e6f;
        EXPECT_EQ(TerrainHeightAt(p, 0), 1);  // below: lifted
    }
    // Outside the window: no cell, no height.
    float out[3] = {6.9f * kBlock, 5, 11 * kBlock};
    int cx = -7, cz = -7;
    EXPECT_EQ(TerrainCellAt(out, &cx, &cz), nullptr);
    EXPECT_EQ(cx, -7);
    EXPECT_EQ(TerrainHeightAt(out, 1), 0);
    EXPECT_FLOAT_EQ(out[1], 5.0f);

    // The triangle table: cell parity and the strict diagonal comparisons.
    const struct {
        int cx, cz;
        float fx, fz;
        int l;
    } tri[] = {{0, 0, 600, 400, 1}, {0, 0, 500, 500, 0}, {1, 0, 600, 500, 3}, {1, 0, 500, 524, 2},
               {1, 1, 600, 400, 5}, {1, 1, 400, 400, 4}, {0, 1, 600, 500, 7}, {0, 1, 512, 512, 6}};
    for (const auto& t : tri) EXPECT_EQ(TerrQuad_CellTriangle(t.cx, t.cz, t.fx, t.fz), t.l) << t.cx << t.cz;
    float at[3] = {7 * kBlock + 1024 + 600, 0, 10 * kBlock + 500};
    const TerrPlane* plane = TerrainCellAt(at, &cx, &cz);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(cx, 1);
    EXPECT_EQ(cz, 1);
    EXPECT_EQ(plane, &TerrQuad_GridNode(1, 1)->planes[3]);
}

TEST_F(Terrain, DiagonalTakesTheEvenTriangle) {
    // A single raised vertex at a node's centre: the two halves of a quadrant differ.
    kit::TerrainDescription d = vxtest::FlatTerrain();
    d.height = [](int gx, int gz) { return gx == 7 * 128 + 1 && gz == 10 * 128 + 1 ? 1024.0f : 0.0f; };
    d.blocks = {10 * 16 + 7};
    vxtest::LoadTerrain(d, kViewer);
    // Quadrant 0 of node (1, 1): triangle 0 holds the corner (0, 1), triangle 1 the corner (1, 0).
    float p[3] = {7 * kBlock + 512, -1, 10 * kBlock + 512};  // on the diagonal
    ASSERT_EQ(TerrainHeightAt(p, 1), 1);
    EXPECT_NEAR(p[1], 512.0f, 0.01f);
    const TerrPlane* onDiagonal = TerrainCellAt(p, nullptr, nullptr);
    EXPECT_EQ(onDiagonal, &TerrQuad_GridNode(1, 1)->planes[0]);
    float q[3] = {7 * kBlock + 900, -1, 10 * kBlock + 100};  // below the diagonal: triangle 1
    ASSERT_EQ(TerrainHeightAt(q, 1), 1);
    EXPECT_NEAR(q[1], 100.0f, 0.01f);
    float r[3] = {7 * kBlock + 100, -1, 10 * kBlock + 900};  // above it: triangle 0
    ASSERT_EQ(TerrainHeightAt(r, 1), 1);
    EXPECT_NEAR(r[1], 100.0f, 0.01f);
}

TEST_F(Terrain, LightIsSmoothedAndClampedToTheWindow) {
    vxtest::LoadTerrain(SlopeTerrain(), kViewer);
    auto L = [](int X, int Z) { return static_cast<int>(TerrQuad_WindowVertex(X, Z)->light); };
    float p[3] = {7 * kBlock + 10 * 1024 + 5, 0, 10 * kBlock + 20 * 1024 + 5};
    int sum = 8 * L(10, 20);
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dz) sum += L(10 + dx, 20 + dz);
    TerrQuad_WindowVertex(10, 20)->dynLight = 77;
    uint8_t dyn = 0;
    EXPECT_EQ(TerrainColourAt(p, &dyn), sum / 16);
    EXPECT_EQ(dyn, 77);
    // Far outside: the nearest edge cell, neighbours outside counting as the centre.
    float far[3] = {-5.0e6f, 0, -5.0e6f};
    const int corner = (8 * L(0, 0) + 3 * L(0, 0) + L(1, 0) + L(0, 1) + L(1, 1) + 2 * L(0, 0)) / 16;
    EXPECT_EQ(TerrainColourAt(far, nullptr), corner);
}

TEST_F(Terrain, WaterHeightOnlyInWetCells) {
    gSpokeHasTerrain = 1;
    vxtest::LoadTerrain(SlopeTerrain(), kViewer);
    // Node (1, 1) of the first block is wet (world vertex 897, 1281): bilinear over its corners.
    auto W = [](int X, int Z) { return TerrQuad_WindowVertex(X, Z)->water; };
    float p[3] = {7 * kBlock + 512, 0, 10 * kBlock + 1536};
    float h = -1;
    ASSERT_EQ(TerrainWaterHeight(p, &h), 1);
    const float u = 512.0f / 2048, v = 1536.0f / 2048;
    EXPECT_NEAR(h, W(2, 2) * u * v + W(0, 2) * (1 - u) * v + W(2, 0) * u * (1 - v) + W(0, 0) * (1 - u) * (1 - v), 1e-3);
    EXPECT_EQ(WaterHeightAt(p, &h), 1);
    // A dry cell and a point outside the window write 0.
    float dry[3] = {7 * kBlock + 5 * 1024, 0, 10 * kBlock + 5 * 1024};
    h = -1;
    EXPECT_EQ(TerrainWaterHeight(dry, &h), 0);
    EXPECT_EQ(h, 0.0f);
    float out[3] = {1.0f, 0, 1.0f};
    h = -1;
    EXPECT_EQ(TerrainWaterHeight(out, &h), 0);
    EXPECT_EQ(h, 0.0f);
    gSpokeHasTerrain = 0;
    EXPECT_EQ(TerrainWaterHeight(p, &h), 0);
}

TEST_F(Terrain, RaysHitTheGround) {
    vxtest::LoadTerrain(vxtest::FlatTerrain(), kViewer);
    // Straight down and slanted through the flat ground at 0.
    const struct {
        float s[3], e[3];
        int result;
        float hit[3];
    } rays[] = {
        {{8.5f * kBlock, 500, 11.5f * kBlock},
         {8.5f * kBlock, -500, 11.5f * kBlock},
         1,
         {8.5f * kBlock, 0, 11.5f * kBlock}},
        {{8 * kBlock + 100, 1000, 11 * kBlock + 100},
         {8 * kBlock + 20100, -1000, 11 * kBlock + 5100},
         1,
         {8 * kBlock + 10100, 0, 11 * kBlock + 2600}},
        {{8 * kBlock, 1000, 11 * kBlock},
         {8 * kBlock + 9000, 10, 11 * kBlock},
         0,
         {8 * kBlock + 9000, 10, 11 * kBlock}},
        // Grazing: the end lies within 1/32 of the ground.
        {{8 * kBlock, 1000, 11 * kBlock},
         {8 * kBlock + 3000, -0.01f, 11 * kBlock},
         0,
         {8 * kBlock + 3000, -0.01f, 11 * kBlock}},
        // Start outside the window: 1, end unchanged; end outside: 2.
        {{1000, 500, 1000}, {8 * kBlock, -500, 11 * kBlock}, 1, {8 * kBlock, -500, 11 * kBlock}},
        {{8 * kBlock, 500, 11 * kBlock}, {1000, -500, 1000}, 2, {1000, -500, 1000}},
    };
    for (const auto& r : rays) {
        float e[3] = {r.e[0], r.e[1], r.e[2]};
        EXPECT_EQ(TerrQuad_RayCast(r.s, e), r.result) << r.s[0] << " " << r.e[0];
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], r.hit[i], 0.5f) << i;
    }
    float n[3] = {8.5f * kBlock, -500, 11.5f * kBlock};
    const float s[3] = {8.5f * kBlock, 500, 11.5f * kBlock};
    gTerrRecordHitNormal = 1;
    EXPECT_EQ(TerrQuad_RayCast(s, n), 1);
    EXPECT_FLOAT_EQ(gTerrHitNormal[1], 1.0f);
    gTerrRecordHitNormal = 0;
}

TEST_F(Terrain, RayHitsTheNearestSlopeTriangle) {
    vxtest::LoadTerrain(SlopeTerrain(), kViewer);
    const float s[3] = {8 * kBlock + 5000, 50000, 11 * kBlock + 7000};
    float e[3] = {8 * kBlock + 9000, -10000, 11 * kBlock + 7000};
    ASSERT_EQ(TerrQuad_RayCast(s, e), 1);
    float g[3] = {e[0], 0, e[2]};
    TerrainHeightAt(g, 1);
    EXPECT_NEAR(e[1], g[1], 1.0f);
    EXPECT_GT(e[0], s[0]);
    EXPECT_LT(e[0], 8 * kBlock + 9000);
}

TEST_F(Terrain, QuadTextureCacheHitsEvictsAndOverflows) {
    kit::TerrainDescription d = vxtest::FlatTerrain();
    std::string error;
    ASSERT_TRUE(kit::WriteTerrainFiles(".", 0, d, &error)) << error;
    // Every id names the one stored image.
    for (int id = 1; id < 300; ++id) Patch("Spoke0/TERRDATA.TEX", 10244 + 4 * id, I32(20484));
    ASSERT_TRUE(kit::WriteSkyTextures(".", &error)) << error;
    static CardView view;
    gSpokeHasTerrain = 1;
    TERRQUAD_INITTERRAIN(&view, kViewer);
    const int base = gQuadTexLoads;
    gTerrFrameStamp = 100;
    VideoTexture* first = TerrQuad_GetQuadTexture(5, 0);
    EXPECT_EQ(gQuadTexLoads, base + 1);
    EXPECT_EQ(TerrQuad_GetQuadTexture(5 | (1u << 16), 1), gQuadTexCache[gQuadTexMap[5]].tex128);  // a hit
    EXPECT_EQ(TerrQuad_GetQuadTexture(5, 0), first);
    EXPECT_EQ(gQuadTexLoads, base + 1);
    // Fill the cache over three frames; the entries of the last two frames are never evicted.
    for (int id = 10; id < 10 + kQuadTexCacheEntries - 1; ++id) {
        gTerrFrameStamp = id < 100 ? 100 : (id < 200 ? 101 : 102);
        TerrQuad_GetQuadTexture(static_cast<uint32_t>(id), 0);
    }
    gTerrFrameStamp = 102;
    EXPECT_EQ(gQuadTexLoads, base + kQuadTexCacheEntries);
    const int entryOf5 = gQuadTexMap[5];
    TerrQuad_GetQuadTexture(250, 0);  // the oldest (frame 100) first of equals: id 5's entry
    EXPECT_EQ(gQuadTexMap[250], entryOf5);
    EXPECT_EQ(gQuadTexMap[5], -1);
    EXPECT_EQ(gQuadTexCache[entryOf5].stamp, 102u);
    // When every entry is from this or the last frame the cache is full: entry 0 is taken.
    gTerrFrameStamp = 103;
    for (QuadTexEntry& e : gQuadTexCache) e.stamp = 102;
    const int oldId0 = gQuadTexCache[0].id;
    TerrQuad_GetQuadTexture(260, 0);
    EXPECT_EQ(gQuadTexMap[260], 0);
    EXPECT_EQ(gQuadTexMap[oldId0], -1);
    Terrain_ResetTextureCache();
    EXPECT_EQ(gQuadTexMap[260], -1);
    EXPECT_EQ(gQuadTexCache[0].stamp, 0u);
}

TEST_F(Terrain, LightPatchesLightTheGroundForOneFrame) {
    vxtest::LoadTerrain(SlopeTerrain(), kViewer);
    // Light 200 units over vertex (100, 100), radius 3000: the vertex gets (1 - 200/3000) x 255.
    const float over[3] = {7 * kBlock + 100 * 1024, Slope(7 * 128 + 100, 10 * 128 + 100) + 200,
                           10 * kBlock + 100 * 1024};
    const uint8_t before = TerrQuad_WindowVertex(100, 100)->light;
    Terrain_AddDynamicLight(over, 255, 255, 255, 3000.0f);
    EXPECT_EQ(TerrQuad_LightPatchCount(), 1);
    EXPECT_EQ(TerrQuad_WindowVertex(100, 100)->dynLight, static_cast<int>((1.0f - 200.0f / 3000.0f) * 255.0f));
    EXPECT_EQ(TerrQuad_WindowVertex(100, 104)->dynLight, 0);  // beyond the radius
    // A second, weaker light on the same vertex keeps the larger value.
    const uint8_t strong = TerrQuad_WindowVertex(100, 100)->dynLight;
    Terrain_AddDynamicLight(over, 0, 0, 0, 400.0f);
    EXPECT_EQ(TerrQuad_WindowVertex(100, 100)->dynLight, strong);
    // A huge radius is cut to a 31 x 31 patch: vertex 115 is in it, 116 is not.
    const float mid[3] = {7 * kBlock + 200 * 1024, 0, 10 * kBlock + 200 * 1024};
    Terrain_AddDynamicLight(mid, 0, 0, 0, 40000.0f);
    EXPECT_GT(TerrQuad_WindowVertex(215, 200)->dynLight, 0);
    EXPECT_EQ(TerrQuad_WindowVertex(216, 200)->dynLight, 0);
    // Rectangles wholly outside the window are ignored.
    const float right[3] = {7 * kBlock + 530 * 1024, 0, 10 * kBlock + 100 * 1024};
    const float left[3] = {7 * kBlock - 30 * 1024, 0, 10 * kBlock + 100 * 1024};
    Terrain_AddDynamicLight(right, 0, 0, 0, 2000.0f);
    Terrain_AddDynamicLight(left, 0, 0, 0, 2000.0f);
    EXPECT_EQ(TerrQuad_LightPatchCount(), 3);
    // At most 16 patches a frame.
    for (int i = 0; i < 20; ++i) Terrain_AddDynamicLight(mid, 0, 0, 0, 100.0f);
    EXPECT_EQ(TerrQuad_LightPatchCount(), 16);
    Terrain_RestoreLightPatches();
    EXPECT_EQ(TerrQuad_LightPatchCount(), 0);
    EXPECT_EQ(TerrQuad_WindowVertex(100, 100)->dynLight, 0);
    EXPECT_EQ(TerrQuad_WindowVertex(215, 200)->dynLight, 0);
    EXPECT_EQ(TerrQuad_WindowVertex(100, 100)->light, before);
}

TEST(TerrainProjection, PointsAreHeldOnTheScreen) {
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    CardView view;
    view.focal = 500.0f;
    view.centreX = 640.0f;
    view.centreY = 512.0f;
    const struct {
        float x, y;
        int off;
        float sx, sy;
    } cases[] = {
        {0, 0, 0, 640, 512},           // ahead: the centre
        {-5000, 0, 1, 0, 512},         // far left
        {-1281, 0, 0, 0, 512},         // half a pixel left: held, not reported
        {5000, 0, 1, 1279.99f, 512},   // right
        {0, 5000, 1, 640, 0},          // above
        {0, -5000, 1, 640, 1023.99f},  // below
    };
    for (const auto& c : cases) {
        const float world[3] = {c.x, c.y, 1000};
        float s[3];
        EXPECT_EQ(ProjectToScreenClamped(&view, world, s), c.off) << c.x << "," << c.y;
        EXPECT_NEAR(s[0], c.sx, 0.001f);
        EXPECT_NEAR(s[1], c.sy, 0.001f);
        EXPECT_FLOAT_EQ(s[2], 1000.0f);
    }
}

}  // namespace
