// Tooltips: the safe formatting of file texts, the box's placement, the builders' lines,
// the trading price of the level frame's item tooltip, and the box drawn offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "characters/pc_skills.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "screens/hud_pages.h"
#include "screens/item_names.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_store.h"
#include "shell/entry.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "shell/level_services.h"
#include "tests/render/card_fixture.h"
#include "tests/screens/item_text_fixture.h"
#include "tools/kit/gui_pages.h"

namespace {

using itemtest::ItemText;
using itemtest::kTestItem;
using Tooltips = ItemText;
using Lines = std::vector<std::string>;

// Returning a std::string lets expectations join and compare by content. W(id)[0] is also well
// defined on an empty string, where it gives the zero byte that ends the help loop further down.
std::string W(int id) { return SysString(id); }

// Conversions take their arguments from left to right and check the kind before writing. A file
// text with too many conversions, or the wrong ones, therefore loses output instead of reading an
// argument nobody passed.
TEST(TextFormat, FileTextsFillOnlyTheConversionsTheirArgumentsFit) {
    struct Case {
        const char* text;
        std::string out;
    };
    const std::string code1(1, '\x01');
    // In "[%-6s|%5.02f]" the name is padded on the right to 6 characters, and 2.5 becomes "2.50"
    // padded on the left to 5.
    const Case cases[] = {
        {"Value: %d gold", "Value: 40 gold"},
        {"%cRepair: %d", code1 + "Repair: 40"},
        {"%s%s%s%s%n%p", "name%n%p"},  // conversions without an argument write nothing, others stay text
        {"%d%%", "40%"},
        {"[%-6s|%5.02f]", "[name  | 2.50]"},
        {"100%! %q", "100%! %q"},  // not a conversion: copied as it stands
        {"%", "%"},
    };
    for (const Case& c : cases) {
        char out[64];
        // Arguments in a fixed order: a number, a character code, a text, a real.
        if (std::string(c.text).find("Repair") != std::string::npos) {
            Text_Format(out, sizeof out, c.text, {TextArg::Char(1), 40});
        } else if (std::string(c.text).find("%-6s") != std::string::npos) {
            Text_Format(out, sizeof out, c.text, {"name", 2.5});
        } else if (std::string(c.text).rfind("%s", 0) == 0) {
            // The search from position 0 can match only at the start, so its condition is a prefix
            // test. The single text feeds the first %s and leaves nothing for the other three.
            Text_Format(out, sizeof out, c.text, {"name"});
        } else {
            // The texts without a usable conversion, "100%! %q" and "%", get the 40 as well and
            // must leave it unprinted.
            Text_Format(out, sizeof out, c.text, {40});
        }
        EXPECT_EQ(std::string(out), c.out) << c.text;
    }
    char wide[200];
    // The buffer is larger than 64 on purpose, so the count returned shows the limit on the width
    // and not the end of the buffer.
    EXPECT_EQ(Text_Format(wide, sizeof wide, "%99999999d", {40}), 64) << "widths are cut to 64";
    char small[6];
    // Six bytes hold five characters and the terminator. The result is the number of characters
    // written, 5, where snprintf would return the full length, 18.
    EXPECT_EQ(Text_Format(small, sizeof small, "%s and more", {"long name"}), 5);
    EXPECT_STREQ(small, "long ");
    char out[32];
    // A conversion whose argument has the wrong kind still uses it up: if %s left the 5 in place,
    // %d would print it and the result would be " 5".
    Text_Format(out, sizeof out, "%s %d", {5, "text"});
    EXPECT_STREQ(out, " ") << "kinds that do not fit write nothing";
    // The width 5 survives in the first conversion while its # and 0 are dropped, so "ab" is
    // padded with blanks and not zeros.
    Text_Format(out, sizeof out, "%#05s|%+.3c|%#d", {"ab", TextArg::Char('x'), 7});
    EXPECT_STREQ(out, "   ab|x|7") << "flags and precisions printf leaves undefined for a conversion are dropped";
    // The buffer still holds the previous result, so the empty string shows that a null format
    // writes a terminator too.
    Text_Format(out, sizeof out, nullptr, {1});
    EXPECT_STREQ(out, "");
}

// The box is the widest line plus 42 by the text height (at least 16) plus 36. A negative anchor
// gives the right or bottom edge instead of the left or top one. The result is then kept 8 pixels
// inside a 1280 x 1024 screen, so the edges stay between 8 and 1272 across and 8 and 1016 down.
TEST(TooltipPlace, NegativeAnchorsPlaceTheFarEdgesAndTheBoxStaysInside) {
    struct Case {
        int x, y, widest, textHeight;
        int bx, by, bw, bh;
    };
    // With x = -50 the right edge would be at 50 and the left at 50 - 142 = -92, which is raised
    // to 8. The 1300-pixel line shows why the left limit must come last: the right limit alone
    // gives 1272 - 1342 = -70.
    const Case cases[] = {
        {-1260, -944, 100, 40, 1260 - 142, 944 - 76, 142, 76},  // ends at x 1260 and y 944
        {5, 5, 100, 40, 8, 8, 142, 76},
        {1270, 1020, 100, 40, 1272 - 142, 1016 - 76, 142, 76},
        {-50, -30, 100, 0, 8, 8, 142, 52},  // text height at least 16
        {300, 400, 1300, 40, 8, 400, 1342, 76},  // wider than the screen: the left margin wins
    };
    for (const Case& c : cases) {
        int x = 0, y = 0, w = 0, h = 0;
        Tooltip_Place(c.x, c.y, c.widest, c.textHeight, &x, &y, &w, &h);
        EXPECT_EQ(x, c.bx) << c.x << ", " << c.y;
        EXPECT_EQ(y, c.by) << c.x << ", " << c.y;
        EXPECT_EQ(w, c.bw);
        EXPECT_EQ(h, c.bh);
    }
}

TEST(TooltipFonts, ColourCodesChooseTheFontOfTitleAndBody) {
    // Both tables are indexed by colour code. Codes 3 to 7 change the title's font and leave the
    // body at 34, while code 2 changes the body's and leaves the title at 38.
    const int title[8] = {38, 44, 38, 45, 46, 47, 48, 47};
    const int body[8] = {34, 36, 49, 34, 34, 34, 34, 34};
    for (int code = 0; code < 8; ++code) {
        EXPECT_EQ(Tooltip_LineFont(code, true), title[code]) << code;
        EXPECT_EQ(Tooltip_LineFont(code, false), body[code]) << code;
    }
    const int tierCodes[7] = {0, 6, 0, 1, 3, 4, 0};
    for (int tier = 0; tier < 7; ++tier) EXPECT_EQ(Tooltip_TierCode(tier), tierCodes[tier]) << tier;
}

TEST_F(Tooltips, TheItemTooltipEndsWithItsPriceLineByKind) {
    ItemDef& d = Define(kTestItem, "JEWEL", ITEMCLASS_CHARGED);
    d.value = 30;
    ItemInstance inst = Instance(kTestItem, 0, 4);
    struct Case {
        int price, kind;
        std::string last;
    };
    // A price of -1 falls back to the item's own worth, 30 x 4 = 120. A given price is shown as it
    // is, without the magic level, and the kind picks the string it is written with.
    const std::vector<Case> cases = {
        {-1, -1, Text(5048, {120})},  // the value times the magic level
        {55, 1, Text(5256, {TextArg::Char(1), 55})},
        {55, 3, Text(5257, {TextArg::Char(1), 55})},
        {55, 0, Text(5048, {55})},
        {0, 1, W(5024)},  // no price: the description's last line
    };
    for (const Case& c : cases) {
        Tooltip_ItemInstance(&inst, 0, 5, kTooltipX, kTooltipY, 1, c.price, c.kind);
        // Without a line the index below would be -1, so the test must stop here.
        ASSERT_GT(gTipLineCount, 0);
        EXPECT_EQ(std::string(gTipLines[gTipLineCount - 1]), c.last) << c.price << " kind " << c.kind;
    }
}

TEST_F(Tooltips, TraitsSkillsAndCreationHelpWriteTheirLines) {
    Tooltip_TextEntry(11, kTooltipX, kTooltipY);
    EXPECT_EQ(TipLines(), (Lines{Coded(5, W(2411)), W(7833), W(7834)})) << "an empty third line is left out";
    // The builders add to the lines already there, so the count of 0 below means something only
    // after a clear.
    Tip_Clear();
    Tooltip_TextEntry(40, kTooltipX, kTooltipY);
    EXPECT_EQ(gTipLineCount, 0) << "traits 0..39 only";

    PCRecord& pc = gPCData[0];
    pc.skills[10].level = 3;
    pc.skills[10].practice = 40;
    const int cost = PC_SkillCost(pc, 10);
    // This repeats the tooltip's sum: practice as a percentage of the cost, held to 0..100. A cost
    // of 160 would give 40 * 100 / 160 = 25; a cost of 0 counts as 100 and avoids the division.
    const int percent = cost > 0 ? std::min(100, std::max(0, 40 * 100 / cost)) : 100;
    Tooltip_Skill(0, 10, kTooltipX, kTooltipY);
    EXPECT_EQ(TipLines(), (Lines{Text(5262, {TextArg::Char(5), SysString(1810)}), Text(5036, {3}),
                              Text(5261, {TextArg::Char(1), 40, TextArg::Char('/'), cost, percent, TextArg::Char('%')})}));
    Tip_Clear();
    Tooltip_Skill(0, 57, kTooltipX, kTooltipY);
    EXPECT_EQ(gTipLineCount, 0) << "skills 0..56 only";

    struct Help {
        void (*tip)(int, int, int);
        int choice, first;
    };
    // The third number is the string id of the first help line. Class 3 starts 14 ids above class
    // 1, so a builder that ignored the choice would fail.
    const Help helps[] = {{CharCreate_TipAttribute, 2, 8212}, {CharCreate_TipClass, 1, 8300},
                          {CharCreate_TipClass, 3, 8314}, {CharCreate_TipRace, 15, 7575}};
    for (const Help& h : helps) {
        Tip_Clear();
        h.tip(h.choice, kTooltipX, kTooltipY);
        Lines expected;
        for (int id = h.first; W(id)[0]; ++id) expected.push_back(W(id));
        // If the strings were not loaded, both lists would be empty and the comparison below would
        // pass without testing a thing.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(TipLines(), expected) << h.first << ": lines up to the first empty string";
    }
    // Race 15 has help above and race 16 has none, which pins the upper end of that range; -1
    // checks the lower one.
    const Help outside[] = {{CharCreate_TipAttribute, 6, 0}, {CharCreate_TipClass, 5, 0},
                            {CharCreate_TipRace, 16, 0}, {CharCreate_TipRace, -1, 0}};
    for (const Help& h : outside) {
        Tip_Clear();
        h.tip(h.choice, kTooltipX, kTooltipY);
        EXPECT_EQ(gTipLineCount, 0) << h.choice;
    }
}

TEST_F(Tooltips, CastTimesAndDurationsReadAsSecondsOrMinutes) {
    struct Case {
        int cast, duration;
        Lines lines;
    };
    // The sign of b carries its type: a negative value is passed as a whole int for %d, any other
    // as a double for %f. The two must not be mixed, since snprintf cannot convert a variadic
    // argument.
    auto f = [](const char* format, int a, double b, int c) {
        char line[kTipLineBytes];
        if (b < 0) std::snprintf(line, sizeof line, format, W(a).c_str(), static_cast<int>(-b), W(c).c_str());
        else std::snprintf(line, sizeof line, format, W(a).c_str(), b, W(c).c_str());
        return std::string(line);
    };
    // A cast of 500 ms still gets the fixed text 5240, and 501 ms is written as 0.50. Whole
    // numbers drop their decimals, a duration of 0 adds no line, and 90000 ms has moved on to the
    // minute unit as 1.50.
    const std::vector<Case> cases = {
        {500, 0, {SysString(5240)}},
        {1500, 0, {f("%s %2.2f %s", 5241, 1.5, 5242)}},
        {2000, 0, {f("%s %d %s", 5241, -2, 5242)}},
        {501, 2500, {f("%s %2.2f %s", 5241, 0.501, 5242), f("%s %2.2f %s", 5244, 2.5, 5242)}},
        {0, 30000, {W(5240), f("%s %2d %s", 5244, -30, 5242)}},
        {0, 90000, {W(5240), f("%s %2.2f %s", 5244, 1.5, 5243)}},
        {0, 120000, {W(5240), f("%s %2d %s", 5244, -2, 5243)}},
    };
    for (const Case& c : cases) {
        Tip_Clear();
        Tooltip_SpellTimeLines(c.cast, c.duration);
        EXPECT_EQ(TipLines(), c.lines) << c.cast << " / " << c.duration;
    }
}

TEST_F(Tooltips, TheActionBarTooltipNamesItsItemOrReportsAnEmptySlot) {
    gQuitGame = 1;  // the status message's wait for Enter ends at once
    PCRecord& pc = gPCData[0];
    // The entry refers to inventory slot 7, so the item placed there below is what the tooltip
    // names.
    pc.actionBar[2] = ActionBarEntry{1, 7, kTestItem};
    ItemDef& d = Define(kTestItem, "WAND", ITEMCLASS_CHARGED);
    Item_MakeInstance(&pc.inventory[7], kTestItem, ITEMAMOUNT_ONE);
    ACTIONDETAIL(0, 2, kTooltipX, kTooltipY, 0);
    EXPECT_EQ(TipLines(), (Lines{"WAND"}));
    d.itemClass = ITEMCLASS_SPELL0;  // a spell item whose spell does not exist: the name alone
    d.useKind = 4;
    d.spellId = 0;
    Tip_Clear();
    ACTIONDETAIL(0, 2, kTooltipX, kTooltipY, 0);
    EXPECT_EQ(TipLines(), (Lines{"WAND"}));
    d.itemClass = ITEMCLASS_WEAPON;  // an unidentified weapon keeps its generic name on the bar
    d.magicTier = 6;
    pc.inventory[7].flags = 0;
    Tip_Clear();
    ACTIONDETAIL(0, 2, kTooltipX, kTooltipY, 1);
    EXPECT_EQ(TipLines(), (Lines{"? " + W(4800)}));
    // The bar entry still points to slot 7, which is now empty: the tooltip must add no line and
    // log the fault.
    pc.inventory[7] = ItemInstance{};
    Tip_Clear();
    ACTIONDETAIL(0, 2, kTooltipX, kTooltipY, 0);
    EXPECT_EQ(gTipLineCount, 0);
    EXPECT_TRUE(cardtest::LogHas("ACTIONDETAIL:: IREC==0"));
    gQuitGame = 0;
}

// A spell's duration line gives what its effect gives when this character casts it: a
// condition's time, a summons' lifetime grown with the caster's skill, nothing for a blast.
TEST_F(Tooltips, TheActionBarTooltipOfASpellShowsTheDurationItsCastGives) {
    PCRecord& pc = gPCData[0];
    pc.actionBar[2] = ActionBarEntry{1, 7, kTestItem};
    ItemDef& d = Define(kTestItem, "SPELL", ITEMCLASS_SPELL0);
    d.useKind = 4;
    d.castTime = 2000;
    Item_MakeInstance(&pc.inventory[7], kTestItem, ITEMAMOUNT_ONE);
    // The summons lasts 180 + 2 x 60 = 300 s, which the last line shows as 5 minutes.
    pc.skills[20].level = 3;  // two above the summons' spell level
    auto line = [](int a, int value, int c) {
        char text[kTipLineBytes];
        std::snprintf(text, sizeof text, "%s %2d %s", W(a).c_str(), value, W(c).c_str());
        return std::string(text);
    };
    char castLine[kTipLineBytes];
    std::snprintf(castLine, sizeof castLine, "%s %d %s", W(5241).c_str(), 2, W(5242).c_str());
    const struct {
        int spell;
        std::string last;
    } cases[] = {
        {27, line(5244, 1, 5243)},    // condition 9 for 60 s
        {105, line(5244, 15, 5242)},  // condition 7 for 15 s
        {6, line(5244, 5, 5243)},     // companions for 180 s, and 60 s for each skill level above the spell's
        {2, castLine},                // a blast: no duration
    };
    for (const auto& c : cases) {
        d.spellId = static_cast<int16_t>(c.spell);
        Tip_Clear();
        ACTIONDETAIL(0, 2, kTooltipX, kTooltipY, 0);
        const Lines lines = TipLines();
        // Besides the name there must be at least the cast line; the check also keeps back() off
        // an empty list.
        ASSERT_GE(lines.size(), 2u) << c.spell;
        EXPECT_EQ(lines.back(), c.last) << c.spell;
    }
}

// The level frame's item tooltip while trading: the merchant's repair, identify or offer
// price, adjusted for the character in the direction the money goes.
TEST_F(Tooltips, TheTradingPriceComesFromTheMerchantAndIsAdjustedByWhoPays) {
    constexpr int kMerchant = 30, kSlot = 4;
    // The monster table keeps a pointer to this record, so it is static and outlives the test
    // body. The assignment below resets it if the test runs again in the same process.
    static NPCDialogRec rec{};
    rec = NPCDialogRec{};
    rec.buyPercent = 150;
    rec.sellPercent = 50;
    Monster[kMerchant] = MonsterData{};
    Monster[kMerchant].inUse = 1;
    Monster[kMerchant].npc = &rec;
    gPCActionMode[0] = ACTMODE_TRADING;
    gPCActionSubject[0] = kMerchant;
    PCRecord& pc = gPCData[0];
    pc.skills[34].level = 5;  // trading: rate 0.05 + 0.1 + 0.005 x attribute 5
    pc.attributes[5][0] = 20;
    ItemDef& d = Define(kTestItem, "AXE", ITEMCLASS_WEAPON);
    d.value = 1000;
    d.conditionMax = 100;
    d.identifyGrade = 4;
    d.magicTier = 6;
    Item_MakeInstance(&pc.inventory[kSlot], kTestItem, ITEMAMOUNT_ONE);
    pc.inventory[kSlot].condition = 40;
    pc.inventory[kSlot].flags = 0;  // not yet known
    HUD_ResetStayWords();
    gTipInvSlot = kSlot;  // the inventory page names the hovered slot as it draws it
    gTipAnchor[TIPANCHOR_INVENTORY] = {kTooltipX, kTooltipY};
    struct Case {
        int shopMode;
        int price;
        std::string line;
    };
    // These are the merchant's prices before the character's adjustment. They must be above zero,
    // because a price of 0 leaves the price line out of the tooltip.
    const int repair = NPC_RepairPrice(&rec, 0, kSlot), identify = NPC_IdentifyPrice(&rec, 0, kSlot);
    const int offer = NPC_SellPrice(&rec, 0, kSlot, 1);
    ASSERT_GT(repair, 0);
    ASSERT_GT(identify, 0);
    ASSERT_GT(offer, 0);
    // With these values the rate is 0.05 + 0.1 + 0.1 = 0.25.
    const double rate = 0.05 + 0.005 * 20 + 0.02 * 5;
    // What the character pays goes down by the rate and what he receives goes up: 100 would become
    // 75 for a repair and 125 for an offer. The adjustment is cut to a whole number before it is
    // applied, so a repair of 50 costs 50 - 12 = 38.
    const std::vector<Case> cases = {
        {SHOPMODE_REPAIR, repair - static_cast<int>(repair * rate), "%cRepair"},
        {SHOPMODE_IDENTIFY, identify - static_cast<int>(identify * rate), "%cIdentify"},
        {0, offer + static_cast<int>(offer * rate), "Value"},
    };
    for (const Case& c : cases) {
        gHud.shopMode = c.shopMode;
        Tip_Clear();
        HUD_ShowTooltip(0);
        ASSERT_GT(gTipLineCount, 0);
        const std::string last = gTipLines[gTipLineCount - 1];
        const int kind = c.shopMode == SHOPMODE_REPAIR ? 5256 : c.shopMode == SHOPMODE_IDENTIFY ? 5257 : 5048;
        const std::string expected =
            kind == 5048 ? Text(kind, {c.price}) : Text(kind, {TextArg::Char(1), c.price});
        EXPECT_EQ(last, expected) << "shop mode " << c.shopMode;
        EXPECT_EQ(std::string(gTipLines[0]).rfind("? ", 0), 0u) << "the unknown axe keeps its generic name";
    }
    // The merchant and the subject stay set, so the return to the plain value of 1000 depends on
    // the action mode alone.
    gPCActionMode[0] = ACTMODE_STANCE;
    Tip_Clear();
    HUD_ShowTooltip(0);
    EXPECT_EQ(std::string(gTipLines[gTipLineCount - 1]), Text(5048, {1000})) << "not trading: the value";
    // The table is global; clearing the entry keeps later tests from finding a merchant in use.
    Monster[kMerchant] = MonsterData{};
}

}  // namespace
