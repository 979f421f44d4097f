// The HUD cards driven directly: the field codes each card registers over its cells and how
// the input step decodes them, the attribute buttons and their points, the sheet's lines, the
// quest log's listing, paging and wrapped text, the spellbook's page pairs and duplicate
// ordinals, and the quest and heraldry requests reaching their popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/npc_messages.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "screens/hud_cards.h"
#include "script/message_packs.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "shell/level_services.h"
#include "tests/support/demo_strings.h"
#include "tools/kit/datakit.h"
#include "tools/kit/message_pack_files.h"
#include "tools/kit/text_files.h"

namespace {

// Exercises the HUD cards through global state: a test fills the hero's record, items or quest
// flags, draws a card, and compares the mouse-field codes the draw registered. Those codes are
// then fed back as presses or hovers, and the test reads what changed in the HUD state or the
// hero's record. Quest flags have to be in place before the quest log is rebuilt or its card
// opened, because the log is a list made from them at that moment. Some draws also change state:
// they advance quests, lower a page number, wrap texts or close a choice that has nothing left to
// offer.
constexpr int kRow = 0;
// Item rows kept clear of 900 to 907, the range from which the scroll test numbers its scrolls.
constexpr int kSpellItem = 950, kWeaponItem = 951, kFistItem = 952, kShieldItem = 953;

// Starts each test from a level 3 hero with empty hands, no quests and 20 in every attribute, with
// the demo strings and items loaded and a quest pack open. The static helpers write straight into
// the global tables, so what they set is seen by the next draw.
class HudCards : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        std::string error;
        // Every quest has a title and a text, so any listing rule can be tried.
        std::map<int32_t, std::string> quests;
        for (int q = 1; q <= kQuestLogEntries; ++q) {
            // The title of quest q has id 10q + 10000 and its text 10q + 10002: quest 7 uses 10070
            // and 10072.
            quests[10 * q + 10000] = "Quest " + std::to_string(q);
            quests[10 * q + 10002] = "Text of quest " + std::to_string(q);
        }
        // Replaces the text of quest 1 (10 * 1 + 10002) with one that holds paragraph marks, for
        // the wrapping test.
        quests[10012] = "alpha@beta@gamma";
        ASSERT_TRUE(kit::WriteFileBytes(".", "QUESTTEXT.PAK", kit::MessagePackBytes(quests), &error)) << error;
        QuestText_OpenFile("QUESTTEXT.PAK");

        gQuitGame = 1;  // the cards' page art is not loaded here: its message must not wait for Enter
        HUD_ResetStayWords();
        gHud.highlight = 0;
        gControlPC = kRow;
        gNetState.location = PLOC_WORLD;
        std::memset(&gPCData[kRow], 0, sizeof(PCRecord));
        PCRecord& pc = Pc();
        std::snprintf(pc.name, sizeof pc.name, "Ardan");
        pc.level = 3;
        pc.classBytes[0] = 1;
        // The cleared record would have the hands point at inventory slot 0, so they are given
        // values that mean no slot.
        pc.weaponSlots[0] = static_cast<int16_t>(kNoSlot);
        pc.weaponSlots[1] = -1;
        pc.shieldSlot = -1;
        // Both numbers of an attribute start equal, since spent points are expected to raise both.
        for (int a = 0; a < 6; ++a) pc.attributes[a][0] = pc.attributes[a][1] = 20;
        Monster[kRow] = MonsterData{};
        Monster[kRow].inUse = 1;
        gMouseFieldCount = 0;
    }
    // Also called by hand between the cases of the field-code test, so it has to leave a state
    // from which SetUp can run again.
    void TearDown() override {
        QuestLog_Clear();
        QuestText_Close();
        SysString_Free();
    }
    static PCRecord& Pc() { return gPCData[kRow]; }
    // Replaces the whole item row, so nothing of an earlier definition remains, and returns the
    // row itself for the caller to set further fields such as damage or spell id.
    static ItemDef& Define(int id, int itemClass) {
        gItemData[id] = ItemDef{};
        std::snprintf(gItemData[id].name, sizeof gItemData[id].name, "item %d", id);
        gItemData[id].itemClass = static_cast<int16_t>(itemClass);
        return gItemData[id];
    }
    static void Put(int slot, int itemId) {
        Pc().inventory[slot] = ItemInstance{};
        Pc().inventory[slot].itemId = static_cast<int16_t>(itemId);
        Pc().inventory[slot].count = 1;
    }
    // The codes one draw registers, in field order, from field 0.
    static std::vector<uint32_t> Codes(const std::function<int(int)>& draw) {
        // Emptying the table first makes the collected codes those of this draw alone.
        gMouseFieldCount = 0;
        const int next = draw(0);
        EXPECT_EQ(next, gMouseFieldCount) << "the draw returns the next free field";
        std::vector<uint32_t> codes;
        // The draw is started from 0 but registered fields are numbered from 1, so the loop runs
        // from 1 up to and including the count.
        for (int f = 1; f <= gMouseFieldCount; ++f) codes.push_back(static_cast<uint32_t>(MouseButton_Id(f)));
        return codes;
    }
    static bool Has(const std::vector<uint32_t>& codes, uint32_t code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    // Counts the codes that equal the value once the mask is applied. With mask 0xFFFF00 and value
    // 0x80100, the plus fields 0x80100 to 0x80105 all count, whichever attribute the low byte
    // names.
    static int Count(const std::vector<uint32_t>& codes, uint32_t mask, uint32_t value) {
        return static_cast<int>(
            std::count_if(codes.begin(), codes.end(), [&](uint32_t c) { return (c & mask) == value; }));
    }
    // Writes the open-card list directly. HUD_OpenCard would toggle the card and also prepare its
    // contents, which these draws do not want.
    static void OpenCard(int card) {
        gHudOpenCardCount = 1;
        gHud.openCards[0] = card;
    }
    // The first spell of school 0 in circle `circle`, as a row of gSpellData.
    static int SchoolSpell(int circle, int skip = 0) {
        for (int i = 0; i < gSpellSchoolCount[0]; ++i) {
            const int row = gSpellSchoolList[0][i];
            // The skip is only counted down on a spell of the right circle, because && stops
            // before it otherwise. A skip of 1 therefore gives the second match, and -1 is
            // returned when the matches run out.
            if (gSpellData[row].level == circle && skip-- == 0) return row;
        }
        return -1;
    }
    // A school-0 spell item for the spell of `row`, in the school's first spell slot.
    static void OwnSpell(int row) {
        // The item row and the slot are fixed, so owning a second spell this way replaces the
        // first.
        Define(kSpellItem, 7).spellId = gSpellData[row].id;
        Put(140, kSpellItem);
    }
};

