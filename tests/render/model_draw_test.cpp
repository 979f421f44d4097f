// Model drawing over the demo body: pixels on the GL device, states and draws on the
// recording twin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "render/shadow_volumes.h"
#include "render/translucent_queue.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/model_files.h"

using namespace cardtest;

namespace {

// Draws demo models through the model manager and checks the result in two ways: the GL backend is
// judged by the pixels of the presented frame, the recording backend by the card state, the device
// state and the log of calls. The tests open the manager first, since that fills the model table
// the loader reads, then place an instance, set the clock and draw between Card_BeginFrame and
// Card_EndFrame. The clock, mirror, force-sample and light-count globals and the texture records
// outlive a single draw, so several tests put back what they changed before they end.
constexpr int kBody = 1;
constexpr int kW = 640, kH = 480;
constexpr uint32_t kBackground = 0x203040;

void OpenManager(Backend backend) {
    OpenModelManager(backend, kW, kH);
    Card_InitView(&gMainView, nullptr, nullptr, kW, kH, 0, 0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    gModelLightCount = 0;
}

// The body standing 600 units in front of the camera, facing it, its feet below the centre.
ZEMModel* PlacedBody(float heading = 512) {
    ZEMModel* m = LoadGrannyModel(kBody, 0, 0);
    if (!m) return nullptr;
    const float pos[3] = {0, -120, 600};
    const float angles[3] = {0, heading, 0};
    SetZEMModelPlacement(m, pos, angles);
    return m;
}

// One frame with the model drawn over a plain background, lit by ambient light alone.
std::vector<uint32_t> DrawFrame(ZEMModel* m) {
    Card_BeginFrame();
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    // Colour and depth are cleared together, so a test that calls DrawFrame twice gets a second
    // picture that owes nothing to the first.
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u | kBackground, 0.0f, 0);
    // With the model light count at zero, full white ambient is what makes the body visible
    // against the background.
    d->SetRenderState(plat::RS_AMBIENT, 0xFFFFFFFFu);
    Card_EnableFog(0);
    DrawZEMModel(m);
    Card_EndFrame();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    // The read comes after Card_EndFrame because it returns the presented frame, not the one still
    // being drawn.
    d->ReadPresentedFrame(&pixels, &w, &h);
    // The top byte is dropped because kBackground has none; with it left in, every comparison
    // against the background would fail.
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    return pixels;
}

// Counts by exact inequality, so it needs the masked pixels DrawFrame returns. A body pixel that
// happened to be 0x203040 would go uncounted, which is why callers compare against wide bounds
// rather than an exact number.
int ModelPixels(const std::vector<uint32_t>& pixels) {
    int n = 0;
    for (uint32_t p : pixels) n += p != kBackground;
    return n;
}

}  // namespace

TEST(ModelDraw, BodyCoversPixelsAroundTheScreenCentre) {
    OpenManager(Backend::Gl);
    SettleFrames();
    ZEMModel* m = PlacedBody();
    ASSERT_NE(m, nullptr);
    gModelClock = 0.5f;
    std::vector<uint32_t> frame = DrawFrame(m);
    plat::Gfx_WritePng("model_draw_body.png", frame, kW, kH);
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG")) plat::Gfx_WritePng(keep, frame, kW, kH);
    const int covered = ModelPixels(frame);
    // The bounds are 6144 and 153600 of the 307200 pixels: enough to rule out an empty picture and
    // one where the body fills the screen.
    EXPECT_GT(covered, kW * kH / 50) << "the body covers part of the screen";
    EXPECT_LT(covered, kW * kH / 2);
    // Row 190, column 320, so index 190 * 640 + 320 = 121920, a little above the exact centre.
    EXPECT_NE(frame[static_cast<size_t>(kH / 2 - 50) * kW + kW / 2], kBackground) << "the body stands at the centre";
    EXPECT_EQ(frame[5 * kW + 5], kBackground);
    FreeZEMModelInstance(m);
}

