// The new-game path through the creation screen: a first run makes a hero (race and sex,
// class, skin, an attribute point, a typed name), keeps it in the run's roster and enters
// the world with it; a second run with that roster shows the same hero and enters the world
// with it. The 3D preview is checked where the model stands against the backdrop art.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "shell/byte_io.h"
#include "tests/support/game_run.h"
#include "tools/kit/gui_pages.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;
using vxtest::Snap;

namespace {

constexpr int kBackdropPage = 36;  // the 4:3 creation backdrop (the test screen is 1280 x 1024)

// The preview stands right of the panel; its box in fractions of the frame, and a box of
// open sky between the panel and the model.
constexpr float kModelX0 = 0.60f, kModelX1 = 0.78f, kModelY0 = 0.14f, kModelY1 = 0.80f;
constexpr float kSkyX0 = 0.40f, kSkyX1 = 0.55f, kSkyY0 = 0.05f, kSkyY1 = 0.35f;

bool Differs(uint32_t a, uint32_t b) {
    auto ch = [](uint32_t c, int s) { return static_cast<int>((c >> s) & 0xFF); };
    return std::abs(ch(a, 16) - ch(b, 16)) + std::abs(ch(a, 8) - ch(b, 8)) + std::abs(ch(a, 0) - ch(b, 0)) > 48;
}

// Pixels of the box that differ from the backdrop art (or from another snap).
int DifferingPixels(const Snap& s, const Snap& other, float x0, float x1, float y0, float y1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * s.h); y < static_cast<int>(y1 * s.h); ++y)
        for (int x = static_cast<int>(x0 * s.w); x < static_cast<int>(x1 * s.w); ++x)
            n += Differs(s.at(x, y), other.at(x, y));
    return n;
}

Snap Backdrop() {
    const kit::GuiPagePicture page = kit::BuildGuiPage(kBackdropPage);
    Snap s;
    s.w = page.width;
    s.h = page.height;
    for (uint32_t c : page.argb) s.rgb.push_back(c & 0xFFFFFFu);
    return s;
}

int BoxArea(const Snap& s, float x0, float x1, float y0, float y1) {
    return static_cast<int>((x1 - x0) * s.w) * static_cast<int>((y1 - y0) * s.h);
}

// The preview shows a model: a good share of its box differs from the backdrop, the open sky
// beside it does not.
void ExpectPreview(const Snap& s, const Snap& backdrop, const char* what) {
    ASSERT_EQ(s.w, backdrop.w) << what;
    ASSERT_EQ(s.h, backdrop.h) << what;
    const int model = DifferingPixels(s, backdrop, kModelX0, kModelX1, kModelY0, kModelY1);
    EXPECT_GT(model, BoxArea(s, kModelX0, kModelX1, kModelY0, kModelY1) / 6) << what;
    // (a few single stars of the sky art land a pixel apart)
    EXPECT_LT(DifferingPixels(s, backdrop, kSkyX0, kSkyX1, kSkyY0, kSkyY1),
              BoxArea(s, kSkyX0, kSkyX1, kSkyY0, kSkyY1) / 100)
        << what;
}

struct RosterSlot0 {
    int32_t offset = 0, status = -1;
    std::string name;
    int16_t race = -1, sex = -1, level = -1;
    uint8_t heroClass = 0;
};

RosterSlot0 ReadSlot0(const std::string& file) {
    RosterSlot0 r;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 120u + kPCRecordSize) return r;
    ByteReader offsets(bytes.data(), 4);
    r.offset = offsets.i32();
    ByteReader status(bytes.data() + 60, 4);
    r.status = status.i32();
    PCRecord pc;
    std::memcpy(&pc, bytes.data() + 120, sizeof pc);
    r.name = std::string(pc.name, strnlen(pc.name, sizeof pc.name));
    r.race = pc.race;
    r.sex = pc.sex;
    r.level = pc.level;
    r.heroClass = pc.classBytes[0];
    return r;
}

const std::vector<std::string> kEntersTheWorld = {
    "CharCreate_Run( 0, 0 )", "CharCreate_Run(): result 0",
    "ENTER SPOKE 0  MP: 0  Host: 0  loadFlag: 0 fname: ", "LOAD SEGMENT: 0 DONE!", "End of VORNAK (Status = 0)"};

}  // namespace

