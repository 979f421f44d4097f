// Mouse fields and buttons, clicks, holds, double clicks and mouse look, fed through the
// input layer as real input would arrive.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "platform/input/input.h"
#include "render/cursor.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/virtual_screen.h"
#include "shell/config.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/input_devices.h"
#include "shell/player_input.h"
#include "tests/support/game_run.h"
#include "tests/support/input_feed.h"

using vxtest::FeedButton;

namespace {

class MouseFields : public ::testing::Test {
protected:
    void SetUp() override {
        gScreenWidth = 1280;
        gScreenHeight = 1024;
        gFullScreen = 3;
        ASSERT_TRUE(vxtest::StartInputDevices());
        Mouse_ClearFields();
        gFrameMs = 50;
    }
    // One frame: the device is read (as each presented frame does), then the mouse step.
    int Frame(int mode) {
        Cursor_Animate();
        return Mouse_Update(mode);
    }
    void Click(int button = 0) {
        FeedButton(button, true);
        FeedButton(button, false);
    }
};

}  // namespace

TEST_F(MouseFields, ClickAndHoverCodesOfOverlappingAndEdgeFields) {
    struct Case {
        int x, y;
        bool click;
        int expect;
    };
    const Case cases[] = {
        {45, 45, false, -1},                     // inside both: the first registered wins
        {45, 45, true, 1},   {50, 50, true, 1},  // right and bottom edges are inside
        {51, 51, false, -2}, {100, 100, true, 2}, {101, 100, false, 0}, {5, 5, true, 0}, {10, 10, false, -1},
    };
    for (const Case& c : cases) {
        Mouse_ClearFields();
        EXPECT_EQ(MouseField_Add(10, 10, 50, 50), 0);
        EXPECT_EQ(MouseField_Add(40, 40, 100, 100), 1);
        Cursor_SetPosition(c.x, c.y, false);
        if (c.click) Click();
        EXPECT_EQ(Frame(2), c.expect) << c.x << "," << c.y << " click " << c.click;
    }
}

// A box over earlier fields (screen 100..200 x 100..200, edges inclusive) takes their clicks
// where it covers them: a field under it takes none there, every part of a field outside it
// keeps its clicks, a field clear of it stays, and a field registered after the cut stays
// whole. A field of a page drawn over the box later (a higher layer) keeps its clicks under
// the box; a box of a higher layer takes them from a field below it.
TEST_F(MouseFields, ABoxCutsTheEarlierFieldsItCoversAndLeavesTheRest) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;  // the field
        int px, py;          // a point of the field
        bool kept;           // the field still holds that point after the cut
        int fieldLayer = 0, boxLayer = 0;
    };
    const Case cases[] = {
        {"wholly under the box", 120, 120, 170, 170, 145, 145, false},
        {"across its right edge: the right part", 180, 120, 240, 170, 210, 145, true},
        {"across its right edge: not the part under it", 180, 120, 240, 170, 190, 145, false},
        {"across its top edge: the part above", 120, 60, 170, 110, 145, 80, true},
        {"across its top edge, on the box's edge", 120, 60, 170, 110, 145, 100, false},
        {"over a corner: the larger part, above", 60, 60, 150, 120, 120, 80, true},
        {"over a corner: the smaller part, left", 60, 60, 150, 120, 80, 110, true},
        {"around the box: the part left of it", 50, 50, 250, 250, 75, 150, true},
        {"around the box: the part right of it", 50, 50, 250, 250, 225, 150, true},
        {"around the box: the part above it", 50, 50, 250, 250, 150, 75, true},
        {"around the box: the part below it", 50, 50, 250, 250, 150, 225, true},
        {"around the box: not the part under it", 50, 50, 250, 250, 150, 150, false},
        {"clear of the box", 210, 210, 260, 260, 235, 235, true},
        {"under a box of a lower layer", 120, 120, 170, 170, 145, 145, true, 2, 1},
        {"under a box of a higher layer", 120, 120, 170, 170, 145, 145, false, 1, 2},
    };
    for (const Case& c : cases) {
        Mouse_ClearFields();
        MouseFields_SetLayer(c.fieldLayer);
        MouseField_Add(c.x0, c.y0, c.x1, c.y1);
        MouseFields_SetLayer(c.boxLayer);
        MouseFields_Cut(gMouseFieldCount, 100, 100, 200, 200);
        const int after = MouseField_Add(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(MouseField_Find(c.px, c.py), c.kept ? 1 : after + 1) << c.what;
    }
    // A new frame's fields are clear of the last frame's cuts, however the list was emptied.
    gMouseFieldCount = 0;
    MouseField_Add(120, 120, 170, 170);
    EXPECT_EQ(MouseField_Find(145, 145), 1);
}