// ---- field codes ---------------------------------------------------------------------------

TEST_F(HudCards, EveryCardRegistersTheCodesTheInputStepDecodes) {
    const int circleOne = SchoolSpell(1);
    // The row is used as an index into gSpellData by the owned-spell case, so a missing spell must
    // stop the test here.
    ASSERT_GE(circleOne, 0);
    struct Case {
        const char* card;
        std::function<void()> setup;
        std::function<int(int)> draw;
        uint32_t code;
        HudFieldKind kind;
    };
    // These wrappers give card draws with different parameters one shape: the first field in, the
    // next free field out.
    auto sheet = [](int f) { return UI_DrawCharacterCard(kRow, f); };
    auto book = [](int f) { return UI_DrawSpellbookCard(Pc(), f); };
    auto skills = [](int f) { return UI_DrawSkillsCard(Pc(), f); };
    auto log = [](int f) { return UI_DrawQuestLogCard(kRow, f); };
    auto map = [](int f) { return UI_DrawMapCard(kRow, f); };
    auto popup = [](int f) { return UI_DrawQuestPopup(0, 1, f); };
    auto traits = [](int f) { return UI_DrawTraitChoice(kRow, f); };
    auto none = [] {};
    // The sheet is drawn here without being opened, so the flag that HUD_OpenCard would set has to
    // be set along with the point.
    auto points = [] { gHud.charHasPoints = 1, Pc().attributePoints = 1; };
    auto owned = [circleOne] { OwnSpell(circleOne); };
    auto reagents = [] { gHud.cardSubTab = 5; };
    auto skill = [] { Pc().skills[1].level = 2; };
    auto trait = [] { PC_SetTrait(&Pc(), 5); };
    auto quests = [] {
        // Quest 1 becomes entry 0 of the rebuilt log, which is why its expected code is 0x80000000
        // with nothing added.
        Pc().questFlags[1] = 1;
        QuestLog_Rebuild(kRow);
    };
    auto choice = [] {
        Pc().questFlags[22] = 1;  // opens traits 0, 6 and 9
        gHud.traitChoiceOpen = 1;
    };
    // Most codes are a base for the kind plus an index. 0x200000 + 140 is the spell row owned by
    // inventory slot 140, and 0x80100 + 5 is the plus button of attribute 5.
    const Case cases[] = {
        {"sheet: first equipment slot", none, sheet, 0x10000 + 120, HudFieldKind::Inventory},
        {"sheet: last equipment slot", none, sheet, 0x10000 + 133, HudFieldKind::Inventory},
        {"sheet: close", none, sheet, 0x408000, HudFieldKind::Button},
        {"sheet: attribute plus", points, sheet, 0x80100 + 5, HudFieldKind::Attribute},
        {"spellbook: special tab", none, book, 0x40000 + 4, HudFieldKind::Mode},
        {"spellbook: reagent tab", none, book, 0x40000 + 5, HudFieldKind::Mode},
        {"spellbook: page back", none, book, 0x400000, HudFieldKind::Button},
        {"spellbook: page forward", none, book, 0x400001, HudFieldKind::Button},
        {"spellbook: close", none, book, 0x408001, HudFieldKind::Button},
        {"spellbook: owned spell row", owned, book, 0x200000 + 140, HudFieldKind::BarSource},
        {"spellbook: last reagent cell", reagents, book, 0x20000 + 47, HudFieldKind::Merchant},
        {"skills: a known skill", skill, skills, 0x800000 + 1, HudFieldKind::Skill},
        {"skills: an owned trait", trait, skills, 0x1000000 + 5, HudFieldKind::Trait},
        {"skills: close", none, skills, 0x408002, HudFieldKind::Button},
        {"quest log: an entry", quests, log, 0x80000000u, HudFieldKind::QuestLine},
        {"quest log: page back", none, log, 0x400800, HudFieldKind::Button},
        {"quest log: page forward", none, log, 0x400801, HudFieldKind::Button},
        {"quest log: close", none, log, 0x408003, HudFieldKind::Button},
        {"map: close", none, map, 0x408004, HudFieldKind::Button},
        {"quest popup: close", none, popup, 0x408900, HudFieldKind::Button},
        {"trait choice: an open trait", choice, traits, 0x1000000 + 6, HudFieldKind::Trait},
        {"trait choice: confirm", choice, traits, 0x408B00, HudFieldKind::Button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        // Renews the fixture for each case, so that flags, skills and traits set in the hero's
        // record by one do not reach the next. The case's own setup has to come after, since SetUp
        // clears the record. The last SetUp is matched by the TearDown that the test framework
        // runs.
        TearDown();
        SetUp();
        c.setup();
        EXPECT_TRUE(Has(Codes(c.draw), c.code)) << std::hex << c.code;
        EXPECT_EQ(HUD_FieldKind(c.code), c.kind);
        gMouseFieldCount = 0;
        // A first field of -1 asks for the picture without any input: the draw has to hand the -1
        // back and leave the field table empty.
        EXPECT_EQ(c.draw(-1), -1) << "drawn only";
        EXPECT_EQ(gMouseFieldCount, 0);
    }
}

TEST_F(HudCards, OpenCardsDrawInListOrderAndTheGameMenuDrawsNothing) {
    OpenCard(HUDCARD_GAMEMENU);
    EXPECT_TRUE(Codes([](int f) { return UI_DrawCards(kRow, f); }).empty());
    OpenCard(HUDCARD_SPELLBOOK);
    EXPECT_TRUE(Has(Codes([](int f) { return UI_DrawCards(kRow, f); }), 0x408001));
    // The map card: its close button, then the plate over the whole card, which takes the
    // clicks on its ground.
    OpenCard(HUDCARD_AUTOMAP);
    EXPECT_EQ(Codes([](int f) { return UI_DrawCards(kRow, f); }), (std::vector<uint32_t>{0x408004, kHudBoxPlate}));
}

TEST_F(HudCards, TraitIconsOfTheSkillsCardTakeNoClickWhileAChoiceIsPending) {
    PC_SetTrait(&Pc(), 5);
    gHud.traitChoiceOpen = 1;
    // The mask keeps only the top byte, so a field for any trait would be counted, not just one
    // for trait 5.
    EXPECT_EQ(Count(Codes([](int f) { return UI_DrawSkillsCard(Pc(), f); }), 0xFF000000u, 0x1000000), 0);
}

// ---- character sheet -------------------------------------------------------------------------

TEST_F(HudCards, TwoAttributePointsSpentOnOneAttributeAreAddedWhenTheCardCloses) {
    Pc().attributePoints = 2;
    HUD_OpenCard(HUDCARD_CHARACTER);
    ASSERT_EQ(gHud.charHasPoints, 1);
    auto sheet = [](int f) { return UI_DrawCharacterSheet(Pc(), 16, 152, f); };
    std::vector<uint32_t> codes = Codes(sheet);
    EXPECT_EQ(Count(codes, 0xFFFF00, 0x80100), 6) << "a plus field on every attribute";
    EXPECT_EQ(Count(codes, 0xFFFF00, 0x80200), 0) << "no minus field before a point is spent";

    // 0x80102 is the plus button of attribute 2. Both points go there and wait in attrPending
    // until the card closes.
    HUD_PressField(kRow, 0x80102);
    HUD_PressField(kRow, 0x80102);
    codes = Codes(sheet);
    EXPECT_EQ(Count(codes, 0xFFFF00, 0x80100), 0) << "no points left";
    EXPECT_EQ(Count(codes, 0xFFFF00, 0x80200), 1);
    // The single minus field belongs to attribute 2, the only one with a pending point to give
    // back.
    EXPECT_TRUE(Has(codes, 0x80202));

    HUD_OpenCard(HUDCARD_CHARACTER);  // toggles it closed
    EXPECT_EQ(gHudOpenCardCount, 0);
    // 20 plus the two pending points, in both numbers of the attribute; its neighbour keeps its
    // 20.
    EXPECT_EQ(Pc().attributes[2][0], 22);
    EXPECT_EQ(Pc().attributes[2][1], 22);
    EXPECT_EQ(Pc().attributes[1][1], 20);
    // The pending count has to return to 0, or closing the card again would add the same points
    // twice.
    EXPECT_EQ(gHud.attrPending[2], 0);
    EXPECT_EQ(gHud.hoverAttribute, -1);
}

// Each row's minus and plus mark stands on a plate 2 to 15 below the row's top, level with the
// row's texts; the field under the mark is that row's, though each 27-high button reaches into
// the next row.
TEST_F(HudCards, TheFieldUnderEachAttributeButtonsMarkIsItsRows) {
    gScreenWidth = 1280;
    gScreenHeight = 1024;
    Pc().attributePoints = 2;
    HUD_OpenCard(HUDCARD_CHARACTER);
    // A minus field needs a pending point and a plus field needs a point left to spend. One
    // pending point per attribute, beside the two unspent ones, gives every row both buttons.
    for (int k = 0; k < 6; ++k) gHud.attrPending[k] = 1;
    // Called only for the fields it registers: they stay in the table afterwards, where
    // MouseField_Find looks them up.
    Codes([](int f) { return UI_DrawCharacterSheet(Pc(), 16, 152, f); });
    auto codeAt = [](int x, int y) {
        const int n = MouseField_Find(x, y);
        return n == 0 ? 0u : static_cast<uint32_t>(MouseButton_Id(n));
    };
    for (int k = 0; k < 6; ++k)
        for (int y : {2, 8, 15}) {
            // The sheet's top, the offset of the first row and 18 a row: for row 5 at y 15 this is
            // 152 + 72 + 90 + 15 = 329.
            const int row = 152 + 72 + 18 * k + y;
            EXPECT_EQ(codeAt(16 + 242 + 8, row), 0x80200u + static_cast<uint32_t>(k)) << "minus of row " << k;
            EXPECT_EQ(codeAt(16 + 302 + 8, row), 0x80100u + static_cast<uint32_t>(k)) << "plus of row " << k;
        }
}

TEST_F(HudCards, HoveredAttributeButtonKeepsItsKindAndAttribute) {
    // The stored value keeps the low part of the code, 0x100 for plus or 0x200 for minus with the
    // attribute in the low byte. The attribute alone could not tell a row's two buttons apart.
    HUD_HoverField(kRow, 0x80103);
    EXPECT_EQ(gHud.hoverAttribute, 0x103) << "plus button of attribute 3";
    HUD_HoverField(kRow, 0x80205);
    EXPECT_EQ(gHud.hoverAttribute, 0x205) << "minus button of attribute 5";
}

TEST_F(HudCards, AMinusClickGivesThePointBack) {
    Pc().attributePoints = 1;
    HUD_OpenCard(HUDCARD_CHARACTER);
    HUD_PressField(kRow, 0x80104);
    HUD_PressField(kRow, 0x80204);
    EXPECT_EQ(Pc().attributePoints, 1);
    EXPECT_EQ(gHud.attrPending[4], 0);
    // Closing the pages would add whatever is still pending. The point has been taken back, so the
    // attribute has to stay at 20.
    HUD_ClosePages();
    EXPECT_EQ(Pc().attributes[4][1], 20);
}

TEST_F(HudCards, HitPercentageIsClampedToFiveAndAHundred) {
    struct Case {
        int hitValue, hitBonus, expected;
    };
    // The expected numbers follow 80 plus the hit value and the bonus, held between 5 and 100: -74
    // gives 6, 10 + 5 gives 95, and 70 would give 150 but stops at 100.
    const Case cases[] = {{-100, 0, 5}, {-75, 0, 5}, {-74, 0, 6}, {10, 5, 95}, {20, 0, 100}, {70, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitValue);
        Pc().derived1 = static_cast<int16_t>(c.hitValue);
        Pc().bonusTotals[1] = static_cast<int16_t>(c.hitBonus);
        PC_SumTraitBonuses(Pc());
        EXPECT_EQ(CharSheet_HitPercent(Pc()), c.expected);
        char line[64];
        CharSheet_LineValue(Pc(), kRow, 0, line, sizeof line);
        // The 3 is the level SetUp gives the hero; the percentage in the line has to agree with
        // the one computed above.
        EXPECT_EQ(std::string(line), "(level 3)  " + std::to_string(c.expected) + "%");
    }
}

TEST_F(HudCards, DamageRangeAddsTheBonusesAndThePercentage) {
    ItemDef& sword = Define(kWeaponItem, 1);
    // Two dice of six sides plus 1, so the bare weapon ranges from 3 to 13.
    sword.damageCount = 2, sword.damageSides = 6, sword.damageBonus = 1;
    ItemDef& fist = Define(kFistItem, 1);
    fist.damageCount = 1, fist.damageSides = 3;
    Pc().naturalWeapons[0].itemId = kFistItem;
    Put(131, kWeaponItem);
    PC_SumTraitBonuses(Pc());
    struct Case {
        int slot, bonus, percent;
        const char* expected;
    };
    // In the 50 percent case 3 becomes 4.5 and 13 becomes 19.5, and dropping the fractions gives
    // 4-19.
    const Case cases[] = {
        {131, 0, 0, "3-13"},   // 2 + 1 .. 12 + 1
        {131, 2, 0, "5-15"},   // the hand bonus on both ends
        {131, 0, 50, "4-19"},  // each end plus half of it, truncated
        {132, 0, 0, "1-3"},    // an empty slot: the first natural weapon
        {-1, 0, 0, "1-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Pc().bonusTotals[3] = static_cast<int16_t>(c.percent);
        char out[32];
        EXPECT_STREQ(PC_FormatDamageRange(Pc(), c.slot, c.bonus, out), c.expected);
    }
    Pc().bonusTotals[3] = 0;
    Pc().weaponSlots[0] = 131;
    // Slot 132 holds no item, so the off hand falls back to the first natural weapon and shows
    // 1-3.
    Pc().weaponSlots[1] = 132;
    char line[64];
    CharSheet_LineValue(Pc(), kRow, 1, line, sizeof line);
    EXPECT_STREQ(line, "3-13/1-3") << "main hand, then the off hand";
}

// ---- quest log -------------------------------------------------------------------------------

TEST_F(HudCards, QuestLogListsQuestsByTheirFlags) {
    struct Case {
        int quest, flag, worldFlag;
        bool listed;
    };
    // Flag 1 is enough for quest 1 but not for 2, 60 or 120, while 16, 68 and 80 are listed at 2
    // and 81 at 3. Quest 68 at flag 2 also drops out once the world flag is set.
    const Case cases[] = {
        {1, 1, 0, true},  {1, 2, 0, false},  {2, 1, 0, false},  {60, 1, 0, false},  {16, 2, 0, true},
        {80, 2, 0, true}, {17, 2, 0, false}, {81, 3, 0, true},  {81, 4, 0, false},  {68, 1, 0, false},
        {68, 2, 0, true}, {68, 2, 1, false}, {119, 1, 0, true}, {120, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quest " << c.quest << " flag " << c.flag);
        // Clears every flag first, so that the count checked below can only come from this case's
        // quest.
        std::memset(Pc().questFlags, 0, sizeof Pc().questFlags);
        Pc().questFlags[c.quest] = static_cast<uint8_t>(c.flag);
        gQuestWorldFlag = static_cast<uint8_t>(c.worldFlag);
        EXPECT_EQ(QuestLog_Listed(Pc(), c.quest), c.listed);
        QuestLog_Rebuild(kRow);
        // A quest numbered above kQuestLogEntries can satisfy the listing rule and still have no
        // place in the rebuilt log, so it is expected to count as 0 there.
        EXPECT_EQ(gQuestLog.count, c.listed && c.quest <= kQuestLogEntries ? 1 : 0);
    }
    // SetUp does not touch this global, so it is put back here for the tests that follow.
    gQuestWorldFlag = 0;
}

TEST_F(HudCards, QuestLogPagesHoldSixteenTitles) {
    struct Case {
        int entries, page;
        std::vector<uint32_t> shown;
    };
    // The last page index is the entry count divided by 16. Both 16 and 17 give 1, which is why
    // sixteen entries still have a second page with nothing on it.
    const Case cases[] = {
        {17, 0, {}},  // filled below: entries 0..15
        {17, 1, {0x80000000u + 16}},
        {17, 5, {0x80000000u + 16}},  // lowered to the last page
        {16, 1, {}},                  // two pages, the second empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, page " << c.page);
        std::memset(Pc().questFlags, 0, sizeof Pc().questFlags);
        // Sets flag 1 on quests in rising order and takes it back where that flag does not list
        // the quest, until the wanted number is listed. Quest 1 passes and quest 2 does not, so
        // the log begins with quest 1.
        for (int q = 1, listed = 0; listed < c.entries; ++q) {
            Pc().questFlags[q] = 1;
            if (QuestLog_Listed(Pc(), q))
                ++listed;
            else
                Pc().questFlags[q] = 0;
        }
        HUD_OpenCard(HUDCARD_QUESTLOG);
        ASSERT_EQ(gQuestLog.count, c.entries);
        EXPECT_EQ(gHud.questLength, 1) << "the last page index: two pages";
        EXPECT_EQ(std::string(gQuestLog.entries[0].title), "Quest 1");
        gHud.questScroll = c.page;
        std::vector<uint32_t> entries;
        // The page and close buttons register fields too, so only the codes of quest lines are
        // kept for the comparison.
        for (uint32_t code : Codes([](int f) { return UI_DrawQuestLogCard(kRow, f); }))
            if (HUD_FieldKind(code) == HudFieldKind::QuestLine) entries.push_back(code);
        std::vector<uint32_t> expected = c.shown;
        if (c.page == 0)
            for (uint32_t e = 0; e < 16; ++e) expected.push_back(0x80000000u + e);
        EXPECT_EQ(entries, expected);
        // The draw writes the lowered page back: a request for page 5 leaves 1 in the HUD state.
        EXPECT_EQ(gHud.questScroll, std::min(c.page, 1));
        HUD_OpenCard(HUDCARD_QUESTLOG);  // closed again: the store is freed
        EXPECT_EQ(gQuestLog.count, 0);
    }
}

TEST_F(HudCards, QuestLogAdvancesTheQuestsItWatchesWhenItDraws) {
    // Quest 4 goes from 1 to 2 with quest 66 at 1, and quest 73 with 0x10 set in byte846. Quest 71
    // has to stay at 1 because quest 67 has not reached 2.
    Pc().questFlags[4] = 1, Pc().questFlags[66] = 1;
    Pc().questFlags[71] = 1, Pc().questFlags[67] = 1;  // below the 2 it waits for
    Pc().questFlags[73] = 1, Pc().byte846 = 0x10;
    // Drawn for its effect on the quest flags; the returned codes are not needed.
    Codes([](int f) { return UI_DrawQuestLogCard(kRow, f); });
    EXPECT_EQ(Pc().questFlags[4], 2);
    EXPECT_EQ(Pc().questFlags[71], 1);
    EXPECT_EQ(Pc().questFlags[73], 2);
}

TEST_F(HudCards, WrappedQuestTextIsCutToItsLimits) {
    std::map<int32_t, std::string> texts = {
        {1, ""},
        {2, std::string(200, 'x')},
        {3, "   lead blanks are skipped"},
    };
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "CUTS.PAK", kit::MessagePackBytes(texts), &error));
    // Opens this pack in place of the one from SetUp, so ids 1 to 3 now name the short texts
    // above.
    QuestText_OpenFile("CUTS.PAK");
    EXPECT_EQ(QuestLog_WrapText(1, 35, 240), 0) << "an empty text";
    // Two hundred characters without a blank offer no place to break, so they stay one line and
    // meet the length limit instead of the width.
    ASSERT_EQ(QuestLog_WrapText(2, 35, 240), 1);
    EXPECT_EQ(std::string(gQuestLines.lines[0]), std::string(127, 'x')) << "a segment is cut to 127 characters";
    ASSERT_EQ(QuestLog_WrapText(3, 35, 240), 1);
    EXPECT_EQ(std::string(gQuestLines.lines[0]), "lead blanks are skipped");
}

TEST_F(HudCards, ParagraphMarksGiveAnEmptyLineBeforeEverySegmentFromTheFirstOn) {
    ASSERT_EQ(QuestLog_WrapText(10012, 35, 240), 5);
    // The first segment has no mark and stands alone. Each later one keeps its @ and brings an
    // empty line before it: 1 + 2 + 2 = 5.
    const std::vector<std::string> expected = {"alpha", "", "@beta", "", "@gamma"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(std::string(gQuestLines.lines[i]), expected[i]) << i;

    std::map<int32_t, std::string> texts = {{1, ""}};
    for (int i = 0; i < 40; ++i) texts[1] += "@p" + std::to_string(i);
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "MANY.PAK", kit::MessagePackBytes(texts), &error));
    QuestText_OpenFile("MANY.PAK");
    EXPECT_EQ(QuestLog_WrapText(1, 35, 240), kQuestLines) << "at most 32 lines";
    EXPECT_EQ(std::string(gQuestLines.lines[31]), "@p15");
}

