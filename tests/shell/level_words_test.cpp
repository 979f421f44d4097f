// The per-level words the loader clears, the per-stay counters of the stay, and the view
// settings the loader stores.
#include <gtest/gtest.h>

#include "render/view.h"
#include "shell/camera.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/player_move.h"
#include "shell/player_targets.h"
#include "shell/spoke.h"
#include "shell/world_to_screen.h"

// Each test puts values in the globals, makes the call under test and reads the globals back, so a
// pass shows that the call did the writing. The per-level reset gives timers, tags and request
// words 0 but the soft target and the slot selections -1, and it leaves the merchant scroll alone.
TEST(LevelWords, ResetClearsTimersViewWordsSelectionsAndMessageWords) {
    HUD_ResetStayWords();
    gHud.usedBarTimer = 80;
    gCombatMusicDelayMs = 2500;
    gCameraHeightTimer = 300;
    gCameraYawLag = 40.0f;
    gCameraZoomStep = 1;
    gSoftTarget = 12;
    gHud.useSlot = 3;
    gHud.usedBarSlot = 5;
    gAimedTag = 0x20000009;
    gMouseOverTag = 0x40000002;
    gHud.chatRequest = gHud.frameRequest = gHud.automapRequest = 1;
    gHud.merchantScroll = 4;  // not a per-level word
    Level_ResetWords();
    // The table copies the words while it is built, so it must stand after the reset; built
    // earlier, it would hold the values set above.
    const struct {
        const char* what;
        int32_t value, expected;
    } words[] = {{"used-slot timer", gHud.usedBarTimer, 0},      {"combat-music delay", gCombatMusicDelayMs, 0},
                 {"camera height timer", gCameraHeightTimer, 0}, {"zoom step", gCameraZoomStep, 0},
                 {"soft-lock target", gSoftTarget, -1},          {"slot to use", gHud.useSlot, -1},
                 {"used bar slot", gHud.usedBarSlot, -1},        {"aimed thing", gAimedTag, 0},
                 {"mouse-over target", gMouseOverTag, 0},        {"chat request", gHud.chatRequest, 0},
                 {"frame request", gHud.frameRequest, 0},        {"automap request", gHud.automapRequest, 0},
                 {"merchant scroll", gHud.merchantScroll, 4}};
    for (const auto& w : words) EXPECT_EQ(w.value, w.expected) << w.what;
    // The lag is a float and can't go in the int32_t table, where the braces forbid a narrowing
    // conversion.
    EXPECT_EQ(gCameraYawLag, 0.0f);
}

TEST(LevelWords, StayCountersCloseTheOpenPages) {
    HUD_ResetStayWords();
    HUD_OpenCard(HUDCARD_AUTOMAP);
    gHud.openTabCount = 2;
    // Shows that a card really counts as open; otherwise the 0 after the reset would prove
    // nothing.
    ASSERT_EQ(gHudOpenCardCount, 1);
    Level_ResetStayCounters();
    EXPECT_EQ(gHudOpenCardCount, 0);
    EXPECT_EQ(gHud.openTabCount, 0);
}

TEST(LevelWords, FogDistanceIsStoredAndClearsTheOverride) {
    gViewFogOverride = 1;
    View_SetFogDistance(104 * 1024.0f);
    EXPECT_EQ(gViewFogDistance, 106496.0f);
    EXPECT_EQ(gViewFogOverride, 0);
    // The first call has cleared the override, so it is raised again to show that the draw
    // distance call clears it too.
    gViewFogOverride = 1;
    View_SetDrawDistance(32 * 1024.0f);  // the loader sets the far distance through it
    EXPECT_EQ(gViewFogDistance, 32768.0f);
    EXPECT_EQ(gViewFogOverride, 0);
    View_SetFollowedView(&gMainView);
    EXPECT_EQ(gFollowedView, &gMainView);
}
