// Model textures on the recording card: name classification, the colour pass in each
// texel layout, repainting from 16- and 32-bit images, and the texture-substitution table
// with the per-instance lists.
#include <gtest/gtest.h>

#include <strings.h>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "shell/entry.h"
#include "shell/game_math.h"
#include "tests/render/card_fixture.h"
#include "tests/render/model_fixture.h"
#include "tests/support/demo_models.h"
#include "tools/kit/datakit.h"
#include "tools/kit/glb_writer.h"
#include "tools/kit/model_files.h"
#include "tools/kit/text_files.h"

using namespace cardtest;

namespace {

// Checks how model textures are classified by name, coloured on load, repainted from images and
// replaced through the substitution table. Most tests write a small model file whose texture names
// choose the behaviour, load it under one index, change it and read single texels back. The
// layouts in gModelTexFormats must be set before a load, because the textures are created then.
// That index, the colour settings, gPixelFormat, gQuitGame and the substitution table are global,
// so tests put them back and unload the fixture before loading another.
constexpr int kFixture = 1000;  // a model-info index of the item range for the fixture model
constexpr int kSide = 8;        // texels a side of the fixture's textures

// The name matters as much as the colour: it serves as image and material name, and its prefix
// decides the flags and whether the alpha or the opaque layout is used.
struct FixtureTexture {
    std::string name;
    uint8_t rgba[4];
};

// A rigid model of one quad per texture, each texture one colour.
void WriteFixtureModel(const std::vector<FixtureTexture>& textures) {
    kit::GlbScene scene;
    kit::GlbMesh mesh;
    mesh.name = "QUADS";
    for (size_t t = 0; t < textures.size(); ++t) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < kSide * kSide; ++i) rgba.insert(rgba.end(), textures[t].rgba, textures[t].rgba + 4);
        scene.images.push_back({textures[t].name, kit::PngBytes(kSide, kSide, rgba), ""});
        // Image, material and primitive share the index t, which ties each quad to its own
        // texture.
        scene.materials.push_back({textures[t].name, static_cast<int>(t)});
        // Three floats make a vertex, so this is the number of vertices already stored: the third
        // texture starts at 24 / 3 = 8.
        uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
        // Quads are 10 wide and start 20 apart, so neighbours do not touch.
        float x = 20.0f * static_cast<float>(t);
        const float corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        for (const auto& c : corners) {
            mesh.positions.insert(mesh.positions.end(), {x + c[0], 0, c[1]});
            mesh.normals.insert(mesh.normals.end(), {0, -1, 0});
            mesh.uvs.insert(mesh.uvs.end(), {c[0] / 10, c[1] / 10});
        }
        // Two triangles share the diagonal from corner 0 to corner 2.
        mesh.primitives.push_back({static_cast<int>(t), {base, base + 1, base + 2, base, base + 2, base + 3}});
    }
    scene.meshes = {mesh};
    kit::GlbNode root;
    root.name = "TEXFIX";
    root.mesh = 0;
    scene.nodes.push_back(root);
    std::string error;
    // A failed assertion leaves only this helper; the caller goes on, so the tests also check the
    // loaded model for null.
    ASSERT_TRUE(kit::WriteFileBytes(".", "grn_model/TEXFIX.gr2", kit::GlbBytes(scene), &error)) << error;
}

// The card must be open before ZEMGranny_Init. Unlike the manager's tests this does not go through
// OpenModelManager, so a test names the models it wants in the table itself.
void OpenTextures() {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    TrigTables();
    ASSERT_EQ(ZEMGranny_Init(), 0);
}

