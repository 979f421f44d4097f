// The effect texture cache over textures written by the data kit: load on demand, the torch
// glow standing in for what fails, header measuring, and first-loaded-first-evicted trimming.
#include <gtest/gtest.h>

#include <string>

#include "objects/efx_cache.h"
#include "render/card_device.h"
#include "render/image_load.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/efx_files.h"

namespace {

// Writes small effect textures to disk, opens a recording card, and checks what the cache returns,
// logs, counts and evicts. The helpers build files from the data kit's looks and count exact log
// lines, while the fixture opens the card before each test and flushes the cache after it. Files
// must be written before InitSPELL_EFXLIST runs, because the sizes in s_EFXCache are already
// filled in when it returns. Requests then load pixels and add to the used total, which trimming
// brings back down to the budget.
kit::EfxTextureLook Look(const std::string& file) {
    for (const kit::EfxTextureLook& l : kit::EfxTextureLooks())
        if (l.file == file) return l;
    ADD_FAILURE() << file;
    return {};
}

void Write(const std::string& file, int side = 32, int frames = 4) {
    std::string error;
    // ASSERT_TRUE leaves only this helper when it fails, so the calling test goes on and fails
    // later at its own checks.
    ASSERT_TRUE(kit::WriteFileBytes(".", file, kit::EfxTextureBytes(Look(file), side, frames), &error)) << error;
}

int LogCount(const std::string& line) {
    int n = 0;
    // Whole lines are compared, so the count for one id never includes the message of another.
    for (const std::string& l : cardtest::Log()) n += l == line;
    return n;
}

class EfxCache : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording)); }
    void TearDown() override { EFXCACHE_Flush(); }
};

TEST_F(EfxCache, LoadsOnFirstRequestAndStandsInTheTorchGlowForWhatFails) {
    Write("efxgfx/torchglow.al8");
    Write("efxgfx/eshieldred.al4");
    InitSPELL_EFXLIST();

    AnimTex* glow = EFXCACHE_GetItemData(kEfxFallbackTexture);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->count, 4);
    EXPECT_EQ(EFXCACHE_GetItemData(kEfxFallbackTexture), glow) << "a loaded texture is kept";
    AnimTex* shield = EFXCACHE_GetItemData(103);
    ASSERT_NE(shield, nullptr);
    EXPECT_NE(shield, glow);
    // The kind tells the loaded format: 2 for the .al8 glow, 1 for the .al4 shield, 0 for an item
    // not loaded and -1 for an id outside the table.
    EXPECT_EQ(EFXCACHE_GetItemKind(106), 2);
    EXPECT_EQ(EFXCACHE_GetItemKind(103), 1);

    struct Case {
        int id;
        bool logged;
        bool fallback;
    };
    // 1 names a file that is not there, 50 has no file at all.
    const Case cases[] = {{1, true, true}, {50, true, true}, {-1, false, false}, {142, false, false}};
    // Ids inside the table that fail are logged once per request and get the glow's own pointer.
    // Ids outside it, -1 and 142, get null without a log line.
    for (const Case& c : cases) {
        const std::string line = "ERROR: EFXCACHE GetItemData( " + std::to_string(c.id) + " ) == NULL";
        EXPECT_EQ(EFXCACHE_GetItemData(c.id), c.fallback ? glow : nullptr) << c.id;
        EXPECT_EQ(LogCount(line), c.logged ? 1 : 0) << c.id;
    }
    EXPECT_EQ(EFXCACHE_GetItemKind(1), 0) << "a failed load stays unloaded although its format bit was set";
    EXPECT_EQ(EFXCACHE_GetItemKind(-1), -1);
    EXPECT_EQ(EFXCACHE_GetItemKind(142), -1);
    EXPECT_EQ(EFXCACHE_GetItemData(1), glow);
    EXPECT_EQ(LogCount("ERROR: EFXCACHE GetItemData( 1 ) == NULL"), 2) << "the next request tries again";
}

TEST_F(EfxCache, WithoutTheTorchGlowAFailedLoadAnswersNothing) {
    InitSPELL_EFXLIST();
    EXPECT_EQ(EFXCACHE_GetItemData(106), nullptr);
    EXPECT_EQ(LogCount("ERROR: EFXCACHE GetItemData( 106 ) == NULL"), 1) << "no recursion";
    EXPECT_EQ(EFXCACHE_GetItemData(12), nullptr);
    // The request for 12 logs its own failure and then tries the glow, which fails and logs too.
    // That is why the line for 106 now stands at two.
    EXPECT_EQ(LogCount("ERROR: EFXCACHE GetItemData( 12 ) == NULL"), 1);
    EXPECT_EQ(LogCount("ERROR: EFXCACHE GetItemData( 106 ) == NULL"), 2);
}

