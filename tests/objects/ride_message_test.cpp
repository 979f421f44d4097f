// A ridden object's move carries the controlled body only while the body stands on it.
#include <gtest/gtest.h>

#include <cstring>

#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "objects/gobj.h"
#include "shell/control_pc.h"
#include "tests/net/net_msg_build.h"
#include "tests/net/net_roles.h"
#include "tests/objects/motion_fixture.h"

namespace {

using namespace motiontest;
using namespace nettest;

class RideMessage : public Motion {};

TEST_F(RideMessage, TheRiddenCrateCarriesOnlyTheBodyStandingOnIt) {
    constexpr int kRaft = 40;
    Joiner();
    const WorldPoint base = Rest(-350, 0, -200);
    GOBJ* raft = Crate(kRaft, 1, base.v);
    // One body on the crate's top, one on the floor well beside it.
    float onTop[3] = {base.v[0], base.v[1] + 2 * kCrateHalf + 1.0f, base.v[2]};
    Creature(1, onTop);
    const WorldPoint beside = Rest(-250, 0, -300);
    Creature(2, beside.v);

    const float move[3] = {100.0f, 0.0f, 0.0f};
    // The message carries both the new absolute base and the step to it, so this starts one move
    // ahead of the raft's present base.
    float newBase[3] = {base.v[0] + move[0], base.v[1], base.v[2]};
    for (int row : {1, 2}) {
        SCOPED_TRACE(row == 1 ? "on top" : "beside");
        // Both passes send the same kind of message and differ in which body is controlled, so the
        // expected x shift is 100 for row 1 and 0 for row 2.
        gControlPC = row;
        float before[3];
        // Copied out first because the dispatch may change the position in place.
        std::memcpy(before, Monster[row].position, sizeof before);
        const int32_t type = Z4sys_rideobj;
        MsgBuilder msg(type, OBJTAG_PROP + kRaft);
        msg.f32x3(newBase).f32x3(move);
        ProcMsg_Dispatch(kHostId, type, msg.data());
        EXPECT_FLOAT_EQ(raft->base[0], newBase[0]) << "a joiner moves the ridden object";
        EXPECT_FLOAT_EQ(Monster[row].position[0], before[0] + (row == 1 ? move[0] : 0.0f));
        EXPECT_FLOAT_EQ(Monster[row].position[1], before[1]);
        // The raft stays where the first pass left it, at base x + 100, so the second must target
        // base x + 200 to match a move of 100.
        newBase[0] += move[0];
    }
}

}  // namespace
