// The world texture cache and the lightmap cache on the recording device: layouts, claims,
// hits, eviction by the frame stamp and the free list, size classes, flushes and release.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "render/video_texture.h"
#include "render/world_cache.h"
#include "shell/debug_log.h"
#include "tests/render/card_fixture.h"
#include "tests/render/world_records.h"
#include "tests/world/bsp_fixture.h"

using namespace cardtest;
using namespace worldtest;

namespace {

// Exercises two pools of ready-made textures that map faces borrow: world textures in three size
// classes and lightmaps in 16x16 slots. Record and slot point at each other through cacheSlot and
// owner, and both ends must be cleared when a slot changes hands. Lightmaps take slots from a free
// list that Card_BuildLightmapFreeList rebuilds from the frame stamps, and fall back to a cursor
// when it runs out; world textures go by a cursor for each class. The tests share the caches and
// counters as globals, so the fixture opens a card and creates the cache before each one.
class WorldCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenCard(Backend::Recording));
        // The log is emptied after the card is opened, so the log checks see the cache's own lines
        // and none from start-up.
        DebugLog_Clear();
        Card_CreateWorldCache(0);
    }
};

// The index is the slot's distance from the start of the array, with -1 for a record that holds no
// slot.
int LightmapSlotIndex(const BSPFaceLightmap& m) {
    return m.cacheSlot ? static_cast<int>(static_cast<LightmapCacheSlot*>(m.cacheSlot) - gLightmapCache) : -1;
}
int WorldSlotIndex(const TexlistTexture& t) {
    return t.cacheSlot ? static_cast<int>(static_cast<WorldCacheSlot*>(t.cacheSlot) - gWorldCache) : -1;
}

// Texels are 16 bits wide and rows are a pitch apart, which need not equal width * 2. The copy
// through memcpy avoids reading a uint16_t through a byte pointer.
uint16_t TexelAt(VideoTexture* t, int x, int y) {
    plat::GfxSurface* s = t->texture->levelSurface(0);
    uint16_t v;
    std::memcpy(&v, s->bits() + static_cast<size_t>(y) * static_cast<size_t>(s->pitch()) + static_cast<size_t>(x) * 2,
                2);
    return v;
}

// Every lightmap slot taken by `owner` and drawn in the current frame.
void TakeEveryLightmapSlot(BSPFaceLightmap* owner) {
    // Only the slots' side is set; the owner's own cacheSlot stays as it was. The stamp comes from
    // gWorldCacheFrame, so set that first.
    for (LightmapCacheSlot& s : gLightmapCache) {
        s.owner = owner;
        s.stamp = gWorldCacheFrame;
    }
}

}  // namespace

TEST_F(WorldCache, ModeZeroMakesBothPoolsInTheirSizeClasses) {
    EXPECT_TRUE(LogHasInOrder({"BSP: CREATE WORLD CACHE BEGIN", "BSP: CREATE WORLD CACHE DONE"}));
    // The stored mode is the argument plus one, which leaves 0 to mean that there is no cache.
    EXPECT_EQ(gWorldCacheMode, 1);
    // A slot is old when its stamp is below frame - limit. Starting at 2 with a limit of 1, a slot
    // still stamped 0 is already old, as 0 < 1.
    EXPECT_EQ(gWorldCacheFrame, 2);
    EXPECT_EQ(gLightmapAgeLimit, 1);
    for (const LightmapCacheSlot& s : gLightmapCache) {
        ASSERT_NE(s.texture, nullptr);
        EXPECT_EQ(s.texture->width, 16);
        EXPECT_EQ(s.texture->height, 16);
        EXPECT_EQ(s.owner, nullptr);
    }
    // The ends are exclusive, giving 18, 92 and 32 slots. Each slot holds a chain of halved sides,
    // 512, 256, 128 and 64 for the largest class.
    const struct { int first, end, side; } classes[] = {{0, 18, 512}, {18, 110, 256}, {110, 142, 128}};
    for (const auto& c : classes)
        for (int s = c.first; s < c.end; ++s)
            for (int l = 0; l < kWorldCacheLevels; ++l) {
                ASSERT_NE(gWorldCache[s].levels[l], nullptr) << s;
                EXPECT_EQ(gWorldCache[s].levels[l]->width, c.side >> l);
                EXPECT_EQ(gWorldCache[s].levels[l]->texture->format(), plat::FMT_R5G6B5);
            }
    // Each class has its own cursor, which starts at the first slot of that class.
    EXPECT_EQ(gWorldCacheCursor[0], 0);
    EXPECT_EQ(gWorldCacheCursor[1], 18);
    EXPECT_EQ(gWorldCacheCursor[2], 110);
}