TEST_F(MouseFields, ButtonsNumberTheirFieldsAndKeepTheirIds) {
    EXPECT_EQ(MouseButton_Add(0, 77, 0, 0, 10, 10), 1);
    EXPECT_EQ(MouseButton_Add(1, 88, 20, 0, 10, 10), 2);
    EXPECT_EQ(gMouseButtonSlots[1].id, 88);
    EXPECT_EQ(gMouseButtonSlots[1].x, 20);
    EXPECT_EQ(MouseField_Find(30, 10), 2);  // (x + w, y + h) is inside
    EXPECT_EQ(MouseField_Find(31, 10), 0);

    // A button of the virtual screen lands on the screen pixels the GUI maps it to.
    Mouse_ClearFields();
    gScreenWidth = 640;
    gScreenHeight = 480;
    EXPECT_EQ(Mouse_AddField(3, 526 + 31, 286 + 44 + 56 * 5, 169, 52), 1);
    EXPECT_EQ(MouseButton_Id(1), 3);
    EXPECT_EQ(gMouseFieldX0[0], GUI_ScaleX(557));
    EXPECT_EQ(gMouseFieldY0[0], GUI_ScaleY(610));
    EXPECT_EQ(gMouseFieldX1[0], GUI_ScaleX(557) + GUI_ScaleW(169));
    EXPECT_EQ(gMouseFieldY1[0], GUI_ScaleY(610) + GUI_ScaleY(52));
    Cursor_SetPosition(gMouseFieldX1[0], gMouseFieldY1[0], false);
    Click();
    EXPECT_EQ(Frame(2), 1);
}

namespace {
int LastLineIs(const char* text) {
    FILE* f = std::fopen("debug.log", "r");
    std::string last;
    char line[512];
    while (f && std::fgets(line, sizeof line, f)) last = line;
    if (f) std::fclose(f);
    return last == std::string(text) + "\n";
}
bool FailedExit(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }
}  // namespace

// A button number past the slots is fatal.
TEST_F(MouseFields, AButtonNumberPastTheSlotsIsFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(MouseButton_Add(256, 1, 0, 0, 1, 1), FailedExit, "");
    EXPECT_TRUE(LastLineIs("KORVEX ERROR: ZEM: MAXIMUM MOUSE BUTTON FIELDS EXCEEDED"));
}

namespace {

// How many times the log holds line `told`.
int LinesTold(const char* told) {
    FILE* f = std::fopen("debug.log", "r");
    int n = 0;
    char line[512];
    while (f && std::fgets(line, sizeof line, f)) n += std::string(line) == std::string(told) + "\n" ? 1 : 0;
    if (f) std::fclose(f);
    return n;
}

}  // namespace

// A frame of more fields than the table holds keeps its first 255: every kind of add past them
// registers nothing and says so (-1), the game goes on, the overflow is logged once a run, and
// the next frame registers again.
TEST_F(MouseFields, MoreFieldsThanTheTableHoldsKeepTheFirstOnesAndEndNothing) {
    const char* told = "ZEM: MAX_MOUSEFIELDS EXCEEDED: THE FRAME KEEPS ITS FIRST 255";
    const int toldBefore = LinesTold(told);
    for (int frame = 0; frame < 2; ++frame) {
        Mouse_ClearFields();
        for (int i = 0; i < kMouseFieldMax; ++i) EXPECT_EQ(MouseButton_Add(i, 100 + i, i, 0, 0, 0), i + 1);
        EXPECT_EQ(MouseFields_Dropped(), 0);
        EXPECT_EQ(MouseField_Add(500, 500, 600, 600), -1);
        EXPECT_EQ(MouseButton_Add(kMouseFieldMax, 7, 500, 500, 100, 100), -1);
        EXPECT_EQ(MouseButton_AddVirtual(kMouseFieldMax, 7, 500, 500, 100, 100), -1);
        EXPECT_EQ(MouseButton_AddPlate(kMouseFieldMax, 7, 500, 500, 100, 100), -1);
        EXPECT_EQ(gMouseFieldCount, kMouseFieldMax);
        EXPECT_EQ(MouseFields_Dropped(), 4);
        EXPECT_EQ(MouseField_Find(550, 550), 0) << "no field past the table";
        EXPECT_EQ(MouseButton_Id(MouseField_Find(254, 0)), 100 + 254) << "the last field kept";
    }
    EXPECT_EQ(LinesTold(told) - toldBefore, 1) << "logged once";
    Mouse_ClearFields();
    EXPECT_EQ(MouseFields_Dropped(), 0);
    EXPECT_EQ(MouseField_Add(0, 0, 1, 1), 0) << "a new frame registers from the first field";
}

