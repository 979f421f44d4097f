// A new game shows the monsters placed on the terrain of spoke 0 standing in their idle
// animation, the warden with its sword and helmet: what differs from the same game without
// the creature records, and how it moves over a second.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tools/kit/datakit.h"
#include "tools/kit/terrain_writer.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows top-down
    uint32_t at(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
};

Picture ReadPicture(const std::string& path) {
    Picture p;
    int comp = 0;
    stbi_uc* data = stbi_load(path.c_str(), &p.w, &p.h, &comp, 3);
    if (!data) return p;
    p.rgb.resize(static_cast<size_t>(p.w) * static_cast<size_t>(p.h));
    for (size_t i = 0; i < p.rgb.size(); ++i)
        p.rgb[i] =
            static_cast<uint32_t>(data[3 * i]) << 16 | static_cast<uint32_t>(data[3 * i + 1]) << 8 | data[3 * i + 2];
    stbi_image_free(data);
    return p;
}

void Keep(const GameRun& run, const std::string& name, const std::string& as) {
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG"))
        std::filesystem::copy_file(run.dir + "/" + name, std::string(keep) + "." + as,
                                   std::filesystem::copy_options::overwrite_existing);
}

// A new game from the menu, snaps one second (67 passes) apart, then quit. `withoutCreatures`
// takes the creature records out of the terrain object list of spoke 0 first.
GameRun RunNewGame(bool withoutCreatures) {
    GameRunOptions options;
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "300 snap first.png\n367 snap second.png\n370 quit\n";
    if (withoutCreatures) {
        options.prepare = [](const std::string& dir) {
            kit::TerrainDescription d = kit::DemoTerrain();
            kit::AddDemoTerrainObjects(d);
            std::vector<kit::TerrainListRecord> kept;
            for (const kit::TerrainListRecord& r : d.list)
                if (r.kind != 3) kept.push_back(r);
            // The run's terrain files are hard links into the test data tree: write a new file
            // instead of through the link.
            std::filesystem::remove(dir + "/Spoke0/TERRDATA.LST");
            std::string error;
            ASSERT_TRUE(kit::WriteFileBytes(dir, "Spoke0/TERRDATA.LST", kit::TerrainListFileBytes(kept), &error))
                << error;
        };
    }
    return RunGame(options);
}

// Pixels of the box [x0, x1) x [y0, y1) (fractions of the picture) where `a` and `b` differ.
int Differing(const Picture& a, const Picture& b, float x0, float x1, float y0, float y1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * a.h); y < static_cast<int>(y1 * a.h); ++y)
        for (int x = static_cast<int>(x0 * a.w); x < static_cast<int>(x1 * a.w); ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

// Pixels of the box passing `test`.
template <typename Test>
int Count(const Picture& p, float x0, float x1, float y0, float y1, Test test) {
    int n = 0;
    for (int y = static_cast<int>(y0 * p.h); y < static_cast<int>(y1 * p.h); ++y)
        for (int x = static_cast<int>(x0 * p.w); x < static_cast<int>(x1 * p.w); ++x) n += test(p.at(x, y));
    return n;
}

}  // namespace

TEST(PlacedMonsters, TheArmedWardenAndTheBrutesStandInTheirIdleAnimation) {
    const GameRun run = RunNewGame(false);
    const GameRun bare = RunNewGame(true);
    for (const GameRun* r : {&run, &bare}) {
        ASSERT_FALSE(r->timedOut) << r->logText();
        EXPECT_EQ(r->exitCode, 0) << r->logText();
    }
    Keep(run, "first.png", "first.png");
    Keep(run, "second.png", "second.png");
    Keep(bare, "first.png", "bare.png");
    const Picture first = ReadPicture(run.dir + "/first.png");
    const Picture second = ReadPicture(run.dir + "/second.png");
    const Picture without = ReadPicture(bare.dir + "/first.png");
    ASSERT_GT(first.w, 0);
    ASSERT_EQ(first.w, second.w);
    ASSERT_EQ(first.w, without.w);
    // The party looks across the clearing: the warden stands on the left, the two brutes
    // beyond the chest, left of the hero.
    const struct {
        const char* who;
        float x0, x1, y0, y1;
    } boxes[] = {{"warden", 0.12f, 0.30f, 0.30f, 0.65f}, {"brutes", 0.32f, 0.46f, 0.12f, 0.36f}};
    for (const auto& b : boxes) {
        const int area = static_cast<int>((b.x1 - b.x0) * first.w * (b.y1 - b.y0) * first.h);
        const int shown = Differing(first, without, b.x0, b.x1, b.y0, b.y1);
        EXPECT_GT(shown, area / 20) << b.who << " stand where the list places them";
        EXPECT_GT(Differing(first, second, b.x0, b.x1, b.y0, b.y1), shown / 20)
            << b.who << ": the idle cycle moves them between the snaps";
        EXPECT_EQ(Differing(without, ReadPicture(bare.dir + "/second.png"), b.x0, b.x1, b.y0, b.y1), 0)
            << "nothing else moves there";
    }
    // The warden wears the helmet and carries the sword of its record.
    const auto& w = boxes[0];
    const int area = static_cast<int>((w.x1 - w.x0) * first.w * (w.y1 - w.y0) * first.h);
    EXPECT_GT(Count(first, w.x0, w.x1, w.y0, w.y1, vxtest::WarmMetal),
              Count(without, w.x0, w.x1, w.y0, w.y1, vxtest::WarmMetal) + area / 100)
        << "the helmet";
    EXPECT_GT(Count(first, w.x0, w.x1, w.y0, w.y1, vxtest::SteelMetal),
              Count(without, w.x0, w.x1, w.y0, w.y1, vxtest::SteelMetal) + 30)
        << "the sword";
}
