// The 2D clip rectangle the start-up makes the whole screen, and the pointer held inside the
// game's window while it has the focus.
#include <gtest/gtest.h>

#include "platform/sys/sys.h"
#include "render/canvas_draw.h"
#include "render/cursor.h"
#include "render/screen.h"
#include "shell/entry.h"

TEST(ScreenClip, ResetMakesTheClipTheWholeScreen) {
    const struct {
        int w, h;
    } sizes[] = {{640, 480}, {1280, 1024}, {1920, 1080}};
    for (const auto& s : sizes) {
        gScreenClip = {10, 20, 30, 40};
        gScreenWidth = s.w;
        gScreenHeight = s.h;
        Card_ResetClip2D();
        EXPECT_EQ(gScreenClip.left, 0);
        EXPECT_EQ(gScreenClip.top, 0);
        EXPECT_EQ(gScreenClip.right, s.w);
        EXPECT_EQ(gScreenClip.bottom, s.h);
        const ClipResult whole = Canvas_ClipRect(-5, -5, s.w + 10, s.h + 10);
        EXPECT_EQ(whole.w, s.w);
        EXPECT_EQ(whole.h, s.h);
    }
}

TEST(ScreenClip, PointerIsHeldInsideTheWindowWhileTheGameHasTheFocus) {
    gScreenWidth = 640;
    gScreenHeight = 480;
    gHWnd = 0;
    Cursor_Clip(true);
    EXPECT_FALSE(plat::Window_PointerConfined()) << "no window yet";
    ASSERT_TRUE(plat::Sys_Init());
    gHWnd = plat::Window_Create("Vornak", 640, 480, nullptr);
    ASSERT_NE(gHWnd, 0u);
    Cursor_Clip(true);
    EXPECT_TRUE(plat::Window_PointerConfined());
    Cursor_Clip(false);
    EXPECT_FALSE(plat::Window_PointerConfined());
    // The window stays open to the end, as the other window tests leave theirs: shutting the
    // system down unloads the display libraries, whose own allocations the leak check would then
    // no longer know as theirs.
}
