// Replayed new games through the head-up display's pages. A caster targets the gate warden
// and casts from the action bar: its mana bar shortens. It opens its inventory, rests the
// pointer on its mana potion for the tooltip, drags the potion onto the bar and drinks it
// from there (the bar slot empties and the mana bar grows again), and opens the character
// sheet, the spellbook and the map with the party's marker. A second hero asks the
// storekeeper for her wares and buys from her store at the price its trading skill makes.
// Every page is snapped and read where its art must lie; the snaps are kept under the test
// output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "render/gui_page_tables.h"
#include "screens/hud_pages.h"
#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/inventory_tabs.h"
#include "tests/support/stored_hero.h"
#include "tools/kit/monster_files.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;
using vxtest::Snap;

namespace {

// ---- The replays' words.

constexpr int kKeyTab = 15, kKeyTwo = 3, kKeySix = 7, kKeyI = 23, kKeyC = 46, kKeyB = 48, kKeyM = 50, kKeyEscape = 1;

std::string At(int pass, const std::string& what) { return std::to_string(pass) + " " + what + "\n"; }
std::string Key(int pass, int key) {
    return At(pass, "key " + std::to_string(key) + " down") + At(pass + 2, "key " + std::to_string(key) + " up");
}
std::string MoveTo(int pass, int x, int y) { return At(pass, "moveto " + std::to_string(x) + " " + std::to_string(y)); }
std::string Click(int pass) { return At(pass, "button 0 down") + At(pass + 2, "button 0 up"); }
std::string SnapAt(int pass, const std::string& name) { return At(pass, "snap " + name); }

// ---- Where the HUD draws, on the 1280 x 1024 screen.

struct Box {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};
Box AreaAt(int area, int x, int y) { return {x, y, x + gGUIAreas[area].width, y + gGUIAreas[area].height}; }
Box Square(int x, int y, int side) { return {x, y, x + side, y + side}; }

constexpr int kIcon = 52;
// The action bar along the bottom: slot i's icon 14 below the bar's top at x 307 + 56 i.
constexpr int kBarTop = 1024 - 70;
Box BarSlot(int slot) { return Square(307 + 56 * slot, kBarTop + 14, kIcon); }

// The status frame of the controlled character at (12, 16) with its mana bar.
constexpr int kFrameX = 12, kFrameY = 16;
constexpr int kAreaStatusFrame = 71, kAreaManaBar = 73;
Box ManaBar() {
    const GUIArea& a = gGUIAreas[kAreaManaBar];
    return {kFrameX + a.xOffset, kFrameY + a.yOffset, kFrameX + a.xOffset + a.width, kFrameY + a.yOffset + a.height};
}

// The target's status frame beside it: area 74 for a monster, 75 for an NPC, as large as the
// hero's, with its bars where the hero's are and its level under the portrait.
constexpr int kTargetX = 330 + 28, kAreaTargetMonster = 74, kAreaTargetNpc = 75, kAreaHealthBar = 72;
constexpr int kLevelY = 125;

// Cards stand at (16, 152).
constexpr int kCardX = 16, kCardY = 152;
constexpr int kAreaCharacterSheet = 28, kAreaSpellbook = 30, kAreaMapCard = 127, kAreaMerchant = 81, kAreaTab = 6;

// The inventory tabs: "i" opens all six, which stand where the page tests pin them.
Box Tab(int tab, bool besidePage = false) {
    for (int i = 0; i < 6; ++i)
        if (vxtest::kInventoryKeyTabs[i] == tab) {
            const vxtest::TabCorner c = (besidePage ? vxtest::kSixTabsBesidePage : vxtest::kSixTabs)[i];
            return AreaAt(kAreaTab, c.x, c.y);
        }
    return {};
}
// The cell of inventory slot 0 to 119 in its tab.
Box InventoryCell(int slot, bool besidePage = false) {
    const Box tab = Tab(slot / 20, besidePage);
    const int cell = slot % 20;
    return Square(tab.x0 + 23 + 55 * (cell % 5), tab.y0 + 33 + 55 * (cell / 5), kIcon);
}
// The character sheet's equipment slots 120 to 133: two columns (x 45 and 434) from y 349.
Box EquipmentCell(int slot) {
    const int i = slot - 120;
    return Square(i < 7 ? 45 : 434, 349 + 55 * (i % 7), kIcon);
}
// The spellbook's rows: the spell's icon inside the row's cell, the cells on the pages at
// x 70 and 358, five rows 64 apart from y 329 (the inside, clear of the cell's rim).
Box SpellCell(int page, int row) { return Square((page == 0 ? 70 : 358) + 8, 329 + 64 * row + 8, kIcon - 14); }
// The map card's automap window.
constexpr Box kMapWindow{40, 221, 40 + 512, 221 + 512};
// The merchant page's entries: two columns 221 apart from x 16 + 34, rows 60 apart from y 233.
Box StockCell(int entry) { return Square(kCardX + 34 + 221 * (entry % 2), 233 + 60 * (entry / 2), kIcon); }

struct Point {
    int x, y;
};
Point Centre(const Box& b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }

// ---- Reading the snaps.

int R(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int G(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int B(uint32_t c) { return static_cast<int>(c & 0xFF); }

// The pixels of a box of the full screen that pass `test`, read on the snap's own pixels.
template <typename Test>
int CountIn(const Snap& s, const Box& b, Test test) {
    int n = 0;
    const int x0 = b.x0 * s.w / vxtest::kReplayWidth, x1 = b.x1 * s.w / vxtest::kReplayWidth;
    const int y0 = b.y0 * s.h / vxtest::kReplayHeight, y1 = b.y1 * s.h / vxtest::kReplayHeight;
    for (int y = std::max(0, y0); y < std::min(s.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(s.w, x1); ++x) n += test(s.at(x, y)) ? 1 : 0;
    return n;
}
int PixelsIn(const Snap& s, const Box& b) { return s.Pixels((b.x1 - b.x0) * (b.y1 - b.y0)); }
// The share (percent) of a box's pixels that pass `test`.
template <typename Test>
int Share(const Snap& s, const Box& b, Test test) {
    const int all = std::max(1, PixelsIn(s, b));
    return CountIn(s, b, test) * 100 / all;
}

// The pages' panels: the kit paints them dark and dull, drawn translucent over the world
// (the grass shows bright green, the sky blue, the chests and the hero warm and deep).
bool Panel(uint32_t c) {
    const int hi = std::max({R(c), G(c), B(c)}), lo = std::min({R(c), G(c), B(c)});
    return hi < 120 && hi - lo < 40 && G(c) < std::max(R(c), B(c)) + 25;
}
// An item icon's plate and symbol: bright.
bool Bright(uint32_t c) { return std::max({R(c), G(c), B(c)}) > 140; }
// A coloured icon against a greyed one.
bool Coloured(uint32_t c) { return std::max({R(c), G(c), B(c)}) - std::min({R(c), G(c), B(c)}) > 60; }
// The status frame's bars: health red, mana blue.
bool BarFill(uint32_t c) { return (R(c) > 85 && R(c) > B(c) + 25) || (B(c) > 85 && B(c) > R(c) + 25); }
// The tooltip box's ground and its light grey letters.
bool Dark(uint32_t c) { return std::max({R(c), G(c), B(c)}) < 50; }
bool Letter(uint32_t c) { return std::min({R(c), G(c), B(c)}) > 100 && std::max({R(c), G(c), B(c)}) - std::min({R(c), G(c), B(c)}) < 60; }
// The automap's marker of the viewer: a pale yellow arrow.
bool ViewerMark(uint32_t c) { return R(c) > 200 && G(c) > 190 && B(c) > 80 && B(c) < 200 && R(c) > B(c) + 60; }

// A cell shows an icon: most of it bright.
bool HasIcon(const Snap& s, const Box& cell) { return Share(s, cell, Bright) >= 30; }

// One pixel step of the snap in virtual pixels.
int StepX(const Snap& s) { return vxtest::kReplayWidth / s.w; }
int StepY(const Snap& s) { return vxtest::kReplayHeight / s.h; }

// The lit columns of a bar along its middle row, in snap pixels.
int BarLength(const Snap& s, const Box& bar) {
    const int y = (bar.y0 + bar.y1) / 2;
    int n = 0;
    for (int x = bar.x0; x < bar.x1; x += StepX(s)) n += BarFill(s.Virtual(x, y)) ? 1 : 0;
    return n;
}

// A tooltip box placed by its anchor (a negative x places its right edge, a negative y its
// bottom edge, at the absolute value): found by walking from the anchored corner's inside
// over the box's dark ground and letters to its frame. Empty when no box is there.
Box TooltipBox(const Snap& s, int anchorX, int anchorY) {
    const auto inBox = [](uint32_t c) { return Dark(c) || Letter(c); };
    // The fill ends 10 above the box's bottom; its ornaments reach 20 up.
    const int x = anchorX < 0 ? -anchorX - 24 : anchorX + 24, y = anchorY < 0 ? -anchorY - 24 : anchorY + 24;
    if (!Dark(s.Virtual(x, y))) return {};
    const int dx = anchorX < 0 ? -StepX(s) : StepX(s), dy = anchorY < 0 ? -StepY(s) : StepY(s);
    int far = x, top = y;
    while (far + dx >= 0 && far + dx < vxtest::kReplayWidth && inBox(s.Virtual(far + dx, y))) far += dx;
    while (top + dy >= 0 && top + dy < vxtest::kReplayHeight && inBox(s.Virtual(x, top + dy))) top += dy;
    return {std::min(x, far), std::min(y, top), std::max(x, far) + 1, std::max(y, top) + 1};
}

// Bands of rows in a box that hold letters: the lines of text.
int TextLines(const Snap& s, const Box& b) {
    int lines = 0;
    bool inLine = false;
    for (int y = b.y0; y < b.y1; y += StepY(s)) {
        const bool text = CountIn(s, {b.x0, y, b.x1, y + StepY(s)}, Letter) >= 2;
        if (text && !inLine) ++lines;
        inLine = text;
    }
    return lines;
}

// A portrait's black ground.
bool Black(uint32_t c) { return std::max({R(c), G(c), B(c)}) < 12; }

// The target's frame seen whole in a snap: its panel, its portrait, its full health bar, and
// the frame's ground right of the bars and under the level as wide as the hero's frame leaves
// them.
void ExpectTargetFrameWhole(const Snap& s, int area) {
    const GUIArea& hero = gGUIAreas[kAreaStatusFrame];
    const GUIArea& bar = gGUIAreas[kAreaHealthBar];
    ASSERT_EQ(kTargetX, hero.width + 28) << "the target's frame stands 28 right of the hero's";
    EXPECT_GE(Share(s, AreaAt(area, kTargetX, kFrameY), Panel), 40) << "the frame";
    EXPECT_GE(Share(s, Square(kTargetX + 11, kFrameY + 30, 67), Black), 30) << "the portrait";
    const Box health{kTargetX + bar.xOffset, kFrameY + bar.yOffset, kTargetX + bar.xOffset + bar.width,
                     kFrameY + bar.yOffset + bar.height};
    EXPECT_GE(BarLength(s, health) * StepX(s), bar.width * 9 / 10) << "the health bar, full";
    const int barEnd = kTargetX + bar.xOffset + bar.width, right = kTargetX + hero.width, bottom = kFrameY + hero.height;
    const Box besideBars{barEnd + 4, kFrameY + 8, right - 4, bottom - 8};
    EXPECT_GE(Share(s, besideBars, Panel), 80) << "the frame's ground right of its bars";
    EXPECT_EQ(CountIn(s, besideBars, BarFill), 0) << "the bars end inside the frame";
    const Box underLevel{kTargetX + 8, kLevelY + 16, kTargetX + 90, bottom - 2};
    EXPECT_GE(Share(s, underLevel, Panel), 80) << "the frame's ground under its level";
}

Snap Read(const GameRun& run, const std::string& name) {
    vxtest::KeepSnap(run, name, "hud_pages_" + name);
    return vxtest::ReadSnap(run.dir + "/" + name);
}

int SlotOf(const PCRecord& hero, int itemId, int first, int last) {
    for (int s = first; s <= last; ++s)
        if (hero.inventory[s].itemId == itemId) return s;
    return -1;
}

GameRunOptions StoredHeroRun(const std::string& replay, std::function<void(const std::string&)> spoke,
                             const PCRecord& hero, int heroClass) {
    GameRunOptions options;
    options.replay = replay;
    options.prepare = std::move(spoke);
    vxtest::UseStoredHero(&options, heroClass);
    vxtest::QuarterScreen(&options);
    options.prepare = [prepare = options.prepare, hero](const std::string& dir) {
        prepare(dir);
        vxtest::WriteRosterHero(dir, hero);
    };
    return options;
}

// ---- The caster.

constexpr int kCasterClass = 2;
constexpr int kManaPotion = 69;
constexpr int kPotionBarEntry = 9;  // the caster's kit puts the mana potion there
constexpr int kDragBarSlot = 5;     // where the replay drags it: key '6'
constexpr int kMainHand = 131;
constexpr int kFireSchoolSkill = 18;  // the first school's skill
constexpr int kFirstSchoolSlot = 140;

// The caster of the second class, schooled in fire so that its kit's spells go into its
// spellbook: the fire spell on the bar's second entry, and a mana potion, taken off the bar
// here so that the replay drags it back on.
PCRecord Caster() {
    if (gNumItems == 0) gNumItems = MakeITEMS();
    PCRecord hero;
    PC_InitNewHero(&hero, "Hero", 0, 0, kCasterClass);
    hero.skills[kFireSchoolSkill] = PCSkill{1, 0};
    PC_GiveFullKit(&hero);
    hero.maxHitPoints = hero.hitPoints = static_cast<int16_t>(PC_CalcMaxHealth(hero));
    hero.maxMana = hero.mana = static_cast<int16_t>(PC_CalcMaxMana(hero));
    hero.actionBar[kPotionBarEntry].kind = 0;
    hero.actionBar[kPotionBarEntry].slot = -1;
    return hero;
}

}  // namespace

TEST(HudPages, TheCasterCastsDrinksFromTheBarAndOpensItsPages) {
    const PCRecord hero = Caster();
    const int potion = SlotOf(hero, kManaPotion, 0, 119);
    ASSERT_GE(potion, 0);
    const Box potionCell = InventoryCell(potion);
    const Point potionAt = Centre(potionCell), barAt = Centre(BarSlot(kDragBarSlot));

    std::string r = "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n";
    // Turn to the warden (as e2e.SpellCast), target it, snap the full mana and cast.
    r += At(300, "move -219 0") + Key(310, kKeyTab) + At(312, "draw on") + SnapAt(322, "before.png") + Key(324, kKeyTwo) +
         At(326, "draw off");
    // After the fire ball's burst: the mana spent.
    r += At(440, "draw on") + SnapAt(450, "cast.png");
    // The inventory; the pointer on the potion for its tooltip.
    r += Key(452, kKeyI) + MoveTo(456, 900, 240) + SnapAt(466, "inventory.png");
    r += MoveTo(468, potionAt.x, potionAt.y) + SnapAt(478, "tooltip.png");
    // The potion dragged onto the bar's sixth slot.
    r += At(480, "button 0 down") + MoveTo(482, (potionAt.x + barAt.x) / 2, (potionAt.y + barAt.y) / 2) +
         MoveTo(484, barAt.x, barAt.y) + At(486, "button 0 up") + MoveTo(490, 400, 500) + SnapAt(496, "bar.png");
    // The inventory closes; '6' drinks the potion.
    r += Key(498, kKeyI) + At(500, "draw off") + Key(502, kKeySix) + At(520, "draw on") + SnapAt(530, "drunk.png");
    // The character sheet, the spellbook, the map.
    r += Key(532, kKeyC) + SnapAt(542, "character.png") + Key(544, kKeyB) + SnapAt(554, "spellbook.png") +
         Key(556, kKeyM) + SnapAt(566, "map.png") + At(568, "quit");

    const GameRun run = RunGame(StoredHeroRun(r, vxtest::WriteStandingWardenSpoke, hero, kCasterClass));
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    const Snap before = Read(run, "before.png"), cast = Read(run, "cast.png"), inventory = Read(run, "inventory.png"),
               tooltip = Read(run, "tooltip.png"), bar = Read(run, "bar.png"), drunk = Read(run, "drunk.png"),
               character = Read(run, "character.png"), spellbook = Read(run, "spellbook.png"),
               map = Read(run, "map.png");
    for (const Snap* s : {&before, &cast, &inventory, &tooltip, &bar, &drunk, &character, &spellbook, &map})
        ASSERT_EQ(s->w, vxtest::kReplayWidth / 2);

    // The status frame in the top left corner; its mana bar shorter after the cast than
    // before, and longer again once the potion is drunk.
    EXPECT_GE(Share(before, AreaAt(kAreaStatusFrame, kFrameX, kFrameY), Panel), 40) << "the status frame";
    const int manaBefore = BarLength(before, ManaBar()), manaCast = BarLength(cast, ManaBar()),
              manaDrunk = BarLength(drunk, ManaBar());
    EXPECT_GT(manaBefore, 0);
    EXPECT_LT(manaCast, manaBefore - 5) << "the cast spends mana";
    EXPECT_EQ(manaDrunk, manaBefore) << "the potion fills it again";
    // The warden's frame beside it, as whole as the hero's.
    ExpectTargetFrameWhole(before, kAreaTargetMonster);

    // The inventory: six tabs of panel; the hero's items in their cells, and an empty cell
    // shows none.
    for (int tab = 0; tab < 6; ++tab) EXPECT_GE(Share(inventory, Tab(tab), Panel), 40) << "tab " << tab;
    int shown = 0;
    for (int slot = 0; slot < 120; ++slot) {
        const bool filled = hero.inventory[slot].itemId != 0;
        EXPECT_EQ(HasIcon(inventory, InventoryCell(slot)), filled) << "inventory slot " << slot;
        shown += filled ? 1 : 0;
    }
    EXPECT_GE(shown, 3) << "the caster carries potions";
    EXPECT_TRUE(HasIcon(inventory, potionCell));

    // The tooltip over the potion: a dark box that ends left of the cell and at its top, with
    // the item's name over its description.
    const Box tip = TooltipBox(tooltip, -(potionCell.x0 - 10), -potionCell.y0);
    EXPECT_GE(tip.x1 - tip.x0, 100) << "the box";
    EXPECT_GE(TextLines(tooltip, tip), 2) << "name and description";
    EXPECT_EQ(TooltipBox(inventory, -(potionCell.x0 - 10), -potionCell.y0).x1, 0) << "no tooltip without the pointer";

    // The potion on the bar's sixth slot, and drunk from it: the slot empties again.
    EXPECT_FALSE(HasIcon(cast, BarSlot(kDragBarSlot))) << "the slot is empty before the drag";
    EXPECT_TRUE(HasIcon(bar, BarSlot(kDragBarSlot))) << "the potion on the bar";
    EXPECT_FALSE(HasIcon(drunk, BarSlot(kDragBarSlot))) << "the potion drunk";
    EXPECT_TRUE(HasIcon(drunk, BarSlot(1))) << "the fire spell stays on the bar";

    // The character sheet at (16, 152) with the staff in the main hand and nothing in the
    // last slot.
    EXPECT_GE(Share(character, AreaAt(kAreaCharacterSheet, kCardX, kCardY), Panel), 40);
    EXPECT_LT(Share(drunk, AreaAt(kAreaCharacterSheet, kCardX, kCardY), Panel), 40) << "no card before";
    for (int slot = 120; slot < 134; ++slot)
        EXPECT_EQ(HasIcon(character, EquipmentCell(slot)), hero.inventory[slot].itemId != 0) << "equipment " << slot;
    EXPECT_NE(hero.inventory[kMainHand].itemId, 0);

    // The spellbook at (16, 152) on the first school: the circle 1 spells the caster owns in
    // colour on the left page, the circle 2 spells it does not own greyed on the right.
    EXPECT_GE(Share(spellbook, AreaAt(kAreaSpellbook, kCardX, kCardY), Panel), 40);
    for (int row = 0; row < 2; ++row) {
        EXPECT_GE(CountIn(spellbook, SpellCell(0, row), Coloured), spellbook.Pixels(400)) << "owned row " << row;
        EXPECT_LT(CountIn(spellbook, SpellCell(1, row), Coloured), spellbook.Pixels(100)) << "unowned row " << row;
        EXPECT_GE(CountIn(spellbook, SpellCell(1, row), Bright), spellbook.Pixels(200)) << "unowned row " << row;
    }
    EXPECT_LT(CountIn(spellbook, SpellCell(0, 4), Bright), spellbook.Pixels(100)) << "circle 1 holds two spells";
    EXPECT_NE(hero.inventory[kFirstSchoolSlot].itemId, 0) << "the fire spell is in the spellbook";

    // The map card with the party's marker inside its window.
    EXPECT_GE(Share(map, {kCardX, kCardY, kCardX + gGUIAreas[kAreaMapCard].width, kMapWindow.y0}, Panel), 40)
        << "the card's frame above the window";
    EXPECT_GE(CountIn(map, kMapWindow, ViewerMark), map.Pixels(30)) << "the party's marker";
    EXPECT_EQ(CountIn(spellbook, kMapWindow, ViewerMark), 0);
}

namespace {

constexpr int kTradingSkill = 34;
constexpr int kTraderGold = 1000;

// The storekeeper's talk window: her question's first reply, "Show me your wares.", stands
// on the line y 688 of the list at x 842 (see e2e.NpcTalk); it opens her store. Once it is
// answered the list shows her keywords, 18 apart below the separator: "ring", then "Wares",
// which opens the store as well.
constexpr int kWaresX = 842 + 60, kWaresY = 688 - 6;
constexpr int kWaresWordX = 842 + 30, kWaresWordY = 688 + 2 * 18 - 6;

// The stored hero with gold and some trading skill: the store's prices come down for it. It
// carries a stack of mana potions.
constexpr int kPotionStack = 5;
PCRecord Trader() {
    PCRecord hero = vxtest::StoredHero();
    hero.gold = kTraderGold;
    hero.skills[kTradingSkill] = PCSkill{5, 0};
    PCInv_GiveKitItem(&hero, kManaPotion, kPotionStack, -1);
    return hero;
}

// The quantity popup (page 18 area 106) centred on (640, 512): its count centred 137 right of
// its left edge, level with the arrows (areas 107 and 108), and its two answers under them,
// OK left of the middle and cancel right of it.
Box QuantityPopup() {
    const GUIArea& a = gGUIAreas[106];
    return AreaAt(106, 640 - a.width / 2, 512 - a.height / 2);
}
Box QuantityCount() {
    const Box p = QuantityPopup();
    return {p.x0 + 137 - 20, p.y0 + 40, p.x0 + 137 + 20, p.y0 + 64};
}
Box QuantityArrow(int area) {
    const GUIArea& a = gGUIAreas[area];
    const Box p = QuantityPopup();
    return {p.x0 + a.xOffset, p.y0 + a.yOffset, p.x0 + a.xOffset + a.width, p.y0 + a.yOffset + a.height};
}
Box QuantityAnswer(int answer) {
    const GUIArea& b = gGUIAreas[109];
    const int x = 640 + (2 * answer - 1) * 62 - b.width / 2, y = QuantityPopup().y0 + 84;
    return {x, y, x + b.width, y + b.height};
}

struct Sale {
    int item = 0, count = 0, slot = -1;
};
Sale FindSale(const GameRun& run) {
    Sale s;
    int gold = 0;
    for (const std::string& line : run.log)
        if (std::sscanf(line.c_str(), "STORE: PC 0 SELLS ITEM %d x%d FROM SLOT %d FOR %d GOLD", &s.item, &s.count,
                        &s.slot, &gold) == 4)
            return s;
    return Sale{};
}

struct Purchase {
    int item = 0, count = 0, slot = -1, paid = -1, asked = -1, left = -1;
};
Purchase FindPurchase(const GameRun& run) {
    Purchase p;
    for (const std::string& line : run.log)
        if (std::sscanf(line.c_str(), "STORE: PC 0 BUYS ITEM %d x%d FROM SLOT %d FOR %d GOLD (ASKED %d), %d LEFT", &p.item,
                        &p.count, &p.slot, &p.paid, &p.asked, &p.left) == 6)
            return p;
    return Purchase{};
}

}  // namespace

TEST(HudPages, TheStorekeeperSellsAtTheTradersPriceAndBuysTheCountSeenInTheQuantityPopup) {
    const PCRecord hero = Trader();
    const Box first = StockCell(0);
    const int potionSlot = SlotOf(hero, kManaPotion, 0, 119);
    ASSERT_GE(potionSlot, 0);
    // Strafe left (A) to the storekeeper, who greets and asks; the first reply opens her
    // store. The pointer rests on her first entry (its tooltip names the price), which a click
    // buys; then the inventory opens beside the store.
    std::string r = "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
                    "310 key 30 down\n425 key 30 up\n";
    r += MoveTo(450, kWaresX, kWaresY) + Click(452);
    r += MoveTo(460, Centre(first).x, Centre(first).y) + At(462, "draw on") + SnapAt(472, "merchant.png");
    r += Click(474) + Key(480, kKeyI) + MoveTo(484, 600, 900) + SnapAt(494, "bought.png");
    // A right click on the potions offers them: the quantity popup opens in the middle of the
    // screen, over the quick items. Its up arrow, pressed twice, raises the count to 3, and OK
    // sells that many.
    const Point potions = Centre(InventoryCell(potionSlot, true)), up = Centre(QuantityArrow(108)),
                ok = Centre(QuantityAnswer(0));
    r += MoveTo(496, potions.x, potions.y) + At(498, "button 1 down") + At(500, "button 1 up") + MoveTo(502, 600, 900) +
         SnapAt(512, "popup.png");
    r += MoveTo(514, up.x, up.y) + Click(516) + Click(520) + MoveTo(524, 600, 900) + SnapAt(534, "raised.png");
    r += MoveTo(536, ok.x, ok.y) + Click(538) + MoveTo(542, 600, 900) + SnapAt(552, "sold.png");
    // The popup asks again for the two left; Escape leaves the store for her talk, and
    // "Wares" opens the store again: with no popup, as no stack was offered since.
    r += MoveTo(554, potions.x, potions.y) + At(556, "button 1 down") + At(558, "button 1 up") +
         MoveTo(560, 600, 900) + SnapAt(570, "asked.png") + Key(572, kKeyEscape) +
         MoveTo(584, kWaresWordX, kWaresWordY) + Click(586) + MoveTo(590, 600, 900) + SnapAt(604, "again.png") +
         At(606, "quit");

    const GameRun run = RunGame(StoredHeroRun(
        r, [](const std::string& dir) { vxtest::WriteTownsfolkOnlySpoke(dir, kit::kDemoMerchant); }, hero, 1));
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"NPCMSG: Hero: Show me your wares.",
                                "NPCMSG: Haldis: Good blades, sound helms and fair prices, all of it."}))
        << run.logText();