TEST_F(HudCards, ANewHerosQuestLogOpensOnTheDemoQuestTexts) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "QUESTTEXT.PAK", kit::MessagePackBytes(kit::DemoQuestTexts()), &error));
    // The file written in SetUp has just been overwritten, so it has to be opened again for the
    // demo texts to be read.
    QuestText_OpenFile("QUESTTEXT.PAK");
    PC_InitNewHero(&Pc(), "Ardan", 0, 0, 1);
    HUD_OpenCard(HUDCARD_QUESTLOG);
    ASSERT_EQ(gQuestLog.count, 1) << "the quest every new hero carries";
    EXPECT_EQ(gQuestLog.entries[0].quest, 82);
    EXPECT_STREQ(gQuestLog.entries[0].title, "The Road Ahead");
    gHud.questSelection = 0;
    // With entry 0 selected, drawing the card wraps that quest's text into gQuestLines; opening
    // the card only lists the titles.
    Codes([](int f) { return UI_DrawQuestLogCard(kRow, f); });
    EXPECT_GE(gQuestLines.count, 1);
}

// ---- spellbook -------------------------------------------------------------------------------

TEST_F(HudCards, SpellbookPagePairsShowTwoCirclesAndMoveByTwo) {
    const int circleThree = SchoolSpell(3);
    ASSERT_GE(circleThree, 0);
    OwnSpell(circleThree);
    auto owned = [] {
        // Counts the spell rows on the two visible pages that an item owns. The mask drops the low
        // 16 bits, which carry the inventory slot.
        return Count(Codes([](int f) { return UI_DrawSpellbookCard(Pc(), f); }), 0xFFFF0000u, 0x200000);
    };
    EXPECT_EQ(owned(), 0) << "pair 0 shows circles 1 and 2";
    struct Step {
        uint32_t press;
        int tab, pair;
    };
    // The pair number is one less than the circle on its left page, so it moves in twos from 0
    // (circles 1 and 2) to 8 (circles 9 and 10). The steps run in order, each starting from the
    // tab and pair the last one left.
    const Step steps[] = {
        {0x400001, 0, 2}, {0x400001, 0, 4}, {0x400001, 0, 6},
        {0x400001, 0, 8}, {0x400001, 0, 8},  // not past circles 9 and 10
        {0x400000, 0, 6}, {0x400000, 0, 4}, {0x400000, 0, 2},
        {0x400000, 0, 0}, {0x400000, 0, 0},  // not below 0
        {0x400001, 0, 2}, {0x40004, 4, 0},   // a new tab starts at pair 0
        {0x400001, 4, 0},                    // the special tab's forward returns to 0
    };
    for (const Step& s : steps) {
        HUD_PressField(kRow, s.press);
        EXPECT_EQ(gHud.cardSubTab, s.tab) << std::hex << s.press;
        EXPECT_EQ(gHud.cardScroll, s.pair) << std::hex << s.press;
    }
    // The steps end on the special tab, so the school tab and the pair with circle 3 are chosen
    // again by hand.
    gHud.cardSubTab = 0;
    gHud.cardScroll = 2;
    EXPECT_EQ(owned(), 1) << "pair 2 shows circle 3 on its left page";
    int rows[kSpellbookRows], slots[kSpellbookRows];
    Spellbook_PageRows(Pc(), 0, 3, rows, slots, nullptr);
    const int ordinal = gSpellData[circleThree].position;
    // The arrays are indexed by the spell's position in its circle, not by the order in which
    // spells are found: rows gives the spell and slots the inventory slot that owns it.
    EXPECT_EQ(rows[ordinal], circleThree);
    EXPECT_EQ(slots[ordinal], 140);
}

