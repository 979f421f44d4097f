// A small arena for the fight, hit and damage tests: creature rows with bodies on the object
// grid, party rows with hero records owned by the local player, the system texts loaded and
// the local player in the world, so that floating texts and awards show. No world is loaded:
// every sight test is clear. The random generator starts from a fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/string_files.h"
#include "shell/game_data.h"
#include "shell/random.h"
#include "shell/status_lines.h"
#include "tests/creatures/test_body.h"
#include "tools/kit/text_files.h"

namespace combattest {

constexpr float kX = 100000.0f, kZ = 100000.0f;  // well inside the grid

struct Arena : ::testing::Test {
    GOBJ bodies[MAX_MONSTER] = {};
    MonRec recs[8] = {};

    void SetUp() override {
        OLISTCLEAR();
        for (auto& m : Monster) m = MonsterData{};
        for (auto& pc : gPCData) pc = PCRecord{};
        ZEMEvent_ClearQueue();
        gFloatTextCount = 0;
        InitPlayers();
        gNetState.location = PLOC_WORLD;
        FILE* f = std::fopen("Z4STRING.DAT", "wb");
        const std::vector<uint8_t> bytes = kit::StringFileBytes(kit::DemoSystemStrings());
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        SysString_Free();  // a table case may set up again
        LoadSTRINGS();
        gNumItems = MakeITEMS();
        gRandSeed = 12345;
    }

    void TearDown() override { SysString_Free(); }

    // A creature on `row` at (x, z) from the origin, facing `heading`, with `hp` hit points.
    MonsterData& Body(int row, float x, float z, float heading = 0.0f, int hp = 100) {
        MonsterData& m = Monster[row];
        creaturetest::StandBody(&bodies[row], row, kX + x, kZ + z, 256.0f, 1600.0f, heading);
        m.mountIndex = -1;
        m.hitPoints = m.maxHitPoints = static_cast<int16_t>(hp);
        for (int16_t& h : m.weaponHands) h = -1;
        return m;
    }

    // A monster record of `level`, creature type `type` and `experience` on `row`.
    void Record(int row, int slot, int level, int type = 1, int experience = 0) {
        recs[slot].data.level = level;
        recs[slot].data.creatureType = static_cast<int16_t>(type);
        recs[slot].data.experience = experience;
        Monster[row].rec = &recs[slot];
        Monster[row].experienceValue = experience;
    }

    // A hero of `level` on party row `row`, owned by player `owner` (1: the local one).
    PCRecord& Hero(int row, int level, int32_t owner = 1) {
        PCRecord& pc = gPCData[row];
        pc.owner = owner;
        pc.level = static_cast<int16_t>(level);
        pc.weaponSlots[0] = kNoSlot;
        for (int i = 1; i < 4; ++i) pc.weaponSlots[i] = -1;
        return pc;
    }

    // Gives the hero weapon `itemId` in its main-weapon slot 131.
    void Wield(int row, int itemId) {
        gPCData[row].inventory[131] = ItemInstance{};
        gPCData[row].inventory[131].itemId = static_cast<int16_t>(itemId);
        gPCData[row].inventory[131].condition = Item_Def(itemId).conditionMax;
        gPCData[row].weaponSlots[0] = 131;
    }

    // The floating texts shown so far, oldest first.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < gFloatTextCount; ++i) out.push_back(gFloatText[i].text);
        return out;
    }
};

}  // namespace combattest