    // The purchase at the store's price brought down by the hero's trading skill, paid from
    // its gold.
    const Purchase bought = FindPurchase(run);
    ASSERT_GT(bought.item, 0) << run.logText();
    gPCData[0] = hero;
    EXPECT_EQ(bought.paid, Shop_AdjustPrice(0, bought.asked, 0));
    EXPECT_LT(bought.paid, bought.asked);
    EXPECT_EQ(bought.left, kTraderGold - bought.paid);

    const Snap merchant = Read(run, "merchant.png"), after = Read(run, "bought.png");
    ASSERT_EQ(merchant.w, vxtest::kReplayWidth / 2);
    ASSERT_EQ(after.w, merchant.w);
    // The merchant page at (16, 152) with the first entry's icon, its tooltip (name,
    // description and price) to the right above it.
    EXPECT_GE(Share(merchant, AreaAt(kAreaMerchant, kCardX, kCardY), Panel), 40);
    // The storekeeper's own frame beside the hero's, as whole as the hero's.
    ExpectTargetFrameWhole(merchant, kAreaTargetNpc);
    EXPECT_TRUE(HasIcon(merchant, first));
    const Box tip = TooltipBox(merchant, first.x0 + 52, -first.y0);
    EXPECT_GE(tip.x1 - tip.x0, 100) << "the box";
    EXPECT_GE(TextLines(merchant, tip), 3) << "name, description and price";
    // The bought item lands in its first free inventory slot.
    const int slot = PCInv_FindFreeSlot(hero, bought.item);
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, 120);
    EXPECT_FALSE(HasIcon(merchant, InventoryCell(slot, true)));
    EXPECT_TRUE(HasIcon(after, InventoryCell(slot, true)));
    // The six tabs in the two columns right of the merchant page.
    for (int tab = 0; tab < 6; ++tab) EXPECT_GE(Share(after, Tab(tab, true), Panel), 40) << "tab " << tab;

    // The popup stands whole over the quick items: its count, its up arrow and both answers
    // are drawn over the tab's cells, and the count shown changes as the arrow raises it.
    const Snap popup = Read(run, "popup.png"), raised = Read(run, "raised.png"), sold = Read(run, "sold.png");
    ASSERT_EQ(popup.w, merchant.w);
    ASSERT_EQ(raised.w, merchant.w);
    ASSERT_EQ(sold.w, merchant.w);
    const auto white = [](uint32_t c) { return std::min({R(c), G(c), B(c)}) > 200; };
    EXPECT_GE(Share(popup, QuantityPopup(), Panel), 40) << "the popup";
    for (const Snap* s : {&popup, &raised}) {
        EXPECT_GE(CountIn(*s, QuantityCount(), white), s->Pixels(8)) << "the count";
        EXPECT_GE(CountIn(*s, QuantityArrow(108), white), s->Pixels(20)) << "the up arrow";
        EXPECT_GE(CountIn(*s, QuantityArrow(107), white), s->Pixels(20)) << "the down arrow";
        for (int answer = 0; answer < 2; ++answer)
            EXPECT_GE(CountIn(*s, QuantityAnswer(answer), white), s->Pixels(20)) << "answer " << answer;
    }
    int changed = 0;
    const Box count = QuantityCount();
    for (int y = count.y0; y < count.y1; y += StepY(popup))
        for (int x = count.x0; x < count.x1; x += StepX(popup)) changed += popup.Virtual(x, y) != raised.Virtual(x, y);
    EXPECT_GE(changed, popup.Pixels(10)) << "the count shown is raised";
    // OK sells the three the popup showed, and closes it.
    const Sale sale = FindSale(run);
    EXPECT_EQ(sale.item, kManaPotion) << run.logText();
    EXPECT_EQ(sale.slot, potionSlot);
    EXPECT_EQ(sale.count, 3);
    EXPECT_LT(CountIn(sold, QuantityCount(), white), sold.Pixels(5)) << "the popup closed";
    EXPECT_TRUE(HasIcon(sold, InventoryCell(potionSlot, true))) << "two potions are left";

    // The store opened again by "Wares" shows no popup: its count, arrows and answers are not
    // there, where they were while the popup asked; nothing more was sold.
    EXPECT_TRUE(run.hasInOrder({"NPCMSG: Hero: Wares", "NPCMSG: Haldis: Good blades, sound helms and fair prices, all of it."}))
        << run.logText();
    const Snap asked = Read(run, "asked.png"), again = Read(run, "again.png");
    ASSERT_EQ(asked.w, merchant.w);
    ASSERT_EQ(again.w, merchant.w);
    EXPECT_GE(Share(again, AreaAt(kAreaMerchant, kCardX, kCardY), Panel), 40) << "the store is open again";
    const auto popupParts = [&white](const Snap& s) {
        int shown = CountIn(s, QuantityCount(), white) >= s.Pixels(8) ? 1 : 0;
        for (int area : {107, 108}) shown += CountIn(s, QuantityArrow(area), white) >= s.Pixels(20) ? 1 : 0;
        for (int answer = 0; answer < 2; ++answer)
            shown += CountIn(s, QuantityAnswer(answer), white) >= s.Pixels(20) ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(popupParts(asked), 5) << "the popup asked";
    EXPECT_LT(popupParts(again), 3) << "no popup over the store opened again";
    int sales = 0;
    for (const std::string& line : run.log) sales += line.rfind("STORE: PC 0 SELLS ITEM", 0) == 0 ? 1 : 0;
    EXPECT_EQ(sales, 1) << run.logText();
}