TEST(ModelDraw, MirroredBodyIsTheFlippedPicture) {
    OpenManager(Backend::Gl);
    SettleFrames();
    // Facing the camera on its axis, the mirrored body is the screen picture flipped; the
    // chop of the right arm keeps the picture from being symmetric by itself.
    ZEMModel* m = PlacedBody();
    ASSERT_NE(m, nullptr);
    SetZEMModelBaseAnimation(m, 9, 0, 0, 1.0f);
    // Both frames use this one clock value, so the pose is the same and mirroring is the only
    // difference between them.
    gModelClock = 0.3f;
    std::vector<uint32_t> plain = DrawFrame(m);
    m->flags |= ZEMF_MIRRORED;
    std::vector<uint32_t> mirrored = DrawFrame(m);
    if (const char* keep = std::getenv("VORNAK_KEEP_PNG"))
        plat::Gfx_WritePng(std::string(keep) + ".mirror.png", mirrored, kW, kH);
    int covered = 0, differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t a = plain[static_cast<size_t>(y) * kW + static_cast<size_t>(x)];
            // Column x is compared with column 639 - x of the same row, for example 100 with 539.
            uint32_t b = mirrored[static_cast<size_t>(y) * kW + static_cast<size_t>(kW - 1 - x)];
            // Only pixels the plain body covers are judged; those covered in the mirrored picture
            // alone are not counted.
            if (a == kBackground) continue;
            ++covered;
            int diff = 0;
            for (int s = 0; s < 24; s += 8)
                diff += std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF));
            // The three channel differences are summed, so 8 in each channel (24) still passes and
            // 25 counts as different. This absorbs small shading and edge differences, and up to
            // just under a twentieth of the covered pixels may exceed it.
            differing += diff > 24;
        }
    ASSERT_GT(covered, 1000);
    // Culling the other winding would show the far side's surface instead of the near one.
    EXPECT_LT(differing, covered / 20) << differing << " of " << covered;
    FreeZEMModelInstance(m);
}

TEST(ModelDraw, MirroredInstanceCullsClockwise) {
    OpenManager(Backend::Recording);
    ZEMModel* m = PlacedBody();
    ASSERT_NE(m, nullptr);
    gModelClock = 0.25f;
    Card_BeginFrame();
    BeginZEMModelDraw(m);
    EXPECT_EQ(gCardState.cullMode, plat::CULL_CCW);
    EndZEMModelDraw();
    m->flags |= ZEMF_MIRRORED;
    BeginZEMModelDraw(m);
    EXPECT_EQ(gCardState.cullMode, plat::CULL_CW);
    EndZEMModelDraw();
    // The instance flag is cleared so that the next CULL_CW can come from gModelMirror alone.
    m->flags = 0;
    gModelMirror = 2;  // bone mirroring flips the winding too
    BeginZEMModelDraw(m);
    EXPECT_EQ(gCardState.cullMode, plat::CULL_CW);
    EndZEMModelDraw();
    // The mirror value is a global and is reset by hand. The check after it shows that
    // EndZEMModelDraw has already put the winding back.
    gModelMirror = 0;
    EXPECT_EQ(gCardState.cullMode, plat::CULL_CCW);
    Card_EndFrame();
    FreeZEMModelInstance(m);
}

TEST(ModelDraw, DrawnTwiceInOneFrameIsSampledAndDeformedOnce) {
    OpenManager(Backend::Recording);
    ZEMModel* m = PlacedBody();
    ASSERT_NE(m, nullptr);
    SetZEMModelBaseAnimation(m, 1, 0, 0, 1.0f);
    gModelClock = 0.4f;
    Card_BeginFrame();
    DrawZEMModel(m);
    ASSERT_NE(m->parts[0].deformed[0], nullptr);
    // Taken by value, because a later deformation could overwrite the buffer in place and a
    // pointer would then compare the vertex with itself.
    const plat::PNT332Vertex first = m->parts[0].deformed[0][7];
    EXPECT_FLOAT_EQ(m->parts[0].lastClock, 0.4f);
    // Moving the pose's source without moving the clock changes nothing drawn.
    SetZEMModelBaseAnimation(m, 2, 0, 0, 1.0f);
    DrawZEMModel(m);
    // A byte comparison: had the second draw sampled animation 2, this vertex would be expected to
    // move.
    EXPECT_EQ(0, std::memcmp(&first, &m->parts[0].deformed[0][7], sizeof first));
    // The force flag samples again at the same clock.
    gModelForceSample = 1;
    gModelClock = 0.4f;
    DrawZEMModel(m);
    gModelForceSample = 0;
    Card_EndFrame();
    FreeZEMModelInstance(m);
}

