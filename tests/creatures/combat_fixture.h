// A small world for the combat rules: creature rows standing in the object grid with their
// bodies, monster records and hero records, a fixed seed and a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "tests/support/service_calls.h"
#include "tests/creatures/test_body.h"

namespace vxtest {

struct CombatWorld : ::testing::Test {
    static constexpr float kX = 100000.0f, kZ = 100000.0f;  // well inside the grid
    GOBJ bodies[MAX_MONSTER] = {};
    MonRec recs[16] = {};

    void SetUp() override {
        TrigTables();
        OLISTCLEAR();
        for (auto& m : Monster) m = MonsterData{};
        for (auto& pc : gPCData) pc = PCRecord{};
        gNetState = NetState{};
        gNetState.location = PLOC_WORLD;
        ZEMEvent_ClearQueue();
        gRandSeed = 12345;
        SetFrame(20);
        ServiceCall_Clear();
    }

    static void SetFrame(int ms) {
        gFrameMs = ms;
        gFrameSec = static_cast<float>(ms) / 1000.0f;
    }

    // A living creature on `row` at (x, z), radius r, height h, facing `heading`, with
    // `hp` hit points (also its maximum), in a fresh row. Monsters get record `row % 16`.
    MonsterData& Creature(int row, float x = 0, float z = 0, int hp = 100, float r = 256.0f, float h = 1600.0f,
                          float heading = 0.0f) {
        MonsterData& m = Monster[row];
        m = MonsterData{};
        GOBJ* o = &bodies[row];
        if (o->gridCell != -1 && o->kindCode == 1) REMOLIST(o, o->base);  // placed before
        creaturetest::StandBody(o, row, kX + x, kZ + z, r, h, heading);
        UpdateMonsterMatrix(row);
        m.hitPoints = m.maxHitPoints = static_cast<int16_t>(hp);
        m.animSpeed[0] = m.animSpeed[1] = 1.0f;
        if (row >= kPartyRows) {
            m.rec = &recs[row % 16];
        } else {
            gPCData[row].hitPoints = gPCData[row].maxHitPoints = static_cast<int16_t>(hp);
            gPCData[row].level = 1;
            for (int i = 0; i < 6; ++i) gPCData[row].attributes[i][0] = gPCData[row].attributes[i][1] = 10;
        }
        return m;
    }

    // Item `id` made from `def` for the test.
    static ItemDef& Item(int id, int itemClass, int subtype = 0) {
        ItemDef& d = gItemData[id];
        d = ItemDef{};
        d.itemClass = static_cast<int16_t>(itemClass);
        d.subtype = static_cast<int16_t>(subtype);
        return d;
    }

    static int Notes(const char* prefix) { return ServiceCall_Count(prefix); }
};

}  // namespace vxtest