namespace {

constexpr int kKeyV = 47;
// The skills card's first skill of the first group (icons 37 apart from x 157 at y 420) and
// the save screen's tag button, the last of the five under its panel.
constexpr Point kFirstSkill{174, 438}, kTagButton{978, 713};
// The tag box: the prompt's letters stand over the frame box (507, 488, 266 x 40) that holds
// the text, clear of its ornaments and of the box's rim.
constexpr Box kTagPrompt{520, 452, 760, 480};

}  // namespace

// The stored hero opens its skills card and rests the pointer on its first skill: the skill's
// tooltip stands at the screen's lower right. Escape closes the card, Escape again opens the
// save screen, whose tag button opens the tag box with its prompt over the field.
TEST(HudPages, ASkillShowsItsTooltipAndTheTagBoxItsPrompt) {
    std::string r = "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n";
    r += Key(300, kKeyV) + MoveTo(304, kFirstSkill.x, kFirstSkill.y) + At(306, "draw on") + SnapAt(316, "skill.png");
    r += MoveTo(318, 700, 150) + SnapAt(328, "no_skill.png");
    r += Key(330, kKeyEscape) + Key(340, kKeyEscape) + MoveTo(362, kTagButton.x, kTagButton.y) + Click(364) +
         SnapAt(382, "tag.png") + Key(384, kKeyEscape) + Key(394, kKeyEscape) + At(404, "quit");

    const GameRun run = RunGame(StoredHeroRun(r, vxtest::WriteStandingWardenSpoke, vxtest::StoredHero(), 1));
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    const Snap skill = Read(run, "skill.png"), noSkill = Read(run, "no_skill.png"), tag = Read(run, "tag.png");
    ASSERT_EQ(skill.w, vxtest::kReplayWidth / 2);
    ASSERT_EQ(tag.w, skill.w);

    // The skill's tooltip: its box ends at (1260, 944) with the skill's name, level and practice.
    const Box tip = TooltipBox(skill, -1260, -944);
    EXPECT_GE(tip.x1 - tip.x0, 100) << "the box";
    EXPECT_GE(TextLines(skill, tip), 3) << "name, level and practice";
    EXPECT_EQ(TextLines(noSkill, tip), 0) << "no tooltip off the icon";

    // The tag box: the letters of its prompt over the field.
    EXPECT_GE(CountIn(tag, kTagPrompt, Bright), tag.Pixels(150)) << "the prompt";
}

