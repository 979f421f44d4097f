// The active list and the model light slots picked from it, the particle ranking, the
// ambient colour, the map light side files of a piece and its dynamic light slots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/frame_lights.h"
#include "render/light_grid.h"
#include "shell/spoke_state.h"
#include "tests/render/light_fixture.h"
#include "tests/world/bsp_fixture.h"

using namespace vxtest;

namespace {

// One gathered light: a record and its node at (x, 0, 0), `distance` from the model at the
// origin, with radius and a grey level for its colour.
struct TestLight {
    // The distance doubles as the light's x, which is how a slot is later traced back to its
    // light. Bit 0 of the flags marks a candidate for the primary light.
    float distance, radius, grey;
    int32_t flags;
};

// The nodes point into gRecords, and SlotLights reads gNodes after the pick, so both must outlive
// Gather.
std::vector<LightRecord> gRecords;
std::vector<LightNode> gNodes;

void Gather(const std::vector<TestLight>& lights) {
    // Both vectors get their full size before the loop. Growing them inside it could move the
    // elements and leave the pointers taken below dangling.
    gRecords.assign(lights.size(), LightRecord{});
    gNodes.assign(lights.size(), LightNode{});
    Card_ClearDynamicLights();
    for (size_t i = 0; i < lights.size(); ++i) {
        LightRecord& r = gRecords[i];
        r.radius = lights[i].radius;
        r.colour[0] = r.colour[1] = r.colour[2] = lights[i].grey;
        LightNode& n = gNodes[i];
        n.position[0] = lights[i].distance;
        n.value = lights[i].flags;
        n.light = &r;
        // The distance is handed over as given, not worked out from a model position; tests that
        // pick at another point still get strengths from this value.
        Card_AddDynamicLight(&n, lights[i].distance, r.radius);
    }
}

// The gathered lights (by index) in the slots, and their kinds.
std::vector<int> SlotLights() {
    // Finds lights by an exact match of x, which works because the position reaches the slot
    // unchanged. A slot that matches no gathered light yields -1; with equal distances the last
    // match would win, so test lights need different ones.
    std::vector<int> out;
    for (int s = 0; s < gModelLightCount; ++s) {
        int found = -1;
        for (size_t i = 0; i < gNodes.size(); ++i)
            if (gModelLightPositions[s][0] == gNodes[i].position[0]) found = static_cast<int>(i);
        out.push_back(found);
    }
    return out;
}
// In a model pick, kind 1 is the first ordinary light, 0 the second and 2 the primary.
std::vector<int> SlotKinds() {
    std::vector<int> out;
    for (int s = 0; s < gModelLightCount; ++s) out.push_back(gModelLights[s].kind);
    return out;
}

}  // namespace

TEST(FrameLights, ModelLightsArePickedByStrengthWithThePrimaryLast) {
    // Distances are unique so that a slot names its light; strength = (r - d) x grey / r x sqrt 3.
    struct Case {
        const char* name;
        std::vector<TestLight> lights;
        // Light indexes and kinds, both in slot order; their length is also the expected slot
        // count.
        std::vector<int> slots, kinds;
    };
    // Leaving out the common sqrt 3, the six-light case has strengths 45, 204, 140, 150, 5 and 40.
    // Lights 1 and 3 lead the ordinary ones, and the primary comes last whatever its strength. In
    // the equal case the strengths are all 81, for example (1100 - 110) x 90 / 1100.
    const Case cases[] = {
        {"no light", {}, {}, {}},
        {"one ordinary light", {{100, 1000, 255, 0}}, {0}, {1}},
        {"a primary alone takes slot 0 with kind 2", {{100, 1000, 255, 1}}, {0}, {2}},
        {"two strongest ordinary lights, then the primary",
         {{100, 1000, 50, 1},
          {200, 1000, 255, 0},
          {300, 1000, 200, 0},
          {400, 1000, 250, 0},
          {500, 1000, 10, 0},
          {600, 1000, 100, 0}},
         {1, 3, 0},
         {1, 0, 2}},
        {"the strongest primary wins; the other flagged light ranks as ordinary",
         {{100, 1000, 100, 1}, {200, 1000, 255, 1}, {300, 1000, 20, 0}},
         {0, 2, 1},
         {1, 0, 2}},
        {"lights beyond their radius have strength 0 but still count",
         {{5000, 1000, 255, 0}, {6000, 1000, 255, 0}, {7000, 1000, 255, 0}},
         {2, 1},
         {1, 0}},
        {"equal strengths: the newest entry first",
         {{100, 1000, 90, 0}, {110, 1100, 90, 0}, {120, 1200, 90, 0}},
         {2, 1},
         {1, 0}},
        {"one ordinary light and a primary", {{100, 1000, 100, 0}, {200, 1000, 255, 1}}, {0, 1}, {1, 2}},
    };
    for (const Case& c : cases) {
        Gather(c.lights);
        // Starts at a non-zero value so that the check below can tell that the pick cleared it.
        gModelAmbientAdd = 0.2f;
        float p[3] = {0, 0, 0};
        Card_PickModelLights(p);
        EXPECT_EQ(SlotLights(), c.slots) << c.name;
        EXPECT_EQ(SlotKinds(), c.kinds) << c.name;
        if (!c.lights.empty()) {
            EXPECT_EQ(gModelAmbientAdd, 0.0f) << c.name;
        }
    }
}

