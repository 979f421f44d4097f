// Effect sprites gathered into batches draw the very pixels of the plain form (each sprite's
// alpha set on the card, then its quad clipped and drawn on its own), in one draw per run of
// a texture, and leave the card's states as they found them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "objects/effect_missiles.h"
#include "objects/efx_groups.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/frustum.h"
#include "render/image_load.h"
#include "render/video_texture.h"
#include "render/view.h"
#include "render/world_poly.h"
#include "shell/view_projection.h"
#include "tests/render/card_fixture.h"

namespace {

constexpr int kW = 640, kH = 480;

struct Sprite {
    int texture;  // 0 or 1
    float x, y, z, half;
    int alpha;
    int ambient[3];  // taken when lit
};

// Overlapping sprites in runs of two textures (3, 1, 2 and 3 long), far to near, of many
// alphas; one half out of the view's left edge, so that clipping cuts it.
const Sprite kSprites[] = {
    {0, -300, 0, 2000, 400, 255, {255, 255, 255}}, {0, -100, 50, 1900, 300, 200, {200, 40, 40}},
    {0, 100, -50, 1800, 350, 90, {40, 200, 40}},   {1, 0, 0, 1700, 500, 130, {40, 40, 200}},
    {0, 200, 100, 1600, 250, 60, {90, 90, 90}},    {0, -1100, 0, 1500, 300, 255, {255, 128, 0}},
    {1, -50, -100, 1400, 200, 180, {0, 128, 255}}, {1, 50, 80, 1300, 260, 30, {128, 0, 255}},
    {1, 0, 0, 1200, 150, 250, {255, 255, 0}},
};
constexpr int kRuns = 4;

struct SpriteCard {
    std::vector<plat::GfxTexture*> owned;
    VideoTexture textures[2];
    CardView view;
};

// A 16x16 texture whose alpha and colour run across it (and, by `turn`, down it).
VideoTexture MakeTexture(SpriteCard* card, uint32_t rgb, bool turn = false) {
    plat::GfxTexture* t = nullptr;
    EXPECT_EQ(Card_Device()->CreateTexture(16, 16, 1, 0, plat::FMT_A8R8G8B8, plat::POOL_MANAGED, &t), plat::GFX_OK);
    plat::LockedRect lr;
    t->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int across = turn ? y : x, down = turn ? x : y;
            const uint32_t a = static_cast<uint32_t>(across * 17), shade = static_cast<uint32_t>(255 - down * 8);
            const uint32_t r = ((rgb >> 16) & 255) * shade / 255, g = ((rgb >> 8) & 255) * shade / 255,
                           b = (rgb & 255) * shade / 255;
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] =
                a << 24 | r << 16 | g << 8 | b;
        }
    t->UnlockRect(0);
    card->owned.push_back(t);
    return VideoTexture{t, 16, 16};
}

enum class Form { Plain, Batched };

// The sprites of the runs test, each drawn from the texture `pick(index, sprite)` gives, a
// frame `frameSize` texels of it: one by one, or batched (from the frames' sheets where
// `sheets`). Returns the picture; `draws` takes the batch's draw calls.
template <class Pick>
std::vector<uint32_t> DrawSprites(SpriteCard* card, Pick pick, const float* frameSize, Form form, int blend, bool lit,
                                  bool sheets, int64_t* draws) {
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 40, 60, 80, 0.0f);
    Card_EnableFog(0);
    Card_SetBlendMode(blend, 0);
    Card_BeginTranslucent();
    gCardAmbientLit = lit ? 1 : 0;
    const int64_t before = gEffectSpriteStats.draws;
    if (form == Form::Batched) EFX_BeginSpriteBatch(sheets);
    int n = 0;
    for (const Sprite& s : kSprites) {
        for (int k = 0; k < 3; ++k) gCardAmbient[k] = s.ambient[k];
        VideoTexture* tex = pick(n++, s);
        const float centre[3] = {s.x, s.y, s.z};
        if (form == Form::Batched) {
            DrawSpriteQuad(centre, frameSize, tex, s.half, s.half, &card->view, s.alpha);
            continue;
        }
        const float W = frameSize[0] - 1, H = frameSize[1] - 1;
        const ClipVertex quad[4] = {{s.x - s.half, s.y + s.half, s.z, 0, 0},
                                    {s.x + s.half, s.y + s.half, s.z, W, 0},
                                    {s.x + s.half, s.y - s.half, s.z, W, H},
                                    {s.x - s.half, s.y - s.half, s.z, 0, H}};
        Card_SetTextureAlpha(s.alpha);
        ClipDrawPolygon(quad, 4, &card->view, CLIP_INSIDE_FAR, tex);
    }
    if (form == Form::Batched) EFX_EndSpriteBatch();
    *draws = gEffectSpriteStats.draws - before;
    gCardAmbientLit = 0;
    Card_EndTranslucent();
    Card_EnableFog(1);
    Card_EndFrame();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, &w, &h));
    return pixels;
}