TEST(ModelDraw, AlphaModeStatesFollowTheTable) {
    OpenManager(Backend::Recording);
    Card_BeginFrame();
    BeginZEMModelDraw(nullptr);
    // The calls up to EndZEMModelDraw form one sequence, and later checks depend on earlier calls:
    // the reference of 40 seen under the opaque mode is left over from the tested mode before it.
    SetZEMModelAlphaMode(kModelAlphaBlended, 0, 1);
    EXPECT_EQ(gCardState.alphaBlendEnable, 1u);
    EXPECT_EQ(gCardState.alphaTestEnable, 1u);
    EXPECT_EQ(gCardState.alphaRef, 1u);
    EXPECT_EQ(gCardState.alphaArg2, plat::TA_DIFFUSE);
    SetZEMModelAlphaMode(kModelAlphaTested, 0, 1);
    EXPECT_EQ(gCardState.alphaBlendEnable, 0u);
    EXPECT_EQ(gCardState.alphaTestEnable, 1u);
    EXPECT_EQ(gCardState.alphaRef, 40u);
    EXPECT_EQ(gCardState.alphaFunc, plat::CMP_GREATEREQUAL);
    SetZEMModelAlphaMode(kModelAlphaTested, 100, 1);
    EXPECT_EQ(gCardState.alphaBlendEnable, 1u) << "a faded model blends";
    EXPECT_EQ(gCardState.alphaArg2, plat::TA_TFACTOR);
    SetZEMModelAlphaMode(kModelAlphaOpaque, 0, 1);
    EXPECT_EQ(gCardState.alphaBlendEnable, 0u);
    EXPECT_EQ(gCardState.alphaTestEnable, 0u);
    EXPECT_EQ(gCardState.alphaRef, 40u) << "opaque leaves the reference";
    EXPECT_EQ(gCardState.alphaOp, plat::TOP_SELECTARG2);
    EndZEMModelDraw();
    // Ending the draw sets the reference to 128, whichever mode was chosen last.
    EXPECT_EQ(gCardState.alphaRef, 128u);
    Card_EndFrame();
}

TEST(ModelDraw, FadeGivesTheTextureFactorAlpha) {
    OpenManager(Backend::Recording);
    ZEMModel* m = PlacedBody();
    ASSERT_NE(m, nullptr);
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    struct Case {
        int16_t fade;
        uint32_t factor;
    };
    // The factor's alpha is 255 minus the fade over a white colour: 55 gives 200, which is 0xC8,
    // and 255 gives 0. A fade of 300 is clamped to 0 as well instead of wrapping to a visible
    // alpha.
    for (Case c : {Case{255, 0x00FFFFFFu}, Case{300, 0x00FFFFFFu}, Case{55, 0xC8FFFFFFu}}) {
        m->fadeA = c.fade;
        Card_BeginFrame();
        BeginZEMModelDraw(m);
        uint32_t factor = 0;
        d->GetRenderState(plat::RS_TEXTUREFACTOR, &factor);
        EXPECT_EQ(factor, c.factor) << c.fade;
        EXPECT_EQ(gCardState.alphaBlendEnable, 1u);
        EndZEMModelDraw();
        Card_EndFrame();
    }
    FreeZEMModelInstance(m);
}

TEST(ModelDraw, WithoutModelLightsNoShadowWorkIsDone) {
    OpenManager(Backend::Recording);
    ZEMModel* m = PlacedBody();
    ASSERT_NE(m, nullptr);
    // Starts from a value other than the expected 2, so the final check proves that the draw
    // itself changed the mode.
    m->shadowMode = 0;
    gModelLightCount = 0;
    // Emptied first, so that the count of zero speaks for this draw and not for casters left from
    // earlier.
    Shadow_ClearQueue();
    Card_BeginFrame();
    DrawZEMModel(m);
    EXPECT_EQ(Shadow_QueuedCasters(), 0) << "no shadow caster queued";
    Card_EndFrame();
    EXPECT_EQ(m->shadowMode, 2);
    FreeZEMModelInstance(m);
}