TEST_F(HudCards, ASecondSpellWithOneOrdinalIsReportedAndLeftOut) {
    const int first = SchoolSpell(1), second = SchoolSpell(1, 1);
    // Checking the second is enough, since a second match can only be found after a first.
    ASSERT_GE(second, 0);
    // Makes two spells of circle 1 claim the same row of the page.
    gSpellData[second].position = gSpellData[first].position;
    int rows[kSpellbookRows], slots[kSpellbookRows];
    char duplicates[kSpellbookRows][32];
    // Returns how many spells were left out and stores their names. The spell that comes first in
    // the school's list keeps the row.
    EXPECT_EQ(Spellbook_PageRows(Pc(), 0, 1, rows, slots, duplicates), 1);
    EXPECT_EQ(rows[gSpellData[first].position], first);
    EXPECT_STREQ(duplicates[0], gSpellData[second].name);
    EXPECT_EQ(std::count(std::begin(rows), std::end(rows), second), 0);
    for (int r = 0; r < kSpellbookRows; ++r) EXPECT_EQ(slots[r], -1) << "nothing owned";
}

TEST_F(HudCards, SpecialTabListsTheSpellsOfHeldScrollsFiveACircle) {
    // The special list with school spells added to it, so that it holds eight circle-0 spells.
    std::vector<int> special;
    // Gathers the circle-0 spells already in the special list, in list order, because the expected
    // rows below are stated in that order.
    for (int i = 0; i < gSpellSchoolCount[4]; ++i)
        if (gSpellData[gSpellSchoolList[4][i]].level == 0) special.push_back(gSpellSchoolList[4][i]);
    for (int i = 0; special.size() < 8; ++i) {
        ASSERT_LT(i, gSpellSchoolCount[0]);
        const int row = gSpellSchoolList[0][i];
        // A borrowed spell needs circle 0 as well as a place in the special list. It is appended
        // to both lists together, so that they stay in the same order.
        gSpellData[row].level = 0;
        gSpellSchoolList[4][gSpellSchoolCount[4]++] = static_cast<int16_t>(row);
        special.push_back(row);
    }
    // Scrolls of seven of them (not the second): five on circle 1, two on circle 2.
    for (int i = 0, slot = 300; i < 8; ++i) {
        if (i == 1) continue;
        Define(900 + i, 23).spellId = gSpellData[special[static_cast<size_t>(i)]].id;
        // The slot only moves on when a scroll is placed, so the seven scrolls fill 300 to 306 and
        // the last spell's scroll lies in 306.
        Put(slot++, 900 + i);
    }
    int rows[kSpellbookRows], slots[kSpellbookRows];
    Spellbook_PageRows(Pc(), 4, 1, rows, slots, nullptr);
    EXPECT_EQ(rows[0], special[0]);
    EXPECT_EQ(rows[1], special[2]) << "a spell without a scroll is not numbered";
    // The held spells are 0, 2, 3, 4, 5, 6 and 7 of the list. The first five fill circle 1, so its
    // last row is number 5, and 6 and 7 open circle 2.
    EXPECT_EQ(rows[4], special[5]);
    Spellbook_PageRows(Pc(), 4, 2, rows, slots, nullptr);
    EXPECT_EQ(rows[0], special[6]);
    EXPECT_EQ(rows[1], special[7]);
    EXPECT_EQ(rows[2], -1);
    EXPECT_EQ(slots[1], 306) << "the scroll's slot owns the row";
}

