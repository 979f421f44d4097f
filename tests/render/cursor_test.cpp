// Pointer files: loading, clamping, frame images on the device cursor, animation and the
// failures of damaged pointers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/gfx/gfx.h"
#include "platform/input/input.h"
#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/cursor.h"
#include "render/image_load.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "shell/entry.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/pointer_files.h"
#include "tools/kit/text_files.h"

namespace {

kit::PointerSpec Spec(const char* base, int frames, int loop, int w = 32, int h = 32) {
    kit::PointerSpec s;
    s.base = base;
    s.frames = frames;
    s.loopLength = loop;
    s.width = w;
    s.height = h;
    s.frameMs = 100;
    return s;
}

void WritePointer(const char* file, const kit::PointerSpec& spec) {
    std::string error;
    ASSERT_TRUE(kit::WritePointer(".", file, spec, &error)) << error;
}

std::string LastLogLine() {
    FILE* f = std::fopen("debug.log", "r");
    std::string last;
    char line[512];
    while (f && std::fgets(line, sizeof line, f)) last = line;
    if (f) std::fclose(f);
    return last;
}

// Loads a damaged pointer with the screen taken down, so that the fatal text is not
// shown and waited on.
void FatalLoad(const char* file) {
    gScreenOpen = 0;
    CreateMousePointer(file);
}

bool FailedExit(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

uint32_t SurfacePixel(plat::GfxSurface* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(s->bits() + y * s->pitch())[x];
}

}  // namespace

TEST(Cursor, PointerFileLoadsWithClampedHotSpotAndConvertedFrames) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    kit::PointerSpec spec = Spec("ARROW", 2, 1, 20, 12);
    spec.hotX = 40;  // outside the 20-pixel width
    spec.hotY = 7;
    WritePointer("ARROW.PTR", spec);
    MousePointer* p = CreateMousePointer("ARROW.PTR");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->hotX, 0);
    EXPECT_EQ(p->hotY, 7);
    EXPECT_EQ(p->frames, 2);
    ASSERT_NE(p->surfaces[1], nullptr);
    EXPECT_EQ(p->surfaces[1]->width(), 32);  // the next power of two
    EXPECT_EQ(p->surfaces[1]->height(), 16);
    EXPECT_EQ(p->surfaces[1]->format(), plat::FMT_A8R8G8B8);
    // The key colour is transparent; the arrow is opaque in the 8-bit channels of its
    // 16-bit colour; the padding beyond the image is clear.
    EXPECT_EQ(SurfacePixel(p->surfaces[0], 19, 0), 0u);
    EXPECT_EQ(SurfacePixel(p->surfaces[0], 1, 5), 0xFFF8FCF8u);
    EXPECT_EQ(SurfacePixel(p->surfaces[0], 25, 14), 0u);
    EXPECT_EQ(p->surfaces[1]->pitch(), 32 * 4);

    EXPECT_EQ(CreateMousePointer("NONE.PTR"), nullptr);
    MousePointer_Free(p);

    EXPECT_EQ(Pointer_PowerOfTwo(1), 4);
    EXPECT_EQ(Pointer_PowerOfTwo(4), 4);
    EXPECT_EQ(Pointer_PowerOfTwo(5), 8);
    EXPECT_EQ(Pointer_PowerOfTwo(32), 32);
}

TEST(Cursor, IdleLoopCyclesAndAClickPlaysTheRestOnce) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    WritePointer("SPIN.PTR", Spec("SPIN", 8, 4));
    uint32_t clock = 1000;
    plat::FrameClock_SetSourceForTest(&clock);
    MousePointer* p = CreateMousePointer("SPIN.PTR");
    ASSERT_NE(p, nullptr);
    Cursor_Show(1);
    Cursor_SetPointer(p);
    plat::GfxDevice* d = Card_Device();
    ASSERT_NE(d->cursorImage, nullptr);

    std::string seen;
    auto step = [&] {
        clock += 101;  // just over one frame time
        Cursor_Animate();
        seen += static_cast<char>('0' + gCursor.frame);
    };
    for (int i = 0; i < 6; ++i) step();
    EXPECT_EQ(seen, "123012");
    // Not a whole frame time later: the frame stays.
    Cursor_Animate();
    EXPECT_EQ(gCursor.frame, 2);

    seen.clear();
    Cursor_ClickFrame();
    seen += static_cast<char>('0' + gCursor.frame);
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(seen, "456701");

    // A hidden cursor does not animate; setting the current pointer again changes nothing.
    Cursor_Show(0);
    step();
    EXPECT_EQ(gCursor.frame, 1);
    Cursor_SetPointer(p);
    EXPECT_EQ(gCursor.frame, 1);
    plat::FrameClock_SetSourceForTest(nullptr);
    Cursor_Clear();
    MousePointer_Free(p);
}

