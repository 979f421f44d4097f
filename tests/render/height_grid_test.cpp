// Floor grids of walkable props: sizing, floor heights, blocked columns, ".PTH" files written
// and read back, damaged files, and the kit's own grids.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "objects/gobj.h"
#include "platform/sys/files.h"
#include "render/height_grid.h"
#include "tests/render/model_coll_fixture.h"
#include "tools/kit/pth_writer.h"

using namespace colltest;

namespace {

constexpr int kChest = 172;
constexpr int kBridge = 401;
constexpr int kDemoBridge = 173;
constexpr float kNone = kHeightGridNoFloor;

// A bridge over x -600..1000, z -500..500: a deck at height 100 ("FLOOR0"), a railing 300
// high along its -z edge, a gatehouse wall 500 high across x 600..650, and a lamp post
// that never collides.
kit::GlbScene BridgeScene() {
    return PropScene(
        "BRIDGEFIX",
        {FloorMesh("FLOOR0_DECK", -600, 1000, -500, 500, 100), BoxMesh("RAILING", -600, 1000, 100, 400, -500, -480),
         BoxMesh("GATE", 600, 650, 100, 600, -480, 500), BoxMesh("NOCOLL_LAMP", -300, -280, 100, 2000, 0, 20)});
}

// The model manager up and the bridge loaded at the origin.
ZEMModel* OpenBridge() {
    OpenModels();
    ZEMModel* m = LoadScene(kBridge, "BRIDGEFIX", BridgeScene());
    if (m) Place(m, 0, 0, 0);
    return m;
}

void WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(HeightGrid, SizedFromTheBoundsAroundThePosition) {
    ZEMModel* m = OpenBridge();
    ASSERT_NE(m, nullptr);
    Place(m, 30000, 500, 40000);
    ModelHeightGrid* g = ModelHeightGrid_BuildAll(m, 1.0f);
    ASSERT_NE(g, nullptr);
    // x -600..1000: 2 cells below, 2 above; z -500..500: 1 and 1.
    EXPECT_EQ(g->x0, 2);
    EXPECT_EQ(g->countX, 4);
    EXPECT_EQ(g->z0, 1);
    EXPECT_EQ(g->countZ, 2);
    for (int x = 0; x < g->countX; ++x)
        for (int z = 0; z < g->countZ; ++z) {
            EXPECT_EQ(g->blocked[x][z], 0);
            EXPECT_EQ(g->heights[x][z], kNone);
        }
    ModelHeightGrid_Free(g);
    // The instance is back where it stood, bounds and all.
    EXPECT_FLOAT_EQ(m->position[0], 30000);
    EXPECT_NEAR(m->parts[0].boxMin[0], 30000 - 600, 0.01f);
    EXPECT_FALSE(ModelColl_ScratchHolds(m));
    FreeZEMModelInstance(m);
}

TEST(HeightGrid, FloorHeightsAndBlockedColumns) {
    ZEMModel* m = OpenBridge();
    ASSERT_NE(m, nullptr);
    ModelHeightGrid* g = ModelHeightGrid_Build(m, 1.0f);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->countX, 4);
    ASSERT_EQ(g->countZ, 2);
    // Corners (minimum x, maximum z) of the cells: x -1152, -576, 0, 576; z 0, 576.
    // The deck covers x -600..1000 and z -500..500: only the corners at z 0 and x >= -576 lie on it.
    const float want[4][2] = {{kNone, kNone}, {100, kNone}, {100, kNone}, {100, kNone}};
    const uint8_t blocked[4][2] = {{0, 0}, {0, 0}, {0, 0}, {1, 1}};
    for (int x = 0; x < 4; ++x)
        for (int z = 0; z < 2; ++z) {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << z);
            if (want[x][z] == kNone)
                EXPECT_EQ(g->heights[x][z], kNone);
            else
                EXPECT_NEAR(g->heights[x][z], want[x][z], 0.01f);
            // The gate (500 above the deck) blocks the cells it stands in (x 576..1152); the
            // 300-high railing does not, nor the lamp that never collides.
            EXPECT_EQ(g->blocked[x][z], blocked[x][z]);
        }
    ModelHeightGrid_Free(g);

    // The same grid wherever the prop stands.
    Place(m, 123456, 700, 654321);
    ModelHeightGrid* moved = ModelHeightGrid_Build(m, 1.0f);
    ASSERT_NE(moved, nullptr);
    for (int x = 0; x < 4; ++x)
        for (int z = 0; z < 2; ++z) EXPECT_EQ(moved->blocked[x][z], blocked[x][z]);
    EXPECT_NEAR(moved->heights[1][0], 100, 0.01f);
    ModelHeightGrid_Free(moved);
    FreeZEMModelInstance(m);
}