namespace {

// Where the trader, come to the storekeeper, sees a hill brute (a standing one: it neither
// walks nor strikes) straight behind the left margin of the bag at the top of the left column
// (kSixTabsBesidePage: (622, 97)), in world units from the clearing's centre.
constexpr float kBruteBehindTheBagAt[2] = {-954.0f, -8946.0f};
constexpr int kBagMarginX = 633, kBagMarginY = 300;   // the margin, clear of the bag's cells
constexpr int kPageGroundX = 250, kPageGroundY = 600;  // the merchant page's ground, under its entries

void WriteStoreAndBruteSpoke(const std::string& dir) {
    const float ex = kit::kDemoClearing[0] * 1024.0f, ez = kit::kDemoClearing[1] * 1024.0f;
    vxtest::WriteBareSpokeZero(dir, std::function<void(std::vector<kit::TerrainListRecord>&)>([&](auto& list) {
                                   std::erase_if(list, [](const kit::TerrainListRecord& r) {
                                       return r.kind == 3 && r.rec != kit::kDemoMerchant;
                                   });
                                   kit::TerrainListRecord brute;
                                   brute.kind = 3;
                                   brute.rec = kit::kDemoBrute;
                                   brute.pos[0] = ex + kBruteBehindTheBagAt[0];
                                   brute.pos[2] = ez + kBruteBehindTheBagAt[1];
                                   list.push_back(brute);
                               }));
    auto monsters = kit::DemoMonsters();
    kit::MonsterRecord& brute = monsters[kit::kDemoBrute];
    brute.walkSpeed = 0;
    brute.meleeFighter = 0;
    brute.blockChance = 0;
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(dir, "Z4MONS.DAT", kit::MonsterFileBytes(monsters), &error)) << error;
}