TEST(Cursor, DemoPointersLoadAndBecomeTheDeviceCursor) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    std::string error;
    ASSERT_TRUE(kit::WriteDemoPointers(".", &error)) << error;
    LoadPointers();
    ASSERT_NE(gMousePointers[MPNTR_WAIT], nullptr);
    ASSERT_NE(gMousePointers[MPNTR_PNTR], nullptr);
    Cursor_Set(MPNTR_PNTR);
    EXPECT_EQ(gCursor.pointer, gMousePointers[MPNTR_PNTR]);
    plat::GfxDevice* d = Card_Device();
    ASSERT_NE(d->cursorImage, nullptr);
    EXPECT_EQ(d->cursorHotX, gMousePointers[MPNTR_PNTR]->hotX);
    Cursor_Set(MPNTR_WAIT);
    EXPECT_EQ(d->cursorHotX, 16);
    FreePointers();
    EXPECT_EQ(gCursor.pointer, nullptr);
    EXPECT_EQ(gMousePointers[MPNTR_WAIT], nullptr);
    EXPECT_TRUE(cardtest::LogHas("FreePointers(): FREE MOUSE POINTERS"));
    Cursor_Set(MPNTR_PNTR);  // no pointer: nothing happens
    EXPECT_EQ(gCursor.pointer, nullptr);
}

// The game holds the mouse while it has the focus, except in the windowed mode's menus, and
// the system pointer is hidden whenever the game draws its own.
TEST(Cursor, GameHoldsTheMouseOutsideWindowedMenusAndHidesTheSystemPointerWhileDrawingItsOwn) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl));  // brings the card up, which holds the mouse
    EXPECT_NE(plat::Mouse_HoldState(), plat::MouseHold::Free);
    std::string error;
    ASSERT_TRUE(kit::WriteDemoPointers(".", &error)) << error;
    LoadPointers();
    Cursor_Set(MPNTR_PNTR);
    const struct {
        int fullScreen, mode;
        bool held;
    } kCases[] = {{3, 0, true}, {3, 2, true}, {0, 0, true}, {0, 2, false}, {0, 0, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "full screen " << c.fullScreen << ", mouse mode " << c.mode);
        gFullScreen = static_cast<uint8_t>(c.fullScreen);
        Mouse_Update(c.mode);
        EXPECT_EQ(plat::Mouse_HoldState() != plat::MouseHold::Free, c.held);
        for (int shown : {1, 0}) {
            Cursor_Show(shown);
            Cursor_Hide();
            EXPECT_EQ(plat::Mouse_SystemPointerShown(), !c.held && !shown);
        }
    }
    // Letting go (the focus lost) frees it in every screen; without a pointer the game draws none.
    Cursor_Clip(false);
    gFullScreen = 3;
    Mouse_Update(0);
    EXPECT_EQ(plat::Mouse_HoldState(), plat::MouseHold::Free);
    Cursor_Show(1);
    EXPECT_FALSE(plat::Mouse_SystemPointerShown());
    FreePointers();
    EXPECT_TRUE(plat::Mouse_SystemPointerShown());
}

TEST(Cursor, MissingOrMisSizedFramesAreFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    WritePointer("GAP.PTR", Spec("GAP", 2, 1, 8, 8));
    std::remove("INTERFACE/MPOINTERS/GAP01.BMP");
    EXPECT_EXIT(FatalLoad("GAP.PTR"), FailedExit, "");
    EXPECT_EQ(LastLogLine(), "KORVEX ERROR: CreateMousePointer ERROR: LOADBMP INTERFACE/MPOINTERS/GAP01.BMP\n");

    WritePointer("ODD.PTR", Spec("ODD", 1, 1, 8, 8));
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "INTERFACE/MPOINTERS/ODD00.BMP", kit::PointerFrameBytes(9, 8, 0), &error));
    EXPECT_EXIT(FatalLoad("ODD.PTR"), FailedExit, "");
    EXPECT_EQ(LastLogLine(), "KORVEX ERROR: CreateMousePointer ERROR: SIZE 9x8 != 8x8\n");
}
