// Frame begin, end and present; screenshots; the canvas through the overlay queue; the
// replay's snap; device loss reaching the recovery.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "tests/render/card_fixture.h"

using namespace cardtest;

namespace {

std::vector<uint8_t> ReadFile(const char* name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}

void ClearedFrame(int r, int g, int b) {
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, r, g, b, 0.0f);
    Card_EndFrame();
}

}  // namespace

TEST(CardFrame, FramesBeginClearAndPresent) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    plat::GfxDevice* d = Card_Device();
    uint64_t before = d->stats().presents;
    ClearedFrame(200, 100, 50);
    EXPECT_EQ(d->stats().presents, before + 1);
    EXPECT_EQ(PresentedPixel(10, 10), 0xC86432u);
    EXPECT_EQ(gCardInScene, 0);
    // A frame end outside a scene presents nothing.
    Card_EndFrame();
    EXPECT_EQ(d->stats().presents, before + 1);
    // A begin inside an open scene opens no second one.
    Card_BeginFrame();
    Card_BeginFrame();
    EXPECT_EQ(gCardInScene, 1);
    Card_EndFrame();
    EXPECT_EQ(d->stats().presents, before + 2);
}

TEST(CardFrame, ScreenshotsAreNumberedBmpFilesOfTheScreen) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    Screenshot_AllocBuffer();
    gScreenshotRequest = 1;
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 10, 20, 30, 0.0f);
    Card_ClearRect(kClearTarget, 0, 479, 1, 1, 250, 0, 0, 0.0f);  // the bottom-left pixel
    Card_EndFrame();
    EXPECT_EQ(gScreenshotRequest, 0);
    std::vector<uint8_t> bmp = ReadFile("scrn0000.bmp");
    const uint32_t rowBytes = 640 * 3;  // no padding at this width
    ASSERT_EQ(bmp.size(), 54u + 480u * rowBytes);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(U32(bmp, 10), 54u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 640u);
    EXPECT_EQ(U32(bmp, 22), 480u);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(U32(bmp, 38), 2834u);
    // Rows bottom-up, blue, green, red.
    EXPECT_EQ(bmp[54], 0);
    EXPECT_EQ(bmp[56], 250);
    EXPECT_EQ(bmp[57], 30);
    EXPECT_EQ(bmp[58], 20);
    EXPECT_EQ(bmp[59], 10);

    // The next request writes the next number; frames without a request write nothing.
    ClearedFrame(0, 0, 0);
    EXPECT_FALSE(std::filesystem::exists("scrn0001.bmp"));
    gScreenshotRequest = 1;
    ClearedFrame(0, 0, 0);
    EXPECT_TRUE(std::filesystem::exists("scrn0001.bmp"));
    // A second frame end in a row clears the request and writes nothing.
    gScreenshotRequest = 1;
    Card_EndFrame();
    EXPECT_EQ(gScreenshotRequest, 0);
    EXPECT_FALSE(std::filesystem::exists("scrn0002.bmp"));
    Screenshot_FreeBuffer();
}

TEST(CardFrame, ScreenshotsNumberOnFromTheHighestAlreadyInTheFolder) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    Screenshot_AllocBuffer();
    // An earlier run's screenshots, and names that only look like them.
    const char* kEarlier[] = {"scrn0000.bmp", "scrn0007.bmp", "scrn0003.bmp", "scrnABCD.bmp", "scrn0099.txt", "scrn.bmp"};
    for (const char* name : kEarlier) std::ofstream(name, std::ios::binary) << name;
    for (const char* expected : {"scrn0008.bmp", "scrn0009.bmp"}) {
        SCOPED_TRACE(expected);
        gScreenshotRequest = 1;
        ClearedFrame(0, 0, 0);
        EXPECT_EQ(ReadFile(expected).size(), 54u + 480u * 640u * 3u);
    }
    for (const char* name : kEarlier) {
        const std::vector<uint8_t> bytes = ReadFile(name);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), name) << "an earlier file was overwritten";
    }
    Screenshot_FreeBuffer();
}

TEST(CardFrame, ScreenshotRowsArePaddedToFourBytes) {
    gScreenWidth = 1366;
    gScreenHeight = 2;
    std::vector<uint32_t> image(1366 * 2, 0x00112233u);
    Screenshot_WriteBMP(image.data(), "wide.bmp");
    std::vector<uint8_t> bmp = ReadFile("wide.bmp");
    ASSERT_EQ(bmp.size(), 54u + 2u * (4098u + 2u));
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    EXPECT_EQ(bmp[54 + 4098], 0);
    EXPECT_EQ(bmp[54 + 4100], 0x33);
    // The size field of a 1280 x 1024 picture.
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    std::vector<uint32_t> full(1280 * 1024, 0);
    Screenshot_WriteBMP(full.data(), "full.bmp");
    EXPECT_EQ(U32(ReadFile("full.bmp"), 2), 3932214u);
}

