// The sky: its class by the clock and the realm region, the dome cross-fade by time and
// weather, the cloud layer's drift, fade and respawn, the moon by the hour, the cloud colour
// and water tint, and the fatal texts of its textures; over the data kit's sky files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "objects/gobj.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "tests/render/card_fixture.h"
#include "tests/world/bsp_fixture.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/text_files.h"
#include "world/sky.h"

namespace {

using vxtest::DebugLogText;
using vxtest::FailedExit;

// The clock is set as seconds since midnight, so 23:30 becomes 23 * 3600 + 30 * 60 = 84600.
void SetClock(int hour, int minute, int second = 0) {
    WorldTime_SetSeconds(static_cast<uint32_t>(hour * 3600 + minute * 60 + second));
}

// A generator state whose next two draws are "change the weather" (below 12: 0) and `w`.
uint32_t SeedForWeather(int w) {
    // Seeds are tried upwards from 1. The second draw is made only when the first gives 0, which
    // keeps the two draws in the order described. The trial draws use up the generator state, so
    // the caller must put the returned seed into gRandSeed again. `w` has to be 0 to 3, since
    // Rand_Below(4) yields nothing else and the loop has no other end.
    for (uint32_t s = 1;; ++s) {
        gRandSeed = s;
        if (Rand_Below(12) == 0 && Rand_Below(4) == static_cast<uint32_t>(w)) return s;
    }
}

// The name in a slot's model info entry changes with the dome loaded there, so the tests read it
// to learn which dome a slot received last.
const char* DomeFile(int slot) { return ModelInfoTable[kSkyDomeModelInfo + slot].name; }

// Runs each sky test on freshly written kit files and a recording card. Because SetUp writes the
// files every time, a test may delete a dome file without upsetting the next one.
class Sky : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kit::WriteSkyFiles(".", &error)) << error;
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
        gSpokeNumber = 2;
        // Both coordinates lie beyond the realm region, whose limits are 393216 in x and 786432 in
        // z, and the spoke is not 0 either, so the ordinary sky applies.
        gMainView.position[0] = gMainView.position[2] = 1.0e6f;
        gCameraSkyHidden = 0;
        // A cross-fade lasts five seconds, so a half-second frame moves it by 0.1. The frame
        // counts in the tests below rest on this step.
        gFrameSec = 0.5f;
    }
    void TearDown() override {
        FreeSkyDome(0);
        FreeSkyDome(1);
        Sky_Free();
    }
    // A spoke's sky as the loader sets it up: dome 0 (the day dome), then the sky state.
    void LoadSpokeSky() {
        // The globals are cleared before slot 0 is filled, so each test starts from the day dome
        // and not from where an earlier fade ended.
        ClearSkyGlobals();
        gSkyDome[0] = LoadSkyDome(SkyDomeTable[0][0], 0, 512.0f);
        Sky_Load(&gMainView);
    }
};

}  // namespace

TEST(SkyRules, ClassFollowsTheClockAndTheRealmRegionHasItsOwn) {
    const struct {
        // Times are written as decimal hhmm, so 559 is 05:59 and is followed by 600. The rows
        // stand on both sides of each change: day from 600, dusk from 1800, night from 2000
        // through midnight to 559.
        int hhmm, cls;
    } times[] = {{0, kSkyClassNight},   {559, kSkyClassNight},  {600, kSkyClassDay},
                 {1200, kSkyClassDay},  {1759, kSkyClassDay},   {1800, kSkyClassDusk},
                 {1959, kSkyClassDusk}, {2000, kSkyClassNight}, {2359, kSkyClassNight}};
    for (const auto& t : times) EXPECT_EQ(Sky_ClassForTime(t.hhmm), t.cls) << t.hhmm;
    const struct {
        int spoke;
        // The limits are exclusive: x = 393215 is inside and 393216 is outside, and likewise
        // 786431 and 786432 in z. The last row shows that the origin counts as realm only in spoke
        // 0.
        float x, z;
        bool realm;
    } points[] = {{0, 393215, 786431, true}, {0, 393216, 0, false}, {0, 0, 786432, false}, {1, 0, 0, false}};
    for (const auto& p : points) {
        gSpokeNumber = p.spoke;
        const float at[3] = {p.x, 0, p.z};
        EXPECT_EQ(Sky_InRealm(at), p.realm) << p.spoke << " " << p.x << "," << p.z;
    }
}

