// Card set-up, display modes, caps, screen open and close.
#include <gtest/gtest.h>

#include "render/card_device.h"
#include "render/card_state.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "tests/render/card_fixture.h"

using namespace cardtest;

TEST(CardDevice, SetUpLogsAdapterModesCapsDepthPickAndFormatsInOrder) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    // One forward walk of the log matches these entries, each as the start of a line. Other lines
    // may stand between them, but an entry out of order leaves itself and all after it unmatched.
    EXPECT_TRUE(LogHasInOrder({
        "Screen_Open(): Begin", "Card_Init_DD_D3D(): Begin", "CC_Init_DirectDraw(): Begin", "CC_Create_Direct3D() OK",
        "Adapter Information: ", "Enum DisplayMode[0] 640x480 Format:22", "CC_Enum_Direct3DDevices() OK",
        "API->pixelSize: 4", "D3D CAPS: Can do rasterization on video card.",
        "D3D CAPS: MAX stages and textures are: ", "D3D CAPS: Vertex shader and pixel shader versions: FFFE0300, FFFF0300.",
        "Using Z-Buffer format 75", "PICK DISPLAY MODE: 640x480 Format:22 Refresh:60 ",
        "Alpha Tex Format 8:8:8:8 bits Found!", "Mask Tex Format 1:5:5:5 bits Found!",
        "Other Tex Format 0:5:6:5 bits Found!", "CC_Init_DirectDraw(): Done", "Card_Software_Compliant(): Begin",
        "Card_Software_Compliant(): Create s_DDCanvas(640x480) SUCCESS", "Card_Software_Compliant(): DONE",
        "Card_Software_Compliant(): Done", "Card_Init_DD_D3D(): Done",
    }));
    EXPECT_FALSE(LogHas("PIXEL SHADER 3.0 NOT SUPPORTED"));
    EXPECT_EQ(gScreenOpen, 1);
    EXPECT_EQ(gCardHardware, 1);
    EXPECT_EQ(API.pixelSize, 4);
    EXPECT_EQ(API.psMajor, 3);
    ASSERT_NE(gCanvas, nullptr);
    EXPECT_EQ(gCanvas->width, 640);
    EXPECT_EQ(gCanvas->pitch, 640 * 4);  // the canvas surface has the display format
    EXPECT_NE(gCanvas->pixels, nullptr);
    // Both surfaces share one block of pixels but step through it differently: 2560 a row for
    // gCanvas, 1280 for gCanvas2. From row 1 on, the same row number is a different place in the
    // two.
    EXPECT_EQ(gCanvas2->pixels, gCanvas->pixels);
    EXPECT_EQ(gCanvas2->pitch, 2 * 640);

    Screen_Close();
    EXPECT_TRUE(LogHasInOrder({"Screen_Close(): Begin", "Card_Destroy_DD_D3D(): Begin", "Card_KillTimerThread(): Begin",
                               "D3DTimer_Destroy(): Done", "\tCard_KillTimerThread(): Done", "\ts_DDCanvas released...",
                               "\t\t D3DDevice Released", "\tCC_Release_DirectDraw(): Done",
                               "Card_Destroy_DD_D3D(): Done", "KillMouseTimer(): Done"}));
    // LogHas compares whole lines, so the two tabs and the full stop must be exactly those the
    // release code writes, or this check would pass whatever happened.
    EXPECT_FALSE(LogHas("\t\t***ERROR*** D3DDevice is still referenced."));
    EXPECT_EQ(gScreenOpen, 0);
    EXPECT_EQ(gCanvas, nullptr);
}

TEST(CardDevice, OnlyAnExactModeIsPicked) {
    // The screen is opened by hand because OpenCard would put gScreenRefresh back to 60, and the
    // refused rate is the point here.
    setenv("VORNAK_GFX", "record", 1);
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    gScreenRefresh = 75;  // the adapter offers 1280 x 1024 at 60 Hz only
    EXPECT_EQ(Screen_Open(kScreenModeFull, 1280, 1024), 0);
    EXPECT_TRUE(LogHasInOrder({"PICK DISPLAY MODE: D3DAPP_BOGUS", "CC_Init_DirectDraw() FAILURE",
                               "Card_Init_DD_D3D(): ***FAIL***"}));
    EXPECT_EQ(gScreenOpen, 0);
    EXPECT_EQ(gCanvas, nullptr);
}

