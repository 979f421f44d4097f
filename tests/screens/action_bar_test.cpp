// The action bar and the status frames driven directly: the fields the bar registers over its
// twelve slots and its HUD buttons (and how the input step reads them), bar entries whose
// item left its slot, the slot states with their cooldown percentage, the key labels, the
// tooltip source of the hovered slot, the target's level font and the status bar widths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_levels.h"
#include "characters/pc_regen.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "screens/action_bar.h"
#include "screens/status_frame.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/hud_state.h"

namespace {

constexpr int kHero = 0;
constexpr int kPotion = 101, kSword = 29, kFightSpell = 102;

class ActionBar : public ::testing::Test {
protected:
    void SetUp() override {
        gQuitGame = 1;  // the bar's page art is not loaded here: the missing-page message must not wait
        gScreenWidth = 1280;
        gScreenHeight = 1024;
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        Monster[kHero] = MonsterData{};
        Monster[kHero].inUse = 1;
        for (ActionBarEntry& e : gPCData[kHero].actionBar) e = {0, -1, 0};
        Define(kPotion, ITEMCLASS_POTION);
        Define(kSword, ITEMCLASS_WEAPON);
        gHud = HudState{};
        gHud.hoverBar = gHud.hoverTab = gHud.usedBarSlot = -1;
        gHudOpenCardCount = 0;
        HUD_ResetTipSources();
        gMouseFieldCount = 0;
    }
    static void Define(int item, int itemClass) {
        gItemData[item] = ItemDef{};
        gItemData[item].itemClass = static_cast<int16_t>(itemClass);
    }
    static ItemInstance& Carry(int slot, int item) {
        ItemInstance& inst = gPCData[kHero].inventory[slot];
        inst = ItemInstance{};
        inst.itemId = static_cast<int16_t>(item);
        inst.count = 1;
        return inst;
    }
    static void Put(int barSlot, int slot, int item) { gPCData[kHero].actionBar[barSlot] = {1, slot, item}; }
    static std::vector<int> FieldIds() {
        std::vector<int> ids;
        for (int f = 1; f <= gMouseFieldCount; ++f) ids.push_back(MouseButton_Id(f));
        return ids;
    }
};

}  // namespace

TEST_F(ActionBar, TheBarRegistersItsSlotsThenTheCardAndTabButtonsAtTheirPlaces) {
    EXPECT_EQ(HUD_DrawActionBar(kHero, 0), 25);
    std::vector<int> expected;
    for (int i = 0; i < 12; ++i) expected.push_back(0x100000 + i);
    for (int card = 0; card < 6; ++card) expected.push_back(0x2000000 + card);
    for (int id : {0, 1, 5, 2, 3, 4}) expected.push_back(0x2000100 + id);
    expected.push_back(static_cast<int>(kHudBoxPlate));  // the bar's plate, last
    EXPECT_EQ(FieldIds(), expected);

    // Each field covers its cell on the 1280 x 1024 screen (edges inclusive), and the input
    // step reads its code as a bar slot or a HUD button.
    struct Cell {
        int field, x, y, side;
    };
    const Cell cells[] = {{0, 307, 968, 52}, {11, 307 + 56 * 11, 968, 52}, {12, 5, 978, 36},
                          {17, 5 + 39 * 5, 978, 36}, {18, 1044, 978, 36}, {23, 1044 + 39 * 5, 978, 36}};
    for (const Cell& c : cells) {
        EXPECT_EQ(gMouseFieldX0[c.field], c.x) << c.field;
        EXPECT_EQ(gMouseFieldY0[c.field], c.y) << c.field;
        EXPECT_EQ(gMouseFieldX1[c.field], c.x + c.side) << c.field;
        EXPECT_EQ(gMouseFieldY1[c.field], c.y + c.side) << c.field;
    }
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ(HUD_FieldKind(static_cast<uint32_t>(expected[i])), i < 12 ? HudFieldKind::BarSlot : HudFieldKind::Tab)
            << i;

    // Drawn with -1, the bar only draws.
    gMouseFieldCount = 0;
    EXPECT_EQ(HUD_DrawActionBar(kHero, -1), -1);
    EXPECT_EQ(gMouseFieldCount, 0);
}

