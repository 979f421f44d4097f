// GUI pages: the page and area tables, loading and release, the draws of pages, areas,
// icons, grey icons, the cooldown dial, bars and buttons, on the recording device and in
// the presented picture of the offscreen GL device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "net/front_end_services.h"
#include "net/lobby_client.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/image_load.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "render/video_texture.h"
#include "render/virtual_screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "tests/render/card_fixture.h"
#include "tests/support/layout_overlaps.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"

namespace {

using cardtest::PresentedPixel;

constexpr uint32_t kFrameBlue = 0x0000FF, kFillRed = 0xFF0000, kEndYellow = 0xFFFF00;
constexpr uint32_t kHoverCyan = 0x00FFFF, kSelectMagenta = 0xFF00FF, kDialGrey = 0x202020;
constexpr uint32_t kKeyGreen = 0x00FF00;

// A picture of w x h filled with `fill` (0xAARRGGBB) and the given rectangles painted.
struct Paint {
    int x, y, w, h;
    uint32_t argb;
};
std::vector<uint32_t> Picture(int w, int h, uint32_t fill, const std::vector<Paint>& paints) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
    for (const Paint& p : paints)
        for (int j = p.y; j < p.y + p.h && j < h; ++j)
            for (int i = p.x; i < p.x + p.w && i < w; ++i) px[static_cast<size_t>(j) * w + i] = p.argb;
    return px;
}
Paint AreaPaint(int area, uint32_t rgb) {
    const GUIArea& a = gGUIAreas[area];
    return {a.srcX, a.srcY, a.width, a.height, 0xFF000000u | rgb};
}

void WritePage(int page, int w, int h, const std::vector<uint32_t>& argb) {
    std::string error;
    std::vector<uint8_t> bytes;
    if (gGUIPageDefs[page].kind == kGUIPageAlpha) {
        bytes = kit::Bmp32Bytes(w, h, argb);
    } else {
        std::vector<uint32_t> rgb(argb);
        for (uint32_t& c : rgb) c &= 0xFFFFFFu;
        bytes = kit::Bmp24Bytes(w, h, rgb);
    }
    ASSERT_TRUE(kit::WriteFileBytes(".", std::string("interface_VX5150/") + gGUIPageDefs[page].file, bytes, &error))
        << error;
}

// Page 6 in solid colours: the bar frame, fill and end mark, and the two icon overlays.
void WriteOverlayPage() {
    WritePage(6, 256, 112,
              Picture(256, 112, 0,
                      {AreaPaint(22, kFrameBlue), AreaPaint(23, kFillRed), AreaPaint(24, kEndYellow),
                       AreaPaint(26, kSelectMagenta), AreaPaint(27, kHoverCyan)}));
}
// Icon page 1: every cell white, icon 5 red, icon 6 cyan; the dial page: frame 0 dark, the rest key green.
void WriteIconAndDialPages() {
    std::vector<Paint> icons;
    for (int c = 0; c < kGUIIconsPerPage; ++c) {
        int page = 0, sx = 0, sy = 0;
        GUI_IconSource(c, &page, &sx, &sy);
        icons.push_back(
            {sx, sy, kGUIIconSize, kGUIIconSize, c == 5 ? 0xFFFF0000u : (c == 6 ? 0xFF00FFFFu : 0xFFFFFFFFu)});
    }
    WritePage(1, 972, 756, Picture(972, 756, 0xFF000000u | kKeyGreen, icons));
    WritePage(7, 1014, 370, Picture(1014, 370, 0xFF000000u | kKeyGreen, {{2, 2, 44, 44, 0xFF000000u | kDialGrey}}));
}

