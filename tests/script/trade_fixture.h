// Trade fixtures: the item table, store tables written with the data kit, an NPC whose
// record names them, and a party member in the world with gold.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "objects/treasure.h"
#include "script/npc_dialog_rec.h"
#include "tests/net/net_roles.h"
#include "tests/script/npc_fixture.h"
#include "tools/kit/treasure_files.h"

namespace tradetest {

constexpr int kNpcRow = 20;
constexpr int kMerchant = 7;  // NPC number
constexpr int kLongsword = 29, kDagger = 79, kShield = 70, kChainMail = 27, kHealPotion = 60, kManaPotion = 69,
              kArrows = 86, kCandle = 26;
constexpr int kStaff = 301;  // a plain (not unique) weapon, value 60

// Word 0 is a placeholder: id 0 cannot be told new (negative) from asked.
inline std::vector<std::string> Lexicon() { return {"$blank$", "ferry", "iron gate", "rune", "river", "toll"}; }

inline kit::NpcScript MerchantScript() {
    kit::NpcScript s;
    s.code = {1};
    s.texts = {"Wares for the road."};
    s.keywords = {"ferry", "Iron Gate", "toll", "rune"};
    return s;
}

// Store tables: 1 (A) arms and armour from list 1, then a heal and a mana potion; 2 (B)
// arrows; 3 (A) candles from list 2.
inline void WriteStoreTables() {
    const std::vector<kit::KitTreasureList> lists = {{{{kLongsword, kDagger}, {kShield, kChainMail}}},
                                                     {{{kCandle, kCandle}}}};
    const std::vector<kit::KitTreasureTable> tables = {
        {{{3, 100, 1, 0, 0, 0, 0}, {2, 100, 0, 0, kHealPotion, 0, 0}, {2, 100, 0, 0, kManaPotion, 0, 0}}},
        {{{2, 100, 0, 0, kArrows, 0, 0}}},
        {{{3, 100, 2, 0, 0, 0, 0}}},
    };
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4TRLIST.DAT", kit::TreasureListFileBytes(lists), &error)) << error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4TREAS.DAT", kit::TreasureTableFileBytes(tables), &error)) << error;
    LoadTreasureLists();
    LoadTreasureTables();
}

// The item table, the store tables and NPC files with one merchant record.
inline void WriteWorld(int16_t tableA = 1, int16_t tableB = 2, int16_t slots = 16) {
    InitSpells();
    gNumItems = MakeITEMS();
    WriteStoreTables();
    kit::NpcRecord merchant{"TAMSIN", 500, tableA, slots, tableB};
    npctest::WriteNpcFiles(Lexicon(), {{kMerchant, MerchantScript()}}, {{kMerchant, merchant}});
    NPC_InitLevel();
}

// Party row `pc` in the world with `gold`, owned by the local player.
inline void Hero(int pc, int gold) {
    gPCData[pc] = PCRecord{};
    gPCData[pc].owner = gNetState.localPlayerId;
    gPCData[pc].gold = gold;
    Monster[pc].inUse = 1;
    Monster[pc].lifeState = 0;
    gPCBusy[pc] = 0;
}

inline ItemInstance& Put(int pc, int slot, int itemId, int count = 1, uint16_t flags = INST_KNOWN) {
    ItemInstance& inst = gPCData[pc].inventory[slot];
    inst = ItemInstance{};
    inst.itemId = static_cast<int16_t>(itemId);
    inst.count = count;
    inst.flags = flags;
    inst.condition = Item_Def(itemId).conditionMax;
    return inst;
}

inline int Carried(int pc, int itemId) {
    int n = 0;
    for (const ItemInstance& inst : gPCData[pc].inventory)
        if (inst.itemId == itemId) n += Item_Def(itemId).flags & ITEM_STACKS ? inst.count : 1;
    return n;
}

// True when the NPC's script was told of action `type` with `argument`: the action waits in its
// queue.
inline bool ScriptTold(const NPCDialogRec* rec, int pc, int type, int argument) {
    for (int i = 0; i < rec->npcActQ.count && i < kMaxNpcActions; ++i) {
        const NPCAction& a = rec->npcActQ.entries[i];
        if (a.from == pc && a.type == type && a.arg == argument) return true;
    }
    return false;
}

// Every line of "debug.log" that holds `text`.
inline int LogLines(const char* text) {
    FILE* f = std::fopen("debug.log", "r");
    if (!f) return 0;
    char line[1100];
    int n = 0;
    while (std::fgets(line, sizeof line, f)) n += std::strstr(line, text) != nullptr;
    std::fclose(f);
    return n;
}

}  // namespace tradetest