TEST(FrameLights, SlotsHoldRelativePositionsAndWeightedColours) {
    Gather({{300, 1000, 200, 0}, {2000, 500, 255, 0}});
    // Slot positions are light minus model: 300 - (-50) = 350, 0 - 10 = -10, 0 - 20 = -20.
    // gModelLightPositions keeps the world position.
    float p[3] = {-50, 10, 20};
    Card_PickModelLights(p);
    ASSERT_EQ(gModelLightCount, 2);
    const ModelLightSlot& s = gModelLights[0];
    EXPECT_FLOAT_EQ(s.position[0], 350);
    EXPECT_FLOAT_EQ(s.position[1], -10);
    EXPECT_FLOAT_EQ(s.position[2], -20);
    EXPECT_FLOAT_EQ(gModelLightPositions[0][0], 300);
    // The weight uses the distance given to Gather, 300, and not the one from p: 700 x 200 / 1000
    // = 140.
    EXPECT_FLOAT_EQ(s.weighted[0], (1000 - 300) * 200 / 1000.0f);
    EXPECT_FLOAT_EQ(s.colour[0], 200);
    EXPECT_FLOAT_EQ(s.radius, 1000);
    EXPECT_FLOAT_EQ(gModelLights[1].weighted[2], 0);  // beyond its radius
    // A radius below 1 is held at 1.
    Gather({{0.5f, 0.25f, 255, 0}});
    Card_PickModelLights(p);
    EXPECT_FLOAT_EQ(gModelLights[0].radius, 1.0f);
}

TEST(FrameLights, TheActiveListHoldsOneHundredTwentyEightLights) {
    std::vector<TestLight> many;
    // Light i stands at distance i + 1, so the last entry's distance shows that the first arrivals
    // stay and the five extra lights are dropped.
    for (int i = 0; i < kMaxActiveLights + 5; ++i) many.push_back({static_cast<float>(i + 1), 1000, 255, 0});
    Gather(many);
    EXPECT_EQ(gActiveLightCount, kMaxActiveLights);
    EXPECT_FLOAT_EQ(gActiveLights[kMaxActiveLights - 1].distance, kMaxActiveLights);
    // Falloff is 1 - distance / radius; entry 5 is at distance 6, which gives 0.994.
    EXPECT_FLOAT_EQ(gActiveLights[5].falloff, 1.0f - 6.0f / 1000.0f);
}