std::vector<std::string> Log() { return vxtest::ReadLines("debug.log"); }
int CountPrefix(const std::string& prefix) {
    int n = 0;
    for (const std::string& l : Log()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void Frame(void (*draw)()) {
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
    draw();
    Card_EndFrame();
}

}  // namespace

TEST(GuiTables, RowsThePartsNameHaveTheirValues) {
    struct Row {
        int area, xOffset, yOffset, srcX, srcY, width, height;
    };
    static const Row kFull[] = {
        {22, 0, 0, 2, 2, 232, 28},        {23, 3, 3, 5, 36, 226, 22},      {25, 4, 4, 2, 2, 44, 44},
        {146, 31, 44, 256, 43, 169, 52},  {152, 31, 44, 436, 43, 169, 52}, {151, 31, 324, 256, 43, 169, 52},
        {157, 31, 324, 436, 43, 169, 52},
    };
    for (const Row& r : kFull) {
        SCOPED_TRACE(r.area);
        const GUIArea& a = gGUIAreas[r.area];
        EXPECT_EQ((std::vector<int>{a.xOffset, a.yOffset, a.srcX, a.srcY, a.width, a.height}),
                  (std::vector<int>{r.xOffset, r.yOffset, r.srcX, r.srcY, r.width, r.height}));
    }
    struct Size {
        int area, width, height;
    };
    static const Size kSizes[] = {
        {28, 500, 598},    {30, 612, 557},    {39, 562, 635},    {127, 562, 595},   {129, 612, 557},
        {0, 1280, 70},     {26, 50, 50},      {27, 50, 50},      {57, 24, 19},      {58, 24, 19},  {81, 499, 636},
        {100, 247, 315},   {106, 276, 128},   {136, 319, 323},   {138, 380, 433},   {139, 17, 17}, {141, 155, 13},
        {144, 1280, 1024}, {187, 26, 19},     {189, 31, 28},     {199, 22, 21},     {200, 22, 21}, {201, 1280, 1024},
        {204, 426, 31},    {209, 1920, 1080}, {211, 1280, 1024}, {212, 1920, 1080},
    };
    for (const Size& s : kSizes) {
        SCOPED_TRACE(s.area);
        EXPECT_EQ(gGUIAreas[s.area].width, s.width);
        EXPECT_EQ(gGUIAreas[s.area].height, s.height);
    }
    EXPECT_EQ(gGUIAreas[141].srcX, 602);
    EXPECT_EQ(gGUIAreas[141].srcY, 196);
    int resident = 0;
    for (int page = 0; page < kGUIPages; ++page) resident += GUIPage_IsResident(page) ? 1 : 0;
    EXPECT_EQ(resident, 28);
    EXPECT_FALSE(GUIPage_IsResident(12));
    EXPECT_FALSE(GUIPage_IsResident(25));
    EXPECT_FALSE(GUIPage_IsResident(30));
}

TEST(GuiTables, EveryAreaLiesInsideItsDemoPage) {
    for (int area = 0; area < kGUIAreaCount; ++area) {
        SCOPED_TRACE(area);
        const int page = kit::kGUIAreaDemoPage[area];
        ASSERT_GE(page, 0);
        ASSERT_LT(page, kGUIPages);
        int w = 0, h = 0;
        kit::GuiPageSize(page, &w, &h);
        const GUIArea& a = gGUIAreas[area];
        EXPECT_GE(a.srcX, 0);
        EXPECT_GE(a.srcY, 0);
        EXPECT_LE(a.srcX + a.width, w);
        EXPECT_LE(a.srcY + a.height, h);
    }
    for (int page = kGUIIconFirstPage; page < kGUIIconFirstPage + kGUIIconPages; ++page) {
        int w = 0, h = 0;
        kit::GuiPageSize(page, &w, &h);
        EXPECT_GE(w, kGUIIconColumns * kGUIIconCell);
        EXPECT_GE(h, kGUIIconsPerPage / kGUIIconColumns * kGUIIconCell);
    }
}

// The status frames' page cuts each of its pieces (the hero's frame, the two target frames,
// the bars, the markers) from art of its own: no piece shows a part of another.
TEST(GuiTables, TheStatusFramePiecesStandApartOnTheirPage) {
    constexpr int kStatusPage = 14;
    std::vector<int> areas;
    for (int area = 0; area < kGUIAreaCount; ++area)
        if (kit::kGUIAreaDemoPage[area] == kStatusPage) areas.push_back(area);
    ASSERT_GE(areas.size(), 8u);
    for (size_t i = 0; i < areas.size(); ++i)
        for (size_t j = i + 1; j < areas.size(); ++j) {
            const GUIArea &a = gGUIAreas[areas[i]], &b = gGUIAreas[areas[j]];
            const bool meet = a.srcX < b.srcX + b.width && b.srcX < a.srcX + a.width && a.srcY < b.srcY + b.height &&
                              b.srcY < a.srcY + a.height;
            EXPECT_FALSE(meet) << "areas " << areas[i] << " and " << areas[j];
        }
}

TEST(GuiIcons, IconIdPicksPageAndCell) {
    struct Case {
        int icon, page, srcX, srcY;
    };
    static const Case kCases[] = {
        {0, 1, 2, 2},
        {253, 2, 56, 2},
        {800, 1, 2, 2},
        {-4, 1, 2, 2},
        {252, 2, 2, 2},
        {251, 1, 2 + 54 * 17, 2 + 54 * 13},
        {755, 3, 2 + 54 * 17, 2 + 54 * 13},
        {756, 1, 2, 2},
        {19, 1, 56, 56},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.icon);
        int page = -1, sx = -1, sy = -1;
        GUI_IconSource(c.icon, &page, &sx, &sy);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(sx, c.srcX);
        EXPECT_EQ(sy, c.srcY);
    }
}