TEST(CharCreateRun, MadeHeroIsKeptAndTheNextGameShowsAndUsesIt) {
    const Snap backdrop = Backdrop();

    // First run: the roster is empty, so the screen offers a new hero. New hero (bottom
    // left), the human woman (second race portrait), the third class, the next skin (the
    // right arrow of the skin row), one point on the first attribute, next, a name typed
    // with the space bar and closed with Escape (neither acts on the screen afterwards); then
    // "use this hero" (bottom right) enters the world.
    GameRunOptions first;
    first.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "220 moveto 100 974\n222 button 0 down\n224 button 0 up\n"
        "230 moveto 153 130\n232 button 0 down\n234 button 0 up\n"
        "240 moveto 278 322\n242 button 0 down\n244 button 0 up\n"
        "250 moveto 1200 60\n254 snap skin_a.png\n"
        "256 moveto 413 631\n258 button 0 down\n260 button 0 up\n"
        "262 moveto 1200 60\n266 snap skin_b.png\n"
        "270 moveto 342 413\n272 button 0 down\n274 button 0 up\n"
        "280 moveto 100 974\n282 button 0 down\n284 button 0 up\n"
        "290 text Al\n292 key 57 down\n294 key 57 up\n296 text Dric\n298 key 1 down\n300 key 1 up\n"
        "304 moveto 1200 60\n308 snap made.png\n"
        "312 moveto 995 974\n314 button 0 down\n316 button 0 up\n"
        "340 quit\n";
    const GameRun made = RunGame(first);
    ASSERT_FALSE(made.timedOut) << made.report();
    EXPECT_EQ(made.exitCode, 0) << made.report();
    EXPECT_TRUE(made.hasInOrder(kEntersTheWorld)) << made.logText();

    const RosterSlot0 hero = ReadSlot0(made.dir + "/ROSTER.DAT");
    EXPECT_EQ(hero.offset, 120);
    EXPECT_EQ(hero.name, "Al Dric");
    EXPECT_EQ(hero.race, 0);
    EXPECT_EQ(hero.sex, 1);
    EXPECT_EQ(hero.heroClass, 3);
    EXPECT_EQ(hero.level, 1);
    EXPECT_EQ(hero.status, 2) << "the running game took the hero";

    const Snap skinA = vxtest::ReadSnap(made.dir + "/skin_a.png");
    const Snap skinB = vxtest::ReadSnap(made.dir + "/skin_b.png");
    const Snap shownMade = vxtest::ReadSnap(made.dir + "/made.png");
    ExpectPreview(skinA, backdrop, "creating");
    ExpectPreview(shownMade, backdrop, "made");
    EXPECT_GT(DifferingPixels(skinA, skinB, kModelX0, kModelX1, kModelY0, kModelY1), 500)
        << "the next skin repaints the preview";

    // Second run with that roster: the screen shows the stored hero; "use this hero" enters
    // the world with it.
    GameRunOptions second;
    const std::string roster = made.dir + "/ROSTER.DAT";
    second.prepare = [roster](const std::string& dir) {
        std::filesystem::copy_file(roster, dir + "/ROSTER.DAT", std::filesystem::copy_options::overwrite_existing);
    };
    second.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "220 moveto 1200 60\n226 snap shown.png\n"
        "230 moveto 995 974\n232 button 0 down\n234 button 0 up\n"
        "258 quit\n";
    const GameRun used = RunGame(second);
    ASSERT_FALSE(used.timedOut) << used.report();
    EXPECT_EQ(used.exitCode, 0) << used.report();
    EXPECT_TRUE(used.hasInOrder(kEntersTheWorld)) << used.logText();
    const RosterSlot0 again = ReadSlot0(used.dir + "/ROSTER.DAT");
    EXPECT_EQ(again.name, "Al Dric");
    EXPECT_EQ(again.status, 2) << "slot 0's hero went into the game";

    const Snap shown = vxtest::ReadSnap(used.dir + "/shown.png");
    ExpectPreview(shown, backdrop, "shown");
    // The panel (name, level, race, class, attributes, looks) and the buttons are those the
    // first run showed for the hero it had just made.
    EXPECT_EQ(DifferingPixels(shown, shownMade, 0.0f, 0.38f, 0.0f, 0.72f), 0) << "the panel shows the same hero";
    EXPECT_EQ(DifferingPixels(shown, shownMade, 0.70f, 0.86f, 0.92f, 0.98f), 0) << "with \"use this hero\"";
    EXPECT_GT(DifferingPixels(shown, backdrop, 0.70f, 0.86f, 0.92f, 0.98f), 1000) << "a button stands there";
}
