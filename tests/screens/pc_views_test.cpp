// The interface's 3D creature views on the offscreen GL device at 1280 x 1024: a portrait
// rendered into the centre square, read back into its slot and staged with a pick, and the
// live view beside the character sheet. Each leaves the main view and the body as it found
// them; the pictures are kept under the test output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "characters/party_roster.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_models.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/gui_page.h"
#include "render/model_draw.h"
#include "render/object_draw.h"
#include "render/object_draw_queue.h"
#include "render/view.h"
#include "screens/pc_views.h"
#include "screens/screen_services.h"
#include "screens/status_frame.h"
#include "shell/control_pc.h"
#include "shell/level_frame.h"
#include "shell/level_services.h"
#include "shell/spoke.h"
#include "tests/render/model_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tools/kit/gui_pages.h"

using namespace cardtest;

namespace {

constexpr int kW = 1280, kH = 1024;
constexpr int kRow = 2;  // a party row
constexpr int kHeroKind = 30;  // a player body of the demo models
constexpr int kSlot = 3;
constexpr uint32_t kBackground = 0x203040;

class PCViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenModelView(kW, kH));
        gSpokeNumber = 1;
        // A player body of the demo models.
        MonsterData& m = Monster[kRow];
        m = MonsterData{};
        body_ = GOBJ_New();
        body_->tag = OBJTAG_MONSTER + kRow;
        body_->model = LoadMonsterModel(kModelInfoPCFirst, kHeroKind, body_->tag, 0);
        ASSERT_NE(body_->model, nullptr);
        m.obj = body_;
        m.modelKind = kHeroKind;
        m.inUse = 1;
        const float at[3] = {4096, 0, -2048};
        for (int k = 0; k < 3; ++k) m.obj->base[k] = m.position[k] = at[k];
        m.angles[1] = 300.0f;
        if (m.height <= 0) m.height = 1800.0f;
        gModelClock = 0.5f;
        UI_AllocViewBuffers();
    }
    void TearDown() override {
        UI_FreeViewBuffers();
        Monster[kRow].obj = nullptr;
        Monster[kRow].inUse = 0;
        if (body_) GOBJ_Free(body_);
    }
    GOBJ* body_ = nullptr;

    static void ClearScreen() {
        Card_Clear(kClearAll, 0, 0, kW, kH, kBackground >> 16 & 0xFF, kBackground >> 8 & 0xFF, kBackground & 0xFF,
                   0.0f);
    }
    static int Differing(const vxtest::Frame& f, uint32_t colour) {
        int n = 0;
        for (uint32_t p : f.rgb) n += (p & 0xFFFFFF) != colour;
        return n;
    }
};

}  // namespace

TEST_F(PCViews, APortraitRenderedOffscreenShowsTheBodyAndStaysInsideItsSquare) {
    const CardView mainBefore = gMainView;
    float anglesBefore[3];
    std::memcpy(anglesBefore, Monster[kRow].angles, sizeof anglesBefore);
    ASSERT_TRUE(UI_PortraitWanted(kSlot));

    Card_BeginFrame();
    ClearScreen();
    UI_UpdatePCView(kRow, kSlot, 1);
    Card_EndFrame();

    ASSERT_NE(UI_PortraitTexture(kSlot), nullptr);
    const uint32_t* pixels = UI_PortraitPixels(kSlot);
    ASSERT_NE(pixels, nullptr);
    vxtest::Frame portrait;
    portrait.w = portrait.h = kPortraitSide;
    portrait.rgb.assign(pixels, pixels + kPortraitPixels);
    for (uint32_t& p : portrait.rgb) p &= 0xFFFFFF;
    EXPECT_TRUE(vxtest::KeepPicture("portrait_slot3", portrait));
    const int body = Differing(portrait, 0x000000);
    EXPECT_GT(body, kPortraitPixels / 20) << "the body covers part of the black square";
    EXPECT_LT(body, kPortraitPixels) << "and the square's black shows around it";
    EXPECT_FALSE(UI_PortraitWanted(kSlot));

    // Outside the square the screen keeps its background; the view and the body are back.
    const vxtest::Frame screen = vxtest::PresentedFrame();
    const int x0 = kW / 2 - 64, y0 = kH / 2 - 64;
    for (int d : {1, 8, 40})
        for (const auto& [x, y] : {std::pair{x0 - d, y0 + 64}, std::pair{x0 + 127 + d, y0 + 64},
                                   std::pair{x0 + 64, y0 - d}, std::pair{x0 + 64, y0 + 127 + d}})
            EXPECT_EQ(screen.at(x, y) & 0xFFFFFF, kBackground) << x << "," << y;
    EXPECT_EQ(std::memcmp(gMainView.position, mainBefore.position, sizeof mainBefore.position), 0);
    EXPECT_EQ(std::memcmp(gMainView.matrix, mainBefore.matrix, sizeof mainBefore.matrix), 0);
    EXPECT_EQ(std::memcmp(Monster[kRow].angles, anglesBefore, sizeof anglesBefore), 0);
    EXPECT_EQ(gPortraitLight.on, 0);

    // A changed look asks for the portrait again.
    UI_MarkPortraitStale(kSlot);
    EXPECT_TRUE(UI_PortraitWanted(kSlot));
}