// After its slots and buttons the bar lays plates over exactly its art, which take the clicks
// between them: the bar itself (with its side pieces on a wide screen) and, while a spell is
// cast, the casting bar.
TEST_F(ActionBar, TheBarAndTheCastingBarTakeTheClicksOnThemWithPlatesOverTheirArt) {
    struct Plate {
        int x0, y0, x1, y1;
    };
    const struct {
        int width, height;
        bool casting;
        std::vector<Plate> plates;
    } cases[] = {
        {1280, 1024, false, {{0, 954, 1279, 1023}}},
        {1280, 1024, true, {{0, 954, 1279, 1023}, {524, 899, 755, 926}}},
        // 4:3 of the height centred, the side pieces 320 wide at each end.
        {1920, 1080, false, {{-120, 1006, 2039, 1079}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.casting ? ", casting" : ""));
        gScreenWidth = c.width;
        gScreenHeight = c.height;
        Monster[kHero].castHold = c.casting ? 2000 : 0;
        Monster[kHero].castHoldLeft = c.casting ? 500 : 0;
        gMouseFieldCount = 0;
        const int next = HUD_DrawActionBar(kHero, 0);
        ASSERT_EQ(next, 24 + static_cast<int>(c.plates.size()));
        for (size_t i = 0; i < c.plates.size(); ++i) {
            const int f = 24 + static_cast<int>(i);
            EXPECT_EQ(static_cast<uint32_t>(MouseButton_Id(f + 1)), kHudBoxPlate);
            EXPECT_EQ(gMouseFieldX0[f], c.plates[i].x0) << i;
            EXPECT_EQ(gMouseFieldY0[f], c.plates[i].y0) << i;
            EXPECT_EQ(gMouseFieldX1[f], c.plates[i].x1) << i;
            EXPECT_EQ(gMouseFieldY1[f], c.plates[i].y1) << i;
        }
    }
}

TEST_F(ActionBar, AnEntryWhoseItemLeftItsSlotIsClearedWhenTheBarIsDrawn) {
    Carry(10, kPotion);
    Carry(11, kSword);
    Put(0, 10, kPotion);  // still there
    Put(1, 11, kPotion);  // the slot now holds a sword
    Put(2, 12, kPotion);  // the slot is empty
    Put(3, 405, kPotion);  // no such inventory slot
    Put(4, -1, kPotion);
    HUD_DrawActionBar(kHero, 0);
    const ActionBarEntry* bar = gPCData[kHero].actionBar;
    EXPECT_EQ(bar[0].kind, 1);
    EXPECT_EQ(bar[0].slot, 10);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(bar[i].kind, 0) << i;
        EXPECT_EQ(bar[i].slot, -1) << i;
    }
}

TEST_F(ActionBar, EveryShownEntryHasItsUsableFlagRefreshed) {
    // A fight-only spell outside a fight is usable: a stale unusable mark goes.
    Define(kFightSpell, ITEMCLASS_SPELL4);
    gItemData[kFightSpell].spellId = 145;
    gPCCombatTimer[kHero] = 0;
    ItemInstance& spell = Carry(20, kFightSpell);
    spell.flags |= INST_UNUSABLE;
    ItemInstance& hidden = Carry(21, kPotion);
    hidden.flags |= INST_UNUSABLE;  // not on the bar: left alone
    Put(5, 20, kFightSpell);
    HUD_DrawActionBar(kHero, 0);
    EXPECT_EQ(spell.flags & INST_UNUSABLE, 0);
    EXPECT_NE(hidden.flags & INST_UNUSABLE, 0);
}