TEST_F(WorldCache, AnotherModeReplacesTheCacheWithTheSmallLayout) {
    Card_CreateWorldCache(1);
    // The first pair of lines comes from the fixture; the old cache is then released in full
    // before the new one is made.
    EXPECT_TRUE(LogHasInOrder({"BSP: CREATE WORLD CACHE BEGIN", "BSP: CREATE WORLD CACHE DONE",
                               "BSP: DONE WORLD CACHE BEGIN", "\tWorldCache released...", "\tLMapCache released...",
                               "BSP: CREATE WORLD CACHE BEGIN", "BSP: CREATE WORLD CACHE DONE"}));
    EXPECT_EQ(gWorldCacheMode, 2);
    // The small layout has 2 slots of 512, 32 of 256 and 32 of 128. The checks sit on both sides
    // of each border, and slot 66 is the first one left empty.
    EXPECT_EQ(gWorldCache[1].levels[0]->width, 512);
    EXPECT_EQ(gWorldCache[2].levels[0]->width, 256);
    EXPECT_EQ(gWorldCache[33].levels[0]->width, 256);
    EXPECT_EQ(gWorldCache[34].levels[0]->width, 128);
    EXPECT_EQ(gWorldCache[65].levels[0]->width, 128);
    EXPECT_EQ(gWorldCache[66].levels[0], nullptr);
    EXPECT_EQ(gWorldCacheCursor[1], 2);
    EXPECT_EQ(gWorldCacheCursor[2], 34);
}

TEST_F(WorldCache, SameModeKeepsTheCacheAndOnlyResetsTheFrameStamp) {
    VideoTexture* first = gLightmapCache[0].texture;
    BSPFaceLightmap dummy{};
    gWorldCacheFrame = 50;
    TakeEveryLightmapSlot(&dummy);
    // The limit is larger than the frame number 2 that the call sets, so frame - limit wraps in
    // the build below. It also shows that the call leaves the limit alone.
    gLightmapAgeLimit = 5;
    Card_CreateWorldCache(0);
    EXPECT_EQ(gLightmapCache[0].texture, first);
    EXPECT_EQ(gLightmapCache[0].owner, &dummy);
    EXPECT_EQ(gWorldCacheFrame, 2);
    EXPECT_EQ(gLightmapAgeLimit, 5);
    // 2 - 5 is negative: compared unsigned, every slot counts as free.
    Card_BuildLightmapFreeList();
    EXPECT_EQ(gLightmapFreeList.count, kLightmapCacheSlots);
}

TEST_F(WorldCache, AgeLimitGrowsWithRoomAndHalvesUnderPressure) {
    // Above 1536 free slots the limit grows by one; at 1536 or fewer it is halved but never falls
    // below 1. So 3 becomes 3 / 2 = 1, and 1 stays 1 although 1 / 2 is 0.
    const struct {
        int freeSlots, before, after;
    } cases[] = {{2000, 1, 2}, {2000, 4, 5}, {1537, 3, 4}, {1536, 3, 1}, {1000, 8, 4}, {1000, 1, 1}, {0, 3, 1}};
    BSPFaceLightmap dummy{};
    // Frame 100 is well above every limit tried, so frame - limit does not wrap and slots stamped
    // 100 stay taken. Only those without an owner count as free.
    gWorldCacheFrame = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeSlots);
        TakeEveryLightmapSlot(&dummy);
        // Steps of 3 scatter the free slots over the array. The number of slots must not be a
        // multiple of 3, or some would be hit twice and the count would fall short.
        for (int i = 0; i < c.freeSlots; ++i) gLightmapCache[i * 3 % kLightmapCacheSlots].owner = nullptr;
        gLightmapAgeLimit = c.before;
        Card_BuildLightmapFreeList();
        EXPECT_EQ(gLightmapFreeList.count, c.freeSlots);
        EXPECT_EQ(gLightmapFreeList.next, 0);
        EXPECT_EQ(gLightmapAgeLimit, c.after);
    }
}