TEST_F(PCViews, AStagedMemberTakesACopyOfItsPortrait) {
    Card_BeginFrame();
    UI_UpdatePCView(kRow, kSlot, 1);
    Card_EndFrame();
    ASSERT_NE(UI_PortraitPixels(kSlot), nullptr);
    PC_CopyPortrait(2, kSlot);
    ASSERT_NE(UI_StagedPortrait(2), nullptr);
    EXPECT_EQ(std::memcmp(UI_StagedPortrait(2), UI_PortraitPixels(kSlot), kViewBufferBytes), 0);
    PC_CopyPortrait(2, 5);  // a row without a portrait stages none
    EXPECT_EQ(UI_StagedPortrait(2), nullptr);
    PC_CopyPortrait(8, kSlot);  // no such pick
    EXPECT_EQ(UI_StagedPortrait(8), nullptr);
}

TEST_F(PCViews, APortraitDrawnBeforeTheFrameLeavesTheFrameTimerRunning) {
    // The level frame refreshes portraits before it begins its frame: the render opens and
    // closes a scene of its own, and the frame timer runs on as it did.
    Card_SetTimerActive(1);
    ASSERT_EQ(Card_TimerIsActive(), 1) << "the card runs its frame timer";
    ASSERT_EQ(gCardInScene, 0);
    UI_UpdatePCView(kRow, kSlot, 1);
    EXPECT_EQ(gCardInScene, 0);
    EXPECT_EQ(Card_TimerIsActive(), 1);
    EXPECT_NE(UI_PortraitPixels(kSlot), nullptr);
    Card_BeginFrame();
    Card_EndFrame();
    EXPECT_EQ(Card_TimerIsActive(), 1) << "the next frame pauses and resumes it as usual";
}

TEST_F(PCViews, TheLevelFrameDrawsAMissingPortraitOnceAndAStaleOneAgain) {
    gPartyCount = 1;
    gPartyList[0] = kRow;
    gControlPC = kRow;
    Monster[kRow].targetRow = -1;
    ASSERT_TRUE(UI_PortraitWanted(kRow));
    const int32_t before = gObjectModelsDrawn;
    Level_RefreshPortraits();
    ASSERT_NE(UI_PortraitPixels(kRow), nullptr) << "a member without a portrait gets one";
    EXPECT_FALSE(UI_PortraitWanted(kRow));
    EXPECT_EQ(gObjectModelsDrawn, before + 1);

    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 1) << "a current portrait is not drawn again";
    UI_MarkPortraitStale(kRow);
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 2) << "a stale one is";
    EXPECT_FALSE(UI_PortraitWanted(kRow));
}