TEST(SkyRules, MoonStandsHighestAtMidnightAndBelowTheHorizonAtNoon) {
    const struct {
        int hour, minute;
        // Angles are in 1024ths of a turn. The rows fit 256 plus 40 for each hour from midnight,
        // with noon taken as twelve hours before it: 21:00 gives 256 - 120 = 136, and 12:00 gives
        // 256 - 480 = -224, which is 800 on the circle.
        float angle;
    } cases[] = {{0, 0, 256}, {12, 0, 800}, {18, 0, 16}, {6, 0, 496}, {21, 0, 136}, {23, 30, 236}};
    for (const auto& c : cases) {
        SetClock(c.hour, c.minute);
        Sky_UpdateMoonPosition();
        // Converts 1024ths of a turn to radians. The moon circles at radius 16384 in the x-y
        // plane, so its z stays 0.
        const double t = c.angle * 6.283185307179586 / 1024.0;
        EXPECT_NEAR(gSkyMoonPos[0], 16384.0 * std::cos(t), 0.5) << c.hour << ":" << c.minute;
        EXPECT_NEAR(gSkyMoonPos[1], 16384.0 * std::sin(t), 0.5) << c.hour << ":" << c.minute;
        EXPECT_FLOAT_EQ(gSkyMoonPos[2], 0.0f);
    }
    // 06:00 and 18:00 are 16 units above the horizon on the two sides.
    SetClock(6, 0);
    Sky_UpdateMoonPosition();
    EXPECT_GT(gSkyMoonPos[1], 0);
    EXPECT_LT(gSkyMoonPos[0], 0);
}

TEST(SkyRules, CloudsAreClearBeyondHalfTheRange) {
    const struct {
        float z;
        // Alpha is 48 up to a distance of 1536, then loses one step per 32 units and is truncated:
        // at 2000 it is (3072 - 2000) / 32 = 33.5, so 33. The sign of z does not matter.
        int alpha;
    } cases[] = {{0, 48},    {1536, 48},  {-1536, 48}, {1536.5f, 47}, {2000, 33},
                 {2304, 24}, {-2304, 24}, {3000, 2},   {3072, 0},     {-3100, 0}};
    for (const auto& c : cases) EXPECT_EQ(Sky_CloudAlpha(c.z), c.alpha) << c.z;
}

TEST(SkyRules, CloudColourAndWaterTintFollowTheAmbientLight) {
    gSpokeNumber = 2;
    gMainView.position[0] = gMainView.position[2] = 1.0e6f;
    // With ambient light a, the cloud channels run from 112, 112, 144 towards 256 and are held at
    // 255: at 0.7 red is 112 + 0.7 * 144 = 212.8. The tint is 32 + cloud * 223 / 255, which for
    // 212.8 gives 218.096.
    const struct {
        int hour;
        float cloud[3];
        float tint[3];
    } cases[] = {
        {12, {255, 255, 255}, {255, 255, 255}},                          // ambient 1
        {0, {112, 112, 144}, {129.945f, 129.945f, 157.929f}},            // ambient 0
        {19, {212.8f, 212.8f, 222.4f}, {218.096f, 218.096f, 226.491f}},  // ambient 0.7
    };
    for (const auto& c : cases) {
        SetClock(c.hour, 0);
        Sky_ComputeColours();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(gSkyCloudColour[k], c.cloud[k], 0.01f) << c.hour << " channel " << k;
            EXPECT_NEAR(gSkyWaterTint[k], c.tint[k], 0.01f) << c.hour << " channel " << k;
        }
    }
    // The realm's fire clouds keep their own reddish colour.
    gSpokeNumber = 0;
    // Position 1000, 1000 in spoke 0 lies inside the realm region. At midnight the ordinary clouds
    // would be 112, 112, 144, so the values below can only come from the realm's own colour.
    gMainView.position[0] = gMainView.position[2] = 1000.0f;
    SetClock(0, 0);
    Sky_ComputeColours();
    EXPECT_FLOAT_EQ(gSkyCloudColour[0], 128.0f);
    EXPECT_FLOAT_EQ(gSkyCloudColour[1], 96.0f);
    EXPECT_FLOAT_EQ(gSkyCloudColour[2], 96.0f);
}

TEST_F(Sky, LoadingAtNightStartsOnTheDayDomeAndFadesToTheNightDomeInFiveSeconds) {
    SetClock(23, 0);
    LoadSpokeSky();
    gSkyLastHour = 23;  // no weather draw in this test
    ASSERT_NE(gSkyDome[0], nullptr);
    ASSERT_NE(gSkyDome[0]->model, nullptr) << "the kit's day dome loads";
    EXPECT_STREQ(DomeFile(0), "skydome_BlueClear2_LO.gr2");
    // This first call only notices that night is wanted and loads its dome. The fade starts to
    // move with the next call, so the five frames after it reach 0.5.
    UpdateSky(&gMainView);
    EXPECT_EQ(gSkyWantClass, kSkyClassNight);
    EXPECT_EQ(gSkyShownClass, kSkyClassDay);
    EXPECT_STREQ(DomeFile(1), "skydome_Night2_LO.gr2") << "the night dome comes into the free slot";
    for (int frame = 1; frame <= 5; ++frame) UpdateSky(&gMainView);
    EXPECT_FLOAT_EQ(gSkyFade, 0.5f);
    EXPECT_EQ(gSkyDome[1]->model->fadeA, 128) << "half-way the incoming dome is half faded";
    EXPECT_EQ(gSkyDomeCur, 0);
    // Ten steps of 0.1 make a full fade; the eleventh leaves room for rounding in the sum.
    for (int frame = 6; frame <= 11; ++frame) UpdateSky(&gMainView);
    EXPECT_EQ(gSkyDomeCur, 1) << "after five seconds the night dome is shown";
    EXPECT_EQ(gSkyShownClass, kSkyClassNight);
    EXPECT_EQ(gSkyWantClass, kSkyClassNight);
}