// A result of 0 is ambiguous: it is the index of the first mode and also the answer for a size
// that is not offered. A caller that must tell them apart has to compare the mode itself.
TEST(CardDevice, FindDisplayModeAnswersZeroForTheFirstModeAndForNone) {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    ASSERT_GT(API.modeCount, 2);
    const plat::DisplayMode& first = API.modes[0];
    const plat::DisplayMode& third = API.modes[2];
    EXPECT_EQ(CC_FindDisplayMode(&API, first.width, first.height, first.refresh), 0);
    EXPECT_EQ(CC_FindDisplayMode(&API, third.width, third.height, third.refresh), 2);
    EXPECT_EQ(CC_FindDisplayMode(&API, 123, 45, 60), 0);
}

TEST(CardDevice, ReportedCapsChooseThePaths) {
    // The overrides have to be in place before the card opens, since set-up logs the versions and
    // fills API from them. Version 1.1 shows as the low half 0101 and 2.0 as 0200.
    plat::Gfx_SetCapsOverridesForTest("vs=1.1,ps=2.0,aniso=0");
    ASSERT_TRUE(OpenCard(Backend::Recording));
    EXPECT_TRUE(LogHas("PIXEL SHADER 3.0 NOT SUPPORTED"));
    EXPECT_TRUE(LogHas("D3D CAPS: Vertex shader and pixel shader versions: FFFE0101, FFFF0200."));
    EXPECT_FALSE(LogHasInOrder({"D3D CAPS: Device supports anisotropic filtering"}));
    EXPECT_EQ(API.vsMajor, 1);
    EXPECT_EQ(API.psMajor, 2);
    Card_ResetRenderStates();
    // With aniso=0 the reset settles on plain linear magnification and an anisotropy of 1.
    EXPECT_EQ(gCardState.magFilter, plat::TEXF_LINEAR);
    EXPECT_EQ(gCardState.maxAnisotropy, 1u);
}

TEST(CardDevice, ScreenModesThatCannotOpen) {
    setenv("VORNAK_GFX", "record", 1);
    EXPECT_EQ(Screen_Open(2, 640, 480), 0);
    EXPECT_TRUE(LogHas("NON-GDI NON-DIRECTDRAW ILLEGAL SCREEN MODE"));
    EXPECT_EQ(gScreenOpen, 0);
    // With gD3DActive at 0, modes 1 and 0 are refused too, by another path than mode 2: each logs
    // the software engine line, hence the count of two below.
    gD3DActive = 0;
    EXPECT_EQ(Screen_Open(1, 640, 480), 0);
    EXPECT_EQ(Screen_Open(0, 640, 480), 0);
    int lines = 0;
    for (const std::string& l : Log()) lines += l == "Software Engine Mode No Longer Supported";
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(gScreenOpen, 0);
}

TEST(CardDevice, WindowedModeBuildsTheCanvasHeader) {
    gPixelFormat = 0x555;
    gCardPixelFormat = 0x555;
    ASSERT_TRUE(OpenCard(Backend::Recording, 640, 480, kScreenModeWindowed));
    const ScreenDIBHeader& h = Screen_DIBHeader();
    EXPECT_EQ(h.size, 40);
    EXPECT_EQ(h.width, 640);
    // A negative height marks a top-down DIB, so row 0 of the canvas is the top of the window.
    EXPECT_EQ(h.height, -480);
    EXPECT_EQ(h.bitCount, 16);
    // Five bits for each colour: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4. Bit 15
    // belongs to none of them.
    EXPECT_EQ(h.masks[0], 0x7C00u);
    EXPECT_EQ(h.masks[1], 0x03E0u);
    EXPECT_EQ(h.masks[2], 0x001Fu);
    EXPECT_EQ(gPixel555, 1);
    EXPECT_FALSE(Screen_IsFullScreen());
}