TEST(GuiDial, CooldownFrameAndBarFill) {
    const std::pair<int, int> kFrames[] = {{100, 0}, {50, 85}, {0, -1}, {-3, -1}, {130, 0}, {99, 1}, {1, 170}};
    for (const auto& [percent, frame] : kFrames) EXPECT_EQ(GUI_CooldownFrame(percent), frame) << percent;
    const std::pair<int, int> kFills[] = {{100, 214}, {50, 107}, {0, 0}, {-10, 0}, {150, 214}, {1, 2}};
    for (const auto& [percent, fill] : kFills) EXPECT_EQ(GUI_BarFill(percent), fill) << percent;
}

TEST(GuiPages, LoadOnceReleaseAndTheirLogLines) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    WritePage(13, 40, 30, Picture(40, 30, 0x80336699u, {}));
    WritePage(7, 8, 8, Picture(8, 8, 0xFF000000u | kKeyGreen, {{0, 0, 4, 8, 0xFF102030u}}));
    DebugLog_Clear();
    VX5150_LoadGUIPage(13);
    ASSERT_NE(gGUIPages[13].bitmap, nullptr);
    ASSERT_NE(gGUIPages[13].texture, nullptr);
    EXPECT_EQ(gGUIPages[13].texture->width, 40);
    EXPECT_EQ(gGUIPages[13].texture->height, 30);
    EXPECT_EQ(gGUIPages[13].bitmap->pixels[0], 0x80336699u);  // its own alpha
    Bmp8888* first = gGUIPages[13].bitmap;
    VX5150_LoadGUIPage(13);  // already there: not loaded again
    EXPECT_EQ(gGUIPages[13].bitmap, first);
    EXPECT_EQ(CountPrefix("VX5150_LoadGUI( 13 ) - LOADING interface_VX5150/PopUp_VX5150_GUI_V01_RM.bmp"), 1);

    VX5150_LoadGUIPage(7);  // colour-keyed: the key green turns transparent
    EXPECT_EQ(gGUIPages[7].bitmap->pixels[0], 0xFF102030u);
    EXPECT_EQ(gGUIPages[7].bitmap->pixels[7] >> 24, 0u);

    VX5150_ReleaseGUI(13);
    EXPECT_EQ(gGUIPages[13].bitmap, nullptr);
    EXPECT_EQ(gGUIPages[13].texture, nullptr);
    VX5150_ReleaseGUI(13);
    EXPECT_TRUE(cardtest::LogHasInOrder(
        {"VX5150_ReleaseGUI( 13 ) - RELEASING TEXTURE", "VX5150_ReleaseGUI( 13 ) - TEXTURE NOT LOADED"}));
    VX5150_ReleaseGUI(7);
}

using GuiPagesDeathTest = ::testing::Test;

TEST_F(GuiPagesDeathTest, MissingPictureEndsWithTheLoadText) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        VX5150_LoadGUIPage(12), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
    std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(
        log.back(),
        "KORVEX ERROR: VX5150 QRTZ_LoadGUIAssets() LOAD BMP FAIL on interface_VX5150/CreatePage_VX5150_GUI_V05_RM.bmp");
}

TEST(GuiDraw, UnloadedPagesPostTheirMessageAndDrawNothing) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    gQuitGame = 1;  // the messages wait for Enter; a closing program does not wait
    DebugLog_Clear();
    QRTZ_GUI_Draw(12, 0, 0);
    QRTZ_GUI_DrawBackdrop(36, 201);
    QRTZ_GUI_DrawArea(30, 0, 0, 0, 0, 10, 10);
    QRTZ_GUI_DrawAreaAt(31, 0, 0, 0, 0, 10, 10);
    QRTZ_GUI_DrawAreaEx(32, 0, 0, 0, 0, 10, 10, 0xFFFFFF, 255, 0);
    QRTZ_GUI_DrawGreyScaleVTex(3, 10, 0, 0, 1.0f);  // before the grey slots exist
    gQuitGame = 0;
    EXPECT_TRUE(cardtest::LogHasInOrder(
        {"QRTZ_GUI_Draw:: GUI PAGE 12 NOT LOADED", "QRTZ_GUI_DrawBackdrop:: GUI PAGE 36 NOT LOADED",
         "QRTZ_GUI_DrawArea:: GUI PAGE 30 NOT LOADED", "QRTZ_GUI_DrawArea:: GUI PAGE 31 NOT LOADED",
         "QRTZ_GUI_DrawArea:: GUI PAGE 32 NOT LOADED",
         "QRTZ_GUI_DrawGreyScaleVTex:: g_ItemIconGreyScaleBuffer[3] NOT LOADED"}));
}