TEST(HeightGrid, HeightAtEdgesAndOutside) {
    ZEMModel* m = OpenBridge();
    ASSERT_NE(m, nullptr);
    Place(m, 2000, 50, 3000);
    ModelInfo* info = GranModelIndex(m);
    struct Case {
        float x, z;
        float want;
        const char* what;
    } cases[] = {
        {2000, 3000, 150, "middle"},
        {2000 - 600, 3000 - 500, 150, "deck corner"},
        {2000 + 1000, 3000 + 500, 150, "far deck corner"},
        {2000 + 200, 3000, 150, "on the diagonal both triangles share"},
        {2000 - 600, 3000, 150, "on the deck's edge"},
        {2000 - 601, 3000, kNone, "just off the edge"},
        {2000, 3000 + 501, kNone, "beyond the far side"},
        {-50000, 3000, kNone, "far away"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float h = ModelHeightGrid_HeightAt(m, info, c.x, c.z, 0);
        if (c.want == kNone)
            EXPECT_EQ(h, kNone);
        else
            EXPECT_NEAR(h, c.want, 0.01f);
    }
    // The deck is class 2: no floor of class 4.
    EXPECT_EQ(ModelHeightGrid_HeightAt(m, info, 2000, 3000, 1), kNone);
    // The scratch may hold another instance: it is filled again first.
    ZEMModel* chest = LoadGrannyModel(kChest, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(chest, nullptr);
    ModelColl_FillScratch(chest);
    EXPECT_NEAR(ModelHeightGrid_HeightAt(m, info, 2000, 3000, 0), 150, 0.01f);
    FreeZEMModelInstance(chest);
    FreeZEMModelInstance(m);
}

TEST(HeightGrid, FilesWrittenReadAndRefused) {
    ZEMModel* m = OpenBridge();
    ASSERT_NE(m, nullptr);
    ModelHeightGrid* g = ModelHeightGrid_Build(m, 1.0f);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(plat::CreateFolder("PathMap"));
    const char* path = "PathMap/M00001Y0000S000100.PTH";
    ModelHeightGrid_Write(path, g, nullptr);
    ModelHeightGrid* back = ModelHeightGrid_Load(path, nullptr, m, 1.0f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->countX, g->countX);
    EXPECT_EQ(back->z0, g->z0);
    for (int x = 0; x < g->countX; ++x)
        for (int z = 0; z < g->countZ; ++z) {
            EXPECT_EQ(back->blocked[x][z], g->blocked[x][z]);
            EXPECT_EQ(back->heights[x][z], kNone) << "heights are not stored";
        }
    ModelHeightGrid_Free(back);

    // The kit's writer makes the same file from the scene alone.
    kit::PthGrid kg = kit::PthGridForScene(BridgeScene());
    std::vector<unsigned char> written;
    ASSERT_TRUE(plat::ReadWholeFile(path, &written));
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), kit::PthBytes(kg));

    // The same prop at twice the size does not take the file.
    m->scale = 2.0f;
    Place(m, 0, 0, 0);
    EXPECT_EQ(ModelHeightGrid_Load(path, nullptr, m, 2.0f), nullptr);
    m->scale = 1.0f;
    Place(m, 0, 0, 0);

    // Damaged files give no grid (the prop code then builds one).
    std::vector<uint8_t> good = kit::PthBytes(kg);
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> damaged;
    damaged.push_back({"empty", {}});
    damaged.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    damaged.push_back({"cells cut", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    kit::PthGrid huge = kg;
    huge.countX = 0x7FFFFFFF;
    damaged.push_back({"huge count", kit::PthBytes(huge)});
    kit::PthGrid negative = kg;
    negative.countZ = -2;
    damaged.push_back({"negative count", kit::PthBytes(negative)});
    kit::PthGrid shifted = kg;
    shifted.x0 = kg.x0 + 1;
    damaged.push_back({"other origin", kit::PthBytes(shifted)});
    for (const Damage& d : damaged) {
        SCOPED_TRACE(d.what);
        WriteBytes(path, d.bytes);
        EXPECT_EQ(ModelHeightGrid_Load(path, nullptr, m, 1.0f), nullptr);
    }
    EXPECT_EQ(ModelHeightGrid_Load("PathMap/none.PTH", nullptr, m, 1.0f), nullptr);
    // Extra bytes after the cells are left unread.
    std::vector<uint8_t> longer = good;
    longer.push_back(7);
    WriteBytes(path, longer);
    back = ModelHeightGrid_Load(path, nullptr, m, 1.0f);
    EXPECT_NE(back, nullptr);
    ModelHeightGrid_Free(back);
    // A file that cannot be created writes nothing.
    ModelHeightGrid_Write("no/such/folder/x.PTH", g, nullptr);
    EXPECT_FALSE(plat::FileExists("no/such/folder/x.PTH"));
    ModelHeightGrid_Free(g);
    ModelHeightGrid_Free(nullptr);
    FreeZEMModelInstance(m);
}

TEST(HeightGrid, DemoPropFilesMatchTheirModels) {
    OpenModels();
    std::string error;
    for (const kit::DemoStep& s : kit::DemoSteps())
        if (std::string(s.name) == "path_maps") {
            ASSERT_TRUE(s.write(".", &error)) << error;
        }
    EXPECT_EQ(kit::PthFileName(0, 0, 100), "PathMap/M00000Y0000S000100.PTH");
    struct Prop {
        int index, propModel, countX, countZ;
    } props[] = {{kChest, 0, 2, 2}, {kDemoBridge, 1, 6, 4}};
    for (const Prop& p : props) {
        SCOPED_TRACE(p.index);
        ZEMModel* m = LoadGrannyModel(p.index, 0, ZEMLOAD_NOANIM);
        ASSERT_NE(m, nullptr);
        Place(m, 8000, 0, 9000);
        ModelHeightGrid* loaded = ModelHeightGrid_Load(kit::PthFileName(p.propModel, 0, 100).c_str(), nullptr, m, 1.0f);
        ASSERT_NE(loaded, nullptr);
        ModelHeightGrid* built = ModelHeightGrid_Build(m, 1.0f);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(loaded->countX, p.countX);
        EXPECT_EQ(loaded->countZ, p.countZ);
        for (int x = 0; x < built->countX; ++x)
            for (int z = 0; z < built->countZ; ++z) {
                EXPECT_EQ(loaded->blocked[x][z], built->blocked[x][z]) << x << "," << z;
                if (p.index != kDemoBridge) continue;
                // The gatehouse blocks its cells (x = 4). Where a cell's corner lies off the
                // deck (x = 0, z = 3) its column starts 384 above the piers' foot, so the
                // railings block there (x = 0 reaches the -z railing in row 0 only); on the
                // deck they are below the column.
                bool off = x == 0 || z == 3;
                EXPECT_EQ(built->blocked[x][z], x == 4 || z == 3 || (x == 0 && z == 0) ? 1 : 0) << x << "," << z;
                if (!off)
                    EXPECT_NEAR(built->heights[x][z], 200, 0.01f) << x << "," << z;
                else
                    EXPECT_EQ(built->heights[x][z], kNone) << x << "," << z;
            }
        ModelHeightGrid_Free(loaded);
        ModelHeightGrid_Free(built);
        FreeZEMModelInstance(m);
    }
}