TEST_F(PCViews, FramesPlayedWithoutDrawingLeaveThePortraitsToTheFirstFrameThatDraws) {
    // A frame that draws nothing would read back the picture drawn last (a loading screen,
    // the scene before a spoke change): the member's portrait and the target's wait for a
    // frame that draws, and are drawn there.
    constexpr int kTarget = 20;
    Monster[kTarget] = Monster[kRow];
    gPartyCount = 1;
    gPartyList[0] = kRow;
    gControlPC = kRow;
    Monster[kRow].targetRow = kTarget;
    plat::GfxDevice* d = Card_Device();
    ASSERT_NE(d, nullptr);
    d->SetDrawing(false);
    const int32_t before = gObjectModelsDrawn;
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before) << "nothing is drawn to be read back";
    EXPECT_TRUE(UI_PortraitWanted(kRow));
    EXPECT_TRUE(UI_PortraitWanted(kPortraitTargetSlot));
    d->SetDrawing(true);
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 2) << "the member and the target, once drawing is back";
    EXPECT_FALSE(UI_PortraitWanted(kRow));
    EXPECT_FALSE(UI_PortraitWanted(kPortraitTargetSlot));
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 2) << "and not again";
    Monster[kRow].targetRow = -1;
    Monster[kTarget] = MonsterData{};
}

TEST_F(PCViews, TheSecondFramesPortraitIsTheTalkPartnersWhileATalkIsOpen) {
    // The talk window, and the merchant page while trading, draw the partner's frame over the
    // target's: the portrait slot they share shows the partner while the talk or the trade is
    // open, the target again once it closes.
    constexpr int kTarget = 20, kPartner = 21;
    Monster[kTarget] = Monster[kRow];
    Monster[kPartner] = Monster[kRow];
    gPartyCount = 1;
    gPartyList[0] = kRow;
    gControlPC = kRow;
    Monster[kRow].targetRow = kTarget;
    Level_RefreshPortraits();
    const int32_t before = gObjectModelsDrawn;
    Level_RefreshPortraits();
    ASSERT_EQ(gObjectModelsDrawn, before) << "the target's portrait stands";
    gPCTalkChoice[kRow].active = 1;
    gPCTalkChoice[kRow].npc = kPartner;
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 1) << "the partner's is drawn";
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 1) << "once";
    gPCTalkChoice[kRow] = TalkChoiceState{};
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 2) << "the target's again after the talk";
    gPCActionMode[kRow] = ACTMODE_TRADING;
    gPCActionSubject[kRow] = kPartner;
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 3) << "the merchant's while trading";
    gPCActionMode[kRow] = ACTMODE_STANCE;
    gPCActionSubject[kRow] = -1;
    Level_RefreshPortraits();
    EXPECT_EQ(gObjectModelsDrawn, before + 4) << "the target's again after the trade";
    Monster[kRow].targetRow = -1;
    Monster[kTarget] = MonsterData{};
    Monster[kPartner] = MonsterData{};
}

