// What the savegame tests share: the bytes a world-state block and a PC block are written as
// (to compare what a load gave back with what was saved), and a stay in the demo building
// with the new game's hero in the world.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screens/savegame_file.h"
#include "shell/byte_io.h"
#include "tests/render/card_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/new_game.h"

namespace vxtest {

inline std::vector<uint8_t> WorldBytes(const SaveWorldState& s) {
    ByteWriter w;
    SaveWorld_Put(w, s);
    return w.data();
}

inline std::vector<uint8_t> PCBytes(const SavePCBlock& b) {
    ByteWriter w;
    SavePC_Put(w, b);
    return w.data();
}

// The demo tree in the working folder, the recording card, and the new game's hero standing in
// the building (spoke 4); the stay is left again after the test.
class BuildingStayTest : public ::testing::Test {
protected:
    void SetUp() override {
        CopyTestDataTree(".");
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
        DebugLog_Clear();
        InitSpells();
        gNumItems = MakeITEMS();
        NewGameParty();
        gSpokeNumber = 4;
        EnterFirstSpoke();
    }
    void TearDown() override { LeaveWorld(); }
    void LeaveWorld() {
        if (!gInLevel) return;
        gGameState = GS_HOSTQUIT;
        Level_Leave();
    }
};

}  // namespace vxtest
