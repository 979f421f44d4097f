// The prop path-map cache: keys by model, heading and scale, ".PTH" files read, refused and
// rewritten, maps built over all parts, margins, and the limits of the cache.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "objects/gobj.h"
#include "objects/path_map_cache.h"
#include "platform/sys/files.h"
#include "render/height_grid.h"
#include "tests/render/model_coll_fixture.h"
#include "tools/kit/pth_writer.h"

using namespace colltest;

namespace {

constexpr int kWallModel = 402;  // model-info slot of the test prop

// A prop of kind `kWallModel` at (30000, 0, 40000) with the given heading.
GOBJ* WallProp(float heading) {
    static bool loaded = false;
    if (!loaded) {
        OpenModels();
        // A low step (walkable) and a wall 900 high across x -700..700, z -300..300; the kind
        // is loaded once and each prop takes an instance of its own.
        kit::GlbScene scene = PropScene("PTHWALL", {BoxMesh("WALL", -700, 700, 0, 900, -300, 300),
                                                    FloorMesh("FLOOR0_STEP", -1300, 1300, -900, 900, 10)});
        FreeZEMModelInstance(LoadScene(kWallModel, "PTHWALL", scene));
        loaded = true;
    }
    GOBJ* prop = GOBJ_New();
    prop->model = LoadGrannyModel(kWallModel, 0, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
    prop->base[0] = 30000, prop->base[2] = 40000;
    prop->angles[1] = heading;
    return prop;
}

std::vector<unsigned char> FileBytes(const char* path) {
    std::vector<unsigned char> b;
    plat::ReadWholeFile(path, &b);
    return b;
}

void WriteBytes(const char* path, const std::vector<unsigned char>& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string PathOf(int model, int heading, int scale) {
    char name[64];
    PathMap_FileName(model, heading, scale, name, sizeof name);
    return name;
}

}  // namespace

TEST(PathMapCache, PropsShareAnEntryByModelHeadingAndScale) {
    EXPECT_EQ(PathOf(12, 256, 100), "PathMap/M00012Y0256S000100.PTH");
    ClearPathMapCache();
    struct {
        const char* what;
        float heading, scale;
        int entries;  // in the cache afterwards
        int keyHeading, keyScale;
    } cases[] = {
        {"heading 255.9", 255.9f, 1.0f, 1, 255, 100},
        {"heading 255.2 shares it", 255.2f, 1.0f, 1, 255, 100},
        {"heading 256", 256.0f, 1.0f, 2, 256, 100},
        {"a heading past a turn wraps", 1280.0f, 1.0f, 2, 256, 100},
        {"scale 0.999 is 99 hundredths", 255.5f, 0.999f, 3, 255, 99},
    };
    ModelHeightGrid* first = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GOBJ* prop = WallProp(c.heading);
        ModelHeightGrid* map = LoadPathMapFor(prop, 7, 12, 0, c.scale);
        ASSERT_NE(map, nullptr);
        if (!first) first = map;
        EXPECT_EQ(gPathMapCacheCount, c.entries);
        EXPECT_EQ(PathMapCache_Find(12, c.keyHeading, c.keyScale), map);
        EXPECT_TRUE(plat::FileExists(PathOf(12, c.keyHeading, c.keyScale).c_str()));
        FreeZEMModelInstance(prop->model);
        prop->model = nullptr;
        GOBJ_Free(prop);
    }
    EXPECT_EQ(PathMapCache_Find(12, 255, 100), first);
    EXPECT_EQ(PathMapCache_Find(13, 255, 100), nullptr);
    FreePathMaps();
    EXPECT_EQ(gPathMapCacheCount, 0);
    EXPECT_EQ(PathMapCache_Find(12, 255, 100), nullptr);
}

TEST(PathMapCache, FilesAreReadWhenTheyFitAndRewrittenWhenNot) {
    ClearPathMapCache();
    GOBJ* prop = WallProp(0);
    const std::string path = PathOf(12, 0, 100);
    ModelHeightGrid* built = LoadPathMapFor(prop, 7, 12, 0, 1.0f);
    ASSERT_NE(built, nullptr);
    std::vector<unsigned char> file = FileBytes(path.c_str());
    ASSERT_EQ(file.size(), 16u + static_cast<size_t>(built->countX * built->countZ));
    // Behind the wall the columns are filled; the step around it is free.
    bool anyBlocked = false, anyFree = false;
    for (size_t i = 16; i < file.size(); ++i) (file[i] ? anyBlocked : anyFree) = true;
    EXPECT_TRUE(anyBlocked && anyFree);

    // A file that fits is read: a cell changed in it shows in the next segment's map.
    const size_t freeCell = static_cast<size_t>(std::find(file.begin() + 16, file.end(), 0) - file.begin());
    file[freeCell] = 1;
    WriteBytes(path.c_str(), file);
    FreePathMaps();
    ModelHeightGrid* read = LoadPathMapFor(prop, 7, 12, 0, 1.0f);
    ASSERT_NE(read, nullptr);
    const size_t cell = freeCell - 16;
    EXPECT_EQ(read->blocked[cell / static_cast<size_t>(read->countZ)][cell % static_cast<size_t>(read->countZ)], 1);

    // A row count one off is refused: the map is built again and the file written over.
    file[0] = static_cast<unsigned char>(file[0] + 1);
    WriteBytes(path.c_str(), file);
    FreePathMaps();
    ModelHeightGrid* rebuilt = LoadPathMapFor(prop, 7, 12, 0, 1.0f);
    ASSERT_NE(rebuilt, nullptr);
    std::vector<unsigned char> after = FileBytes(path.c_str());
    EXPECT_EQ(after[0], static_cast<unsigned char>(rebuilt->countX));
    EXPECT_EQ(after[freeCell], 0);
    FreePathMaps();

    // Records 282 and 283 build over all parts and keep no file.
    plat::DeleteFile(path.c_str());
    ModelHeightGrid* all = LoadPathMapFor(prop, 282, 12, 0, 1.0f);
    ASSERT_NE(all, nullptr);
    EXPECT_FALSE(plat::FileExists(path.c_str()));
    FreePathMaps();
    FreeZEMModelInstance(prop->model);
    prop->model = nullptr;
    GOBJ_Free(prop);
}

TEST(PathMapCache, MarginsByMode) {
    // One blocked cell (value 7) at row 2, column 2 of a 5 x 5 map; "x" marks 1, "m" 2.
    struct {
        int mode;
        const char* rows[5];
    } cases[] = {
        {0, {".....", ".....", "..x..", ".....", "....."}},
        {1, {".....", ".mmm.", ".mxm.", ".mmm.", "....."}},
        {2, {".....", ".mmm.", ".mxm.", ".....", "....."}},
    };
    for (const auto& c : cases) {
        ModelHeightGrid map{5, 5, 2, 2, nullptr, nullptr};
        uint8_t cells[5][5] = {};
        uint8_t* rows[5];
        for (int r = 0; r < 5; ++r) rows[r] = cells[r];
        map.blocked = rows;
        cells[2][2] = 7;
        PathMap_MarkMargins(&map, c.mode);
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 5; ++col) {
                const char want = c.rows[r][col];
                EXPECT_EQ(cells[r][col], want == 'x' ? 1 : (want == 'm' ? 2 : 0))
                    << "mode " << c.mode << " at " << r << "," << col;
            }
    }
}