TEST_F(ActionBar, TheHoveredSlotIsTheTooltipSourceAnchoredBesideIt) {
    Carry(10, kPotion);
    Put(4, 10, kPotion);
    gHud.hoverBar = 4;
    HUD_DrawActionBar(kHero, 0);
    EXPECT_EQ(gTipBarSlot, 4);
    EXPECT_EQ(gTipAnchor[TIPANCHOR_INVENTORY].x, 307 + 56 * 4 + 56);
    EXPECT_EQ(gTipAnchor[TIPANCHOR_INVENTORY].y, -968);
}

TEST_F(ActionBar, KeyLabelsReadOneToNineThenZeroMinusEquals) {
    const char* labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "="};
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(HUD_SlotKeyLabel(i), labels[i]) << i;
    EXPECT_STREQ(HUD_SlotKeyLabel(12), "");
    EXPECT_STREQ(HUD_SlotKeyLabel(-1), "");
}

TEST_F(ActionBar, TimerPercentagesKeepTheRemainingTimeWithinTheTotal) {
    struct Case {
        int32_t total, remaining;
        int percent;
    };
    const Case cases[] = {{1000, 400, 40}, {1000, 1500, 100}, {1000, 0, -1}, {0, 400, -1}, {-5, 400, -1},
                          {1000, -3, -1}, {3, 1, 33}};
    for (const Case& c : cases) EXPECT_EQ(HUD_TimerPercent(c.total, c.remaining), c.percent) << c.total << "/" << c.remaining;
}

TEST_F(ActionBar, SlotStatesOverATableOfTimersSelectionAndHover) {
    struct Case {
        const char* what;
        int recoveryLeft;     // of 1000 ms, the action recovery
        int cooldownLeft;     // of 1000 ms, the item's own (0: none)
        bool unusable;
        int used, timer, hover;  // selected bar slot with its timer, hovered bar slot
        int flags, percent;
    };
    const Case cases[] = {
        {"recovery 40 %, item 70 %: the item's wins", 400, 700, false, -1, 0, -1, 8, 70},
        {"recovery 70 %, item 40 %: the recovery stays", 700, 400, false, -1, 0, -1, 8, 70},
        {"nothing cooling", 0, 0, false, -1, 0, -1, 0, -1},
        {"an unusable item: the full dial at once", 400, 700, true, 3, 100, 3, 1, 40},
        {"selected within its 100 ms", 0, 0, false, 3, 60, -1, 2, -1},
        {"selected, its time over, hovered", 0, 0, false, 3, 0, 3, 4, -1},
        {"selected and hovered: selected", 0, 500, false, 3, 60, 3, 8 | 2, 50},
        {"another slot selected, this one hovered", 0, 0, false, 2, 60, 3, 4, -1},
    };
    for (const Case& c : cases) {
        ItemInstance& inst = Carry(30, kPotion);
        inst.cooldownTotal = c.cooldownLeft ? 1000 : 0;
        inst.cooldownLeft = c.cooldownLeft;
        if (c.unusable) inst.flags |= INST_UNUSABLE;
        Monster[kHero].spellRecovery = 1000;
        Monster[kHero].spellRecoveryLeft = c.recoveryLeft;
        gHud.usedBarSlot = c.used;
        gHud.usedBarTimer = c.timer;
        gHud.hoverBar = c.hover;
        int percent = HUD_TimerPercent(Monster[kHero].spellRecovery, Monster[kHero].spellRecoveryLeft);
        EXPECT_EQ(HUD_SlotState(kHero, 3, 30, kPotion, &percent), c.flags) << c.what;
        EXPECT_EQ(percent, c.percent) << c.what;
    }
}