// The runs test's sprites, each from its own texture of the card, 16 texels a side.
std::vector<uint32_t> DrawScene(SpriteCard* card, Form form, int blend, bool lit) {
    const float size[2] = {16, 16};
    int64_t draws = 0;
    return DrawSprites(
        card, [card](int, const Sprite& s) { return &card->textures[s.texture]; }, size, form, blend, lit, false,
        &draws);
}

// Opens the card (once a program), lets its frame timer settle and sets the sprites' view.
bool OpenSpriteView(SpriteCard* card) {
    if (!Card_Device() && !cardtest::OpenCard(cardtest::Backend::Gl, kW, kH)) return false;
    cardtest::SettleFrames();
    Card_InitView(&card->view, nullptr, nullptr, kW, kH, 0, 0);
    Card_ViewBuildMatrix(&card->view);
    gViewFarDistance = 20000.0f;
    return true;
}

TEST(EffectSprites, ABatchDrawsThePixelsOfThePlainFormInADrawPerTextureRun) {
    SpriteCard card;
    ASSERT_TRUE(OpenSpriteView(&card));
    card.textures[0] = MakeTexture(&card, 0xFF8020);
    card.textures[1] = MakeTexture(&card, 0x30C0FF);
    struct Case {
        int blend;
        bool lit;
    };
    // The modes the emitters, storms and effects draw in, white and lit.
    const Case cases[] = {{1, false}, {2, false}, {3, false}, {8, false}, {2, true}, {3, true}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << (c.lit ? " lit" : ""));
        const std::vector<uint32_t> plain = DrawScene(&card, Form::Plain, c.blend, c.lit);
        const int64_t draws = gEffectSpriteStats.draws;
        const std::vector<uint32_t> batched = DrawScene(&card, Form::Batched, c.blend, c.lit);
        ASSERT_EQ(plain.size(), batched.size());
        size_t differ = 0, lit = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            differ += (plain[i] & 0xFFFFFFu) != (batched[i] & 0xFFFFFFu);
            lit += (plain[i] & 0xFFFFFFu) != 0x283C50u;
        }
        EXPECT_GT(lit, plain.size() / 10) << "the sprites cover the middle of the view";
        EXPECT_EQ(differ, 0u);
        // Mode 10 takes the vertex colour's alpha itself: its sprites keep a draw per alpha.
        if (c.blend != 10) {
            EXPECT_EQ(gEffectSpriteStats.draws - draws, kRuns);
        }
        EXPECT_EQ(gCardState.alphaArg2, c.blend == 10 ? plat::TA_DIFFUSE : plat::TA_TFACTOR)
            << "the alpha stage is left as the blend mode set it";
    }
    for (plat::GfxTexture* t : card.owned) t->Release();
}

// The sprites of the runs test drawn from the given frames in turn, each frame `frameSize`
// texels of its texture: one by one from the frames' own textures, or batched from their
// sheet. Returns the picture; `draws` takes the batch's draw calls.
std::vector<uint32_t> DrawFrameScene(SpriteCard* card, VideoTexture* frames, int count, const float* frameSize,
                                     Form form, int blend, bool lit, int64_t* draws) {
    return DrawSprites(
        card, [frames, count](int n, const Sprite&) { return &frames[n % count]; }, frameSize, form, blend, lit, true,
        draws);
}

// The pixels (colour only) that differ between two pictures of one size.
size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t differ = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) differ += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return differ;
}

