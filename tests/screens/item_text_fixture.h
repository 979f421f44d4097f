// The demo system strings and the item table, with a few rows of the table replaced by
// definitions a test lays out itself.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "render/string_files.h"
#include "screens/text_format.h"
#include "screens/tooltips.h"
#include "tests/support/demo_strings.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace itemtest {

// Rows of the item table the tests lay out (the last ids of the table).
constexpr int kTestItem = 950, kAmmoItem = 951, kReagentItem = 952;

class ItemText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        std::memset(&gPCData[0], 0, sizeof gPCData[0]);
        gPCData[0].level = 1;
        Monster[0] = MonsterData{};
        Monster[0].inUse = 1;
        Tip_Clear();
    }
    void TearDown() override { SysString_Free(); }

    // Replaces row `id` of the item table.
    static ItemDef& Define(int id, const char* name, int itemClass, int subtype = 0) {
        ItemDef& d = gItemData[id];
        d = ItemDef{};
        std::snprintf(d.name, sizeof d.name, "%s", name);
        d.itemClass = static_cast<int16_t>(itemClass);
        d.subtype = static_cast<int16_t>(subtype);
        return d;
    }
    static ItemInstance Instance(int id, int tier, int level, std::vector<std::pair<int, int>> properties = {}) {
        ItemInstance inst{};
        inst.itemId = static_cast<int16_t>(id);
        inst.magicTier = static_cast<int16_t>(tier);
        inst.magicLevel = static_cast<int16_t>(level);
        for (size_t p = 0; p < properties.size() && p < 5; ++p) {
            inst.propertyCode[p] = static_cast<int16_t>(properties[p].first);
            inst.propertyValue[p] = static_cast<int16_t>(properties[p].second);
        }
        return inst;
    }
    // System string `id` formatted as the game formats it.
    static std::string Text(int id, std::initializer_list<TextArg> args = {}) {
        char line[kTipLineBytes];
        Text_Format(line, sizeof line, SysString(id), args);
        return line;
    }
    static std::string Coded(int code, const std::string& text) {
        return std::string(1, static_cast<char>(code)) + text;
    }
    static std::vector<std::string> TipLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < gTipLineCount; ++i) lines.emplace_back(gTipLines[i]);
        return lines;
    }
};

}  // namespace itemtest
