// A replayed new game walks into the demo building: the hero steps back into the gate area
// beside the entry clearing and arrives in the building's room. It pulls the lever with the
// object action key and the hall door, shut since the building was entered, slides up; it
// walks through the doorway into the hall, steps on the teleport pad there and stands in the
// upper room; it walks onto the fire grate and burns, hurt but alive after two seconds there.
// In every room the follow camera shows the hero: clipped against the walls and ceilings, it
// never sits inside them. The hero's portrait, drawn anew for the building while the walk was
// played without drawing, shows the hero.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "tests/e2e/building_run.h"
#include "tests/support/game_run.h"

using vxtest::GameRun;

namespace {

// The way into the building: only this first replay piece knows it. After the load the party
// stands in the building's room and the rest of the walk goes from there.
// "New game"; the party enters facing heading 640 (south-west). S steps back north-east into
// the gate area and the building loads with the party in its room, still facing south-west.
// The mouse turns it west, to the doorway; D steps it north, W walks it up to the lever, which
// stands north of the doorway, and E pulls it.
constexpr const char* kToTheLever =
    "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
    "310 key 31 down\n366 key 31 up\n380 move 221 0\n382 key 32 down\n392 key 32 up\n"
    "395 key 17 down\n435 key 17 up\n440 draw on\n450 snap closed.png\n452 key 18 down\n454 key 18 up\n"
    "456 draw off\n480 draw on\n490 snap opened.png\n491 draw off\n";
// A steps back in line with the doorway and W walks through it into the hall; on to the pad,
// which sends the party to the upper room; W walks on to the grate, where the hero stands
// two seconds (125 passes of 16 ms).
constexpr const char* kThroughTheHall =
    "500 key 30 down\n520 key 30 up\n522 key 17 down\n615 key 17 up\n615 draw on\n625 snap through.png\n"
    "626 draw off\n628 key 17 down\n655 key 17 up\n660 draw on\n670 snap pad.png\n671 dump pad.txt\n"
    "671 draw off\n675 key 17 down\n705 key 17 up\n720 draw on\n730 snap burning.png\n731 draw off\n"
    "830 dump grate.txt\n831 quit\n";

// The stored hero's health in a dump the replay wrote ("pc 0 ... hp HP max MAX life L alive|dead").
struct Health {
    int hp = -1, max = -1;
    bool alive = false;
};
Health HeroHealth(const GameRun& run, const std::string& dump) {
    Health h;
    for (const std::string& line : vxtest::ReadLines(run.dir + "/" + dump)) {
        const size_t at = line.find(" hp ");
        int life = 0;
        char state[8] = {};
        if (line.rfind("pc 0 ", 0) == 0 && at != std::string::npos &&
            std::sscanf(line.c_str() + at, " hp %d max %d life %d %7s", &h.hp, &h.max, &life, state) == 4)
            h.alive = std::string(state) == "alive";
    }
    return h;
}

// Pixels that changed between two frames of one size in the box [x0, x1) x [y0, y1), given
// in fractions of the frame.
int Changed(const vxtest::Snap& a, const vxtest::Snap& b, float x0, float x1, float y0, float y1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * a.h); y < static_cast<int>(y1 * a.h); ++y)
        for (int x = static_cast<int>(x0 * a.w); x < static_cast<int>(x1 * a.w); ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

// A flame's white-hot core: red and green near full, with some blue. The hero's yellow head
// has no blue at all, its skin and tunic are darker, and the lit stone is dull.
bool FlameCore(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r >= 240 && g >= 235 && b >= 8;
}

// The hero's head, a yellow checker: strong red and green, next to no blue. Neither the
// building's brown walls and grey floors nor its lamps' light show it.
bool HeroHead(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r >= 200 && g >= 160 && b <= 40;
}

// Nearly black: the cleared square the portrait is drawn in.
bool PortraitGround(uint32_t c) { return ((c >> 16) & 0xFF) < 24 && ((c >> 8) & 0xFF) < 24 && (c & 0xFF) < 24; }

// The status frame's portrait of the hero, 67 pixels square at (23, 46) of the 1280 x 1024
// screen, passing `test`.
template <typename Test>
int InThePortrait(const vxtest::Snap& s, Test test) {
    return s.Count(23.0f / 1280, 90.0f / 1280, 46.0f / 1024, 113.0f / 1024, test);
}

// Flame cores round the hero, who stands in the middle of the lower half.
int FlamesRoundTheHero(const vxtest::Snap& s) { return s.Count(0.35f, 0.65f, 0.25f, 0.9f, FlameCore); }

}  // namespace

