#include <gtest/gtest.h>

#include <cstring>

#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "tests/support/msg_probe.h"

namespace {

using namespace nettest;

// The types whose handlers this layer holds: the player table, creature, effect, missile and
// object messages, the object-use requests inspect, switch use, smash, pick-up and fountain with
// their answers, the hero's statistics, relic boons and items handed to it, the fight messages,
// the item-use, spell, block and revive requests with their answers, the NPC dialogue
// messages with the quest, map, heraldry, text and talk requests of NPC scripts, the NPC
// trade messages, the trap action and moonbridge requests with their answers, the review
// and chat messages of the modal screens, looting, the segment-load states of a change of
// spoke, the load position of a loaded network game, the whole heroes of a network save, and
// the hero updates, inventory, gold, creature-state and world-item messages.
// spoke, the load position of a loaded network game, the whole heroes of a network save, the
// world-state streams, and a joiner's sync with the terrain block transfer.
const int32_t kHandled[] = {1, 2, 19, 20, 21, 22, 24, 25, 43, 49, 50, 51, 52, 53, 54, 56, 57, 62, 63, 64, 66, 68, 69,
                            71, 72, 73, 74, 77, 79, 80, 81, 82, 98, 102, 103, 115, 116, 117, 123, 125, 126, 133, 141,
                            142, 149, 150, 152, 153, 161, 162, 163, 166, 167, 168, 173, 175, 182, 183, 184, 188, 189,
                            190, 192, 193, 199, 200, 201, 205, 206, 207, 211, 214, 218, 219, 220, 227, 228, 229, 233,
                            236, 241, 243, 244,
                            // the NPC trade and training messages
                            65, 146, 147, 148, 170, 171, 172, 174, 191, 217,
                            // the trap action and moonbridge messages
                            139, 140, 209, 210, 212,
                            // the review and chat messages
                            92, 118,
                            // the loot request, its answer and the loot list
                            237, 238, 239,
                            // the spoke change, the load position and the whole heroes of a save
                            89, 223, 224, 225, 226,
                            // the steal, fire-gun, give, mount and camp requests with their answers, the
                            // hero's orders and hand mode, the end of a block, afflictions, status
                            // texts, fall damage and the push of a hit
                            26, 27, 83, 84, 85, 104, 105, 106, 135, 164, 165, 169, 185, 202, 203, 215, 216, 235,
                            // the world-state streams: monster stream, PC pack, PC action state,
                            // push pack, animation pack and object stream
                            16, 17, 86, 87, 176, 204,
                            // the party, its heroes, the network save roster and world entry
                            3, 5, 6, 7, 35, 36, 58, 59, 88, 221, 222,

                            // the hero's attribute pairs
                            242,
                            // hero updates, inventory, gold, creature states and world items
                            8, 37, 47, 55, 60, 61, 91, 93, 96, 107, 120, 121, 151, 157, 213, 234, 240,
                            // the torch light of a hero
                            134,
                            // a joiner's sync and the terrain block transfer
                            30, 31, 32, 33, 76, 78, 194, 195, 196, 197, 198, 208, 230, 231, 232};

TEST(MsgDispatch, TheTableHoldsTheLayersHandlersAndNothingOutsideItsRange) {
    int handled = 0;
    for (int32_t type = -1; type <= kNetMsgTypeCount; ++type) handled += ProcMsg_HasHandler(type);
    EXPECT_EQ(handled, static_cast<int>(std::size(kHandled)));
    for (int32_t type : kHandled) EXPECT_TRUE(ProcMsg_HasHandler(type)) << type;
    for (int32_t type : {0, 4, 179, 245, -1}) EXPECT_FALSE(ProcMsg_HasHandler(type)) << type;
}

TEST(MsgDispatch, EveryMessageResetsHostSilenceAndOnlyHandledTypesRun) {
    Joiner();
    const MsgBuilder msg(Z4sys_ackno, 0);
    for (int32_t type : {0, 245, -7, 4, 179}) {
        SCOPED_TRACE(type);
        gNetState.hostSilence = 5000;
        ProcMsg_Dispatch(kHostId, type, msg.data());
        EXPECT_EQ(gNetState.hostSilence, 0);
    }
    vxtest::MsgProbe probe(Z4sys_ackno, 8);
    ProcMsg_Dispatch(kHostId, Z4sys_ackno, msg.data());
    ASSERT_EQ(probe.seen().size(), 1u);
    EXPECT_EQ(probe.sender(0), kHostId) << "the transport's sender";
    EXPECT_EQ(ProcMsg_Sender(), kJoinerId) << "outside a handler: the local id";
    ProcMsg_RunLocal(Z4sys_ackno, msg.data());
    ASSERT_EQ(probe.seen().size(), 2u);
    EXPECT_EQ(probe.sender(1), kJoinerId);
    EXPECT_EQ(ProcMsg_SetHandlerForTest(245, nullptr), nullptr);
    EXPECT_EQ(ProcMsg_SetHandlerForTest(-1, nullptr), nullptr);
}

}  // namespace