// The frames of an animation packed into a sheet draw the very pixels of the plain form
// (each frame from its own texture), edges included: every sprite of the sheet in one draw.
TEST(EffectSprites, FramesPackedIntoASheetDrawThePixelsOfTheirOwnTexturesInOneDraw) {
    SpriteCard card;
    ASSERT_TRUE(OpenSpriteView(&card));
    VideoTexture frames[3] = {MakeTexture(&card, 0xFF8020), MakeTexture(&card, 0x30C0FF, true),
                              MakeTexture(&card, 0x80FF40)};
    AnimTex anim{3, nullptr, frames};
    ASSERT_EQ(AnimTex_CreateSheet(&anim), 1);
    ASSERT_NE(frames[0].sheet, nullptr);
    EXPECT_EQ(frames[2].sheet, frames[0].sheet);
    EXPECT_EQ(frames[2].layer, 2);
    EXPECT_TRUE(frames[0].sheet->isArray());
    EXPECT_EQ(frames[0].sheet->layerCount(), 3);
    // The scene of the runs test, its sprites cycling through the frames.
    for (const int blend : {1, 3, 8}) {
        for (const bool lit : {false, true}) {
            SCOPED_TRACE(testing::Message() << "blend " << blend << (lit ? " lit" : ""));
            const float size[2] = {16, 16};
            int64_t draws = 0;
            const std::vector<uint32_t> plain = DrawFrameScene(&card, frames, 3, size, Form::Plain, blend, lit, &draws);
            const std::vector<uint32_t> batched =
                DrawFrameScene(&card, frames, 3, size, Form::Batched, blend, lit, &draws);
            ASSERT_EQ(plain.size(), batched.size());
            EXPECT_EQ(DifferingPixels(plain, batched), 0u);
            EXPECT_EQ(draws, 1) << "one draw for every frame of the sheet";
        }
    }
    // A frame of another size keeps the frames apart.
    VideoTexture odd[2] = {frames[0], VideoTexture{}};
    odd[0].sheet = nullptr;
    plat::GfxTexture* small = nullptr;
    ASSERT_EQ(Card_Device()->CreateTexture(8, 16, 1, 0, plat::FMT_A8R8G8B8, plat::POOL_MANAGED, &small), plat::GFX_OK);
    card.owned.push_back(small);
    odd[1] = VideoTexture{small, 8, 16};
    AnimTex mixed{2, nullptr, odd};
    EXPECT_EQ(AnimTex_CreateSheet(&mixed), 0);
    EXPECT_EQ(odd[0].sheet, nullptr);
    AnimTex_ReleaseSheet(&anim);
    EXPECT_EQ(frames[1].sheet, nullptr);
    for (plat::GfxTexture* t : card.owned) t->Release();
}

}  // namespace

// Frames packed into a strip (a plain texture, the frames one above the other) draw the very
// pixels of their own textures, the wrapped edges included, for frames filling their textures
// and frames resampled into larger ones: every sprite of the strip in one draw.
TEST(EffectSprites, FramesPackedIntoAStripDrawThePixelsOfTheirOwnTexturesInOneDraw) {
    SpriteCard card;
    ASSERT_TRUE(OpenSpriteView(&card));
    VideoTexture frames[3] = {MakeTexture(&card, 0xFF8020), MakeTexture(&card, 0x30C0FF, true),
                              MakeTexture(&card, 0x80FF40)};
    AnimTex anim{3, nullptr, frames};
    ASSERT_EQ(AnimTex_CreateStrip(&anim), 1);
    ASSERT_NE(frames[0].sheet, nullptr);
    EXPECT_EQ(frames[2].sheet, frames[0].sheet);
    EXPECT_FALSE(frames[0].sheet->isArray());
    EXPECT_EQ(frames[0].sheet->width(), 16);
    EXPECT_EQ(frames[0].sheet->height(), 64) << "three frames of 18 rows in a power of two";
    EXPECT_EQ(frames[1].layer, 19);
    // Frames of 16 texels, and frames of 12 resampled into their 16 (as a loaded animation's).
    for (const float side : {16.0f, 12.0f}) {
        for (VideoTexture& f : frames) f.uScale = f.vScale = 16.0f / side;
        const float size[2] = {side, side};
        for (const int blend : {1, 3, 8}) {
            for (const bool lit : {false, true}) {
                SCOPED_TRACE(testing::Message() << "side " << side << " blend " << blend << (lit ? " lit" : ""));
                int64_t draws = 0;
                const std::vector<uint32_t> plain =
                    DrawFrameScene(&card, frames, 3, size, Form::Plain, blend, lit, &draws);
                const std::vector<uint32_t> batched =
                    DrawFrameScene(&card, frames, 3, size, Form::Batched, blend, lit, &draws);
                ASSERT_EQ(plain.size(), batched.size());
                EXPECT_EQ(DifferingPixels(plain, batched), 0u);
                EXPECT_EQ(draws, 1) << "one draw for every frame of the strip";
            }
        }
    }
    AnimTex_ReleaseSheet(&anim);
    EXPECT_EQ(frames[0].sheet, nullptr);
    for (plat::GfxTexture* t : card.owned) t->Release();
}