// A frame cuts at most as many boxes as the table holds: the first ones keep cutting, a box
// past them is dropped and the game goes on, the overflow is logged once a run, and the next
// frame cuts again.
TEST_F(MouseFields, MoreBoxesThanTheTableHoldsKeepTheFirstOnesAndEndNothing) {
    const char* told = "ZEM: MAX_MOUSECUTS EXCEEDED: THE FRAME KEEPS ITS FIRST 255";
    const int toldBefore = LinesTold(told);
    for (int frame = 0; frame < 2; ++frame) {
        Mouse_ClearFields();
        MouseField_Add(0, 0, 400, 400);
        MouseFields_Cut(gMouseFieldCount, 0, 0, 9, 9);  // the first box
        for (int i = 1; i < kMouseFieldMax; ++i) MouseFields_Cut(gMouseFieldCount, 300, 300, 310, 310);
        for (int i = 0; i < 40; ++i) MouseFields_Cut(gMouseFieldCount, 100, 100, 200, 200);  // past the table
        EXPECT_EQ(MouseField_Find(5, 5), 0) << "the first box still cuts";
        EXPECT_EQ(MouseField_Find(305, 305), 0) << "and the 255th";
        EXPECT_EQ(MouseField_Find(150, 150), 1) << "a box past the table cuts nothing";
        Mouse_ClearFields();
        MouseField_Add(0, 0, 400, 400);
        MouseFields_Cut(gMouseFieldCount, 100, 100, 200, 200);
        EXPECT_EQ(MouseField_Find(150, 150), 0) << "the next frame cuts again";
    }
    EXPECT_EQ(LinesTold(told) - toldBefore, 1) << "logged once";
}

TEST_F(MouseFields, DoubleClickWithinTheTimer) {
    Cursor_SetPosition(500, 500, false);
    MouseField_Add(0, 0, 1279, 1023);
    struct Case {
        int apartMs;
        int doubleClick;
    };
    for (const Case& c : {Case{150, 1}, Case{250, 0}}) {
        gMouseDoubleClickMs = 0;
        gFrameMs = 50;
        Click();
        EXPECT_EQ(Frame(2), 1);
        EXPECT_EQ(gMouseDoubleClick, 0);
        gFrameMs = c.apartMs;
        Click();
        EXPECT_EQ(Frame(2), 1);
        EXPECT_EQ(gMouseDoubleClick, c.doubleClick) << c.apartMs;
        gFrameMs = 1000;
        EXPECT_EQ(Frame(2), -1);
    }
}

TEST_F(MouseFields, ShortPressOnTheWorldRequestsTheActionLongHoldLooks) {
    gCombatMode = 1;
    Cursor_SetPosition(500, 500, false);
    struct Case {
        int holdMs;
        int action;
        int lookedWhileHeld;
    };
    for (const Case& c : {Case{100, 1, 0}, Case{200, 0, 1}}) {
        gActionButton = 0;
        gFrameMs = 50;
        FeedButton(0, true);
        EXPECT_EQ(Frame(0), 0);
        EXPECT_EQ(gMouseHoldMs, 1);
        int looked = 0;
        for (int t = 0; t < c.holdMs; t += 50) {
            Frame(0);
            looked |= gMouseLookLeftHold;
            if (gMouseLookLeftHold) {
                EXPECT_EQ(gCursor.shown, 0);
            }
        }
        FeedButton(0, false);
        Frame(0);
        EXPECT_EQ(gActionButton & 1, c.action) << c.holdMs;
        EXPECT_EQ(looked, c.lookedWhileHeld) << c.holdMs;
        EXPECT_EQ(gMouseHoldMs, 0);
        EXPECT_EQ(gMouseLookLeftHold, 0);
        EXPECT_EQ(gCursor.shown, 1);
    }
    gCombatMode = 0;
}

