// Brings the card layer up the way the start-up does: a window, then the screen, on the
// GL device (offscreen driver) or on the recording twin.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/gui_text.h"
#include "render/screen.h"
#include "shell/entry.h"
#include "tests/support/game_run.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace cardtest {

enum class Backend { Gl, Recording };

inline bool OpenCard(Backend backend, int w = 640, int h = 480, int mode = kScreenModeFull) {
    setenv("VORNAK_GFX", backend == Backend::Recording ? "record" : "gl", 1);
    if (backend == Backend::Gl) {
        if (!plat::Sys_Init()) return false;
        gHWnd = plat::Window_Create("Vornak", w, h, nullptr);
        if (!gHWnd) return false;
    }
    gScreenWidth = w;
    gScreenHeight = h;
    gScreenRefresh = 60;
    return Screen_Open(mode, w, h) == 1 && Card_Initialize() == 1;
}

// Runs the frames that carry the whole canvas to the screen after set-up (the screen is
// marked dirty when the card comes up), so that what a test draws next shows alone.
inline void SettleFrames() {
    for (int i = 0; i < 2; ++i) {
        Card_BeginFrame();
        Card_EndFrame();
    }
}

// The GL card at 1280 x 1024 (virtual pixels are screen pixels), settled, with GUI fonts
// `fonts` made of solid 8 x 8 blocks. Call through ASSERT_NO_FATAL_FAILURE.
inline void OpenGuiCard(std::initializer_list<int> fonts) {
    ASSERT_TRUE(OpenCard(Backend::Gl, 1280, 1024));
    SettleFrames();
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Fonts/QRTZ_Font35.FNT", kit::BlockGuiFontBytes(8, 8), &error)) << error;
    for (int font : fonts) gGUIFonts[font] = GUIFont_Load("Fonts\\QRTZ_Font35.FNT", 8, 0, 0);
}

inline std::vector<std::string> Log() { return vxtest::ReadLines("debug.log"); }

inline bool LogHas(const std::string& line) {
    for (const std::string& l : Log())
        if (l == line) return true;
    return false;
}

// True when `lines` appear in the log in this order (each a prefix of its log line).
inline bool LogHasInOrder(const std::vector<std::string>& lines) {
    size_t next = 0;
    for (const std::string& l : Log())
        if (next < lines.size() && l.compare(0, lines[next].size(), lines[next]) == 0) ++next;
    return next == lines.size();
}

// The presented picture as 0xRRGGBB.
inline uint32_t PresentedPixel(int x, int y) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, &w, &h)) return 0xDEADBEEF;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu;
}

}  // namespace cardtest