TEST(FrameLights, APushedLightTakesSlotZero) {
    // The pushed light is stored relative to the model: (130 - 100, 40 - 0, 0) = (30, 40, 0).
    const float model[3] = {100, 0, 0}, at[3] = {130, 40, 0}, colour[3] = {10, 20, 30};
    struct Case {
        const char* name;
        std::vector<TestLight> lights;
        std::vector<int> kindsAfter;  // slot kinds after the push
        std::vector<int> slotsAfter;  // lights in slots 1.. after the push
    };
    // With a primary, the slots before the push hold lights 1, 2, 0. Light 1 moves to slot 1 over
    // light 2, and the primary keeps slot 2. Without one, the pick fills two slots with lights 1
    // and 2, and both move down by one.
    const Case cases[] = {
        {"empty", {}, {1}, {}},
        {"one light moves down and loses kind 1", {{100, 1000, 255, 0}}, {1, 0}, {0}},
        {"three slots with a primary: only slot 0 moves",
         {{100, 1000, 50, 1}, {200, 1000, 255, 0}, {300, 1000, 200, 0}},
         {1, 0, 2},
         {1, 0}},
        {"three slots without a primary: the last falls off",
         {{100, 1000, 100, 0}, {200, 1000, 255, 0}, {300, 1000, 200, 0}},
         {1, 0, 0},
         {1, 2}},
    };
    for (const Case& c : cases) {
        Gather(c.lights);
        float origin[3] = {0, 0, 0};
        Card_PickModelLights(origin);
        // The colour goes into the slot unweighted, and the last argument becomes the ambient
        // addition, replacing the 0 left by the pick.
        Card_PushModelLight(model, at, 0.5f, colour, 0.075f);
        EXPECT_EQ(SlotKinds(), c.kindsAfter) << c.name;
        std::vector<int> after = SlotLights();
        // Slot 0 holds the pushed light at x = 130, which matches no gathered light and reads as
        // -1, so it is taken off before comparing.
        after.erase(after.begin());
        EXPECT_EQ(after, c.slotsAfter) << c.name;
        EXPECT_FLOAT_EQ(gModelLights[0].position[0], 30) << c.name;
        EXPECT_FLOAT_EQ(gModelLights[0].position[1], 40) << c.name;
        EXPECT_FLOAT_EQ(gModelLights[0].weighted[1], 20) << c.name;
        EXPECT_FLOAT_EQ(gModelLights[0].colour[2], 30) << c.name;
        EXPECT_FLOAT_EQ(gModelLights[0].radius, 1.0f) << c.name;
        EXPECT_FLOAT_EQ(gModelLightPositions[0][0], 130) << c.name;
        EXPECT_FLOAT_EQ(gModelAmbientAdd, 0.075f) << c.name;
    }
}

TEST(FrameLights, ParticleRankingPutsThePrimaryFirstWithOwnColours) {
    // Strengths without sqrt 3 are 54, 204, 140 and 95. Light 3 beats light 0 as primary and goes
    // first, although ordinary light 1 is stronger; light 1 takes the second slot.
    Gather({{100, 1000, 60, 1}, {200, 1000, 255, 0}, {300, 1000, 200, 0}, {50, 1000, 100, 1}});
    Card_RankDynamicLights();
    EXPECT_EQ(SlotLights(), (std::vector<int>{3, 1}));
    EXPECT_EQ(SlotKinds(), (std::vector<int>{0, 0}));
    EXPECT_FLOAT_EQ(gModelLights[0].position[0], 50);   // absolute
    EXPECT_FLOAT_EQ(gModelLights[0].weighted[0], 100);  // the light's own colour
    Gather({{100, 1000, 60, 0}, {200, 1000, 255, 0}, {300, 1000, 200, 0}});
    Card_RankDynamicLights();
    EXPECT_EQ(SlotLights(), (std::vector<int>{1, 2}));
    // An empty list must bring the count back to 0, or the two slots from the ranking before would
    // stay in use.
    Gather({});
    Card_RankDynamicLights();
    EXPECT_EQ(gModelLightCount, 0);
}