// An emitter's textures packed together into one group strip draw the very pixels of their
// frames' own textures in one draw, whichever texture each sprite takes; textures whose frames
// cannot share a strip make no group, and dropping a texture releases its groups.
TEST(EffectSprites, TexturesOfAGroupStripDrawThePixelsOfTheirOwnFramesInOneDraw) {
    SpriteCard card;
    ASSERT_TRUE(OpenSpriteView(&card));
    VideoTexture smoke[2] = {MakeTexture(&card, 0xFF8020), MakeTexture(&card, 0x30C0FF, true)};
    VideoTexture glow[1] = {MakeTexture(&card, 0x80FF40, true)};
    AnimTex first{2, nullptr, smoke}, second{1, nullptr, glow};
    const int32_t ids[3] = {120, 121, 120};
    const AnimTex* data[3] = {&first, &second, &first};
    const EFXGroupStrip* group = EFXGroup_Find(ids, data, 3);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(EFXGroup_Find(ids, data, 3), group) << "found again, not packed again";
    EXPECT_EQ(group->ids[2], -1) << "a texture named twice has one place";
    // The sprites take the frames of both textures in turn.
    VideoTexture grouped[3] = {EFXGroup_Frame(group, 120, 0), EFXGroup_Frame(group, 121, 0),
                               EFXGroup_Frame(group, 120, 1)};
    EXPECT_EQ(grouped[0].texture, smoke[0].texture);
    EXPECT_EQ(grouped[1].sheet, group->strip);
    EXPECT_NE(grouped[1].layer, grouped[2].layer);
    const float size[2] = {16, 16};
    for (const int blend : {1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << "blend " << blend);
        int64_t draws = 0;
        const std::vector<uint32_t> plain = DrawFrameScene(&card, grouped, 3, size, Form::Plain, blend, false, &draws);
        const std::vector<uint32_t> batched =
            DrawFrameScene(&card, grouped, 3, size, Form::Batched, blend, false, &draws);
        ASSERT_EQ(plain.size(), batched.size());
        EXPECT_EQ(DifferingPixels(plain, batched), 0u);
        EXPECT_EQ(draws, 1) << "one draw for both textures";
    }
    // One texture alone, a texture not loaded, or frames of another width: no group.
    const int32_t alone[3] = {120, 120, -1};
    EXPECT_EQ(EFXGroup_Find(alone, data, 3), nullptr);
    const AnimTex* missing[3] = {&first, nullptr, nullptr};
    EXPECT_EQ(EFXGroup_Find(ids, missing, 3), nullptr) << "drawn from its own texture until it loads";
    const int32_t other[3] = {122, 123, -1};
    EXPECT_EQ(EFXGroup_Find(other, missing, 3), nullptr);
    plat::GfxTexture* narrow = nullptr;
    ASSERT_EQ(Card_Device()->CreateTexture(8, 16, 1, 0, plat::FMT_A8R8G8B8, plat::POOL_MANAGED, &narrow), plat::GFX_OK);
    card.owned.push_back(narrow);
    VideoTexture thin[1] = {VideoTexture{narrow, 8, 16}};
    AnimTex third{1, nullptr, thin};
    const AnimTex* mixed[3] = {&first, &third, nullptr};
    EXPECT_EQ(EFXGroup_Find(other, mixed, 3), nullptr);
    EXPECT_EQ(EFXGroup_Find(other, mixed, 3), nullptr) << "the failure is remembered";
    // Dropping either texture releases the group; it is packed anew on the next request.
    EFXGroup_Drop(121);
    const EFXGroupStrip* again = EFXGroup_Find(ids, data, 3);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->strip, nullptr);
    EFXGroup_Drop(-1);
    for (plat::GfxTexture* t : card.owned) t->Release();
}
