// The virtual-screen mapping.
#include <gtest/gtest.h>

#include "render/screen.h"
#include "render/virtual_screen.h"

// Maps x, y and width from a 1280x1024 virtual screen to the real one, for several screen sizes
// and anchors. The size globals and the anchor are shared state that outlives a case, so they are
// set before each group of checks.
TEST(VirtualScreen, ScaleXByScreenAndAnchor) {
    struct Case {
        int w, h, anchor, x, screenX;
    };
    static const Case kCases[] = {
        {1280, 1024, 0, 640, 640}, {1280, 1024, 1, 1280, 1280}, {1920, 1080, 0, 0, 240},   {1920, 1080, -1, 0, 0},
        {1920, 1080, 1, 0, 480},   {1920, 1080, 0, 1280, 1680}, {1024, 768, 0, 1280, 1024}, {1024, 768, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        gScreenWidth = c.w;
        gScreenHeight = c.h;
        GUI_SetHorzAnchor(c.anchor);
        EXPECT_EQ(GUI_ScaleX(c.x), c.screenX) << c.w << "x" << c.h << " anchor " << c.anchor << " x " << c.x;
        // The unscaled screen x maps back onto the same screen x.
        EXPECT_EQ(GUI_ScaleX(GUI_UnscaleX(c.screenX)), c.screenX);
    }
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    GUI_SetHorzAnchor(0);
    EXPECT_EQ(GUI_ScaleW(100), 100);
    EXPECT_EQ(GUI_ScaleY(512), 512);
    gScreenWidth = 1920;
    gScreenHeight = 1080;
    // 1080 * 4 / 3 = 1440, so the anchor has 1920 - 1440 = 480 pixels left to place.
    EXPECT_EQ(GUI_ScaleW(1280), 1440);
}