TEST(FrameLights, AmbientColourAtAPoint) {
    // Without terrain and without slots nothing can raise the ambient, so the base of 64 per
    // channel shows.
    gSpokeHasTerrain = 0;
    gModelLightCount = 0;
    float p[3] = {0, 0, 0};
    Card_ComputeAmbientAt(p);
    EXPECT_EQ(gCardAmbient[0], 64);
    EXPECT_EQ(gCardAmbient[1], 64);
    EXPECT_EQ(gCardAmbient[2], 64);
    // A slot 250 away with radius 1000 and weighted colour (400, 100, 200): (r - d) / r = 0.75.
    Gather({{250, 1000, 255, 0}});
    Card_RankDynamicLights();
    // The ranking filled the slot's position and radius; the colours are then set by hand to 400,
    // 40 and 200. Times 0.75 that makes 300, 30 and 150, and a channel takes the larger of this
    // and the base, up to 255.
    gModelLights[0].weighted[0] = 400;
    gModelLights[0].weighted[1] = 40;
    gModelLights[0].weighted[2] = 200;
    Card_ComputeAmbientAt(p);
    EXPECT_EQ(gCardAmbient[0], 255);  // capped
    EXPECT_EQ(gCardAmbient[1], 64);   // the candidate 30 is smaller
    EXPECT_EQ(gCardAmbient[2], 150);
    // Out of the slot's reach the base stays.
    float far[3] = {5000, 0, 0};
    // Blue falls from 150 back to 64, so a call starts from the base and does not build on the
    // last result.
    Card_ComputeAmbientAt(far);
    EXPECT_EQ(gCardAmbient[2], 64);
}

// ---- Side files of a piece ----