// ---- requests reaching the popups ------------------------------------------------------------

TEST_F(HudCards, QuestRequestOpensThePopupWithTheQuestsTexts) {
    Pc().questFlags[3] = 1;
    QuestLog_Rebuild(kRow);
    gHud.questSelection = 0;
    // Wraps the text of the selected quest 3, so that the log has a remembered quest for the popup
    // to displace.
    Codes([](int f) { return UI_DrawQuestLogCard(kRow, f); });
    ASSERT_EQ(gQuestLinesOf, 3);

    NetMsg_QUESTLOG(kRow, 7);
    EXPECT_EQ(gHud.questPopup, 7);
    // The request only names the quest; -1 marks its texts as not yet prepared, and the next draw
    // of the popup fills them in.
    EXPECT_EQ(gQuestPopupOf, -1);
    EXPECT_TRUE(Has(Codes([](int f) { return UI_DrawQuestPopup(0, gHud.questPopup, f); }), 0x408900));
    EXPECT_EQ(gQuestPopupOf, 7);
    EXPECT_STREQ(gQuestPopupTitle, "Quest 7");
    ASSERT_EQ(gQuestPopupLines.count, 1);
    EXPECT_STREQ(gQuestPopupLines.lines[0], "Text of quest 7");
    // Preparing the popup's lines also resets the log's own marker, so the log does not go on
    // showing lines as if they still belonged to quest 3.
    EXPECT_EQ(gQuestLinesOf, -1) << "the log wraps its own quest again";

    NetMsg_QUESTLOG(kRow, 200);
    EXPECT_EQ(gHud.questPopup, 7) << "a quest outside the log is refused";
}