std::string ReadWhole(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    char chunk[4096];
    for (size_t n; f && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    if (f) std::fclose(f);
    return text;
}

// The pixels of two snaps of one size that differ, outside the box `skip` (the pointer's).
int PixelsDiffering(const Snap& a, const Snap& b, const Box& skip) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const int vx = x * vxtest::kReplayWidth / a.w, vy = y * vxtest::kReplayHeight / a.h;
            if (vx >= skip.x0 && vx < skip.x1 && vy >= skip.y0 && vy < skip.y1) continue;
            n += a.at(x, y) != b.at(x, y) ? 1 : 0;
        }
    return n;
}

}  // namespace

// The trader opens the store and its bags beside it, a hill brute standing behind the left
// margin of a bag. A click on that margin and a long press on the merchant page's ground,
// the mouse moving while it is held, leave the game as the same replay without them leaves
// it: the store open with the storekeeper's frame beside the hero's, the world's tables alike
// and the same view. (The pointer, the click and the long press over a page are followed
// frame by frame in shell.LevelFrame.)
TEST(HudPages, AClickAndALongPressOnThePagesGroundLeaveTheWorldBehindThemAlone) {
    const PCRecord hero = Trader();
    std::string common = "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
                         "310 key 30 down\n425 key 30 up\n";
    common += MoveTo(450, kWaresX, kWaresY) + Click(452) + Key(470, kKeyI) + MoveTo(480, kBagMarginX, kBagMarginY) +
              At(482, "draw on") + SnapAt(490, "margin.png");
    // The click on the margin, then the long press on the page's ground, the mouse moving
    // right while it is held; without them the pointer makes the same moves.
    auto replay = [&](bool pressing) {
        std::string r = common;
        if (pressing) r += Click(492);
        r += MoveTo(500, kPageGroundX, kPageGroundY);
        if (pressing) r += At(502, "button 0 down");
        for (int pass = 504; pass <= 530; pass += 2) r += At(pass, "move 6 0");
        if (pressing) r += At(534, "button 0 up");
        return r + SnapAt(550, "after.png") + At(551, "dump after.dump") + At(560, "quit");
    };
    // One after the other: a single-player test starts one game at a time.
    const GameRun pressed = RunGame(StoredHeroRun(replay(true), WriteStoreAndBruteSpoke, hero, 1));
    const GameRun plain = RunGame(StoredHeroRun(replay(false), WriteStoreAndBruteSpoke, hero, 1));
    for (const GameRun* run : {&pressed, &plain}) {
        ASSERT_FALSE(run->timedOut) << run->report();
        EXPECT_EQ(run->exitCode, 0) << run->report();
        EXPECT_TRUE(run->hasInOrder({"NPCMSG: Hero: Show me your wares.",
                                     "NPCMSG: Haldis: Good blades, sound helms and fair prices, all of it."}))
            << run->logText();
    }
    vxtest::KeepSnap(pressed, "margin.png", "hud_pages_ground_margin.png");
    vxtest::KeepSnap(pressed, "after.png", "hud_pages_ground_pressed.png");
    vxtest::KeepSnap(plain, "after.png", "hud_pages_ground_plain.png");
    const Snap after = vxtest::ReadSnap(pressed.dir + "/after.png"), plainAfter = vxtest::ReadSnap(plain.dir + "/after.png");
    ASSERT_EQ(after.w, vxtest::kReplayWidth / 2);
    ASSERT_EQ(plainAfter.w, after.w);
    // The brute stands behind the margin: the plain run's tables give its box on the screen.
    const std::string pressedTables = ReadWhole(pressed.dir + "/after.dump"),
                      plainTables = ReadWhole(plain.dir + "/after.dump");
    int row = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, seen = 0;
    for (size_t at = plainTables.find("screen "); at != std::string::npos; at = plainTables.find("screen ", at + 1))
        if (std::sscanf(plainTables.c_str() + at, "screen %d box %d %d %d %d", &row, &x0, &y0, &x1, &y1) == 5 &&
            row >= 9 && x0 * 2 <= kBagMarginX && kBagMarginX <= x1 * 2 && y0 * 2 <= kBagMarginY && kBagMarginY <= y1 * 2)
            ++seen;
    EXPECT_EQ(seen, 1) << "a creature behind the bag's margin\n" << plainTables;

    // Nothing changed: the store is open with the storekeeper's frame, the world's tables are
    // those of the plain run, and so is the picture but for the pointer's own place (its
    // click animation).
    EXPECT_GE(Share(after, AreaAt(kAreaMerchant, kCardX, kCardY), Panel), 40) << "the store is open";
    // The storekeeper's frame beside the hero's, left of the bag that stands over its end.
    const Box partnerFrame{kTargetX, kFrameY, 600, kFrameY + gGUIAreas[kAreaTargetNpc].height};
    EXPECT_GE(Share(after, partnerFrame, Panel), 40) << "the storekeeper's frame";
    EXPECT_GE(Share(after, Square(kTargetX + 11, kFrameY + 30, 67), Black), 30) << "its portrait";
    EXPECT_FALSE(pressedTables.empty());
    EXPECT_EQ(pressedTables, plainTables);
    // The pointer stands right of where the press began (the moves are the window's pixels).
    const Box pointer{kPageGroundX - 40, kPageGroundY - 40, kPageGroundX + 260, kPageGroundY + 80};
    EXPECT_LE(PixelsDiffering(after, plainAfter, pointer), after.Pixels(40)) << "the same view";
}