TEST_F(WorldCache, LightmapsNotDrawnWithinTheAgeLimitAreEvicted) {
    auto a = MakeLightmap(8, 8, 0x1111), b = MakeLightmap(8, 8, 0x2222);
    BSPFaceLightmap dummy{};
    gWorldCacheFrame = 10;
    TakeEveryLightmapSlot(&dummy);
    // Slot 5 is now the only one without an owner, so the free list holds just that one and a has
    // to land in it.
    gLightmapCache[5].owner = nullptr;
    Card_BuildLightmapFreeList();
    ASSERT_EQ(gLightmapFreeList.count, 1);
    ASSERT_NE(Card_GetFaceLightmap(&a->record), nullptr);
    EXPECT_EQ(LightmapSlotIndex(a->record), 5);
    EXPECT_EQ(gLightmapCache[5].stamp, 10);

    // One frame later the slot is still young; two frames later (age limit 1) it is free,
    // while every other slot was drawn in the frame before.
    for (int frame : {11, 12}) {
        // The counter goes back one frame only while the helper stamps the other slots. The helper
        // overwrites slot 5 as well, so its owner and its stamp of 10 are put back afterwards.
        gWorldCacheFrame = frame - 1;
        TakeEveryLightmapSlot(&dummy);
        gLightmapCache[5].owner = &a->record;
        gLightmapCache[5].stamp = 10;
        gWorldCacheFrame = frame;
        gLightmapAgeLimit = 1;
        Card_BuildLightmapFreeList();
        // In frame 11 the bound is 11 - 1 = 10, and 10 < 10 fails, so nothing is free. In frame 12
        // the bound is 11: slot 5 with stamp 10 falls below it, and the others, stamped 11, do
        // not.
        if (frame == 11) {
            EXPECT_EQ(gLightmapFreeList.count, 0);
        }
    }
    ASSERT_EQ(gLightmapFreeList.count, 1);
    EXPECT_EQ(gLightmapFreeList.slots[0], 5);

    // b takes a's slot; a loses its link and gets its texels copied again on its next draw.
    VideoTexture* t = Card_GetFaceLightmap(&b->record);
    EXPECT_EQ(LightmapSlotIndex(b->record), 5);
    EXPECT_EQ(a->record.cacheSlot, nullptr);
    EXPECT_EQ(TexelAt(t, 0, 0), 0x2222);
}

TEST_F(WorldCache, AnExhaustedFreeListTakesSlotsRoundRobinAndResetsTheAgeLimit) {
    auto a = MakeLightmap(4, 4, 0x1234), b = MakeLightmap(4, 4, 0x4321);
    gWorldCacheFrame = 20;
    gLightmapAgeLimit = 6;
    // With next equal to count the list has nothing left to give, so the next lightmap goes to the
    // slot at gLightmapCursor.
    gLightmapFreeList.count = gLightmapFreeList.next = 0;
    ASSERT_NE(Card_GetFaceLightmap(&a->record), nullptr);
    EXPECT_EQ(LightmapSlotIndex(a->record), 0);
    // Running out means that too many slots were being kept, so the limit drops from 6 straight to
    // 1 and the next build frees more.
    EXPECT_EQ(gLightmapAgeLimit, 1);
    EXPECT_EQ(gLightmapCursor, 1);
    // The cursor wraps and reuses a slot drawn in this very frame.
    gLightmapCursor = kLightmapCacheSlots - 1;
    ASSERT_NE(Card_GetFaceLightmap(&b->record), nullptr);
    EXPECT_EQ(LightmapSlotIndex(b->record), kLightmapCacheSlots - 1);
    EXPECT_EQ(gLightmapCursor, 0);
    // Slot 0 belongs to a and carries the current frame's stamp, yet c gets it: the cursor path
    // does not look at age. It still clears a's link, so a cannot go on using a texture that now
    // holds c's texels.
    auto c = MakeLightmap(4, 4, 0x5555);
    ASSERT_NE(Card_GetFaceLightmap(&c->record), nullptr);
    EXPECT_EQ(LightmapSlotIndex(c->record), 0);
    EXPECT_EQ(a->record.cacheSlot, nullptr);
    EXPECT_EQ(gLightmapCache[0].owner, &c->record);
}