// The file is written before the table record and the load. To load a second fixture, the first
// must be unloaded, or the shared record still stands for the old textures.
ZEMModel* LoadFixture(const std::vector<FixtureTexture>& textures) {
    WriteFixtureModel(textures);
    ModelInfo_SetModel(kFixture, "TEXFIX.gr2", 1.0f);
    return LoadGrannyModel(kFixture, 0, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
}

// Looks in the shared record of kFixture, so the answer belongs to the fixture loaded last; fetch
// it again after another LoadFixture.
ModelTexture* Record(const char* name) { return RecordTexture(kFixture, name); }

// A 16-bit image in the gPixelFormat layout: every texel `fill`, texel (0, 0) `corner`.
Bmp16 MakeImage16(int w, int h, uint16_t fill, uint16_t corner, std::vector<uint16_t>* store) {
    store->assign(static_cast<size_t>(w) * h, fill);
    (*store)[0] = corner;
    // The image only points into the store, so the vector must outlive it and must not be resized
    // while it is in use.
    return Bmp16{w, h, store->data()};
}

bool LogHasPrefix(const std::string& prefix) {
    for (const std::string& l : Log())
        if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

// Counting lines shows that a repeated request did no new work, which a plain search of the log
// could not tell.
int LogCount(const std::string& prefix) {
    int n = 0;
    for (const std::string& l : Log())
        if (l.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

void WriteBmp(const std::string& relative, int side, uint32_t rgb) {
    std::string error;
    std::vector<uint32_t> pixels(static_cast<size_t>(side) * side, rgb);
    ASSERT_TRUE(kit::WriteFileBytes(".", relative, kit::Bmp24Bytes(side, side, pixels), &error)) << error;
}

// What the colour pass makes of one colour in a layout: the colour cut to the layout's
// bits, widened again, adjusted (saturation 1.55, brightness 1) and cut again; alpha kept.
uint32_t ExpectedAfterPass(plat::PixelFormat format, const uint8_t rgba[4]) {
    const plat::PixelLayout& l = *plat::GetPixelLayout(format);
    // The order alpha, red, green, blue must match the order of bits and shift in the pixel
    // layout.
    int ch[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};  // a, r, g, b
    // The bits that are cut come back as zeros: in a 5-bit channel 100 becomes 96 and 50 becomes
    // 48. A channel the layout lacks is skipped, as alpha is in 565.
    for (int c = 0; c < 4; ++c)
        if (l.bits[c]) ch[c] = (ch[c] >> (8 - l.bits[c])) << (8 - l.bits[c]);
    // AdjustTextureColour reads these globals, so they are set for one call and returned to
    // neutral, 1 and 0, at once.
    gTexSaturation = 1.55f;
    gTexBrightness = 1.0f;
    AdjustTextureColour(&ch[1], &ch[2], &ch[3]);
    gTexSaturation = 1.0f;
    gTexBrightness = 0.0f;
    uint32_t texel = 0;
    // Only the three colours were adjusted; alpha is cut to its bits and packed as it came.
    for (int c = 0; c < 4; ++c)
        if (l.bits[c]) texel |= static_cast<uint32_t>(ch[c] >> (8 - l.bits[c])) << l.shift[c];
    return texel;
}

}  // namespace

TEST(ModelTexture, NamesGiveFlagsClassAndScroll) {
    struct Case {
        const char* name;
        uint16_t flags;
        int format;
        int scrollU, scrollV;
    };
    // After SCR comes a class letter, then a sign letter and a digit for u and the same for v:
    // SCRAN3N1WATER gives -3 and -1. In these rows the alpha format appears exactly where flag
    // 0x01 or 0x08 is set, so LITE and the plain 0x02 name stay opaque.
    const Case cases[] = {
        {"ALPHA_STONE.TGA", 0x08, kModelTexAlpha, 0, 0},
        {"MASKFENCE.TGA", 0x01, kModelTexAlpha, 0, 0},
        {"SORDCLOTH.TGA", 0x2A, kModelTexAlpha, 0, 0},
        {"GLOWRUNE.TGA", 0x48, kModelTexAlpha, 0, 0},
        {"gsrtsmoke.png", 0x68, kModelTexAlpha, 0, 0},
        {"LITEWINDOW.png", 0x40, kModelTexOpaque, 0, 0},
        {"MASDLEAVES.png", 0x03, kModelTexAlpha, 0, 0},
        {"ALPDVEIL.png", 0x0A, kModelTexAlpha, 0, 0},
        {"SCRAN3N1WATER", 0x08, kModelTexAlpha, -3, -1},
        {"SCRGP2P0LAVA", 0x48, kModelTexAlpha, 2, 0},
        {"SCRXP1P1", 0x00, kModelTexOpaque, 1, 1},
        // Names too short or without digits where the speeds go scroll by what is there.
        {"SCREEN_DOOR.tga", 0x00, kModelTexOpaque, 0, 0},
        {"SCRA", 0x08, kModelTexAlpha, 0, 0},
        {"SCRAN3", 0x08, kModelTexAlpha, -3, 0},
        {"SCRXPXN2", 0x00, kModelTexOpaque, 0, -2},
        {"SCRGN", 0x48, kModelTexAlpha, 0, 0},
        {"SCR", 0x00, kModelTexOpaque, 0, 0},
        // The named list, compared without the extension and in any case.
        {"PCCAPELEATHER.tga", 0x02, kModelTexOpaque, 0, 0},
        {"BANGS.TGA", 0x03, kModelTexAlpha, 0, 0},
        {"SKELHAIRTEX3ALPHA.tga", 0x08, kModelTexAlpha, 0, 0},
        {"CobwebAtif.png", 0x08, kModelTexAlpha, 0, 0},
        {"TreewideAbranch.tga", 0x11, kModelTexAlpha, 0, 0},
        {"CANOPYPLANEPINE", 0x03, kModelTexAlpha, 0, 0},
        {"PCCAPELEATHERX.tga", 0x00, kModelTexOpaque, 0, 0},
        {"STONEWALL.tga", 0x00, kModelTexOpaque, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting values match no expected result, so an output that ClassifyModelTexture
        // leaves unwritten is caught.
        uint16_t flags = 0xFFFF;
        int32_t format = -1, u = 99, v = 99;
        ClassifyModelTexture(c.name, &flags, &format, &u, &v);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(u, c.scrollU);
        EXPECT_EQ(v, c.scrollV);
    }
}

TEST(ModelTexture, NamedListHoldsEightyTwoDistinctNames) {
    std::set<std::string> seen;
    for (const ModelNamedTexture& n : kModelNamedTextureList) {
        SCOPED_TRACE(n.name);
        // The lookup ignores case, so two entries that differ only in case are duplicates; folding
        // to upper case makes the set see them as one.
        std::string upper = n.name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(seen.insert(upper).second) << "listed twice";
        // A name a prefix would claim first could never be reached.
        for (const char* p : {"ALPH", "GLOW", "ALPD", "SORT", "GSRT", "SORD", "MASK", "MASD", "SCR", "LITE"})
            EXPECT_NE(upper.compare(0, std::strlen(p), p), 0);
        uint16_t flags;
        int32_t format, u, v;
        ClassifyModelTexture((std::string(n.name) + ".tga").c_str(), &flags, &format, &u, &v);
        // An entry without flags would have no effect, and the list may set nothing beyond these
        // four flags.
        EXPECT_NE(flags, 0);
        EXPECT_EQ(flags & ~(MATF_MASK | MATF_TWOSIDED | MATF_ALPHA | MATF_FOLIAGE), 0);
    }
    // The count is part of the test's name as well; adding or removing an entry changes both.
    EXPECT_EQ(seen.size(), 82u);
}

TEST(ModelTexture, ColourAdjustment) {
    int r = 200, g = 100, b = 50;
    AdjustTextureColour(&r, &g, &b);
    EXPECT_EQ(r, 200);  // neutral settings change nothing
    gTexSaturation = 1.55f;
    gTexBrightness = 1.0f;
    AdjustTextureColour(&r, &g, &b);
    // Luma of (201, 101, 51) is 135.5; each channel moves away from it by 1.55.
    EXPECT_EQ(r, 237);
    EXPECT_EQ(g, 82);
    EXPECT_EQ(b, 4);
    // Back to neutral, because later tests read the same globals.
    gTexSaturation = 1.0f;
    gTexBrightness = 0.0f;
}

// The colour pass runs in each texture's own layout and keeps alpha.
TEST(ModelTexture, ColourPassInEachLayout) {
    OpenTextures();
    struct Layout {
        ModelTexFormat alpha, opaque;
    };
    const Layout layouts[] = {
        {{plat::PixelFormat_BGRA8888, plat::FMT_A8R8G8B8}, {plat::PixelFormat_BGR565, plat::FMT_R5G6B5}},
        {{plat::PixelFormat_BGRA4444, plat::FMT_A4R4G4B4}, {plat::PixelFormat_BGR888, plat::FMT_R8G8B8}},
        {{plat::PixelFormat_BGRA4444, plat::FMT_A4R4G4B4}, {plat::PixelFormat_BGR555, plat::FMT_X1R5G5B5}},
    };
    for (const Layout& l : layouts) {
        // The layouts have to be in place before LoadFixture, which creates the textures in them.
        gModelTexFormats[kModelTexAlpha] = l.alpha;
        gModelTexFormats[kModelTexOpaque] = l.opaque;
        // The ALPH prefix sends the first texture to the alpha layout, while WALL has no special
        // name and takes the opaque one.
        ZEMModel* m = LoadFixture({{"ALPHGLASS.png", {200, 100, 50, 0x80}}, {"WALL.png", {200, 100, 50, 255}}});
        ASSERT_NE(m, nullptr);
        const ModelTexture* glass = Record("ALPHGLASS.png");
        const ModelTexture* wall = Record("WALL.png");
        ASSERT_TRUE(glass && glass->texture && wall && wall->texture);
        // One colour serves both checks. Its alpha of 0x80 does not matter for the wall, since the
        // opaque layouts give alpha no bits.
        const uint8_t colour[4] = {200, 100, 50, 0x80};
        EXPECT_EQ(Texel(glass, 3, 5), ExpectedAfterPass(l.alpha.pixel, colour));
        EXPECT_EQ(Texel(wall, 3, 5), ExpectedAfterPass(l.opaque.pixel, colour));
        // The alpha of the blended texture is kept whole.
        if (l.alpha.pixel == plat::PixelFormat_BGRA4444)
            EXPECT_EQ(Texel(glass, 0, 0) >> 12, 0x8u);
        else
            EXPECT_EQ(Texel(glass, 0, 0) >> 24, 0x80u);
        FreeZEMModelInstance(m);
        // Unloading makes the next round build its textures again in the next pair of layouts.
        UnloadGrannyModel(kFixture);
    }
}

// A face repainted from a 16-bit image gives the image's colours in the texture's own
// layout; masked textures turn the key colour transparent and the rest opaque.
TEST(ModelTexture, FaceRepaintInEachFormat) {
    OpenTextures();
    // 565: red 26, green 44, blue 11, widened 0xD0, 0xB0, 0x58; the same in 555.
    constexpr uint16_t kFill565 = 0xD58B, kFill555 = 0x6ACB;
    struct Case {
        const char* label;
        int pixelFormat;  // gPixelFormat of the image
        ModelTexFormat alpha, opaque;
        const char* texture;
        uint32_t fill, key;  // expected texels for the fill and the key (0) colour
    };
    const ModelTexFormat a8888{plat::PixelFormat_BGRA8888, plat::FMT_A8R8G8B8};
    const ModelTexFormat a4444{plat::PixelFormat_BGRA4444, plat::FMT_A4R4G4B4};
    const ModelTexFormat o565{plat::PixelFormat_BGR565, plat::FMT_R5G6B5};
    const ModelTexFormat o555{plat::PixelFormat_BGR555, plat::FMT_X1R5G5B5};
    const ModelTexFormat o888{plat::PixelFormat_BGR888, plat::FMT_R8G8B8};
    // The fill widens to 0xD0, 0xB0, 0x58. In 4444 each channel keeps its upper four bits and
    // alpha is full, hence 0xFDB5. The key texel turns to 0 in a masked texture but to opaque
    // black in a blended one.
    const Case cases[] = {
        {"opaque 565", 0x565, a8888, o565, "PCHM_DEFAULT_FACE.png", kFill565, 0},
        {"opaque 555", 0x555, a8888, o555, "PCHM_DEFAULT_FACE.png", kFill555, 0},
        {"opaque 888", 0x565, a8888, o888, "PCHM_DEFAULT_FACE.png", 0xD0B058, 0},
        {"masked 8888", 0x565, a8888, o565, "MASKFACE.png", 0xFFD0B058, 0},
        {"masked 4444", 0x565, a4444, o565, "MASKFACE.png", 0xFDB5, 0},
        {"blended 8888", 0x565, a8888, o565, "ALPHFACE.png", 0xFFD0B058, 0xFF000000},
        {"blended 4444", 0x565, a4444, o565, "ALPHFACE.png", 0xFDB5, 0xF000},
    };
    const int savedFormat = gPixelFormat;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gPixelFormat = c.pixelFormat;
        gModelTexFormats[kModelTexAlpha] = c.alpha;
        gModelTexFormats[kModelTexOpaque] = c.opaque;
        ZEMModel* m = LoadFixture({{c.texture, {90, 90, 90, 255}}, {"WALL.png", {90, 90, 90, 255}}});
        ASSERT_NE(m, nullptr);
        const uint32_t wallBefore = Texel(Record("WALL.png"), 1, 1);
        std::vector<uint16_t> store;
        // The fill must be encoded in the layout gPixelFormat names. Texel (0, 0) is left at the
        // key colour 0, so a single repaint tests both colours.
        Bmp16 image = MakeImage16(kSide, kSide, c.pixelFormat == 0x565 ? kFill565 : kFill555, 0, &store);
        // Copies the name up to the dot, because a face is asked for without its extension.
        std::string face(c.texture, std::strchr(c.texture, '.'));
        SetZEMModelFaceTexture(m, &image, face.c_str());
        const ModelTexture* e = Record(c.texture);
        EXPECT_EQ(Texel(e, 1, 1), c.fill);
        // The last texel shows that the copy reached the far end of the last row.
        EXPECT_EQ(Texel(e, kSide - 1, kSide - 1), c.fill);
        EXPECT_EQ(Texel(e, 0, 0), c.key);
        EXPECT_EQ(Texel(Record("WALL.png"), 1, 1), wallBefore) << "other textures keep their texels";
        FreeZEMModelInstance(m);
        UnloadGrannyModel(kFixture);
    }
    gPixelFormat = savedFormat;
}

// Dyes take the image's colour and keep each texel's alpha, in the texture's layout.
TEST(ModelTexture, DyeKeepsAlphaInEachFormat) {
    OpenTextures();
    struct Case {
        ModelTexFormat alpha;
        uint32_t beard, cloth, other;  // expected texels
    };
    // The beard keeps its own alpha of 0x80 and takes 0x33, 0x66, 0x99 from the image; in 4444
    // that is 8, 3, 6, 9.
    const Case cases[] = {
        {{plat::PixelFormat_BGRA8888, plat::FMT_A8R8G8B8}, 0x80336699, 0x3333, 0},
        {{plat::PixelFormat_BGRA4444, plat::FMT_A4R4G4B4}, 0x8369, 0x3333, 0},
    };
    for (const Case& c : cases) {
        gModelTexFormats[kModelTexAlpha] = c.alpha;
        gModelTexFormats[kModelTexOpaque] = {plat::PixelFormat_BGR565, plat::FMT_R5G6B5};
        // Two textures share a name up to the final digit and differ in case, so a single request
        // can show that matching goes by the beginning of the name and ignores case.
        ZEMModel* m = LoadFixture({{"MASK_PCUM_DEFAULT_BEARDTEETHA1.png", {10, 20, 30, 0x80}},
                                   {"mask_pcum_default_beardteetha2.png", {10, 20, 30, 0x80}},
                                   {"DYECLOTH.png", {10, 20, 30, 255}},
                                   {"OTHER.png", {10, 20, 30, 255}}});
        ASSERT_NE(m, nullptr);
        const uint32_t otherBefore = Texel(Record("OTHER.png"), 2, 2);
        // The image's alpha byte is 0, so an alpha of 0x80 in the result can only have come from
        // the texture.
        std::vector<uint32_t> pixels(kSide * kSide, 0x00336699);
        Bmp8888 image{kSide, kSide, pixels.data()};
        SetZEMModelTextureByName(m, &image, "MASK_PCUM_DEFAULT_BEARDTEETHA");
        SetZEMModelTextureByName(m, &image, "dyecloth");
        EXPECT_EQ(Texel(Record("MASK_PCUM_DEFAULT_BEARDTEETHA1.png"), 2, 2), c.beard);
        EXPECT_EQ(Texel(Record("mask_pcum_default_beardteetha2.png"), 2, 2), c.beard);
        // Red 6, green 25 and blue 19 pack to 0x3000 + 0x320 + 0x13 = 0x3333.
        EXPECT_EQ(Texel(Record("DYECLOTH.png"), 2, 2), 0x3333u);  // 565 of 0x33, 0x66, 0x99
        EXPECT_EQ(Texel(Record("OTHER.png"), 2, 2), otherBefore);
        FreeZEMModelInstance(m);
        UnloadGrannyModel(kFixture);
    }
}

TEST(ModelTexture, ImageOfAnotherSizeChangesNothing) {
    OpenTextures();
    ZEMModel* m = LoadFixture({{"WALL.png", {90, 90, 90, 255}}, {"ALPHGLASS.png", {90, 90, 90, 0x80}}});
    ASSERT_NE(m, nullptr);
    gQuitGame = 1;  // ends the wait for Enter under the message
    ModelTexture* wall = Record("WALL.png");
    ModelTexture* glass = Record("ALPHGLASS.png");
    const uint32_t wallBefore = Texel(wall, 0, 0), glassBefore = Texel(glass, 0, 0);
    std::vector<uint16_t> store;
    // One image differs only in width, 4 by 8, and the other only in height, 8 by 9, so each copy
    // routine is tried on a different dimension.
    Bmp16 small = MakeImage16(kSide / 2, kSide, 0xFFFF, 0xFFFF, &store);
    CopyBMP16ToGrannyTexture(&small, wall, 0);
    std::vector<uint32_t> pixels(kSide * (kSide + 1), 0xFFFFFF);
    Bmp8888 tall{kSide, kSide + 1, pixels.data()};
    CopyBMP8888ToGrannyTexture(&tall, glass);
    EXPECT_EQ(Texel(wall, 0, 0), wallBefore);
    EXPECT_EQ(Texel(glass, 0, 0), glassBefore);
    EXPECT_TRUE(LogHas("CopyBMP16ToGrannyTexture: Size Mismatch WALL.png"));
    EXPECT_TRUE(LogHas("CopyBMP8888ToGrannyTexture: Size Mismatch ALPHGLASS.png"));
    // The flag is global; left set, it would also cut short waits in later tests.
    gQuitGame = 0;
    FreeZEMModelInstance(m);
    UnloadGrannyModel(kFixture);
}

// Which texture a face name repaints.
TEST(ModelTexture, FaceNamesFindTheirTextures) {
    OpenTextures();
    // The order counts, because a repaint takes the first texture that fits: FACEA stands before
    // FACEB, and the HF face before its eyes.
    const char* const names[] = {"PCHF_DEFAULT_FACE.png", "PCHF_DEFAULT_FACE_EYES_O.png", "PCUM_DEFAULT_FACEA.png",
                                 "PCUM_DEFAULT_FACEA_EYES_O.png", "PCUM_DEFAULT_FACEB.png"};
    std::vector<FixtureTexture> textures;
    for (const char* n : names) textures.push_back({n, {90, 90, 90, 255}});
    ZEMModel* m = LoadFixture(textures);
    ASSERT_NE(m, nullptr);
    struct Case {
        const char* face;
        std::set<std::string> painted;
    };
    // The eyes request leaves out FACE and still finds the eyes texture. FACEB is reached although
    // FACEA comes first, since the full name does not fit FACEA. A prefix that no texture has
    // paints nothing.
    const Case cases[] = {
        {"PCHF_DEFAULT_FACE", {"PCHF_DEFAULT_FACE.png"}},
        {"PCHF_DEFAULT_EYES_O", {"PCHF_DEFAULT_FACE_EYES_O.png"}},
        {"pcum_default_face", {"PCUM_DEFAULT_FACEA.png"}},  // the walk stops there
        {"PCUM_DEFAULT_EYES_O", {"PCUM_DEFAULT_FACEA_EYES_O.png"}},
        {"PCUM_DEFAULT_FACEB", {"PCUM_DEFAULT_FACEB.png"}},
        {"PCHF_DEFAULT", {"PCHF_DEFAULT_FACE.png"}},  // the eyes are never painted as a face
        {"PCXX_DEFAULT_FACE", {}},
    };
    std::vector<uint16_t> blankStore, paintStore;
    Bmp16 blank = MakeImage16(kSide, kSide, 0x0841, 0x0841, &blankStore);
    Bmp16 paint = MakeImage16(kSide, kSide, 0xF81F, 0xF81F, &paintStore);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // All five textures are blanked before a case, so paint left by the case before cannot
        // count.
        for (const char* n : names) CopyBMP16ToGrannyTexture(&blank, Record(n), 0);
        SetZEMModelFaceTexture(m, &paint, c.face);
        // Checks both directions: a texture in the set must be painted and any other must not.
        for (const char* n : names) EXPECT_EQ(Texel(Record(n), 3, 3) == 0xF81F, c.painted.count(n) == 1) << n;
    }
    FreeZEMModelInstance(m);
    UnloadGrannyModel(kFixture);
}

TEST(ModelTexture, SubstitutionTableFillFindClearAndFree) {
    OpenTextures();
    ZEMModel* m = LoadFixture({{"PCHM_DEFAULT_TORSO.png", {90, 90, 90, 255}},
                               {"PCHM_DEFAULT_FACE.png", {90, 90, 90, 255}},
                               {"MASKFENCE.png", {90, 90, 90, 255}}});
    ASSERT_NE(m, nullptr);
    // The picture must lie where the log expects it: the directory, then the substitute's name,
    // then .bmp.
    WriteBmp("grn_texture/pchm/PCHM_CHAINA_TORSO.bmp", kSide, 0x4080C0);
    ModelTexture* torso = Record("PCHM_DEFAULT_TORSO.png");
    ModelTexture* face = Record("PCHM_DEFAULT_FACE.png");

    EXPECT_EQ(CreateGrannyTexSub(m, "grn_texture/pchm/", "PCHM_DEFAULT_TORSO", "PCHM_CHAINA_TORSO"), 0);
    ASSERT_EQ(gGrannyTexSubCount, 1);
    EXPECT_TRUE(
        LogHas("Create TEXSUB Texture Orig:PCHM_DEFAULT_TORSO Sub:PCHM_CHAINA_TORSO "
               "File:grn_texture/pchm/PCHM_CHAINA_TORSO.bmp"));
    ModelTexture* sub = gGrannyTexSubs[0].texture;
    ASSERT_NE(sub, nullptr);
    // The substitute has a card texture of its own but takes size, flags and name from the
    // original. The original's name is what a lookup while drawing compares.
    EXPECT_NE(sub->texture, torso->texture);
    EXPECT_EQ(sub->width, kSide);
    EXPECT_EQ(sub->flags, torso->flags);
    EXPECT_STREQ(sub->name, "PCHM_DEFAULT_TORSO.png");
    // Red 8, green 32 and blue 24 pack to 0x4000 + 0x400 + 0x18 = 0x4418, the picture's plain
    // colour.
    EXPECT_EQ(Texel(sub, 4, 4), 0x4418u) << "565 of 0x40, 0x80, 0xC0";
    EXPECT_NE(Texel(torso, 4, 4), 0x4418u) << "the model's own texture is untouched";

    // The same pair in another case is found again without reading anything.
    EXPECT_EQ(CreateGrannyTexSub(m, "grn_texture/pchm/", "pchm_default_torso", "pchm_chaina_torso"), 0);
    EXPECT_EQ(LogCount("Create TEXSUB"), 1);
    // A missing picture, a model without the texture, a name the table cannot hold.
    EXPECT_EQ(CreateGrannyTexSub(m, "grn_texture/pchm/", "PCHM_DEFAULT_TORSO", "PCHM_NOSUCH_TORSO"), -1);
    // This picture exists, so the refusal can only come from the model having no BOOTS texture.
    WriteBmp("grn_texture/pchm/PCHM_CHAINA_BOOTS.bmp", kSide, 0x102030);
    EXPECT_EQ(CreateGrannyTexSub(m, "grn_texture/pchm/", "PCHM_DEFAULT_BOOTS", "PCHM_CHAINA_BOOTS"), -1);
    EXPECT_TRUE(LogHasPrefix("FAILED: Create TEXSUB Texture Orig:PCHM_DEFAULT_BOOTS Sub:PCHM_CHAINA_BOOTS"));
    // 64 letters leave no room for a terminator in 64 bytes. None of the three refusals may use up
    // a table entry.
    const std::string longName(64, 'X');
    EXPECT_EQ(CreateGrannyTexSub(m, "grn_texture/pchm/", longName.c_str(), "PCHM_CHAINA_TORSO"), -1);
    EXPECT_EQ(gGrannyTexSubCount, 1);

    // Drawing: the instance's list picks the substitute by the texture's name.
    EXPECT_EQ(ZEMGranny_SubstituteTexture(m, torso), torso);
    // An instance lists indices into the table, not textures. Until index 0 is added, the torso is
    // drawn with its own texture.
    EXPECT_EQ(ZEMModel_AddTexSub(m, 0), 0);
    EXPECT_EQ(ZEMGranny_SubstituteTexture(m, torso), sub);
    EXPECT_EQ(ZEMGranny_SubstituteTexture(m, face), face);
    EXPECT_EQ(ZEMModel_AddTexSub(m, 1), -1) << "not in the table";

    // Clearing forgets the entries; the instance's old index then finds nothing.
    ClearGrannyTexSubs();
    EXPECT_EQ(gGrannyTexSubCount, 0);
    EXPECT_EQ(gGrannyTexSubs[0].texture, nullptr);
    EXPECT_EQ(ZEMGranny_SubstituteTexture(m, torso), torso);
    ZEMGranny_ReleaseTexture(sub);  // the forgotten record is the caller's to drop here
    delete sub;

    // Freeing releases each entry's texture.
    ASSERT_EQ(CreateGrannyTexSub(m, "grn_texture/pchm/", "PCHM_DEFAULT_TORSO", "PCHM_CHAINA_TORSO"), 0);
    plat::GfxTexture* made = gGrannyTexSubs[0].texture->texture;
    // An extra reference keeps the texture alive past FreeGrannyTexSubs, so the final Release can
    // report the count: two, then one, then 0.
    made->AddRef();
    FreeGrannyTexSubs();
    EXPECT_EQ(gGrannyTexSubCount, 0);
    EXPECT_EQ(made->Release(), 0u) << "the table held one reference and dropped it";
    // The instance still lists index 0, so a stale index must fall back to the original texture
    // here too.
    EXPECT_EQ(ZEMGranny_SubstituteTexture(m, torso), torso);

    FreeZEMModelInstance(m);
    UnloadGrannyModel(kFixture);
}

TEST(ModelTexture, SixtyFifthSubstitutionIsRefused) {
    OpenTextures();
    ZEMModel* m = LoadFixture({{"OGRE_BODY.png", {90, 90, 90, 255}}});
    ASSERT_NE(m, nullptr);
    char name[48];
    // Writes one picture more than the table holds, so that the last request fails for lack of
    // room and not for lack of a file.
    for (int i = 0; i <= MAX_GRANNY_TEXSUB; ++i) {
        std::snprintf(name, sizeof name, "grn_texture/monster/SUB%02d.bmp", i);
        WriteBmp(name, kSide, 0x010101u * static_cast<uint32_t>(i));
    }
    for (int i = 0; i < MAX_GRANNY_TEXSUB; ++i) {
        std::snprintf(name, sizeof name, "SUB%02d", i);
        // The returned index equals i because the table starts empty and entries are appended in
        // order.
        ASSERT_EQ(CreateGrannyTexSub(m, "grn_texture/monster/", "OGRE_BODY", name), i);
    }
    gQuitGame = 1;  // ends the wait for Enter under the message
    // SUB64 is the 65th name only while MAX_GRANNY_TEXSUB is 64; this literal must change with the
    // limit.
    EXPECT_EQ(CreateGrannyTexSub(m, "grn_texture/monster/", "OGRE_BODY", "SUB64"), -1);
    EXPECT_TRUE(LogHas("MAX_GRANNY_TEXSUB ARRAY EXCEEDED!"));
    EXPECT_EQ(gGrannyTexSubCount, MAX_GRANNY_TEXSUB);
    // An existing pair is found even when the table is full, so the search comes before the check
    // for room.
    EXPECT_EQ(CreateGrannyTexSub(m, "grn_texture/monster/", "OGRE_BODY", "SUB05"), 5) << "an existing pair";
    gQuitGame = 0;
    FreeGrannyTexSubs();
    FreeZEMModelInstance(m);
    UnloadGrannyModel(kFixture);
}

// A creature's list holds nine substitutions; a tenth is refused and the list kept.
TEST(ModelTexture, TenthInstanceSubstitutionIsRefused) {
    OpenTextures();
    ZEMModel* m = LoadFixture({{"PCHM_DEFAULT_TORSO.png", {90, 90, 90, 255}}});
    ASSERT_NE(m, nullptr);
    static GOBJ body{};
    static MonsterData row{};
    // AddMonsterTexSub reaches the instance from the row through its body, so both links must be
    // set first.
    body.model = m;
    row.obj = &body;
    char name[48];
    for (int i = 0; i < kZEMTexSubs + 1; ++i) {
        std::snprintf(name, sizeof name, "grn_texture/monster/TORSO%d.bmp", i);
        WriteBmp(name, kSide, 0x203040u + static_cast<uint32_t>(i));
        std::snprintf(name, sizeof name, "TORSO%d", i);
        // The substitute comes before the original here, the reverse of CreateGrannyTexSub. Ten
        // pictures all replace the same torso texture.
        AddMonsterTexSub(&row, name, "PCHM_DEFAULT_TORSO");
    }
    EXPECT_EQ(gGrannyTexSubCount, kZEMTexSubs + 1) << "the table still takes the tenth";
    EXPECT_EQ(m->texSubCount, kZEMTexSubs);
    // The first nine stay in the order they were added, each as its table index, so the refused
    // tenth displaced none.
    for (int k = 0; k < kZEMTexSubs; ++k) EXPECT_EQ(m->texSub[k], k);
    EXPECT_TRUE(LogHasPrefix("ZEMModel_AddTexSub: TEXSUB LIST FULL (9) Orig:PCHM_DEFAULT_TORSO Sub:TORSO9"));
    // The first entry of the list that fits wins.
    EXPECT_EQ(ZEMGranny_SubstituteTexture(m, Record("PCHM_DEFAULT_TORSO.png")), gGrannyTexSubs[0].texture);
    // A row without a body adds nothing.
    MonsterData empty{};
    AddMonsterTexSub(&empty, "TORSO0", "PCHM_DEFAULT_TORSO");
    AddMonsterTexSub(nullptr, "TORSO0", "PCHM_DEFAULT_TORSO");
    FreeGrannyTexSubs();
    FreeZEMModelInstance(m);
    UnloadGrannyModel(kFixture);
}

// The demo tree's pictures repaint the demo models: a player face and the ogre's hair.
TEST(ModelTexture, DemoPicturesRepaintDemoModels) {
    OpenTextures();
    std::string error;
    ASSERT_TRUE(vxtest::WriteDemoModels(".", &error)) << error;
    std::vector<std::string> pictures;
    // The demo models must be on disk already, and the call returns the paths of the pictures it
    // wrote for the loop below.
    ASSERT_TRUE(kit::WriteDemoModelTextures(".", &error, &pictures)) << error;
    // Every picture reads as a 16-bit image the size of the texture it is made for.
    for (const std::string& p : pictures) {
        Bmp16* image = Bmp16_Load(p.c_str());
        // The file name tells the expected size: clothing parts use the outfit size and everything
        // else the face size. Only the width is compared.
        const bool bodyPart = p.find("_TORSO") != std::string::npos || p.find("_PANTS") != std::string::npos ||
                              p.find("_GLOVES") != std::string::npos || p.find("_BOOTS") != std::string::npos ||
                              p.find("_BELT") != std::string::npos;
        EXPECT_EQ(image->width, bodyPart ? kit::kHumanoidOutfitSize : kit::kHumanoidFaceSize) << p;
        Bitmap_Free(image);
    }
    // OpenTextures names no models, so the table is filled here before the demo models can be
    // loaded by index.
    for (const kit::DemoModelKind& k : kit::DemoModelKinds()) ModelInfo_SetModel(k.index, k.file.c_str(), 1.0f);
    constexpr int kOgre = 18, kPcum = 5;
    ZEMModel* ogre = LoadGrannyModel(kOgre, 0, ZEMLOAD_NOANIM);
    ZEMModel* pcum = LoadGrannyModel(kPcum, 0, ZEMLOAD_NOANIM);
    ASSERT_TRUE(ogre && pcum);

    static GOBJ body{};
    static MonsterData row{};
    body.model = ogre;
    row.obj = &body;
    // The hair picture stands in for the head texture: substitute first, original second.
    AddMonsterTexSub(&row, "ogreheadhairtex", "ogreheadtex");
    ASSERT_EQ(gGrannyTexSubCount, 1);
    ASSERT_EQ(ogre->texSubCount, 1);
    ModelInfo& info = ModelInfoTable[kOgre];
    ModelTexture* head = nullptr;
    // The record keeps the extension in its name, which the substitution request left out.
    for (int t = 0; t < info.textureCount; ++t)
        if (strcasecmp(info.textures[t].name, "ogreheadtex.png") == 0) head = &info.textures[t];
    ASSERT_NE(head, nullptr);
    // The head's material draws with the substitute.
    const ZEMMeshRec& headMesh = info.parts[0].meshes[1];
    ASSERT_EQ(headMesh.materials[0], head);
    EXPECT_EQ(ZEMGranny_SubstituteTexture(ogre, headMesh.materials[0]), gGrannyTexSubs[0].texture);
    EXPECT_EQ(ZEMGranny_SubstituteTexture(ogre, info.parts[0].meshes[0].materials[0]),
              info.parts[0].meshes[0].materials[0]);

    Bmp16* dark = Bmp16_Load("grn_texture/pcum/PCUM_DARK_FACE.bmp");
    SetZEMModelFaceTexture(pcum, dark, "PCUM_DEFAULT_FACE");
    ModelInfo& pinfo = ModelInfoTable[kPcum];
    const ModelTexture* face = nullptr;
    for (int t = 0; t < pinfo.textureCount; ++t)
        if (std::strcmp(pinfo.textures[t].name, "PCUM_DEFAULT_FACEA.png") == 0) face = &pinfo.textures[t];
    ASSERT_NE(face, nullptr);
    // Texels are compared with the raw 16-bit pixels without conversion, which holds only while
    // the face texture's layout is the one the image was loaded in.
    for (int y = 0; y < dark->height; ++y)
        for (int x = 0; x < dark->width; ++x)
            ASSERT_EQ(Texel(face, x, y), dark->pixels[y * dark->width + x]) << x << "," << y;
    Bitmap_Free(dark);
    // The size mismatch message starts with this prefix, so its absence confirms that picture and
    // texture were the same size.
    EXPECT_FALSE(LogHasPrefix("CopyBMP16ToGrannyTexture"));

    FreeGrannyTexSubs();
    FreeZEMModelInstance(ogre);
    FreeZEMModelInstance(pcum);
    UnloadGrannyModel(kOgre);
    UnloadGrannyModel(kPcum);
}