TEST_F(Sky, AWeatherChangeFadesInItsDomeEvenWhenTheClassStays) {
    SetClock(12, 0);
    LoadSpokeSky();
    // The remembered hour equals the clock's, so the first update draws no weather. Moving the
    // clock to 13:00 below makes the hours differ and brings the draw.
    gSkyLastHour = 12;
    UpdateSky(&gMainView);
    EXPECT_EQ(gSkyDome[1], nullptr) << "at noon the day dome stays";
    SetClock(13, 0);
    gRandSeed = SeedForWeather(3);
    UpdateSky(&gMainView);
    EXPECT_EQ(gSkyWeather, 3);
    EXPECT_EQ(gSkyWantClass, kSkyClassDay);
    // Wanted and shown class would both be day here, so the shown class is set to -1 for the
    // length of the fade; it returns to day when the new dome takes over.
    EXPECT_EQ(gSkyShownClass, -1) << "a cross-fade runs";
    EXPECT_STREQ(DomeFile(1), "skydome_Overcast1_LO.gr2");
    for (int frame = 0; frame < 11; ++frame) UpdateSky(&gMainView);
    EXPECT_EQ(gSkyDomeCur, 1);
    EXPECT_EQ(gSkyShownClass, kSkyClassDay);
}

TEST_F(Sky, AChangePastHalfWayCompletesTheRunningFadeFirst) {
    SetClock(23, 0);
    LoadSpokeSky();
    gSkyLastHour = 23;
    // One call starts the fade and six move it by 0.1 each.
    for (int frame = 0; frame < 7; ++frame) UpdateSky(&gMainView);  // fade 0.6 to the night dome
    ASSERT_EQ(gSkyDomeCur, 0);
    SetClock(18, 30);
    // Keeps the jump in the clock from counting as a new hour, so only the class change acts on
    // the domes.
    gSkyLastHour = 18;
    UpdateSky(&gMainView);
    EXPECT_EQ(gSkyDomeCur, 1) << "the night dome was brought in at once";
    EXPECT_EQ(gSkyShownClass, kSkyClassNight);
    EXPECT_EQ(gSkyWantClass, kSkyClassDusk);
    EXPECT_STREQ(DomeFile(0), "skydome_BlueDusk2_LO.gr2") << "the dusk dome replaces the old day dome";
    // Before half-way the incoming dome is replaced instead.
    SetClock(12, 0);
    gSkyLastHour = 12;
    // The dusk fade has only just begun, so slot 0 is loaded anew with the day dome while the
    // night dome in slot 1 stays current.
    UpdateSky(&gMainView);
    EXPECT_EQ(gSkyDomeCur, 1);
    EXPECT_EQ(gSkyWantClass, kSkyClassDay);
    EXPECT_STREQ(DomeFile(0), "skydome_BlueClear2_LO.gr2");
}

TEST_F(Sky, AMissingDomeModelIsNotDrawnButTheSkyGoesOn) {
    std::remove("grn_model/skydome_Night2_LO.gr2");
    SetClock(23, 0);
    LoadSpokeSky();
    gSkyLastHour = 23;
    // One call starts the fade and eleven carry it past its end, so the switch of domes is also
    // tested with no model to fade.
    for (int frame = 0; frame < 12; ++frame) UpdateSky(&gMainView);
    ASSERT_NE(gSkyDome[1], nullptr);
    EXPECT_EQ(gSkyDome[1]->model, nullptr) << "the object stands without a model";
    EXPECT_EQ(gSkyDomeCur, 1);
    EXPECT_EQ(gSkyShownClass, kSkyClassNight);
    EXPECT_EQ(gSkyDomeDrawing, 0);
}