TEST_F(WorldCache, AHeldLightmapIsStampedAndNotCopiedAgain) {
    auto a = MakeLightmap(3, 2, 0x0F0F);
    Card_BuildLightmapFreeList();
    VideoTexture* t = Card_GetFaceLightmap(&a->record);
    ASSERT_NE(t, nullptr);
    // The source is changed after the copy, so a second copy would show as 0xFFFF. A lightmap
    // whose texels change therefore has to lose its slot before the card sees the new ones.
    a->texels[0] = 0xFFFF;
    // A new frame number makes the fresh stamp visible. Without restamping, a lightmap drawn in
    // every frame would still grow old and be evicted.
    gWorldCacheFrame = 9;
    EXPECT_EQ(Card_GetFaceLightmap(&a->record), t);
    EXPECT_EQ(static_cast<LightmapCacheSlot*>(a->record.cacheSlot)->stamp, 9);
    EXPECT_EQ(TexelAt(t, 0, 0), 0x0F0F);
}

TEST_F(WorldCache, LightmapTexelsGoToTheTopLeftCornerRowByRow) {
    // Source rows are 10 texels long and the texture's are at least 16, so a copy in one block
    // would skew the picture. Texel (3, 2) comes from index 2 * 10 + 3 = 23.
    auto a = MakeLightmap(10, 7, 0x0100, true);
    Card_BuildLightmapFreeList();
    VideoTexture* t = Card_GetFaceLightmap(&a->record);
    ASSERT_NE(t, nullptr);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(TexelAt(t, x, y), a->texels[static_cast<size_t>(y * 10 + x)]) << x << y;
}

TEST_F(WorldCache, LightmapsAbove16By16AreNotCached) {
    // Each side is limited on its own and 16 still fits. A lightmap that is too large gets a null
    // texture and claims no slot.
    const struct {
        int w, h;
        bool cached;
    } cases[] = {{16, 16, true}, {1, 1, true}, {17, 16, false}, {16, 17, false}, {32, 32, false}};
    Card_BuildLightmapFreeList();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        auto m = MakeLightmap(c.w, c.h, 0x7777);
        EXPECT_EQ(Card_GetFaceLightmap(&m->record) != nullptr, c.cached);
        EXPECT_EQ(m->record.cacheSlot != nullptr, c.cached);
    }
}