TEST_F(EfxCache, WithoutTheCardEveryRequestFails) {
    Write("efxgfx/torchglow.al8");
    InitSPELL_EFXLIST();
    gD3DActive = 0;
    EXPECT_EQ(EFXCACHE_GetItemData(106), nullptr);
    EXPECT_EQ(LogCount("ERROR: EFXCACHE GetItemData( 106 ) == NULL"), 1);
    // The flag is a global, so it must be set back for the flush and for later tests. The checks
    // before it are EXPECTs, so this line is reached even when they fail.
    gD3DActive = 1;
}

TEST_F(EfxCache, MeasuresFromTheFileHeader) {
    Write("efxgfx/torchglow.al8", 32, 4);
    Write("efxgfx/gasexplo.al4", 64, 2);  // loaded at a quarter, counted at full size
    auto raw = [](const std::string& file, const char* tag, int32_t frames, int32_t w, int32_t h) {
        std::vector<uint8_t> b(tag, tag + 4);
        // The header is the four tag bytes followed by frames, width and height as little-endian
        // 32-bit values. No pixels follow, so a correct size can come only from the header.
        for (int32_t v : {frames, w, h})
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", file, b, &error)) << error;
    };
    raw("efxgfx/smoke.al8", " TNA", 3, 16, 16);
    raw("efxgfx/fire.al8", "JUNK", 3, 16, 16);
    raw("efxgfx/bstar.al8", " 8LA", -4, 16, 16);
    struct Case {
        int id;
        int32_t size;
    };
    // With the card, two bytes are counted per texel: 2 x 4 x 32 x 32 = 8192 for the glow. Any
    // header or name that cannot be used measures 0.
    const Case cases[] = {{106, 2 * 4 * 32 * 32},
                          {100, 2 * 2 * 64 * 64},
                          {109, 2 * 3 * 16 * 16},
                          {110, 0},  // unknown tag
                          {107, 0},  // a frame count no loader takes
                          {1, 0},    // no file
                          {0, 0},    // no name
                          {-1, 0},
                          {142, 0}};
    for (const Case& c : cases) EXPECT_EQ(EFXCACHE_MeasureItem(c.id), c.size) << c.id;
    gD3DActive = 0;
    EXPECT_EQ(EFXCACHE_MeasureItem(106), 4 * 32 * 32) << "without the card: frames x width x height";
    gD3DActive = 1;
}

TEST_F(EfxCache, TrimEvictsTheFirstLoadedUntilUnderBudget) {
    // Three textures of 2 MiB each as counted (2 bytes x 16 frames x 256 x 256).
    for (const char* f : {"efxgfx/bstar.al8", "efxgfx/ystar.al8", "efxgfx/smoke.al8"}) Write(f, 256, 16);
    InitSPELL_EFXLIST();
    ASSERT_EQ(s_EFXCache.items[107].size, 2 * 1024 * 1024);
    for (int id : {107, 108}) ASSERT_NE(EFXCACHE_GetItemData(id), nullptr);
    // Two textures make 4 MiB, which equals the budget, so trimming starts only above it.
    EFXCACHE_Trim();
    EXPECT_EQ(EFXCACHE_GetItemKind(107), 2) << "at the budget nothing goes";
    ASSERT_NE(EFXCACHE_GetItemData(109), nullptr);
    ASSERT_NE(EFXCACHE_GetItemData(107), nullptr) << "use does not refresh a texture's place";
    EXPECT_EQ(s_EFXCache.used, 6 * 1024 * 1024);
    // The ring holds 107, 108, 109 in load order. Dropping 107 takes the total from 6 to 4 MiB and
    // trimming stops there.
    EFXCACHE_Trim();
    EXPECT_EQ(EFXCACHE_GetItemKind(107), 0) << "the first loaded goes first";
    EXPECT_EQ(EFXCACHE_GetItemKind(108), 2);
    EXPECT_EQ(EFXCACHE_GetItemKind(109), 2);
    EXPECT_EQ(s_EFXCache.used, EFXCACHE_BUDGET);
    // Reloaded, it takes the next place in the ring; the flush empties everything.
    ASSERT_NE(EFXCACHE_GetItemData(107), nullptr);
    // After the reload the order is 108, 109, 107, so 108 is now the oldest and goes.
    EFXCACHE_Trim();
    EXPECT_EQ(EFXCACHE_GetItemKind(108), 0);
    EXPECT_EQ(EFXCACHE_GetItemKind(107), 2);
    EFXCACHE_Flush();
    for (int id : {107, 108, 109}) EXPECT_EQ(EFXCACHE_GetItemKind(id), 0);
    EXPECT_EQ(s_EFXCache.used, 0);
    EXPECT_EQ(s_EFXCache.items[107].size, 2 * 1024 * 1024) << "sizes stay";
}

}  // namespace