TEST_F(Sky, CloudsDriftWhileHiddenAndReenterBeyondTheFarEdge) {
    SetClock(12, 0);
    LoadSpokeSky();
    ASSERT_EQ(gSkyCloudCount, SKY_CLOUD_COUNT);
    for (int i = 0; i < SKY_CLOUD_COUNT; ++i) {
        const SkyCloud& c = gSkyClouds[i];
        EXPECT_GE(c.x, -3072.0f);
        EXPECT_LT(c.x, 3072.0f);
        EXPECT_GE(c.y, 1024.0f);
        EXPECT_LT(c.y, 2048.0f);
        // A texel covers 8 units, so 256 texels make 2048.
        const int side = c.kind == 0 ? 2048 : 1024;  // 256 and 128 texels
        EXPECT_EQ(c.width, side);
        EXPECT_EQ(c.height, side);
        if (i > 0) {
            // gSkyCloudOrder lists the clouds from the highest to the lowest.
            EXPECT_GE(gSkyClouds[gSkyCloudOrder[i - 1]].y, gSkyClouds[gSkyCloudOrder[i]].y);
        }
    }
    Sky_UpdateView(&gMainView);
    gSkyClouds[0].z = 3000.0f;
    const float before = gSkyClouds[1].z;
    gCameraSkyHidden = 1;
    Sky_DrawClouds();
    EXPECT_FLOAT_EQ(gSkyClouds[1].z, before + 8.0f) << "16 units a second, hidden or not";
    // Five seconds at 16 units move cloud 0 by 80, from 3008 to 3088. It comes back a full height
    // beyond -3072, so no part of it appears suddenly inside the range.
    gFrameSec = 5.0f;  // carries cloud 0 past 3072
    Sky_DrawClouds();
    const SkyCloud& c = gSkyClouds[0];
    EXPECT_FLOAT_EQ(c.z, -3072.0f - static_cast<float>(c.height));
    EXPECT_GE(c.x, -3072.0f);
    EXPECT_LT(c.x, 3072.0f);
    for (int i = 1; i < SKY_CLOUD_COUNT; ++i)
        EXPECT_GE(gSkyClouds[gSkyCloudOrder[i - 1]].y, gSkyClouds[gSkyCloudOrder[i]].y);
}

struct DamagedSky {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*damage)();
    const char* message;
};
// Without this, gtest would print a failing parameter as raw bytes.
void PrintTo(const DamagedSky& c, std::ostream* os) { *os << c.name; }

class SkyDamaged : public ::testing::TestWithParam<DamagedSky> {};

TEST_P(SkyDamaged, EndsWithTheFatalText) {
    std::string error;
    ASSERT_TRUE(kit::WriteSkyTextures(".", &error)) << error;
    gSpokeNumber = 2;  // the ordinary clouds, not the realm's
    // The damage is done before the child process of EXPECT_EXIT starts, so the child loads the
    // damaged files. Its memory is lost when it ends, so the message is looked for in the debug
    // log.
    GetParam().damage();
    EXPECT_EXIT(Sky_Load(&gMainView), FailedExit, "");
    EXPECT_NE(DebugLogText().find(std::string("KORVEX ERROR: ") + GetParam().message), std::string::npos)
        << DebugLogText();
}

void WriteBytes(const char* file, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(file, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SkyDamaged,
    ::testing::Values(
        DamagedSky{"MissingCloud", [] { std::remove("sky/cloud-lg.al8"); },
                   "ZEM: AnimTex Load Error On sky/cloud-lg.al8"},
        DamagedSky{"MissingMoon", [] { std::remove("sky/moon.al4"); }, "ZEM: AnimTex Load Error On sky/moon.al4"},
        DamagedSky{"CloudWithTheMoonsTag",
                   [] {
                       // The bytes are a well-formed 2 by 2 frame at two bytes a texel, the moon's
                       // format, so only the tag is wrong for a cloud file.
                       WriteBytes("sky/cloud-sm.al8", kit::AnimTexBytes(false, 2, 2, {{0, 0, 0, 0, 0, 0, 0, 0}}));
                   },
                   "ZEM: AnimTex Alpha8888 sky/cloud-sm.al8 Invalid ID Tag"},
        DamagedSky{"MoonOfSixtyFourFrames",
                   [] {
                       WriteBytes("sky/moon.al4",
                                  kit::AnimTexBytes(false, 1, 1, std::vector<std::vector<uint8_t>>(64, {0, 0})));
                   },
                   "ZEM: AnimTex_Load_Alpha4444 Too Many Frames"},
        DamagedSky{"CloudCutShort",
                   [] {
                       // A 16 by 16 frame at four bytes a texel takes 1024 bytes. Cutting 100 from
                       // the end leaves the start of the file intact and the frame data short,
                       // which ends in the same text as a missing file.
                       std::vector<uint8_t> b = kit::AnimTexBytes(true, 16, 16, {std::vector<uint8_t>(1024, 255)});
                       b.resize(b.size() - 100);
                       WriteBytes("sky/cloud-lg.al8", b);
                   },
                   "ZEM: AnimTex Load Error On sky/cloud-lg.al8"}),
    [](const ::testing::TestParamInfo<DamagedSky>& info) { return std::string(info.param.name); });