TEST_F(WorldCache, TexturesOf512256And128AreCachedWithAllFourLevels) {
    // Only the three exact sides have a class; anything else, such as 64, 1024 or 200, gives null
    // and leaves the record without a slot.
    const struct { int side, firstSlot; } cases[] = {{512, 0}, {256, 18}, {128, 110}, {64, -1}, {1024, -1}, {200, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        auto t = MakeTexture(c.side, 0x0200, true);
        // Asking for level 2 first shows that any level can claim the slot, not just level 0.
        VideoTexture* level2 = Card_GetFaceTexture(&t->record, 2);
        EXPECT_EQ(WorldSlotIndex(t->record), c.firstSlot);
        if (c.firstSlot < 0) {
            EXPECT_EQ(level2, nullptr);
            continue;
        }
        const WorldCacheSlot& slot = gWorldCache[c.firstSlot];
        EXPECT_EQ(level2, slot.levels[2]);
        EXPECT_EQ(slot.owner, &t->record);
        for (int l = 0; l < kWorldCacheLevels; ++l) {
            EXPECT_EQ(Card_GetFaceTexture(&t->record, l), slot.levels[l]);
            const int s = c.side >> l;
            // A coarse grid keeps the comparison short: for a side of 512 it reads 4 rows and 8
            // columns, the columns 65 texels apart.
            for (int y = 0; y < s; y += s / 4)
                for (int x = 0; x < s; x += s / 8 + 1)
                    ASSERT_EQ(TexelAt(slot.levels[l], x, y), t->levels[l][static_cast<size_t>(y * s + x)]) << l;
        }
        // Levels run from 0 to 3, and the range is checked even for a texture that already holds a
        // slot.
        EXPECT_EQ(Card_GetFaceTexture(&t->record, 4), nullptr);
        EXPECT_EQ(Card_GetFaceTexture(&t->record, -1), nullptr);
    }
}

TEST_F(WorldCache, The256ClassCyclesThroughSlots18To109) {
    // Slots keep pointers to the records, so each texture lives in its own allocation; stored by
    // value, the records would move when the vector grows.
    std::vector<std::unique_ptr<OwnedTexture>> textures;
    // The class has 110 - 18 = 92 slots, so the last of the 93 textures wraps around to slot 18.
    for (int i = 0; i < 93; ++i) {
        textures.push_back(MakeTexture(256, static_cast<uint16_t>(i)));
        ASSERT_NE(Card_GetFaceTexture(&textures.back()->record, 0), nullptr);
    }
    for (int i = 1; i < 92; ++i) EXPECT_EQ(WorldSlotIndex(textures[static_cast<size_t>(i)]->record), 18 + i);
    // The 93rd took slot 18 from the first, which claims the next slot when drawn again.
    EXPECT_EQ(WorldSlotIndex(textures[92]->record), 18);
    EXPECT_EQ(textures[0]->record.cacheSlot, nullptr);
    EXPECT_EQ(TexelAt(gWorldCache[18].levels[0], 0, 0), 92);
    Card_GetFaceTexture(&textures[0]->record, 0);
    EXPECT_EQ(WorldSlotIndex(textures[0]->record), 19);
    EXPECT_EQ(textures[1]->record.cacheSlot, nullptr);
}

TEST_F(WorldCache, AHeldTextureIsNotCopiedAgain) {
    auto t = MakeTexture(128, 0x3333);
    VideoTexture* level0 = Card_GetFaceTexture(&t->record, 0);
    t->levels[0][0] = 0x4444;
    EXPECT_EQ(Card_GetFaceTexture(&t->record, 0), level0);
    EXPECT_EQ(TexelAt(level0, 0, 0), 0x3333);
    // The cursor moved once, from 110 to 111, so the second call claimed nothing.
    EXPECT_EQ(gWorldCacheCursor[2], 111);
}

TEST_F(WorldCache, FlushesDetachEveryRecordAndRewindTheCursors) {
    auto t = MakeTexture(256, 1), u = MakeTexture(512, 2);
    auto a = MakeLightmap(4, 4, 3);
    Card_BuildLightmapFreeList();
    Card_GetFaceTexture(&t->record, 0);
    Card_GetFaceTexture(&u->record, 0);
    Card_GetFaceLightmap(&a->record);
    // The cursor and the limit get values other than their starting ones, so that the flush has
    // something to reset.
    gLightmapCursor = 77;
    gLightmapAgeLimit = 9;
    Card_FlushLightmapCache();
    EXPECT_EQ(a->record.cacheSlot, nullptr);
    for (const LightmapCacheSlot& s : gLightmapCache) {
        EXPECT_EQ(s.owner, nullptr);
        EXPECT_EQ(s.stamp, 0);
    }
    EXPECT_EQ(gLightmapCursor, 0);
    EXPECT_EQ(gLightmapAgeLimit, 1);
    EXPECT_NE(t->record.cacheSlot, nullptr) << "the world cache has its own flush";
    Card_FlushWorldCache();
    EXPECT_EQ(t->record.cacheSlot, nullptr);
    EXPECT_EQ(u->record.cacheSlot, nullptr);
    for (const WorldCacheSlot& s : gWorldCache) EXPECT_EQ(s.owner, nullptr);
    EXPECT_EQ(gWorldCacheCursor[0], 0);
    EXPECT_EQ(gWorldCacheCursor[1], 18);
    // Drawn again, they are copied again from the first slot of their class.
    Card_GetFaceTexture(&t->record, 0);
    EXPECT_EQ(WorldSlotIndex(t->record), 18);
}

TEST_F(WorldCache, DetachingASlot) {
    auto t = MakeTexture(128, 1);
    auto a = MakeLightmap(4, 4, 3);
    Card_BuildLightmapFreeList();
    Card_GetFaceLightmap(&a->record);
    // The slot pointer is saved first, because detaching clears the only link from the record to
    // it.
    LightmapCacheSlot* held = static_cast<LightmapCacheSlot*>(a->record.cacheSlot);
    Card_DetachLightmapSlot(&a->record);
    EXPECT_EQ(a->record.cacheSlot, nullptr);
    EXPECT_EQ(held->owner, nullptr);
    // A texture record gives up its slot but keeps its own link (its owner frees it next).
    Card_GetFaceTexture(&t->record, 0);
    Card_DetachFaceCacheSlot(&t->record);
    EXPECT_EQ(gWorldCache[110].owner, nullptr);
    EXPECT_EQ(t->record.cacheSlot, &gWorldCache[110]);
}

TEST_F(WorldCache, DestroyDetachesReleasesAndHappensOnce) {
    auto t = MakeTexture(128, 1);
    auto a = MakeLightmap(4, 4, 3);
    Card_BuildLightmapFreeList();
    Card_GetFaceTexture(&t->record, 0);
    Card_GetFaceLightmap(&a->record);
    // The records outlive the cache here, so their links must be cleared along with it, or they
    // would point at slots without textures.
    Card_DestroyWorldCache();
    EXPECT_EQ(gWorldCacheMode, 0);
    EXPECT_EQ(t->record.cacheSlot, nullptr);
    EXPECT_EQ(a->record.cacheSlot, nullptr);
    EXPECT_EQ(gLightmapCache[0].texture, nullptr);
    EXPECT_EQ(gWorldCache[110].levels[0], nullptr);
    EXPECT_TRUE(LogHasInOrder({"BSP: DONE WORLD CACHE BEGIN", "\tWorldCache released...", "\tLMapCache released..."}));
    // With the log emptied, the absence of the line proves that the second call, finding mode 0,
    // did nothing.
    DebugLog_Clear();
    Card_DestroyWorldCache();
    EXPECT_FALSE(LogHas("BSP: DONE WORLD CACHE BEGIN"));
    // Without textures nothing is handed out.
    EXPECT_EQ(Card_GetFaceTexture(&t->record, 0), nullptr);
    Card_BuildLightmapFreeList();
    // No slot has an owner now, but slots without a texture are not listed as free. The lightmap
    // call below then finds nothing on the cursor path either and returns null.
    EXPECT_EQ(gLightmapFreeList.count, 0);
    EXPECT_EQ(Card_GetFaceLightmap(&a->record), nullptr);
}

TEST_F(WorldCache, TheDemoBuildingFitsAndIsReleasedWithIt) {
    vxtest::WriteDemo(vxtest::DemoFiles(), vxtest::DemoTwd());
    BSPMap* map = vxtest::LoadDemoSpoke();
    ASSERT_NE(map, nullptr);
    Card_BuildLightmapFreeList();
    // Sets drop repeats: faces that share a texture add one world slot between them, while the
    // lightmap slots must number as many as the faces, so no two faces share one.
    std::set<int> worldSlots, lightmapSlots;
    for (int f = 0; f < map->numFaces; ++f) {
        // A face leads to its texInfo entry, whose flags carry the texture's index in the texture
        // list under TEXINFO_TEXMASK.
        TexlistTexture* tex = gTexlist.slots[map->texInfo[map->faces[f].texInfo].flags & TEXINFO_TEXMASK];
        for (int l = 0; l < kWorldCacheLevels; ++l) ASSERT_NE(Card_GetFaceTexture(tex, l), nullptr) << f;
        ASSERT_NE(Card_GetFaceLightmap(&map->faceLightmaps[f]), nullptr) << f;
        worldSlots.insert(WorldSlotIndex(*tex));
        lightmapSlots.insert(LightmapSlotIndex(map->faceLightmaps[f]));
    }
    // The four 128 x 128 textures take the first slots of their class; one slot a face.
    EXPECT_EQ(worldSlots, (std::set<int>{110, 111, 112, 113}));
    EXPECT_EQ(static_cast<int>(lightmapSlots.size()), map->numFaces);
    // The next frame finds them all held.
    ++gWorldCacheFrame;
    Card_BuildLightmapFreeList();
    // The lightmaps were stamped in the frame before, which is still within the age limit, so all
    // slots but theirs are free.
    EXPECT_EQ(gLightmapFreeList.count, kLightmapCacheSlots - map->numFaces);
    for (int f = 0; f < map->numFaces; ++f) {
        void* before = map->faceLightmaps[f].cacheSlot;
        Card_GetFaceLightmap(&map->faceLightmaps[f]);
        ASSERT_EQ(map->faceLightmaps[f].cacheSlot, before);
    }
    // The list was not touched in the second pass, so every lightmap was found in the slot it
    // held.
    EXPECT_EQ(gLightmapFreeList.next, 0);
    vxtest::UnloadDemoSpoke();
    // Unloading frees the map's records while the cache lives on, so no slot may keep one as its
    // owner; a later claim would write through that pointer to clear the link.
    for (const LightmapCacheSlot& s : gLightmapCache) ASSERT_EQ(s.owner, nullptr);
    for (const WorldCacheSlot& s : gWorldCache) ASSERT_EQ(s.owner, nullptr);
}