TEST(PathMapCache, PropsWithoutAModelAndAFullCache) {
    ClearPathMapCache();
    GOBJ* bare = GOBJ_New();
    // A prop without a model has no map, and asking again does not take a second entry.
    EXPECT_EQ(LoadPathMapFor(bare, 7, 30, 0, 1.0f), nullptr);
    EXPECT_EQ(LoadPathMapFor(bare, 7, 30, 0, 1.0f), nullptr);
    EXPECT_EQ(gPathMapCacheCount, 1);
    for (int model = 31; gPathMapCacheCount < MAX_PATHMAPCACHERECS; ++model) LoadPathMapFor(bare, 7, model, 0, 1.0f);
    EXPECT_EQ(LoadPathMapFor(bare, 7, 30, 0, 1.0f), nullptr) << "a key already cached is still found";
    EXPECT_EXIT(
        LoadPathMapFor(bare, 7, 999, 0, 1.0f), [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) != 0; }, "");
    std::ifstream in("debug.log");
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("MAX_PATHMAPCACHERECS EXCEEDED!"), std::string::npos);
    FreePathMaps();
    GOBJ_Free(bare);
}

TEST(PathMapCache, TheDemoPropsTakeTheirMapsFromTheKitsFiles) {
    std::string error;
    for (const kit::DemoStep& s : kit::DemoSteps())
        if (std::string(s.name) == "object_files" || std::string(s.name) == "path_maps") {
            ASSERT_TRUE(s.write(".", &error)) << error;
        }
    OpenModels();
    ClearPathMapCache();
    for (const kit::DemoPathMapProp& p : kit::kDemoPathMapProps) {
        SCOPED_TRACE(p.file);
        ModelInfo_SetModel(172 + p.model, p.file, 1.0f);
        GOBJ* prop = GOBJ_New();
        prop->model = LoadGrannyModel(172 + p.model, 0, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
        ASSERT_NE(prop->model, nullptr);
        prop->base[0] = 150000, prop->base[2] = 150000;
        prop->angles[1] = static_cast<float>(p.heading);
        Place(prop->model, prop->base[0], 0, prop->base[2], prop->angles[1]);
        const std::string path = PathOf(p.model, p.heading, 100);
        const std::vector<unsigned char> before = FileBytes(path.c_str());
        ASSERT_FALSE(before.empty());
        ModelHeightGrid* map = LoadPathMapFor(prop, 1, p.model, 0x80, 1.0f);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(FileBytes(path.c_str()), before) << "taken from the file, not rebuilt";
        ModelHeightGrid* built = ModelHeightGrid_Build(prop->model, 1.0f);
        ASSERT_NE(built, nullptr);
        ASSERT_EQ(built->countX, map->countX);
        ASSERT_EQ(built->countZ, map->countZ);
        for (int x = 0; x < map->countX; ++x)
            for (int z = 0; z < map->countZ; ++z) EXPECT_EQ(map->blocked[x][z], built->blocked[x][z]) << x << "," << z;
        ModelHeightGrid_Free(built);
        FreeZEMModelInstance(prop->model);
        prop->model = nullptr;
        GOBJ_Free(prop);
    }
    FreePathMaps();
}