TEST(GuiDraw, AreasBarsAndBackdropInThePresentedPicture) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
    cardtest::SettleFrames();
    WriteOverlayPage();
    VX5150_LoadGUIPage(6);
    GUI_SetHorzAnchor(0);

    Frame([] { QRTZ_GUI_DrawAreaId(6, 22, 100, 200); });
    EXPECT_EQ(PresentedPixel(100 + 116, 200 + 14), kFrameBlue);
    EXPECT_EQ(PresentedPixel(100 + 240, 200 + 14), 0u);

    // Half a bar: the fill 113 wide from x + 3, the end mark at x + 107.
    Frame([] { QRTZ_GUI_DrawBar(nullptr, 0, 300, 50); });
    EXPECT_EQ(PresentedPixel(50, 314), kFillRed);
    EXPECT_EQ(PresentedPixel(104, 314), kFillRed);
    EXPECT_EQ(PresentedPixel(112, 314), kEndYellow);
    EXPECT_EQ(PresentedPixel(150, 314), kFrameBlue);
    // A full bar: the whole fill and the end mark at x + 214.
    Frame([] { QRTZ_GUI_DrawBar(nullptr, 0, 300, 100); });
    EXPECT_EQ(PresentedPixel(200, 314), kFillRed);
    EXPECT_EQ(PresentedPixel(219, 314), kEndYellow);
    // An empty bar: only the frame.
    Frame([] { QRTZ_GUI_DrawBar(nullptr, 0, 300, 0); });
    EXPECT_EQ(PresentedPixel(50, 314), kFrameBlue);

    // A backdrop stretches its area over the whole screen.
    Frame([] { QRTZ_GUI_DrawBackdrop(6, 23); });
    EXPECT_EQ(PresentedPixel(4, 4), kFillRed);
    EXPECT_EQ(PresentedPixel(640, 512), kFillRed);
    EXPECT_EQ(PresentedPixel(1200, 980), kFillRed);
    VX5150_ReleaseGUI(6);
}

TEST(GuiDraw, IconStatesCooldownAndGreyIcons) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
    cardtest::SettleFrames();
    WriteOverlayPage();
    WriteIconAndDialPages();
    for (int page : {1, 6, 7}) VX5150_LoadGUIPage(page);
    GreyIcons_Create();
    GUI_SetHorzAnchor(0);

    // Icon 0 is white; the hover overlay (flag 4) lies over it, then the selection (flag 2).
    Frame([] { QRTZ_GUI_DrawIconState(0, 100, 100, 0, 0); });
    EXPECT_EQ(PresentedPixel(126, 126), 0xFFFFFFu);
    Frame([] { QRTZ_GUI_DrawIconState(0, 100, 100, 4, 0); });
    EXPECT_EQ(PresentedPixel(126, 126), kHoverCyan);
    Frame([] { QRTZ_GUI_DrawIconState(0, 100, 100, 4 | 2, 0); });
    EXPECT_EQ(PresentedPixel(126, 126), kSelectMagenta);
    // Flag 1: only the full dial, darkening the icon (alpha 154 of the dark frame).
    Frame([] { QRTZ_GUI_DrawIconState(0, 100, 100, 1 | 4, 0); });
    const uint32_t dimmed = PresentedPixel(126, 126);
    EXPECT_NE(dimmed, kHoverCyan);
    EXPECT_LT(dimmed & 0xFF, 0x80u);
    EXPECT_EQ(PresentedPixel(102, 126), 0xFFFFFFu);  // the dial starts 4 in
    // The dial alone: nothing at 0 percent, frame 0 at 100.
    Frame([] { QRTZ_GUI_DrawCooldown(100, 100, 0); });
    EXPECT_EQ(PresentedPixel(126, 126), 0u);
    Frame([] { QRTZ_GUI_DrawCooldown(100, 100, 100); });
    EXPECT_NE(PresentedPixel(126, 126), 0u);

    // Icon 5 is red: its grey copy holds grey inside and the red of its outer 4 texels.
    Frame([] { QRTZ_GUI_DrawGreyScaleVTex(0, 5, 300, 300, 1.0f); });
    EXPECT_EQ(gGreyIconIds[0], 5);
    EXPECT_EQ(PresentedPixel(326, 326), 0x555555u);
    EXPECT_EQ(PresentedPixel(301, 326), kFillRed);
    Frame([] { QRTZ_GUI_DrawGreyScaleVTex(0, 6, 300, 300, 1.0f); });
    EXPECT_EQ(gGreyIconIds[0], 6);
    EXPECT_EQ(PresentedPixel(326, 326), 0xAAAAAAu);
    GreyIcons_Free();
    EXPECT_EQ(gGreyIconIds[0], -1);
    EXPECT_EQ(gGreyIconTextures[0], nullptr);
}

