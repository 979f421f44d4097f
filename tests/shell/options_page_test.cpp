// The settings page: selectors and sliders edit the configuration record, apply it and save
// "config.dat" at once; a drag left unapplied goes back to the backup record.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "net/net_state.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/gui_page.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "screens/screen_services.h"
#include "shell/config.h"
#include "shell/input_devices.h"
#include "shell/options_page.h"
#include "shell/player_input.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_strings.h"
#include "tools/kit/gui_pages.h"

namespace {

// A fake display-mode list of the card layer.
const plat::DisplayMode kModes[] = {
    {640, 480, 60}, {800, 600, 60}, {1024, 768, 60}, {1280, 1024, 60}, {1600, 1200, 60},
};

// Replaces the card layer's mode list (which it owns) with a copy of the fake one.
void UseFakeModes() {
    delete[] API.modes;
    API.modes = new plat::DisplayMode[std::size(kModes)];
    std::copy(std::begin(kModes), std::end(kModes), API.modes);
    API.modeCount = static_cast<int32_t>(std::size(kModes));
}

ConfigRecord SavedRecord() {
    std::ifstream in("config.dat", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ConfigRecord r;
    Config_SetDefaults(&r);
    Config_FromBytes(&r, bytes.data(), static_cast<int>(bytes.size()));
    return r;
}

class OptionsPage : public ::testing::Test {
protected:
    void SetUp() override {
        gD3DCapable = 1;
        gScreenWidth = 1280;
        gScreenHeight = 1024;
        UseFakeModes();
        gNetState.running = 0;
        gNetState.isHost = 0;
        gFullScreen = 1;  // mouse buttons come from the button bytes
        Config_SetDefaults(&gConfig);
        gConfig.v[CFG_WIDTH] = 800;
        gConfig.v[CFG_HEIGHT] = 600;
        Open();
    }
    void TearDown() override {
        delete[] API.modes;
        API.modes = nullptr;
        API.modeCount = 0;
    }
    // What the options screen does when the settings tab opens.
    static void Open() {
        Options_LayoutSliders(kOptPageX, kOptPageY);
        Options_BackupConfig();
        Options_ConfigToWidgets();
    }
    // The mouse at virtual (x, y) of the 1280 x 1024 screen, the left button held or not.
    static void Mouse(int x, int y, bool down) {
        gMouse.x = x;
        gMouse.y = y;
        gMouseButtons[0] = down ? 0x80 : 0;
    }
};

}  // namespace

TEST_F(OptionsPage, LayoutFollowsThePageOrigin) {
    const OptSelector& difficulty = gOptSelectors[0];
    EXPECT_EQ(difficulty.centreX, 500);
    EXPECT_EQ(difficulty.y, 108 + 56);
    EXPECT_EQ(difficulty.leftX, 417);
    EXPECT_EQ(difficulty.rightX, 557);
    const OptSelector& marker = gOptSelectors[4];  // two choices: the narrow arrows
    EXPECT_EQ(marker.leftX, 727);
    EXPECT_EQ(marker.rightX, 807);
    EXPECT_EQ(gOptSelectors[kOptModeSelector].leftX, 157 - 83);
    const OptSlider& master = gOptSliders[0];
    EXPECT_EQ(master.trackX, 1028);
    EXPECT_EQ(master.knobY, 108 + 118);
    EXPECT_EQ(master.value, 100);
    EXPECT_EQ(master.knobX, 1028 + 163);
    EXPECT_EQ(gOptSliders[1].value, 50);  // music
    EXPECT_EQ(gOptSliders[1].knobX, 1028 + 82);
    // Every value survives the trip to a knob position and back.
    for (int v = 0; v <= 100; ++v) EXPECT_EQ(Options_ValueForKnob(master, Options_KnobForValue(master, v)), v);
}

TEST_F(OptionsPage, TheScreensButtonsReadAsWhatTheyDoNotAsTheDifficultyWords) {
    ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
    Open();
    static const char* const kCaptions[4] = {"settings", "keys", "defaults", "close"};
    for (int b = 0; b < 4; ++b) {
        const std::string caption = SysString(Options_ButtonCaption(b));
        EXPECT_EQ(caption, kCaptions[b]) << b;
        for (int c = 0; c < gOptSelectors[0].count; ++c) EXPECT_NE(caption, gOptSelectors[0].texts[c]) << b;
    }
    EXPECT_STREQ(gOptSelectors[0].texts[0], "easy");
    EXPECT_STREQ(gOptSelectors[0].texts[1], "normal");
}

TEST_F(OptionsPage, SelectorsWrapApplyAndSaveAtOnce) {
    struct Case {
        int selector, field, start, step, expect;
    } cases[] = {
        {0, CFG_DIFFICULTY, 2, +1, 0},  {0, CFG_DIFFICULTY, 0, -1, 2}, {1, CFG_ENCOUNTERS, 1, +1, 2},
        {2, CFG_COMBAT_MODE, 0, +1, 1}, {3, CFG_BLOCKING, 1, +1, 0},   {4, CFG_TARGET_MARKER, 0, -1, 1},
        {5, CFG_INVERT_X, 0, +1, 1},    {6, CFG_INVERT_Y, 1, -1, 0},   {8, CFG_SHADOWS, 1, +1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        Config_SetDefaults(&gConfig);
        gConfig.v[CFG_WIDTH] = 800;
        gConfig.v[CFG_HEIGHT] = 600;
        gConfig.v[c.field] = c.start;
        Open();
        Options_SelectorClicked(c.selector, c.step);
        EXPECT_EQ(gConfig.v[c.field], c.expect);
        EXPECT_EQ(gConfigBackup.v[c.field], c.expect);
        EXPECT_EQ(SavedRecord().v[c.field], c.expect);
    }
    // The wrap to the first difficulty applied the weakest creature factor.
    Config_SetDefaults(&gConfig);
    gConfig.v[CFG_DIFFICULTY] = 2;
    Open();
    Options_SelectorClicked(0, +1);
    EXPECT_FLOAT_EQ(gCreatureStrength, 0.65f);
    Options_SelectorClicked(8, +1);  // shadows off
    EXPECT_FLOAT_EQ(gShadowSwitch, 0.0f);
    Options_SelectorClicked(5, +1);  // invert x
    EXPECT_EQ(gMouseInvertX, 1);
}

TEST_F(OptionsPage, AClientSavesTheDifficultyButKeepsTheHostsRules) {
    Options_SelectorClicked(0, +1);  // normal to hard, single player
    EXPECT_FLOAT_EQ(gCreatureStrength, 1.75f);
    gNetState.running = 1;
    gNetState.isHost = 0;
    Options_SelectorClicked(0, +1);  // hard to easy, as a client
    EXPECT_EQ(SavedRecord().v[CFG_DIFFICULTY], 0);
    EXPECT_FLOAT_EQ(gCreatureStrength, 1.75f);
    gNetState.isHost = 1;
    Options_SelectorClicked(0, +1);  // the host applies
    EXPECT_FLOAT_EQ(gCreatureStrength, 1.0f);
}

TEST_F(OptionsPage, TheModeSelectorSkipsSmallModesAndStopsAtItsEnds) {
    ASSERT_EQ(gOptSelectors[kOptModeSelector].index, 1);  // 800 x 600
    Options_SelectorClicked(kOptModeSelector, -1);        // 640 x 480 is never offered
    EXPECT_EQ(gOptSelectors[kOptModeSelector].index, 1);
    EXPECT_EQ(gConfig.v[CFG_WIDTH], 800);
    for (int i = 0; i < 6; ++i) Options_SelectorClicked(kOptModeSelector, +1);
    EXPECT_EQ(gOptSelectors[kOptModeSelector].index, 4);  // past the largest it stays
    const ConfigRecord saved = SavedRecord();
    EXPECT_EQ(saved.v[CFG_WIDTH], 1600);
    EXPECT_EQ(saved.v[CFG_HEIGHT], 1200);
    EXPECT_EQ(saved.v[CFG_REFRESH], 60);
}

TEST_F(OptionsPage, OddRecordValuesStayInsideTheWidgets) {
    gConfig.v[CFG_DIFFICULTY] = 7;
    gConfig.v[CFG_COMBAT_MODE] = -3;
    gConfig.v[CFG_VOLUME_MASTER] = 500;
    gConfig.v[CFG_MOUSE_SENS_X] = -20;
    gConfig.v[CFG_WIDTH] = 1920;  // not offered by the card
    gConfig.v[CFG_HEIGHT] = 1080;
    Open();
    EXPECT_EQ(gOptSelectors[0].index, 1);  // the rules read 7 as normal
    EXPECT_EQ(gOptSelectors[2].index, 1);  // and any nonzero combat mode as on
    EXPECT_EQ(gOptSliders[0].value, 100);
    EXPECT_EQ(gOptSliders[7].value, 0);
    EXPECT_EQ(gOptSelectors[kOptModeSelector].index, -1);
    Config_ApplyOptions();
    EXPECT_FLOAT_EQ(gCreatureStrength, 1.0f);
    EXPECT_EQ(gCombatMode, 1);
    EXPECT_EQ(gConfig.v[CFG_WIDTH], 1920);  // kept as configured
    EXPECT_EQ(gConfig.v[CFG_VOLUME_MASTER], 100);
}

TEST_F(OptionsPage, DraggingAKnobIsHeldOnItsTrackAndAppliesOnRelease) {
    const int slider = 7;  // mouse sensitivity x, track 544..707
    OptSlider& s = gOptSliders[slider];
    ASSERT_EQ(s.value, 50);
    Mouse(s.knobX + 5, s.knobY + 10, true);
    Options_SliderGrab(slider);
    EXPECT_EQ(gOptDrag.grabDX, -5);
    Mouse(900, 300, true);  // far past the track's end
    Options_SliderDrag();
    EXPECT_EQ(s.knobX, 544 + 163);
    EXPECT_EQ(s.value, 100);
    EXPECT_EQ(SavedRecord().v[CFG_MOUSE_SENS_X], 50);  // nothing saved while dragging
    Mouse(10, 300, true);                              // before its start
    Options_SliderDrag();
    EXPECT_EQ(s.value, 0);
    Mouse(600, 300, true);
    Options_SliderDrag();
    EXPECT_EQ(s.value, static_cast<int>((595 - 544) * 100.0 / 163));  // truncated while dragging
    Mouse(600, 300, false);
    Options_SliderDrag();
    EXPECT_EQ(gOptDrag.dragging, 0);
    EXPECT_EQ(gConfig.v[CFG_MOUSE_SENS_X], 31);
    EXPECT_EQ(SavedRecord().v[CFG_MOUSE_SENS_X], 31);
    EXPECT_FLOAT_EQ(gMouseSensitivityX, 0.62f);
    EXPECT_EQ(gConfigBackup.v[CFG_MOUSE_SENS_X], 31);
}

TEST_F(OptionsPage, FieldsOfTheArrowsAndKnobs) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    UseFakeModes();  // the card filled its own list; the test keeps the fake one
    Open();
    Mouse_ClearFields();
    Options_PollWidgets();
    ASSERT_EQ(gMouseFieldCount, 2 * kOptSelectors + kOptSliders);
    EXPECT_EQ(MouseButton_Id(1), 0x8000200);  // selector 0, left
    EXPECT_EQ(MouseButton_Id(2), 0x8000100);  // selector 0, right
    EXPECT_EQ(MouseButton_Id(19), 0x40000 + 7);
    EXPECT_EQ(MouseButton_Id(29), 0x40000 + 4);
    // The left arrow of selector 0 covers 26 x 19 from (417, 164).
    EXPECT_EQ(MouseField_Find(417, 164), 1);
    EXPECT_EQ(MouseField_Find(417 + 26, 164 + 19), 1);
    EXPECT_EQ(MouseField_Find(416, 164), 0);
    // The master volume knob at the end of its track, 31 x 28 from (1191, 230).
    EXPECT_EQ(MouseButton_Id(MouseField_Find(1200, 240)), 0x40000);
}

TEST_F(OptionsPage, VolumesFollowTheKnobAndAnUnappliedDragIsDropped) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    UseFakeModes();
    std::string error;
    ASSERT_TRUE(kit::WriteGuiPage(".", kOptPage, &error)) << error;
    VX5150_LoadGUIPage(kOptPage);
    Open();
    SaveCONFIG();
    OptSlider& master = gOptSliders[0];
    Mouse(master.knobX, master.knobY, true);
    Options_SliderGrab(0);
    Mouse(master.trackX + 40, master.knobY, true);
    Options_SliderDrag();
    Options_DrawSlider(0);  // the drawn value takes the knob and sets the volume at once
    EXPECT_EQ(master.value, 25);
    EXPECT_EQ(gConfig.v[CFG_VOLUME_MASTER], 25);
    EXPECT_FLOAT_EQ(gVolumeMaster, 0.25f);
    EXPECT_EQ(gOptDrag.lastVolume, 0);  // its test sound waits for the drag's end
    EXPECT_EQ(SavedRecord().v[CFG_VOLUME_MASTER], 100);
    // Leaving without releasing: the record, the knob and the volume go back.
    Options_RevertToBackup();
    EXPECT_EQ(gConfig.v[CFG_VOLUME_MASTER], 100);
    EXPECT_EQ(master.value, 100);
    EXPECT_EQ(master.knobX, master.trackX + 163);
    EXPECT_FLOAT_EQ(gVolumeMaster, 1.0f);
    EXPECT_EQ(gOptDrag.dragging, 0);
    // A released drag is kept; its test sound is taken on the next draw.
    Mouse(master.knobX, master.knobY, true);
    Options_SliderGrab(0);
    Mouse(master.trackX, master.knobY, true);
    Options_SliderDrag();
    Options_DrawSlider(0);
    Mouse(master.trackX, master.knobY, false);
    Options_SliderDrag();
    Options_DrawSlider(0);
    EXPECT_EQ(gOptDrag.lastVolume, -1);
    EXPECT_EQ(SavedRecord().v[CFG_VOLUME_MASTER], 0);
    Options_RevertToBackup();  // nothing left to drop
    EXPECT_EQ(gConfig.v[CFG_VOLUME_MASTER], 0);
    // Brightness shows and applies the gamma value at once.
    OptSlider& brightness = gOptSliders[kOptBrightnessSlider];
    brightness.knobX = brightness.trackX + 163;
    Options_DrawSlider(kOptBrightnessSlider);
    EXPECT_EQ(gConfig.v[CFG_BRIGHTNESS], 100);
}

TEST_F(OptionsPage, ResetDefaultsRefillsTheWidgets) {
    Options_SelectorClicked(0, +1);
    gOptSliders[1].value = 7;
    Config_ApplyOptions();
    ASSERT_EQ(SavedRecord().v[CFG_VOLUME_MUSIC], 7);
    Options_ResetDefaults();
    EXPECT_EQ(gOptSelectors[0].index, 1);
    EXPECT_EQ(gOptSliders[1].value, 50);
    EXPECT_EQ(SavedRecord().v[CFG_VOLUME_MUSIC], 50);
    EXPECT_EQ(SavedRecord().v[CFG_DIFFICULTY], 1);
}