TEST_F(HudCards, HeraldryRequestOpensTheTraitChoiceUntilATraitIsTaken) {
    Pc().questFlags[22] = 1;  // opens traits 0, 6 and 9
    NetMsg_HERALDRY(kRow, 1);
    ASSERT_EQ(gHud.traitChoiceOpen, 1);
    const std::vector<uint32_t> codes = Codes([](int f) { return UI_DrawTraitChoice(kRow, f); });
    // The draw itself picks a trait when none is chosen, so confirming straight away would have
    // something to take.
    EXPECT_EQ(gHud.traitSelected, 0) << "the first open trait";
    for (uint32_t t : {0u, 6u, 9u}) EXPECT_TRUE(Has(codes, 0x1000000 + t)) << t;
    // A press on a trait only selects it; the confirm button after it is what gives the hero trait
    // 6 and closes the choice.
    HUD_PressField(kRow, 0x1000000 + 6);
    HUD_PressField(kRow, 0x408B00);
    EXPECT_TRUE(PCRec_TestTrait(&Pc(), 6));
    EXPECT_EQ(gHud.traitChoiceOpen, 0);
    EXPECT_EQ(gHud.traitSelected, -1);

    // With every offered trait taken the choice closes itself and draws nothing.
    PC_SetTrait(&Pc(), 0), PC_SetTrait(&Pc(), 9), PC_SetTrait(&Pc(), 11);
    gHud.traitChoiceOpen = 1;
    // The flag was set by hand, without a request, so it is the draw that finds nothing to offer
    // and clears it.
    EXPECT_TRUE(Codes([](int f) { return UI_DrawTraitChoice(kRow, f); }).empty());
    EXPECT_EQ(gHud.traitChoiceOpen, 0);
}

}  // namespace