TEST(GuiButton, DrawsItsArtAndRegistersTheMouseButton) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    WritePage(26, 608, 100, Picture(608, 100, 0, {AreaPaint(146, 0x806040), AreaPaint(152, 0xE0C060)}));
    VX5150_LoadGUIPage(26);
    GUI_SetHorzAnchor(0);
    Mouse_ClearFields();
    EXPECT_EQ(QRTZ_GUI_DrawButton(77, 0, 100, 200, "new game", 3), 4);
    EXPECT_EQ(gMouseButtonSlots[3].id, 77);
    EXPECT_EQ(gMouseButtonSlots[3].x, GUI_ScaleX(100));
    EXPECT_EQ(gMouseButtonSlots[3].y, GUI_ScaleY(200));
    ASSERT_EQ(gMouseFieldCount, 1);
    EXPECT_EQ(gMouseFieldX1[0] - gMouseFieldX0[0], GUI_ScaleW(169));
    EXPECT_EQ(gMouseFieldY1[0] - gMouseFieldY0[0], GUI_ScaleY(52));
    EXPECT_EQ(QRTZ_GUI_DrawButton(78, 2, 100, 300, "", -1), -1);
    EXPECT_EQ(gMouseFieldCount, 1);
    VX5150_ReleaseGUI(26);
}

// The map card's frame is drawn over the automap it shows: the kit leaves the card's map
// window (512 pixels square at (40, 221) of the screen, the card at (16, 152)) clear, inside
// an opaque rim.
TEST(GuiTables, TheMapCardFrameLeavesItsMapWindowClear) {
    constexpr int kMapCard = 127, kWindowDX = 40 - 16, kWindowDY = 221 - 152, kWindowSide = 512;
    const kit::GuiPagePicture page = kit::BuildGuiPage(kit::kGUIAreaDemoPage[kMapCard]);
    const GUIArea& a = gGUIAreas[kMapCard];
    auto alpha = [&](int x, int y) { return page.argb[static_cast<size_t>(a.srcY + y) * page.width + a.srcX + x] >> 24; };
    for (int y : {kWindowDY, kWindowDY + kWindowSide / 2, kWindowDY + kWindowSide - 1})
        for (int x : {kWindowDX, kWindowDX + kWindowSide / 2, kWindowDX + kWindowSide - 1}) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_EQ(alpha(x, y), 0u);
        }
    EXPECT_GT(alpha(kWindowDX - 2, kWindowDY + 100), 0u) << "the rim";
    EXPECT_GT(alpha(kWindowDX + 100, kWindowDY - 20), 0u) << "the frame above the window";
    EXPECT_GT(alpha(kWindowDX + 100, kWindowDY + kWindowSide + 8), 0u) << "the frame below it";
}