TEST_F(PCViews, ACreatureStruckAfterThePortraitsWereDrawnShowsNoOtherCreaturesFace) {
    // The frame draws its portraits before the world moves and its status frames after it: a
    // blow landing in between makes the creature struck the hero's target. Here the warden
    // was targeted and a brute is struck: under the brute's name no face shows until its own
    // is drawn, on the next frame.
    std::string error;
    ASSERT_TRUE(kit::WriteGuiPage(".", 14, &error)) << error;
    VX5150_LoadGUIPage(14);
    constexpr int kWarden = 20, kBrute = 21;
    struct Creature {
        int row;
        int kind;  // the warden's generic body, the brute's own
    };
    for (const Creature c : {Creature{kWarden, 0}, Creature{kBrute, 25}}) {
        MonsterData& m = Monster[c.row];
        m = MonsterData{};
        GOBJ* body = GOBJ_New();
        body->tag = OBJTAG_MONSTER + c.row;
        body->model = LoadMonsterModel(CreatureModelIndex(c.kind), c.kind, body->tag, 0);
        ASSERT_NE(body->model, nullptr) << c.kind;
        m.obj = body;
        m.modelKind = static_cast<int16_t>(c.kind);
        m.inUse = 1;
        m.height = 1800.0f;
        m.hitPoints = m.maxHitPoints = 40;
    }
    gPartyCount = 1;
    gPartyList[0] = kRow;
    gControlPC = kRow;
    // The target's portrait as its status frame shows it (the frames are kept).
    const StatusFrameBox reach = StatusFrame_TargetReach();
    const auto shown = [&](int row, const char* keep) {
        Card_BeginFrame();
        ClearScreen();
        UI_DrawStatusFrame(row, -1);
        Card_EndFrame();
        const vxtest::Frame screen = vxtest::PresentedFrame();
        EXPECT_TRUE(vxtest::KeepPicture(keep, screen));
        std::vector<uint32_t> face;
        for (int y = 46; y < 46 + 67; ++y)
            for (int x = reach.x0 + 11; x < reach.x0 + 11 + 67; ++x) face.push_back(screen.at(x, y));
        return face;
    };

    Monster[kRow].targetRow = kWarden;
    Level_RefreshPortraits();
    const std::vector<uint32_t> warden = shown(kWarden, "target_warden");
    Monster[kRow].targetRow = kBrute;  // the blow's reckoning of who fights whom
    const std::vector<uint32_t> struck = shown(kBrute, "target_struck");
    EXPECT_TRUE(struck != warden) << "the warden's face under the brute's name";
    Level_RefreshPortraits();
    const std::vector<uint32_t> brute = shown(kBrute, "target_brute");
    EXPECT_TRUE(brute != struck) << "the brute's own face, once the portraits are drawn again";
    EXPECT_TRUE(brute != warden) << "the two bodies look apart";

    Monster[kRow].targetRow = -1;
    for (int row : {kWarden, kBrute}) {
        GOBJ_Free(Monster[row].obj);
        Monster[row] = MonsterData{};
    }
    VX5150_ReleaseGUI(14);
}

TEST_F(PCViews, TheLiveViewDrawsTheBodyOverTheInterface) {
    const CardView mainBefore = gMainView;
    Card_BeginFrame();
    ClearScreen();
    UI_DrawPCViewLive(kRow);
    Card_EndFrame();
    const vxtest::Frame screen = vxtest::PresentedFrame();
    EXPECT_TRUE(vxtest::KeepPicture("live_view", screen));
    EXPECT_GT(Differing(screen, kBackground), 2000) << "the body shows";
    EXPECT_EQ(std::memcmp(gMainView.position, mainBefore.position, sizeof mainBefore.position), 0);
    EXPECT_EQ(gPortraitLight.on, 0);
}

TEST(PCViewCameras, TheCamerasStandInFrontOfTheCreatureAndLookBackAtIt) {
    const float at[3] = {1000, 200, 3000};
    float point[3], angles[3];
    // Heading 0 faces +z: the camera of the live view stands 6144 in front and 2336 to the
    // side (a 4:3 screen), raised 864, looking back along heading 512.
    PCView_LiveCamera(at, 0.0f, 1280, 1024, point, angles);
    EXPECT_NEAR(point[2], 3000 + 6144, 2.0f);
    EXPECT_NEAR(std::abs(point[0] - 1000), 2336, 2.0f);
    EXPECT_FLOAT_EQ(point[1], 200 + 864);
    EXPECT_FLOAT_EQ(angles[1], 512.0f);
    EXPECT_FLOAT_EQ(angles[0], 0.0f);
    // A wider screen moves it further back, and its side move grows by at most 160.
    PCView_LiveCamera(at, 0.0f, 1920, 1080, point, angles);
    const float q = (0.8f - 1080.0f / 1920.0f) * 5.0f;
    EXPECT_NEAR(point[2], 3000 + 6144 + 2152 * q, 2.0f);
    EXPECT_NEAR(std::abs(point[0] - 1000), 2336 + 160, 2.0f);
    // The portrait: 3360 in front, 132 to the side, raised 336 + 1088, pitched 69.
    PCView_PortraitCamera(at, 0.0f, point, angles);
    EXPECT_NEAR(point[2], 3000 + 3360, 2.0f);
    EXPECT_NEAR(std::abs(point[0] - 1000), 132, 2.0f);
    EXPECT_FLOAT_EQ(point[1], 200 + 1424);
    EXPECT_FLOAT_EQ(angles[0], 69.0f);
}