TEST(StatusFrame, TheTargetsLevelFontComparesItWithTheControlledCharactersLevel) {
    struct Case {
        int control, target;
        bool friendly;
        int font;
    };
    const Case cases[] = {
        {10, 15, false, 43},  // five above
        {10, 13, false, 43},  // three above
        {10, 12, false, 50},  // two above
        {10, 10, false, 50},
        {10, 9, false, 50},   // one below
        {10, 8, false, 25},   // two below
        {10, 7, false, 25},   // three below
        {10, 15, true, 20},   // a friendly NPC, whatever its level
        {1, 0, false, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusFrame_LevelFont(c.control, c.target, c.friendly), c.font) << c.control << " vs " << c.target;
}

TEST(StatusFrame, BarWidthsFollowTheCurrentShareCappedAtTheMaximum) {
    struct Case {
        int full, current, maximum, width;
    };
    const Case cases[] = {{200, 50, 100, 100}, {200, 100, 100, 200}, {200, 150, 100, 200}, {200, 0, 100, 0},
                          {200, -5, 100, 0},   {200, 5, 0, 0},       {200, 1, 3, 66},     {200, 32767, 32767, 200}};
    for (const Case& c : cases)
        EXPECT_EQ(StatusFrame_BarWidth(c.full, c.current, c.maximum), c.width)
            << c.current << " of " << c.maximum;
}

TEST(StatusFrame, TheExperienceBarShowsTheWayFromThisLevelToTheNext) {
    const long long from = PC_XPForLevel(5), to = PC_XPForLevel(6);
    ASSERT_LT(from, to);
    EXPECT_EQ(StatusFrame_ExperienceWidth(200, from, 5), 0);
    EXPECT_EQ(StatusFrame_ExperienceWidth(200, from + (to - from) / 2, 5), 200 * ((to - from) / 2) / (to - from));
    EXPECT_EQ(StatusFrame_ExperienceWidth(200, to - 1, 5), static_cast<int>(200 * (to - 1 - from) / (to - from)));
    EXPECT_EQ(StatusFrame_ExperienceWidth(200, to + 500, 5), 200) << "never past the bar";
    EXPECT_EQ(StatusFrame_ExperienceWidth(200, 0, 5), 0) << "never before it";
}

// Each status frame lays a plate over exactly its art, placed from the left edge as the frame
// is: a click on it reaches nothing behind it. Drawn with -1 it only draws.
TEST_F(ActionBar, EachStatusFrameTakesTheClicksOnItWithAPlateOverItsArt) {
    constexpr int kTarget = 30;
    Monster[kTarget] = MonsterData{};
    Monster[kTarget].inUse = 1;
    gControlPC = kHero;
    const struct {
        int width, height;
        int hero[4], target[4];  // x0, y0, x1, y1 of each plate
    } cases[] = {
        {1280, 1024, {12, 16, 341, 151}, {358, 16, 687, 151}},
        {1920, 1080, {14, 17, 384, 159}, {403, 17, 773, 159}},  // 4:3 of the height at the left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        gScreenWidth = c.width;
        gScreenHeight = c.height;
        gMouseFieldCount = 0;
        int next = UI_DrawStatusFrame(kHero, 0);
        next = UI_DrawStatusFrame(kTarget, next);
        ASSERT_EQ(next, 2);
        for (int f = 0; f < 2; ++f) {
            const int* box = f == 0 ? c.hero : c.target;
            EXPECT_EQ(static_cast<uint32_t>(MouseButton_Id(f + 1)), kHudBoxPlate);
            EXPECT_EQ(gMouseFieldX0[f], box[0]) << f;
            EXPECT_EQ(gMouseFieldY0[f], box[1]) << f;
            EXPECT_EQ(gMouseFieldX1[f], box[2]) << f;
            EXPECT_EQ(gMouseFieldY1[f], box[3]) << f;
        }
    }
    gMouseFieldCount = 0;
    EXPECT_EQ(UI_DrawStatusFrame(kHero, -1), -1);
    EXPECT_EQ(gMouseFieldCount, 0);
    Monster[kTarget] = MonsterData{};
}
