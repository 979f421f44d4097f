// A replayed new game points at the ways out with the free pointer. The arch at the east end
// of the gate beside the entry names where it leads across the top of the screen; in the
// building, where the gate brings the party, the arch of the way out names the vale. With the
// pointer on nothing there is no name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/e2e/building_run.h"
#include "tests/support/game_run.h"

using vxtest::GameRun;

namespace {

// "New game"; the party enters facing south-west. The mouse turns it east, W walks it along
// the gate's south side and the mouse turns it north-east to the arch; Left Control frees the
// pointer (on the grass), which then goes to the arch's beam. Left Control again for the
// mouse look, W walks into the gate area and the building loads with the party in its room;
// the mouse turns it to the way out's arch by the east wall, W brings it within reach, and the
// freed pointer goes to that arch's beam.
constexpr const char* kToBothArches =
    "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
    "300 move -663 0\n310 key 17 down\n335 key 17 up\n340 move -320 0\n350 key 29 down\n350 draw on\n352 key 29 up\n"
    "360 snap grass.png\n362 moveto 720 262\n370 snap gate.png\n371 draw off\n"
    "372 key 29 down\n374 key 29 up\n380 key 17 down\n440 key 17 up\n"
    "480 move 408 0\n482 key 17 down\n502 key 17 up\n504 key 29 down\n506 key 29 up\n"
    "510 moveto 820 222\n512 draw on\n522 snap wayout.png\n524 quit\n";

// The exit name's white letters, centred at the top of the screen. Neither the sky nor the
// building's walls are so light.
bool Letter(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r >= 200 && g >= 200 && b >= 200;
}
int NameLetters(const vxtest::Snap& s) { return s.Count(0.38f, 0.62f, 0.0f, 0.035f, Letter); }

}  // namespace

TEST(ExitLabel, TheGateAndTheWayOutNameWhereTheyLeadUnderThePointer) {
    GameRun run;
    vxtest::RunIntoTheBuilding(kToBothArches, &run);
    ASSERT_FALSE(HasFatalFailure());

    const vxtest::Snap grass = vxtest::ReadSnap(run.dir + "/grass.png");
    const vxtest::Snap gate = vxtest::ReadSnap(run.dir + "/gate.png");
    const vxtest::Snap wayOut = vxtest::ReadSnap(run.dir + "/wayout.png");
    ASSERT_GT(grass.w, 0);
    ASSERT_EQ(gate.w, grass.w);
    ASSERT_EQ(wayOut.w, grass.w);
    EXPECT_EQ(NameLetters(grass), 0) << "nothing under the pointer, no name";
    EXPECT_GT(NameLetters(gate), gate.Pixels(150)) << "the gate names the warden's hall";
    EXPECT_GT(NameLetters(wayOut), wayOut.Pixels(150)) << "the way out names the vale";
    vxtest::KeepSnap(run, "gate.png", "exit_label_gate.png");
    vxtest::KeepSnap(run, "wayout.png", "exit_label_wayout.png");
}