TEST(ModelDraw, ScrollingTextureMovesOncePerFrameAndWraps) {
    OpenManager(Backend::Recording);
    // The chest is rigid: give its first material a scroll speed of 3.
    ZEMModel* m = LoadGrannyModel(172, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(m, nullptr);
    // This is the record behind the model index, not data of the instance, so the scroll speed set
    // below stays after the instance is freed unless it is put back.
    ZEMMeshRec& mesh = GranModelIndex(m)->parts[0].meshes[0];
    ASSERT_NE(mesh.vertexBuffer, nullptr);
    ASSERT_GE(mesh.materialCount, 1);
    ASSERT_NE(mesh.materials[0], nullptr);
    mesh.materials[0]->scrollU = 3;
    const float pos[3] = {0, 0, 600};
    const float angles[3] = {0, 0, 0};
    SetZEMModelPlacement(m, pos, angles);
    // Reads the vertex buffer anew at each call, since scrolling rewrites the texture coordinates
    // stored there.
    auto firstU = [&] { return reinterpret_cast<const plat::PNT332Vertex*>(mesh.vertexBuffer->data())[0].uv[0]; };
    gFrameSec = 0.02f;
    const float u0 = firstU();
    Card_BeginFrame();
    DrawZEMModel(m);
    DrawZEMModel(m);
    Card_EndFrame();
    // The step is 3 * 0.02 s * 0.2 = 0.012; two steps would give 0.024 and fail.
    EXPECT_NEAR(firstU() - u0, 0.012f, 1e-5) << "moved once however often drawn";
    // Past 2.0 the next step moves back by one.
    mesh.scrolled = 0;
    reinterpret_cast<plat::PNT332Vertex*>(const_cast<uint8_t*>(mesh.vertexBuffer->data()))[0].uv[0] = 2.5f;
    Card_BeginFrame();
    DrawZEMModel(m);
    Card_EndFrame();
    // 2.5 + 0.012 passes 2.0, so 1 is taken off and 1.512 remains. A whole unit is one repeat of
    // the texture, so the coordinate stays bounded without shifting a repeating picture.
    EXPECT_NEAR(firstU(), 2.5f + 0.012f - 1.0f, 1e-5);
    mesh.materials[0]->scrollU = 0;
    FreeZEMModelInstance(m);
}

TEST(ModelDraw, MaterialFlagsChooseTheAlphaStatesOncePerChange) {
    OpenManager(Backend::Recording);
    ZEMModel* m = PlacedBody();
    ASSERT_NE(m, nullptr);
    ZEMPartRec& part = GranModelIndex(m)->parts[0];
    ASSERT_GE(part.meshCount, 2);
    ModelTexture* first = part.meshes[0].materials[0];
    ModelTexture* second = part.meshes[1].materials[0];
    // The two materials must be different records, otherwise setting the second one's flags would
    // overwrite the first one's.
    ASSERT_TRUE(first && second && first != second);
    // The flags live in texture records that outlast this instance, so they are kept here and
    // restored at the end.
    const uint16_t keepFirst = first->flags, keepSecond = second->flags;
    auto refWrites = [](const char* value) {
        int n = 0;
        // The whole line must match, so asking for "1" does not also count a write of 128.
        for (const std::string& l : plat::Gfx_RecordedCalls())
            n += l == std::string("SetRenderState ALPHAREF ") + value;
        return n;
    };
    // Blended, then alpha-tested: the blended section goes to the translucent queue, then
    // the tested states follow.
    first->flags = MATF_ALPHA;
    second->flags = MATF_MASK;
    gModelClock = 0.3f;
    Card_BeginFrame();
    // Cleared after Card_BeginFrame, so that alpha reference writes made while opening the frame
    // are not counted.
    plat::Gfx_ClearRecordedCalls();
    DrawZEMModel(m);
    EXPECT_GE(Translucent_QueuedCount(), 1) << "the blended groups wait in the translucent queue";
    EXPECT_EQ(refWrites("1"), 1);
    EXPECT_EQ(refWrites("40"), 1);
    // Two alpha-tested materials in a row set the tested states once.
    first->flags = MATF_MASK;
    plat::Gfx_ClearRecordedCalls();
    DrawZEMModel(m);
    EXPECT_EQ(refWrites("40"), 1);
    EXPECT_EQ(refWrites("1"), 0);
    Card_EndFrame();
    first->flags = keepFirst;
    second->flags = keepSecond;
    FreeZEMModelInstance(m);
}