TEST(BuildingWalk, TheLeverOpensTheDoorThePadSendsThePartyUpAndTheGrateBurns) {
    GameRun run;
    vxtest::RunIntoTheBuilding(std::string(kToTheLever) + kThroughTheHall, &run);
    ASSERT_FALSE(HasFatalFailure());

    const vxtest::Snap closed = vxtest::ReadSnap(run.dir + "/closed.png");
    const vxtest::Snap opened = vxtest::ReadSnap(run.dir + "/opened.png");
    const vxtest::Snap through = vxtest::ReadSnap(run.dir + "/through.png");
    const vxtest::Snap pad = vxtest::ReadSnap(run.dir + "/pad.png");
    const vxtest::Snap burning = vxtest::ReadSnap(run.dir + "/burning.png");
    for (const vxtest::Snap* s : {&opened, &through, &pad, &burning}) {
        ASSERT_GT(closed.w, 0);
        ASSERT_EQ(s->w, closed.w);
        ASSERT_EQ(s->h, closed.h);
    }
    // The hero is in view in every room, in the middle of the frame (clear of the HUD): the
    // camera never sits inside a wall or a ceiling, nor, pulled in by a low doorway, right
    // behind the hero's head.
    const std::pair<const char*, const vxtest::Snap*> rooms[] = {
        {"closed", &closed}, {"opened", &opened}, {"through", &through}, {"pad", &pad}, {"burning", &burning}};
    for (const auto& [name, s] : rooms) {
        const int middle = s->Count(0.35f, 0.65f, 0.2f, 0.75f, HeroHead);
        const int rest = s->Count(0, 1, 0, 0.9f, HeroHead) - middle;
        EXPECT_GT(middle, s->Pixels(800)) << name << ": the hero's head in the middle of the frame";
        EXPECT_LT(middle, s->Pixels(6000)) << name << ": seen from the camera's distance, not from right behind it";
        EXPECT_LT(rest, s->Pixels(200)) << name << ": and nowhere else";
    }
    // The walk into the building was played without drawing: the portrait drawn for the new
    // spoke waited for the first frame drawn, and shows the hero's head on its dark ground,
    // not a piece of the last picture drawn before the walk.
    EXPECT_GT(InThePortrait(closed, HeroHead), closed.Pixels(120)) << "the hero's head in its portrait";
    EXPECT_GT(InThePortrait(closed, PortraitGround), closed.Pixels(1000)) << "on the portrait's own ground";
    // The doorway shows left of the hero: the shut door, the colour of the walls, gives way to
    // the hall behind it.
    const int window = static_cast<int>(0.10f * closed.w) * static_cast<int>(0.10f * closed.h);
    EXPECT_GT(Changed(closed, opened, 0.34f, 0.44f, 0.35f, 0.45f), window / 2) << "the door slides up";
    // In the hall, on the far side of the doorway, the view is another; and another again in
    // the upper room the pad sends the party to.
    const int frame = closed.w * closed.h;
    EXPECT_GT(Changed(opened, through, 0, 1, 0, 1), frame / 3);
    EXPECT_GT(Changed(through, pad, 0, 1, 0, 1), frame / 3);
    // On the grate the hero burns: hurt, from full health, but alive after two seconds.
    EXPECT_EQ(FlamesRoundTheHero(pad), 0) << "no flames before the grate";
    EXPECT_GT(FlamesRoundTheHero(burning), burning.Pixels(400)) << "flames round the hero";
    const Health before = HeroHealth(run, "pad.txt"), after = HeroHealth(run, "grate.txt");
    ASSERT_GT(before.max, 0);
    EXPECT_EQ(before.hp, before.max) << "full health on the pad";
    EXPECT_TRUE(after.alive);
    EXPECT_GT(after.hp, 0);
    EXPECT_LT(after.hp, before.hp) << "hurt on the grate";
}