// The buttons the screens draw from their pages carry their marks: the creation page's
// arrows and minus and plus, the save list's arrows, the talk window's arrows and close box
// (lit, and at rest in its panel where the lit art is laid), and the lock panel's close box.
TEST(GuiTables, TheScreensButtonsCarryTheirMarks) {
    constexpr uint32_t kMark = 0xFFFFF0D0u;
    struct Case {
        int area;
        int panel;  // the area whose art holds this one at rest (at the area's offsets), -1 the area itself
    } cases[] = {{57, -1}, {58, -1}, {59, -1}, {60, -1}, {170, -1}, {171, -1}, {173, -1}, {174, -1},
                 {93, -1}, {96, -1}, {97, -1}, {93, 92}, {96, 92}, {97, 92}, {139, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " in " << c.panel);
        const GUIArea& a = gGUIAreas[c.area];
        const kit::GuiPagePicture page = kit::BuildGuiPage(kit::kGUIAreaDemoPage[c.area]);
        int x = a.srcX, y = a.srcY;
        if (c.panel >= 0) {
            x = gGUIAreas[c.panel].srcX + a.xOffset;
            y = gGUIAreas[c.panel].srcY + a.yOffset;
        }
        EXPECT_EQ(page.argb[static_cast<size_t>(y + a.height / 2) * page.width + x + a.width / 2], kMark);
    }
}

// The network front end's pages write white headings on the rows from y 254, the sessions
// under them and, in the lobby, the players down the right side from x 970: the sky behind
// every text a page writes straight on its backdrop is dark enough for white text to read on
// (a contrast of at least 4.5 to 1), so no moon sits behind those rows.
TEST(GuiTables, TheFrontEndPagesWriteTheirRowsOnDarkSky) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
    gQuitGame = 1;  // a missing page's message must not wait for Enter here
    std::string error;
    for (const kit::DemoStep& step : kit::DemoSteps()) {
        const std::string name = step.name;
        if (name == "font_files" || name == "palette_files" || name == "string_files" || name == "gui_pages") {
            ASSERT_TRUE(step.write(".", &error)) << name << ": " << error;
        }
    }
    LoadFONTS();
    LoadSTRINGS();
    Multi_ResetNetState();
    std::snprintf(gNetPlayerName, sizeof gNetPlayerName, "Traveller");
    gSessionNames = {"Ash Hollow", "Greywater Crossing", "The Long Night", "North Road"};
    gSessionPlayerCounts = {1, 3, 2, 4};
    gLobbyPlayerLines.clear();
    for (int i = 1; i <= 24; ++i) gLobbyPlayerLines.push_back("Wanderer of the hills " + std::to_string(i));

    auto linear = [](uint32_t c, int shift) {
        const double v = ((c >> shift) & 255) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    CNetworkConnectionPage page;
    const struct {
        int32_t state;
        int guiPage;
        size_t rows;  // the texts at least written on the sky
    } states[] = {{kPageLocalSessions, 32, 4 + 3 * 4}, {kPageLobbyConnected, 34, 4 + 24}, {kPageDirect, 33, 5}};
    for (const auto& st : states) {
        SCOPED_TRACE(testing::Message() << "page " << st.guiPage);
        page.SetPageState(st.state);
        const int backdrop = st.guiPage;
        vxtest::LayoutRecorder rec([backdrop](int page, int area, int, int) {
            return page == backdrop && area < 0 ? vxtest::DrawnKind::Panel : vxtest::DrawnKind::Icon;
        });
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        page.DrawPage(st.state);
        Card_EndFrame();
        const kit::GuiPagePicture sky = kit::BuildGuiPage(st.guiPage);
        ASSERT_EQ(sky.width, 1280);
        ASSERT_EQ(sky.height, 1024);
        size_t onSky = 0;
        for (const vxtest::Drawn& t : rec.Things()) {
            if (t.kind != vxtest::DrawnKind::Text) continue;
            bool onArt = false;
            for (const vxtest::Drawn& d : rec.Things())
                onArt = onArt || (d.kind == vxtest::DrawnKind::Icon && d.box.Meets(t.box));
            if (onArt) continue;
            ++onSky;
            double sum = 0;
            int n = 0;
            for (int y = static_cast<int>(t.box.y0); y < static_cast<int>(std::ceil(t.box.y1)); ++y)
                for (int x = static_cast<int>(t.box.x0); x < static_cast<int>(std::ceil(t.box.x1)); ++x, ++n) {
                    const uint32_t c = sky.argb[static_cast<size_t>(y) * sky.width + x];
                    sum += 0.2126 * linear(c, 16) + 0.7152 * linear(c, 8) + 0.0722 * linear(c, 0);
                }
            EXPECT_GE(1.05 / (sum / std::max(n, 1) + 0.05), 4.5) << vxtest::Describe(t);
        }
        EXPECT_GE(onSky, st.rows);
    }
    page.ReleasePage();
    gLobbyPlayerLines.clear();
    gSessionNames.clear();
    gSessionPlayerCounts.clear();
    FreeFONTS();
    SysString_Free();
}