namespace {

// The zeroed block starts without lights or pointers and must be given back with free, not delete.
// The large origin makes a mix-up of local and world positions show in the checks.
BSPMap* NewPiece(const char* name) {
    auto* map = static_cast<BSPMap*>(std::calloc(1, sizeof(BSPMap)));
    std::snprintf(map->name, sizeof map->name, "%s", name);
    map->origin[0] = 100000;
    map->origin[2] = 200000;
    return map;
}

// The lights go first: Card_FreeLights needs the map to find its nodes and take them out of the
// grid.
void FreePiece(BSPMap* map) {
    Card_FreeLights(map);
    std::free(map);
}

// A failed ASSERT in here leaves this helper only; the calling test goes on.
void WriteSide(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

}  // namespace

TEST(FrameLights, PieceLightsComeFromTheSideFiles) {
    // Empties the grid, so that LinkedLightNodes counts this test's nodes and none left by an
    // earlier one.
    LLISTRESET();
    std::vector<kit::BspLight> lights = {{{10, 20, 30}, 100, {1, 2, 3}, 55, 6, 7},
                                         {{-40, 0, 8}, 50, {200, 150, 100}, 9}};
    kit::BspLightFiles f = kit::BuildBspLightFiles(lights);
    f.lgt.resize(f.lgt.size() + 8, 0xEE);  // 40 bytes: the last 8 are never read
    WriteSide("piece.lgt", f.lgt);
    WriteSide("piece.rgb", f.rgb);
    WriteSide("piece.int", f.intensities);
    // The side files are found by the piece's name with the ending changed, so "piece.bsp" has to
    // match the names written above.
    BSPMap* map = NewPiece("piece.bsp");
    Card_LoadLights(map);
    ASSERT_EQ(map->numStaticLights, 2);
    const LightRecord& a = map->staticLights[0];
    EXPECT_FLOAT_EQ(a.position[1], 20);
    EXPECT_FLOAT_EQ(a.radius, 100 * 16.0f);  // stored in twentieths, read back x 20
    EXPECT_FLOAT_EQ(a.colour[2], 3);
    EXPECT_FLOAT_EQ(a.intensity, 55);
    EXPECT_EQ(a.extra, 6);
    EXPECT_EQ(a.spare, 7);
    ASSERT_NE(a.node, nullptr);
    EXPECT_FLOAT_EQ(a.node->position[0], 100000 + 160);  // world: local x 16 + origin
    EXPECT_FLOAT_EQ(a.node->position[2], 200000 + 480);
    EXPECT_EQ(a.node->map, map);
    EXPECT_EQ(LinkedLightNodes(), 2);
    FreePiece(map);
    EXPECT_EQ(LinkedLightNodes(), 0);
}

TEST(FrameLights, MissingOrShortSideFilesLeaveDefaults) {
    LLISTRESET();
    std::vector<kit::BspLight> lights = {
        {{1, 2, 3}, 10, {9, 8, 7}, 5}, {{4, 5, 6}, 10, {6, 5, 4}, 3}, {{7, 8, 9}, 10, {3, 2, 1}, 1}};
    kit::BspLightFiles f = kit::BuildBspLightFiles(lights);
    struct Case {
        const char* name;
        size_t rgbBytes, intBytes;  // SIZE_MAX: the whole file; 0 with `missing`
        bool rgbMissing, intMissing;
        float colour2, intensity1, intensity2;  // third light's red, second and third intensity
    };
    // In the short case the .int file holds its first word, one full record of 12 bytes and 11
    // bytes of the next. The second light's record is one byte short and is not used, so the
    // second and third intensities stay 0.
    const Case cases[] = {
        {"whole files", SIZE_MAX, SIZE_MAX, false, false, 3, 3, 1},
        {"no .rgb, no .int", 0, 0, true, true, 255, 0, 0},
        {"short .rgb and .int", 9, 4 + 12 + 11, false, false, 255, 0, 0},
        {".int without even its first word", SIZE_MAX, 2, false, false, 3, 0, 0},
    };
    for (const Case& c : cases) {
        WriteSide("p.lgt", f.lgt);
        // Files from the case before would otherwise still be there and stand in for the missing
        // ones.
        std::remove("p.rgb");
        std::remove("p.int");
        // Only shortens: SIZE_MAX is never below the size, so it passes the whole file through.
        auto cut = [](std::vector<uint8_t> v, size_t n) {
            if (n < v.size()) v.resize(n);
            return v;
        };
        if (!c.rgbMissing) WriteSide("p.rgb", cut(f.rgb, c.rgbBytes));
        if (!c.intMissing) WriteSide("p.int", cut(f.intensities, c.intBytes));
        BSPMap* map = NewPiece("p.bsp");
        Card_LoadLights(map);
        // The .lgt file alone sets the number of lights; damage to the other two costs colours or
        // intensities, not lights.
        ASSERT_EQ(map->numStaticLights, 3) << c.name;
        EXPECT_FLOAT_EQ(map->staticLights[2].colour[0], c.colour2) << c.name;
        EXPECT_FLOAT_EQ(map->staticLights[0].colour[0], c.rgbMissing ? 255 : 9) << c.name;
        EXPECT_FLOAT_EQ(map->staticLights[1].intensity, c.intensity1) << c.name;
        EXPECT_FLOAT_EQ(map->staticLights[2].intensity, c.intensity2) << c.name;
        FreePiece(map);
    }
    // No ".lgt": no lights; a ".lgt" under 16 bytes: none either.
    std::remove("p.lgt");
    // The .rgb and .int files of the last case are still on disk here, and they make no lights on
    // their own.
    BSPMap* map = NewPiece("p.bsp");
    Card_LoadLights(map);
    EXPECT_EQ(map->numStaticLights, 0);
    EXPECT_EQ(map->staticLights, nullptr);
    FreePiece(map);
    // One byte less than a single 16-byte record.
    WriteSide("p.lgt", std::vector<uint8_t>(15, 0));
    map = NewPiece("p.bsp");
    Card_LoadLights(map);
    EXPECT_EQ(map->numStaticLights, 0);
    FreePiece(map);
    EXPECT_EQ(LinkedLightNodes(), 0);
}

TEST(FrameLights, ALightOutsideTheGridEndsTheLoad) {
    // NaN needs its own case: every ordered comparison with it is false, so a check for "too small
    // or too large" would let it through.
    for (float x : {1.0e9f, std::nanf("")}) {
        kit::BspLightFiles f = kit::BuildBspLightFiles({{{x, 0, 0}, 10}});
        WriteSide("far.lgt", f.lgt);
        BSPMap* map = NewPiece("far.bsp");
        // The load runs and dies in a child process. The map in this process gets no lights, which
        // is why a plain free is enough below, while the message is read back from the log.
        EXPECT_EXIT(Card_LoadLights(map), FailedExit, "");
        EXPECT_NE(DebugLogText().find("ZORN4: ADDLLIST BOUND ERROR X:"), std::string::npos);
        std::free(map);
    }
}

TEST(FrameLights, DynamicSlotsOfAPieceEnterAndLeaveTheGrid) {
    LLISTRESET();
    BSPMap* map = NewPiece("none.bsp");
    Card_LoadLights(map);
    // Radius and intensity are scaled by 16, 20 to 320 and 3 to 48. The record keeps the local
    // position, and the node gets the world one: 100000 + 5 x 16.
    BSPDynamicLight l = {20, 3, {255, 128, 0}, {5, 6, 7}};
    Card_SetMapLight(map, &l, 4, 0x10);
    const LightRecord& r = map->dynLightSlots[4];
    EXPECT_FLOAT_EQ(r.radius, 320);
    EXPECT_FLOAT_EQ(r.intensity, 48);
    EXPECT_FLOAT_EQ(r.position[2], 7);
    EXPECT_FLOAT_EQ(r.colour[1], 128);
    // A slot uses the node with its own index from the map's array, so placing it again reuses
    // that node.
    ASSERT_EQ(r.node, &map->dynLightNodes[4]);
    EXPECT_EQ(r.node->value, 0x10);
    EXPECT_FLOAT_EQ(r.node->position[0], 100000 + 80);
    EXPECT_EQ(LinkedLightNodes(), 1);
    // Placed again before removal: still one node.
    Card_SetMapLight(map, &l, 4, 0x10);
    EXPECT_EQ(LinkedLightNodes(), 1);
    Card_RemoveMapLight(map, 4);
    // r refers to the slot itself, so this reads the pointer as the removal left it: cleared.
    EXPECT_EQ(r.node, nullptr);
    EXPECT_EQ(LinkedLightNodes(), 0);
    // Flag bit 0: the slot is filled but not linked.
    Card_SetMapLight(map, &l, 5, 1);
    EXPECT_FLOAT_EQ(map->dynLightSlots[5].radius, 320);
    EXPECT_EQ(map->dynLightSlots[5].node, nullptr);
    EXPECT_EQ(LinkedLightNodes(), 0);
    // Slots outside 0..30 are ignored.
    Card_SetMapLight(map, &l, BSP_MAX_DYNLIGHTS, 0);
    Card_SetMapLight(map, &l, -1, 0);
    EXPECT_EQ(LinkedLightNodes(), 0);
    // Left in the grid on purpose, to show that freeing the piece takes out its dynamic nodes as
    // well as its static ones.
    Card_SetMapLight(map, &l, 6, 0);
    FreePiece(map);
    EXPECT_EQ(LinkedLightNodes(), 0);
}

TEST(FrameLights, DemoBuildingLightsAreInTheGrid) {
    // The demo files must be on disk before LoadDemoSpoke reads them.
    WriteDemo(DemoFiles(), DemoTwd());
    LLISTRESET();
    BSPMap* map = LoadDemoSpoke();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->numStaticLights, 3);
    EXPECT_FLOAT_EQ(map->staticLights[0].colour[1], 200);
    EXPECT_FLOAT_EQ(map->staticLights[0].intensity, 60);
    EXPECT_FLOAT_EQ(map->staticLights[0].radius, 500 * 16.0f);
    EXPECT_EQ(LinkedLightNodes(), 3);
    // A model standing under the hall lamp is lit by it.
    WorldPoint under = AtLocal(map, -350, 20, -100);
    // Gathering fills the active list that the pick then ranks, so the order of the two calls
    // matters.
    GatherLightsAtPoint(under.v, 64, 64, 0);
    Card_PickModelLights(under.v);
    ASSERT_GE(gModelLightCount, 1);
    EXPECT_FLOAT_EQ(gModelLights[0].colour[0], 255);
    EXPECT_FLOAT_EQ(gModelLights[0].colour[2], 140);
    // The slot position is relative to the point: the lamp hangs 140 local units above it, times
    // 16 is 2240.
    EXPECT_NEAR(gModelLights[0].position[1], 140 * 16, 0.01);
    // Unloading the spoke must take its three lights out of the grid, or later lookups would meet
    // nodes of a piece that is gone.
    UnloadDemoSpoke();
    EXPECT_EQ(LinkedLightNodes(), 0);
}