TEST(CardFrame, KeyedCanvasRectangleLandsOverTheFrame) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    // The canvas: key colour everywhere in a 40 x 40 box, white in its 10 x 10 corner,
    // one pure red pixel.
    for (int y = 0; y < 40; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(gCanvas->pixels) + y * gCanvas->pitch);
        for (int x = 0; x < 40; ++x) row[x] = (x < 10 && y < 10) ? 0xFFFF : kCanvasKeyColour;
    }
    reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(gCanvas->pixels) + 20 * gCanvas->pitch)[20] = 0xF800;
    ASSERT_NE(Card_QueueCanvasCopyKeyed(0, 0, 40, 40), nullptr);
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 255, 0.0f);
    Card_EndFrame();
    EXPECT_EQ(PresentedPixel(5, 5), 0xF8FCF8u);   // 0xFFFF expands with zero low bits
    EXPECT_EQ(PresentedPixel(20, 20), 0xF80000u);
    EXPECT_EQ(PresentedPixel(30, 5), 0x0000FFu);  // key colour: the frame shows through
    EXPECT_EQ(PresentedPixel(50, 50), 0x0000FFu);
    // Queued without persistence, the copy lasts one frame.
    ClearedFrame(0, 0, 255);
    EXPECT_EQ(PresentedPixel(5, 5), 0x0000FFu);
}

TEST(CardFrame, WholeCanvasReachesTheFrameAfterTheScreenIsMarked) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(gCanvas->pixels) + 100 * gCanvas->pitch);
    row[100] = 0x07E0;  // green
    // The card's first frames copy the whole canvas (the screen is marked at set-up).
    ClearedFrame(0, 0, 0);
    EXPECT_EQ(PresentedPixel(100, 100), 0x00FC00u);
    EXPECT_EQ(PresentedPixel(0, 0), 0u);  // canvas black is drawn too
}

TEST(CardFrame, SnapWritesThePresentedFrameAsPng) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    ClearedFrame(0, 255, 0);
    plat::Gfx_CurrentDevice()->RequestSnap("snap.png");
    int w = 0, h = 0, comp = 0;
    ASSERT_TRUE(stbi_info("snap.png", &w, &h, &comp));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    unsigned char* pixels = stbi_load("snap.png", &w, &h, &comp, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[2], 0);
    stbi_image_free(pixels);
    // Asked for in the middle of a frame, the snap waits for the frame to be presented.
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 255, 0, 0, 0.0f);
    plat::Gfx_CurrentDevice()->RequestSnap("later.png");
    EXPECT_FALSE(std::filesystem::exists("later.png"));
    Card_EndFrame();
    pixels = stbi_load("later.png", &w, &h, &comp, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 255);
    stbi_image_free(pixels);
}

TEST(CardFrame, InjectedDeviceLossReachesTheRecovery) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    plat::Gfx_InjectDeviceLoss();
    ClearedFrame(0, 0, 0);
    EXPECT_TRUE(LogHasInOrder({"Card_RenderScene(): *** DEVICE LOST ERROR ***  CALLING> QRTZ_LostDevice_Reset()",
                               "CC_ResetCardForNewResolution(640x480): BEGIN", "CC_ResetCardForNewResolution: RESET BEGIN",
                               "CC_ResetCardForNewResolution(): RESET SUCCESS!",
                               "CC_ResetCardForNewResolution(): CLEAR BUFFERS", "CC_ResetCardForNewResolution(): DONE"}));
    EXPECT_EQ(Card_Device()->TestCooperativeLevel(), plat::GFX_OK);
    // Drawing goes on after the reset.
    ClearedFrame(0, 255, 0);
    EXPECT_EQ(PresentedPixel(3, 3), 0x00FF00u);
}

TEST(CardFrame, ResetFailsWhileDefaultPoolResourcesLive) {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    plat::GfxBuffer* vb = nullptr;
    ASSERT_EQ(Card_Device()->CreateVertexBuffer(64, plat::USAGE_DYNAMIC, plat::FVF_XYZ, plat::POOL_DEFAULT, &vb),
              plat::GFX_OK);
    EXPECT_EQ(CC_ResetCardForNewResolution(&API, 640, 480), 0);
    EXPECT_TRUE(LogHas("CC_ResetCardForNewResolution::Reset() error(D3DERR_INVALIDCALL)"));
    vb->Release();
    EXPECT_EQ(CC_ResetCardForNewResolution(&API, 800, 600), 1);
    EXPECT_EQ(Card_Device()->backBuffer->width(), 800);
    // A size the adapter does not offer fails before touching the device.
    EXPECT_EQ(CC_ResetCardForNewResolution(&API, 801, 600), 0);
    EXPECT_TRUE(LogHas("CC_ResetCardForNewResolution(801x600) BOGUS APP EXIT"));
}

TEST(CardFrame, CanvasCopiesReachingPastTheScreenAreKeptToIt) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    for (int y = 470; y < 480; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(gCanvas->pixels) + y * gCanvas->pitch);
        for (int x = 630; x < 640; ++x) row[x] = 0xFFFF;
    }
    ASSERT_NE(Card_QueueCanvasCopyKeyed(630, 470, 40, 40), nullptr);
    ASSERT_NE(Card_QueueCanvasCopyKeyed(-20, -20, 10, 10), nullptr);  // wholly outside: nothing
    ClearedFrame(0, 0, 0);
    EXPECT_EQ(PresentedPixel(639, 479), 0xF8FCF8u);
    EXPECT_EQ(PresentedPixel(629, 479), 0u);
}
