// A small hall loaded as piece 1 of spoke 45 for the puzzle and scripted-area tests: the
// chess board room (the chessmen's start points, the four tracks and the party's start
// squares), a slide room over the first slide boxes with the navigation point of the first
// slide, and a whirlpool room. Points are given relative to the piece's origin in world units.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "characters/party_roster.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/path_fixture.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"
#include "world/bsp.h"

namespace boardtest {

constexpr int kSpoke = 45;
constexpr const char* kPieceName = "BOARD45";
// TerrainBSPLoad: the origin at cell (500, 500); the slot reaches 48 cells to negative z.
constexpr int kGrid[6] = {500, 500, 112, 112, 0, -48};
constexpr float kNavSlideA[3] = {62000, 64, 43520};  // navigation id 724, the first slide's point, in no box
constexpr uint16_t kNavSlideAId = 724;

inline kit::BspDescription BoardHall() {
    kit::BspDescription d;
    auto room = [](float x0, float y0, float z0, float x1, float y1, float z1) {
        // world units relative to the origin to the piece's local units
        return kit::BspBox{{x0 / 16, y0 / 16, z0 / 16}, {x1 / 16, y1 / 16, z1 / 16}, kit::kBspEmpty};
    };
    d.world = {
        room(12800, 0, -49600, 70400, 4096, 1600),    // the board room
        room(57600, 0, 34400, 75200, 4096, 46400),    // the slide room
        room(100800, 0, 10880, 112000, 5120, 21920),  // the whirlpool room
    };
    kit::BspNavPoint slide;
    for (int i = 0; i < 3; ++i) slide.pos[i] = kNavSlideA[i] / 16;
    slide.navId = kNavSlideAId;
    d.navPoints = {slide};
    d.maxFaceSize = 1024.0f;
    d.lightmapStep = 128.0f;
    return d;
}

// Writes and loads the hall as piece 1 (slot 0 the empty piece); spoke 45 becomes current.
inline BSPMap* LoadBoard() {
    std::string error;
    EXPECT_TRUE(kit::WriteBspPiece(".", kPieceName, kit::BuildBsp(BoardHall()), vxtest::DemoTwd(), &error)) << error;
    gWorldGrid = Terrain_Null(0, 0);
    AddNullBSP();
    TerrainBSPLoad(gWorldGrid, kPieceName, kGrid[0], kGrid[1], kGrid[2], kGrid[3], 0, 0, 0, kGrid[4], kGrid[5], 0);
    gSpokeNumber = kSpoke;
    return BSPMapTable[1].map;
}

// The world point of a point relative to the piece's origin.
inline vxtest::WorldPoint At(const BSPMap* map, float x, float y, float z) {
    return vxtest::WorldPoint{{x + map->origin[0], y + map->origin[1], z + map->origin[2]}};
}

// Creature row `row` standing at `feet`, with world tag `tag` naming it when tag > 0.
inline MonsterData& Body(int row, const float* feet, int tag = 0) {
    vxtest::PlaceCreature(row, feet);
    MonsterData& m = Monster[row];
    m.mountIndex = -1;
    m.hitPoints = m.maxHitPoints = 50;
    m.height = 2 * vxtest::kBodyHalfHeight;
    if (tag > 0) {
        gOBJTag[tag] = OBJTAG_MONSTER | row;
        if (gNumWorldTags <= tag) gNumWorldTags = tag + 1;
    }
    return m;
}

// The demo bestiary without sound records or follow-ups, with `extra` records, as "Z4MONS.DAT".
inline void WriteBestiary(const std::map<int, kit::MonsterRecord>& extra = {}) {
    std::map<int, kit::MonsterRecord> records = kit::DemoMonsters();
    for (auto& entry : records) {
        entry.second.soundRecord = 0;
        entry.second.companionA = entry.second.companionB = 0;
    }
    for (const auto& entry : extra) records[entry.first] = entry.second;
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(records), &error)) << error;
}

// The hall loaded, no creature rows, the local player in the world; everything made is freed
// at the end.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        OLISTCLEAR();
        for (MonsterData& m : Monster) m = MonsterData{};
        map = LoadBoard();
        ASSERT_NE(map, nullptr);
        gNetState.location = PLOC_WORLD;
        gNetState.running = 0;
        gPartyCount = 0;
    }
    void TearDown() override {
        for (int row = kPartyRows; row < MAX_MONSTER; ++row)
            if (Monster[row].inUse && Monster[row].rec) RemoveMonster(row);
        vxtest::FreePathActors();
        vxtest::UnloadDemoSpoke();
        MonRec_FreeAll();
        gPartyCount = 0;
        gNumWorldTags = 0;
    }

    BSPMap* map = nullptr;
};

// Runs `call` with every wait for Enter ending at once; true when a warning waited (the wait
// runs the idle service, which ticks the frame clock).
template <typename F>
bool Waited(F&& call) {
    constexpr uint32_t kUntouched = 0xFFFFFFFFu;
    gQuitGame = 1;
    gFrameClockNow = kUntouched;
    call();
    gQuitGame = 0;
    return gFrameClockNow != kUntouched;
}

}  // namespace boardtest
