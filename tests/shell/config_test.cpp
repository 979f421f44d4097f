/*
 * Checks how the configuration record moves between config.dat, the global gConfig and the game
 * settings derived from it. The tests put a file or a field value in place, run the load, save or
 * apply step, then look at the settings or at the raw bytes on disk. They share gConfig, the
 * desktop size and config.dat in the working directory, so a test sets the values it depends on
 * first. The missing-file case needs a directory that holds no config.dat.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "render/card_device.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/options_page.h"
#include "shell/player_input.h"
#include "tests/support/game_run.h"

namespace {
// The start-up probe found a usable device in every case here.
struct ProbedDevice : ::testing::Environment {
    void SetUp() override { gD3DCapable = 1; }
};
// The call runs during static initialisation, ahead of main, so the environment is registered
// before the tests start. GoogleTest takes ownership of the object and deletes it.
const auto* const s_probed = ::testing::AddGlobalTestEnvironment(new ProbedDevice);

std::vector<uint8_t> ReadBytes(const char* name) {
    // A missing file gives an empty vector, so a size check on the result also catches a file that
    // was not written.
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Applies the record as it stands: the options widgets take it first, as after a load.
void ApplyRecord() {
    Options_ConfigToWidgets();
    Config_ApplyOptions();
}
void WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
    // The temporary stream truncates any earlier file and closes at the end of this statement, so
    // a following load sees just these bytes.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
}  // namespace

TEST(Config, MissingFileGivesDefaultsWithTheDesktopSize) {
    gDesktopWidth = 1920;
    gDesktopHeight = 1080;
    DebugLog_Clear();
    ASSERT_EQ(ConfigGamma_Load(), 1);
    EXPECT_EQ(vxtest::ReadLines("debug.log").front(), "VX5150: CONFIG.DAT NOT FOUND - USING DESKTOP RESOLUTION: 1920x1080");
    EXPECT_EQ(gConfig.v[CFG_WIDTH], 1920);
    EXPECT_EQ(gConfig.v[CFG_REFRESH], 60);
    EXPECT_EQ(gConfig.v[CFG_VOLUME_MUSIC], 50);
    SaveCONFIG();
    auto bytes = ReadBytes("config.dat");
    ASSERT_EQ(bytes.size(), 100u);
    // Fields are four bytes each, so offset 40 is field 10, and 100 bytes hold 25 fields. 1920 is
    // 0x0780, low byte first.
    EXPECT_EQ(bytes[40], 0x80);  // 1920 little-endian
    EXPECT_EQ(bytes[41], 0x07);
    EXPECT_TRUE(std::filesystem::exists("default.kbd"));
}

TEST(Config, ShortFileKeepsTheLaterFields) {
    Config_SetDefaults(&gConfig);
    gConfig.v[CFG_VOLUME_AMBIENT] = 77;
    // The difficulty is changed in a copy, so a 2 in gConfig after the load must have come from
    // the file.
    ConfigRecord written = gConfig;
    written.v[CFG_DIFFICULTY] = 2;
    uint8_t bytes[kConfigBytes];
    Config_ToBytes(written, bytes);
    WriteBytes("config.dat", std::vector<uint8_t>(bytes, bytes + 10));  // two fields and a half
    // Set after the bytes were made, so memory and file differ in this field: the upper half
    // 0x1122 has to survive the load.
    gConfig.v[CFG_TARGET_MARKER] = 0x11223344;
    ASSERT_EQ(ConfigGamma_Load(), 1);
    EXPECT_EQ(gConfig.v[CFG_DIFFICULTY], 2);
    EXPECT_EQ(gConfig.v[CFG_VOLUME_AMBIENT], 77);
    // The field cut in half takes its first two bytes from the file.
    EXPECT_EQ(gConfig.v[CFG_TARGET_MARKER], 0x11220000 | (bytes[9] << 8) | bytes[8]);
    SaveCONFIG();
    EXPECT_EQ(ReadBytes("config.dat").size(), 100u);
}

TEST(Config, AppliedValues) {
    struct Case {
        int field, value;
        float strength, sensitivity;
        int32_t distance;
    } cases[] = {
        {CFG_DIFFICULTY, 0, 0.65f, 1.0f, 0},  {CFG_DIFFICULTY, 2, 1.75f, 1.0f, 0},
        {CFG_DIFFICULTY, 7, 1.0f, 1.0f, 0},   {CFG_ENCOUNTERS, 0, 1.0f, 1.0f, 5120},
        {CFG_ENCOUNTERS, 2, 1.0f, 1.0f, -3072}, {CFG_ENCOUNTERS, 7, 1.0f, 1.0f, 0},
        {CFG_MOUSE_SENS_X, 2, 1.0f, 0.1f, 0}, {CFG_MOUSE_SENS_X, 100, 1.0f, 2.0f, 0},
    };
    for (const auto& c : cases) {
        // Back to defaults for each row, so that one changed field cannot affect the next row's
        // results.
        Config_SetDefaults(&gConfig);
        gConfig.v[c.field] = c.value;
        ApplyRecord();
        EXPECT_FLOAT_EQ(gCreatureStrength, c.strength) << c.field << "=" << c.value;
        EXPECT_FLOAT_EQ(gMouseSensitivityX, c.sensitivity) << c.field << "=" << c.value;
        EXPECT_EQ(gEncounterDistanceOffset, c.distance) << c.field << "=" << c.value;
    }
    // The curve bends at 25: the slope from 0 to 25 is 0.02 a step, which would reach just 2.5 at
    // 100 instead of 4.0.
    EXPECT_FLOAT_EQ(Config_GammaFor(0), 0.5f);
    EXPECT_FLOAT_EQ(Config_GammaFor(25), 1.0f);
    EXPECT_FLOAT_EQ(Config_GammaFor(100), 4.0f);
}

TEST(Config, AmbientSwitch) {
    Config_SetDefaults(&gConfig);
    gAmbientSoundsOff = 0;
    gConfig.v[CFG_VOLUME_AMBIENT] = 0;
    ApplyRecord();
    EXPECT_EQ(gAmbientSoundsOn, 0);
    gConfig.v[CFG_VOLUME_AMBIENT] = 100;
    ApplyRecord();
    EXPECT_EQ(gAmbientSoundsOn, 1);
    // The volume is still 100 here, so the 0 below comes from the switch, which outranks the
    // record.
    gAmbientSoundsOff = 1;  // "QA" on the command line
    ApplyRecord();
    EXPECT_EQ(gAmbientSoundsOn, 0);
    gAmbientSoundsOff = 0;
    gConfig.v[CFG_COMBAT_MODE] = 5;
    gConfig.v[CFG_BLOCKING] = 0;
    ApplyRecord();
    EXPECT_EQ(gCombatMode, 1);
    EXPECT_EQ(gBlockingOn, 0);
}

TEST(Config, DamagedSizeFallsBackToTheDesktop) {
    gDesktopWidth = 1600;
    gDesktopHeight = 900;
    Config_SetDefaults(&gConfig);
    // The height stays undamaged; a negative width alone must bring in the desktop width.
    gConfig.v[CFG_WIDTH] = -5;
    uint8_t bytes[kConfigBytes];
    Config_ToBytes(gConfig, bytes);
    WriteBytes("config.dat", std::vector<uint8_t>(bytes, bytes + kConfigBytes));
    ASSERT_EQ(ConfigGamma_Load(), 1);
    extern int32_t gScreenWidth;
    EXPECT_EQ(gScreenWidth, 1600);
}

TEST(Config, VideoModeSaveKeepsTheOtherFields) {
    Config_SetDefaults(&gConfig);
    gConfig.v[CFG_VOLUME_MASTER] = 33;
    SaveCONFIG();
    SaveCONFIG_VideoMode(800, 600, 75);
    // A separate record is filled from the file, so the checks cannot pass on values still held in
    // gConfig.
    ConfigRecord record;
    Config_SetDefaults(&record);
    auto bytes = ReadBytes("config.dat");
    Config_FromBytes(&record, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(record.v[CFG_WIDTH], 800);
    EXPECT_EQ(record.v[CFG_REFRESH], 75);
    EXPECT_EQ(record.v[CFG_VOLUME_MASTER], 33);
}