TEST_F(MouseFields, RightButtonLookRestoresTheCursorInFreePointerMode) {
    gCombatMode = 1;
    Cursor_SetPosition(300, 200, false);
    FeedButton(1, true);
    Frame(0);
    EXPECT_EQ(gMouseLookRight, 1);
    EXPECT_EQ(gMouseLookSavedX, 300);
    Cursor_SetPosition(700, 600, false);
    FeedButton(1, false);
    Frame(0);
    EXPECT_EQ(gMouseLookRight, 0);
    EXPECT_EQ(gMouse.x, 300);
    EXPECT_EQ(gMouse.y, 200);
    gCombatMode = 0;
}

TEST_F(MouseFields, LookSmoothsMovementOverThreeFrames) {
    gCombatMode = 0;
    gMouseSensitivityX = gMouseSensitivityY = 1.0f;
    gMouseInvertX = gMouseInvertY = 0;
    Mouse_ResetLook();
    Cursor_SetPosition(640, 512, false);
    vxtest::FeedInput(plat::ReplayKind::Move, 2, 0);
    const float heading[] = {2.0f / 3, 1.0f / 3, 1.0f / 6};
    for (float h : heading) {
        EXPECT_EQ(Frame(0), 0);
        EXPECT_FLOAT_EQ(gMouseTurn[1], h);
        EXPECT_FLOAT_EQ(gMouseTurn[0], 0.0f);
        EXPECT_EQ(gMouseLookRight, 1);
    }
    // Inverted y turns a downward movement into the other pitch direction.
    gMouseInvertY = 1;
    Mouse_ResetLook();
    vxtest::FeedInput(plat::ReplayKind::Move, 0, 3);
    Frame(0);
    EXPECT_FLOAT_EQ(gMouseTurn[0], -1.0f);
    gMouseInvertY = 0;
    // Menus neither look nor keep the rings.
    vxtest::FeedInput(plat::ReplayKind::Move, 9, 9);
    Frame(2);
    EXPECT_EQ(gMouseLookRight, 0);
    EXPECT_FLOAT_EQ(gMouseTurn[1], 0.0f);
    EXPECT_FLOAT_EQ(gMouseLookX[0] + gMouseLookX[1] + gMouseLookX[2], 0.0f);
    // Nor is the pointer's travel over a menu kept for the next look.
    Frame(0);
    EXPECT_FLOAT_EQ(gMouseTurn[0], 0.0f);
    EXPECT_FLOAT_EQ(gMouseTurn[1], 0.0f);
}

TEST_F(MouseFields, AControlledBodyThatHoldsTheViewTurnsNothing) {
    gCombatMode = 0;
    gMouseSensitivityX = gMouseSensitivityY = 1.0f;
    gMouseInvertX = gMouseInvertY = 0;
    GOBJ body{};
    const int32_t controlled = gControlPC;
    gControlPC = 2;
    Monster[2].obj = &body;
    const struct {
        int inUse;
        uint32_t flags2;
        bool turns;
    } kCases[] = {{1, 0, true}, {1, GOBJF2_VIEWHOLD, false}, {0, GOBJF2_VIEWHOLD, true}, {1, 0x1, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "in use " << c.inUse << ", flags " << c.flags2);
        Monster[2].inUse = static_cast<int16_t>(c.inUse);
        body.flags2 = c.flags2;
        Mouse_ResetLook();
        vxtest::FeedInput(plat::ReplayKind::Move, 3, 6);
        Frame(0);
        EXPECT_FLOAT_EQ(gMouseTurn[1], c.turns ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(gMouseTurn[0], c.turns ? 2.0f : 0.0f);
    }
    Monster[2] = MonsterData{};
    gControlPC = controlled;
}

TEST_F(MouseFields, ResetButtonsDiscardsPendingPresses) {
    MouseField_Add(0, 0, 1279, 1023);
    Cursor_SetPosition(10, 10, false);
    Click();
    DI_ReadMouse();
    Mouse_ResetButtons();
    EXPECT_EQ(gMouseFlags, 0);
    EXPECT_EQ(Mouse_Update(2), -1);
}
