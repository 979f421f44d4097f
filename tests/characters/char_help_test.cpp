// The character screen's help box as other screens show it: where the box of the ten help
// lines lands for a shift, kept inside the screen's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "characters/char_create.h"
#include "render/gui_text.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/virtual_screen.h"
#include "screens/tooltips.h"
#include "tests/shell/dialog_fixture.h"
#include "tests/support/demo_strings.h"

namespace {

constexpr int kHelpFont = 13;  // the font the help lines are measured in
constexpr int kAdvance = dialogtest::kAdvance;  // every character of the test font

struct Box {
    int x, y, w, h;
    bool operator==(const Box&) const = default;
};
std::vector<Box> gBoxes;
void NoteBox(int x, int y, int w, int h, int) { gBoxes.push_back({x, y, w, h}); }


TEST(CharHelp, TheTooltipIsCentredOnTheShiftedMiddleAndStaysOnScreen) {
    ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    gGUIFonts[kHelpFont] = dialogtest::FixedFont();
    gFrameBoxObserver = NoteBox;
    int widest = 0;
    for (int id = 5181; id <= 5190; ++id)
        widest = std::max(widest, static_cast<int>(std::strlen(SysString_Text(id))) * kAdvance);
    ASSERT_GT(widest, 0);
    const int w = widest + 26, h = 10 * 16 + 26;  // ten lines of 16 inside a margin of 13
    const int centred = 640 - widest / 2, rightmost = 1280 - w - 32;
    struct Case {
        int dx, dy;
        int x, y;
    };
    const Case kCases[] = {
        {0, 0, centred, 452},
        {-40, 100, centred - 40, 552},
        {rightmost - centred, 0, rightmost, 452},
        {rightmost - centred + 1, 0, rightmost, 452},  // one past: held 32 inside the right edge
        {2000, -300, rightmost, 152},
        {32 - centred, 0, 32, 452},
        {31 - centred, 0, 32, 452},  // held 32 inside the left edge
        {-2000, -452, 32, 0},
    };
    for (const Case& c : kCases) {
        gBoxes.clear();
        CharHelp_ShowTooltip(c.dx, c.dy);
        EXPECT_EQ(gBoxes, (std::vector<Box>{{c.x, c.y, w, h}})) << c.dx << ", " << c.dy;
    }
    gFrameBoxObserver = nullptr;
    gGUIFonts[kHelpFont] = nullptr;
}

}  // namespace
