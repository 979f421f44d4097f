// Every card and item page drawn as the level frame draws it, over the HUD's standing parts
// (the status frames, the action bar, the compass panel), on the offscreen GL device at
// 1280 x 1024 with the data kit's fonts, strings, item names and page art, for a hero with
// real data: no two texts meet, no text lies under or over an icon, nothing is drawn over
// the compass panel and, in a network game, nothing lies under the chat panel; and what is
// seen at each point of the screen (a page, a status frame, the action bar, the compass
// panel, the chat panel or the speech box) takes the click there, with plates over exactly
// its art. Titles stand taller than the lines under them, and each spellbook tab heads the
// spells of its own school.
// The pictures of the character sheet with unspent points, the inventory with a tooltip, the
// spellbook and the merchant page are kept under the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "characters/char_create.h"
#include "characters/char_create_local.h"
#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_skills.h"
#include "characters/pc_stats.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "screens/hud_cards.h"
#include "screens/hud_pages.h"
#include "screens/item_pages.h"
#include "screens/status_frame.h"
#include "screens/tooltips.h"
#include "script/message_packs.h"
#include "script/npc_dialog_rec.h"
#include "shell/control_pc.h"
#include "shell/dialog_queue.h"
#include "shell/entry.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "shell/level_frame_local.h"
#include "shell/level_services.h"
#include "shell/message_log.h"
#include "shell/speech_box.h"
#include "tests/net/net_roles.h"
#include "tests/render/card_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tests/support/layout_overlaps.h"
#include "tests/support/new_game.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"

namespace {

using vxtest::DrawnKind;

constexpr int kHero = 0, kMerchant = 20, kFoe = 21;
constexpr int kMerchantStock = 14;
constexpr int kInventoryPage = 4, kLootPage = 17, kQuantityPage = 18, kPopupPage = 23;
constexpr int kFirstSpellSlot = 140;  // the first school's spell slots
// The compass panel: page 19 area 115 (166 x 200) with its right edge at 1276, 4 from the top.
constexpr vxtest::LayoutBox kCompassPanel{1276 - 166, 4, 1276, 4 + 200};
// A network game's chat panel (its frame box, at (8, 784) unless a card reaches lower, and its
// button strip, page 5 area 204) is drawn after the pages, over whatever lies under it.
constexpr int kChatStripPage = 5, kChatStripArea = 204;

// What each piece of page art is to the player: the backdrops and plates texts are written
// on, the light-up frames laid over icons, and (everything else) icons and buttons.
DrawnKind Classify(int page, int area, int, int) {
    static const int kPanels[] = {
        0,   202, 203,  // the action bar and its side pieces
        79,  80,        // the plates under the slot keys and the card keys
        71,  74,  75,   // the status frames
        115,            // the compass panel
        6,   7,         // an inventory tab and its gold strip
        28,  98,  99,   // the character sheet and its attribute panels
        30,  32,        // the spellbook and its row cells
        39,  41,        // the skills card and its skill cells
        129, 135, 127,  // the quest log, its page counter plate, the map card
        81,             // the merchant page
        100, 104, 105,  // the loot bag and its take-all button
        106, 109, 110,  // the quantity popup and its buttons
        136, 146, 152,  // the popups and their captioned buttons
        92,  94,        // the talk panel and the plate beside its list
        22,  23,  24,   // the casting bar (its caption lies on it)
    };
    static const int kOverlays[] = {26, 27, 46};             // selection, hover, the open card's ring
    if (page == 11) return DrawnKind::Panel;                 // the tooltip's frame pieces
    if (page == 7 || page == 20) return DrawnKind::Overlay;  // cooldown dials, the automap's marks
    for (int a : kPanels)
        if (a == area) return DrawnKind::Panel;
    for (int a : kOverlays)
        if (a == area) return DrawnKind::Overlay;
    return DrawnKind::Icon;
}

vxtest::LayoutRecorder* s_recorder = nullptr;
// A frame box's fill (its ornaments of page 11 are recorded as drawn): it ends 10 pixels
// above the box's height.
void FrameBoxSeen(int x, int y, int w, int h, int) {
    if (s_recorder)
        s_recorder->AddPanel(vxtest::LayoutBox{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                                               static_cast<float>(y + h - 10)},
                             "tooltip frame box");
}

// The first item of a class that goes to equipment slot `slot`; 0 when none does.
int ItemForEquipSlot(int slot) {
    for (int id = 1; id <= kMaxItemId; ++id) {
        const int cls = Item_Def(id).itemClass;
        const bool wearable =
            cls == ITEMCLASS_WEAPON || cls == ITEMCLASS_ARMOUR || cls == ITEMCLASS_SHIELD || cls == ITEMCLASS_JEWEL;
        if (wearable && Item_EquipSlotFor(id, slot) == slot) return id;
    }
    return 0;
}

// The first `n` items of class `cls`.
std::vector<int> ItemsOfClass(int cls, int n) {
    std::vector<int> ids;
    for (int id = 1; id <= kMaxItemId && static_cast<int>(ids.size()) < n; ++id)
        if (Item_Def(id).itemClass == cls && (Item_Def(id).flags & ITEM_QUEST) == 0 && Item_Def(id).value > 0)
            ids.push_back(id);
    return ids;
}

// The pages that stand side by side: the inventory tabs with their gold strip, the cards and
// the merchant page. No two of them may meet.
std::vector<std::string> PagesMeeting(const vxtest::LayoutRecorder& rec) {
    static const std::pair<int, int> kPages[] = {{4, 6},   {4, 7},   {8, 28},   {9, 30},
                                                 {10, 39}, {21, 127}, {22, 129}, {15, 81}};
    auto isPage = [](const vxtest::Drawn& d) {
        for (const auto& [page, area] : kPages)
            if (d.page == page && d.area == area) return true;
        return false;
    };
    std::vector<std::string> found;
    const std::vector<vxtest::Drawn>& drawn = rec.Things();
    for (size_t a = 0; a < drawn.size(); ++a)
        for (size_t b = a + 1; b < drawn.size(); ++b)
            if (isPage(drawn[a]) && isPage(drawn[b]) && drawn[a].box.Meets(drawn[b].box))
                found.push_back(vxtest::Describe(drawn[a]) + " meets " + vxtest::Describe(drawn[b]));
    return found;
}

// A spell item of school 0 for spell `spellId`; 0 when the table holds none.
int SpellItemFor(int spellId) {
    for (int id = 1; id <= kMaxItemId; ++id)
        if (Item_Def(id).itemClass == 7 && Item_Def(id).spellId == spellId) return id;
    return 0;
}

// One step of the HUD's frame (shell/level_frame.cpp): the things it drew and the fields it
// registered (none for a step that only draws).
struct PageCall {
    std::string what;
    size_t mark0, mark1;
    int field0, field1;
};

bool SameArt(const vxtest::Drawn& a, const vxtest::Drawn& b) {
    return a.kind == b.kind && a.page == b.page && a.area == b.area && a.text == b.text && a.box.x0 == b.box.x0 &&
           a.box.y0 == b.box.y0 && a.box.x1 == b.box.x1 && a.box.y1 == b.box.y1;
}

// The step whose page thing `thing` shows: a step that only draws art of an earlier step once
// more shows that step's page.
const PageCall* StepDrawing(const std::vector<vxtest::Drawn>& drawn, const std::vector<PageCall>& calls,
                            size_t thing) {
    const PageCall* drew = nullptr;
    for (const PageCall& c : calls)
        if (c.mark0 <= thing && thing < c.mark1) drew = &c;
    if (!drew || drew->field0 != drew->field1) return drew;
    for (const PageCall& c : calls)
        if (c.field0 != c.field1)
            for (size_t i = c.mark0; i < c.mark1; ++i)
                if (SameArt(drawn[i], drawn[thing])) return &c;
    return drew;
}

// The step that registered field `field` (0-based), null for none.
const PageCall* StepRegistering(const std::vector<PageCall>& calls, int field) {
    for (const PageCall& c : calls)
        if (c.field0 <= field && field < c.field1) return &c;
    return nullptr;
}

std::string FieldCode(int field) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(gMouseButtonSlots[field].id));
    return text;
}

// The last thing drawn (of those before `end`, overlays aside) over the pixel (x, y); `end`
// when none is.
size_t TopAt(const std::vector<vxtest::Drawn>& drawn, size_t end, int x, int y) {
    const vxtest::LayoutBox point{x + 0.25f, y + 0.25f, x + 0.75f, y + 0.75f};
    for (size_t i = end; i-- > 0;)
        if (drawn[i].kind != DrawnKind::Overlay && drawn[i].box.Meets(point)) return i;
    return end;
}

bool Plate(int field) { return static_cast<uint32_t>(gMouseButtonSlots[field].id) == kHudBoxPlate; }

// Where a field takes a click, the player is to see that field's page. Every point of every
// field (on a 4-pixel grid and its last row and column) is asked: the last thing drawn there
// (of those drawn before `end`) comes from the step that registered the field taking the
// click, or from a step that only draws the same art of it once more; and where a field's
// own step drew on top, some field of that step takes the click. A button's field reaches
// one row and one column past its art; a plate covers exactly its art, so its last row and
// column are asked too, and each edge of a plate lies on art its step drew.
std::vector<std::string> FieldsUnderOtherPages(const vxtest::LayoutRecorder& rec, const std::vector<PageCall>& calls,
                                               size_t end) {
    const std::vector<vxtest::Drawn>& drawn = rec.Things();
    end = std::min(end, drawn.size());
    std::vector<std::string> found;
    for (int f = 0; f < gMouseFieldCount; ++f) {
        const PageCall* owner = StepRegistering(calls, f);
        const int past = Plate(f) ? 0 : 1;
        const int x0 = gMouseFieldX0[f], y0 = gMouseFieldY0[f];
        const int x1 = std::max(x0, gMouseFieldX1[f] - past), y1 = std::max(y0, gMouseFieldY1[f] - past);
        if (Plate(f) && owner) {
            // The plate's four edges, each a line of pixels.
            const vxtest::LayoutBox edges[] = {
                {float(x0), float(y0), float(x1 + 1), float(y0 + 1)}, {float(x0), float(y1), float(x1 + 1), float(y1 + 1)},
                {float(x0), float(y0), float(x0 + 1), float(y1 + 1)}, {float(x1), float(y0), float(x1 + 1), float(y1 + 1)}};
            const char* const names[] = {"top", "bottom", "left", "right"};
            for (int e = 0; e < 4; ++e) {
                bool onArt = false;
                for (size_t i = owner->mark0; i < std::min(owner->mark1, end) && !onArt; ++i)
                    onArt = drawn[i].kind != DrawnKind::Overlay && drawn[i].box.Meets(edges[e]);
                if (!onArt)
                    found.push_back("the plate of " + owner->what + " at (" + std::to_string(x0) + "," +
                                    std::to_string(y0) + ")-(" + std::to_string(x1) + "," + std::to_string(y1) +
                                    ") reaches past its art at its " + names[e] + " edge");
            }
        }
        bool reported = false;
        for (int y = y0; y <= y1 && !reported; y = y < y1 ? std::min(y + 4, y1) : y1 + 1)
            for (int x = x0; x <= x1 && !reported; x = x < x1 ? std::min(x + 4, x1) : x1 + 1) {
                const size_t top = TopAt(drawn, end, x, y);
                if (top == end) continue;
                const PageCall* drew = StepDrawing(drawn, calls, top);
                const int taking = MouseField_Find(x, y) - 1;
                const PageCall* taker = taking >= 0 ? StepRegistering(calls, taking) : nullptr;
                if (!drew || taker == drew) continue;
                const std::string at = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                if (taker)
                    found.push_back("field " + FieldCode(taking) + " of " + taker->what + at + " lies under " +
                                    vxtest::Describe(drawn[top]) + " of " + drew->what);
                else
                    found.push_back("field " + FieldCode(f) + " of " + owner->what + at + " takes no click under " +
                                    vxtest::Describe(drawn[top]) + " of " + drew->what);
                reported = true;
            }
    }
    return found;
}

// Every point of the picture (on a 4-pixel grid over the whole screen, and its last row and
// column) is taken by a field of the step that drew what is seen there: a click on a page's
// ground, its title band or its margins, on a status frame, the action bar, the compass panel,
// the chat panel or the speech box reaches neither a page under it nor the world behind it.
// One line a step.
std::vector<std::string> PagePointsTakenByOthers(const vxtest::LayoutRecorder& rec, const std::vector<PageCall>& calls,
                                                 size_t end) {
    const std::vector<vxtest::Drawn>& drawn = rec.Things();
    end = std::min(end, drawn.size());
    std::vector<std::string> found;
    std::vector<const PageCall*> told;
    for (int y = 0; y < gScreenHeight; y = y < gScreenHeight - 1 ? std::min(y + 4, gScreenHeight - 1) : gScreenHeight)
        for (int x = 0; x < gScreenWidth; x = x < gScreenWidth - 1 ? std::min(x + 4, gScreenWidth - 1) : gScreenWidth) {
            const size_t top = TopAt(drawn, end, x, y);
            if (top == end) continue;
            const PageCall* drew = StepDrawing(drawn, calls, top);
            if (!drew) continue;
            if (std::find(told.begin(), told.end(), drew) != told.end()) continue;
            const int taking = MouseField_Find(x, y) - 1;
            const PageCall* taker = taking >= 0 ? StepRegistering(calls, taking) : nullptr;
            if (taker == drew) continue;
            const std::string at = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            found.push_back(vxtest::Describe(drawn[top]) + " of " + drew->what + at + ": " +
                            (taker ? "field " + FieldCode(taking) + " of " + taker->what + " takes the click"
                                   : "no field takes the click"));
            told.push_back(drew);
        }
    return found;
}

class CardLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
        cardtest::SettleFrames();
        gQuitGame = 1;  // a status message must not wait for Enter here
        std::string error;
        for (const kit::DemoStep& step : kit::DemoSteps()) {
            const std::string name = step.name;
            if (name == "font_files" || name == "palette_files" || name == "string_files" || name == "gui_pages" ||
                name == "message_packs") {
                ASSERT_TRUE(step.write(".", &error)) << name << ": " << error;
            }
        }
        LoadFONTS();
        LoadSTRINGS();
        vxtest::HeroTables();
        IName_Load();
        for (int page = 0; page < kGUIPages; ++page) GUIPage_LoadOnFirstUse(page);
        GreyIcons_Create();
        QuestText_OpenFile("QUESTTEXT.PAK");
        HUD_ResetStayWords();
        MakeHero();
        MakeMerchantAndFoe();
        s_recorder = nullptr;
        gFrameBoxObserver = &FrameBoxSeen;
    }
    void TearDown() override {
        gFrameBoxObserver = nullptr;
        QuestLog_Clear();
        QuestText_Close();
        GreyIcons_Free();
        for (int page = 0; page < kGUIPages; ++page) VX5150_ReleaseGUI(page);
        FreeFONTS();
        SysString_Free();
    }

    void MakeHero() {
        PCRecord& pc = gPCData[kHero];
        pc = vxtest::ReadyHero(1);
        std::snprintf(pc.name, sizeof pc.name, "Ardan");
        pc.level = 4;
        pc.attributePoints = 3;
        pc.gold = 1375;
        for (int slot = 120; slot <= 133; ++slot)
            if (pc.inventory[slot].itemId == 0)
                if (const int id = ItemForEquipSlot(slot)) PCInv_GiveKitItem(&pc, id, 1, slot);
        for (int id : ItemsOfClass(ITEMCLASS_WEAPON, 6)) PCInv_GiveKitItem(&pc, id, 1, -1);
        for (int id : ItemsOfClass(ITEMCLASS_ARMOUR, 5)) PCInv_GiveKitItem(&pc, id, 1, -1);
        for (int id : ItemsOfClass(ITEMCLASS_POTION, 3)) PCInv_GiveKitItem(&pc, id, 12, -1);
        for (int id : ItemsOfClass(ITEMCLASS_SCROLL, 2)) PCInv_GiveKitItem(&pc, id, 3, -1);
        // Spells of the first school in the first two circles, in the school's spell slots.
        int spellSlot = kFirstSpellSlot;
        for (int i = 0; i < gSpellSchoolCount[0]; ++i) {
            const SpellDef& spell = gSpellData[gSpellSchoolList[0][i]];
            if (spell.level < 1 || spell.level > 2 || i % 3 == 2) continue;  // a few stay unowned
            if (const int item = SpellItemFor(spell.id)) Item_InitInstance(item, &pc.inventory[spellSlot++]);
        }
        ASSERT_GT(spellSlot, kFirstSpellSlot) << "the kit's table holds spell items";
        PC_RecalcStats(&pc);
        for (int i = 0; i < 10; ++i)
            if (pc.inventory[i].itemId) ActionBar_Set(&pc, i, i);
        Monster[kHero] = MonsterData{};
        Monster[kHero].inUse = 1;
        Monster[kHero].hitPoints = 41;
        Monster[kHero].maxHitPoints = pc.maxHitPoints;
        Monster[kHero].mana = 20;
        Monster[kHero].maxMana = pc.maxMana;
        Monster[kHero].targetRow = kFoe;
        gControlPC = kHero;
    }

    void MakeMerchantAndFoe() {
        std::memset(&merchantRec, 0, sizeof merchantRec);
        std::snprintf(merchantRec.data.name, sizeof merchantRec.data.name, "Orla the Trader");
        // The kit's storekeeper: her level and her kind, whose word the page shows.
        const kit::MonsterRecord keeper = kit::DemoMonsters().at(kit::kDemoMerchant);
        merchantRec.data.level = keeper.level;
        merchantRec.data.creatureType = keeper.creatureType;
        std::memset(&foeRec, 0, sizeof foeRec);
        std::snprintf(foeRec.data.name, sizeof foeRec.data.name, "Brute");
        foeRec.data.level = 3;
        foeRec.data.creatureType = 2;
        int n = 0;
        for (int cls : {ITEMCLASS_WEAPON, ITEMCLASS_ARMOUR, ITEMCLASS_SHIELD, ITEMCLASS_POTION, ITEMCLASS_SCROLL})
            for (int id : ItemsOfClass(cls, 3))
                if (n < kMerchantStock) {
                    Item_InitInstance(id, &stock[n]);
                    prices[n] = Item_Def(id).value > 0 ? Item_Def(id).value : 10 + n;
                    ++n;
                }
        npc = NPCDialogRec{};
        std::snprintf(npc.name, sizeof npc.name, "Orla the Trader");
        npc.storeItems = stock;
        npc.storePrices = prices;
        npc.storeCount = static_cast<int16_t>(n);
        Monster[kMerchant] = MonsterData{};
        Monster[kMerchant].inUse = 1;
        Monster[kMerchant].rec = &merchantRec;
        Monster[kMerchant].npc = &npc;
        Monster[kMerchant].npcNumber = 1;
        Monster[kMerchant].hitPoints = Monster[kMerchant].maxHitPoints = 60;
        Monster[kFoe] = MonsterData{};
        Monster[kFoe].inUse = 1;
        Monster[kFoe].rec = &foeRec;
        Monster[kFoe].hitPoints = 18;
        Monster[kFoe].maxHitPoints = 30;
    }

    // One frame of the HUD drawn by the level frame's own steps, recorded, then the tooltip
    // (which shows only while the pointer rests); the marks taken after the compass, after
    // the trade's pages (the merchant page draws its own status frame over the target's) and
    // before the message windows.
    static void DrawHud(vxtest::LayoutRecorder& rec, size_t* afterCompass, size_t* afterTrade,
                        size_t* beforeChat = nullptr, std::vector<PageCall>* calls = nullptr) {
        s_recorder = &rec;
        std::vector<PageCall> steps;
        s_steps = &steps;
        gHudStepObserver = [](const char* step) {
            s_steps->push_back(PageCall{step, s_recorder->Mark(), 0, gMouseFieldCount, 0});
        };
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0x30, 0x38, 0x30, 0.0f);
        Mouse_ClearFields();
        HUD_DrawPages(kHero);
        gHudStepObserver = nullptr;
        s_steps = nullptr;
        for (size_t i = 0; i < steps.size(); ++i) {
            const bool last = i + 1 == steps.size();
            steps[i].mark1 = last ? rec.Mark() : steps[i + 1].mark0;
            steps[i].field1 = last ? gMouseFieldCount : steps[i + 1].field0;
        }
        auto markOf = [&](const char* step, bool atEnd) {
            for (const PageCall& c : steps)
                if (c.what == step) return atEnd ? c.mark1 : c.mark0;
            ADD_FAILURE() << "the frame has no step \"" << step << "\"";
            return size_t{0};
        };
        *afterCompass = markOf("the compass panel", true);
        *afterTrade = markOf("the inventory tabs", false);
        if (beforeChat) *beforeChat = markOf("the message windows", false);
        if (calls) *calls = steps;
        rec.SetTransient(true);
        HUD_ShowTooltip(kHero);
        rec.SetTransient(false);
        Card_EndFrame();
        s_recorder = nullptr;
    }
    static inline std::vector<PageCall>* s_steps = nullptr;

    MonRec merchantRec{}, foeRec{};
    NPCDialogRec npc{};
    ItemInstance stock[kMerchantStock]{};
    int32_t prices[kMerchantStock]{};
};

void OpenCard(int card) {
    gHud.openCards[0] = card;
    gHudOpenCardCount = 1;
}
void OpenTabs(std::initializer_list<int> tabs) {
    gHud.openTabCount = 0;
    for (int t : tabs) gHud.openTabs[gHud.openTabCount++] = t;
}
void Trade() {
    gPCActionMode[kHero] = ACTMODE_TRADING;
    gPCActionSubject[kHero] = kMerchant;
    Monster[kHero].targetRow = kMerchant;
}
void Talk() {
    gPCActionMode[kHero] = ACTMODE_TALKING;
    gPCActionSubject[kHero] = kMerchant;
    Monster[kHero].targetRow = kMerchant;
}
// The fallen brute's loot bag opened, with three weapons.
void OpenLoot() {
    const std::vector<int> loot = ItemsOfClass(ITEMCLASS_WEAPON, 3);
    for (size_t i = 0; i < loot.size(); ++i) Monster[kFoe].loot[i] = loot[i];
    Monster[kFoe].lootLeft = static_cast<int32_t>(loot.size());
    gHud.lootRow = kFoe;
}
// The first filled slot of inventory tab `tab`.
int FirstFilled(int tab) {
    for (int s = 20 * tab; s < 20 * tab + 20; ++s)
        if (gPCData[kHero].inventory[s].itemId) return s;
    return -1;
}
// During the trade, a right press on the first stack of the fourth tab asks how many to sell.
void AskHowMany() {
    HUD_OfferForSale(kHero, FirstFilled(3));
    EXPECT_EQ(gHud.qtySlot, FirstFilled(3)) << "the quantity popup is open";
    gHud.qtyValue = 4;
}
// An NPC's line in the speech box, held open.
void Speak(const char* line) {
    Dialog_FormatMessage(line, DIALOG_SPEECH_BOX, 0);
    gDialogHoldTimer = -1;
    gSpeechBoxFrameCount = 0;  // a new frame: the box is drawn once in it
}
// The hero halfway through casting a spell.
void Cast() {
    Monster[kHero].castHold = 2000;
    Monster[kHero].castHoldLeft = 1000;
    Monster[kHero].spellName = "Fire Ball";
}

}  // namespace

TEST_F(CardLayout, NoTextMeetsAnotherOrAnIconAndNothingCoversTheCompassPanel) {
    struct Case {
        const char* what;
        const char* keep;  // the kept picture, or null
        std::function<void()> open;
        // Six tabs beside a card or the merchant page fill the two right-hand columns: the
        // third tab of each stands over the compass panel's foot and the target frame's end
        // (and so does the speech box over the target frame's foot).
        bool crowded = false;
        // A card drawn over another page where the pages' places let them meet: the spellbook
        // is wider than the room left of two columns of tabs (it stands over the edge of the
        // left column, its school tabs further), and only the character sheet moves the
        // merchant page aside.
        bool cardOverPage = false;
    };
    const Case cases[] = {
        {"character sheet with unspent points", "card_layout_character_sheet",
         [] {
             OpenCard(HUDCARD_CHARACTER);
             gHud.charHasPoints = 1;
             gHud.attrPending[1] = 1;
         }},
        {"character sheet without points", nullptr,
         [] {
             gPCData[kHero].attributePoints = 0;
             OpenCard(HUDCARD_CHARACTER);
         }},
        {"character sheet with an equipment tooltip", nullptr,
         [] {
             OpenCard(HUDCARD_CHARACTER);
             gHud.hoverInventory = 131;
         }},
        {"inventory tabs with an item tooltip", "card_layout_inventory_tooltip",
         [] {
             OpenTabs({0, 1, 3});
             gHud.hoverInventory = FirstFilled(0) + 1;
         }},
        {"six inventory tabs beside the target's frame", "card_layout_six_tabs",
         [] {
             OpenTabs({0, 1, 2, 3, 4, 5});
         }},
        {"spellbook", "card_layout_spellbook", [] { OpenCard(HUDCARD_SPELLBOOK); }},
        {"spellbook reagents", nullptr,
         [] {
             OpenCard(HUDCARD_SPELLBOOK);
             gHud.cardSubTab = 5;
         }},
        {"class skills", nullptr, [] { OpenCard(HUDCARD_SKILLS); }},
        {"quest log", nullptr, [] { HUD_OpenCard(HUDCARD_QUESTLOG); }},
        {"map card", nullptr, [] { OpenCard(HUDCARD_AUTOMAP); }},
        {"merchant page with the inventory and a stock tooltip", "card_layout_merchant",
         [] {
             Trade();
             OpenTabs({0, 3});
             gHud.hoverMerchant = 2;
         }},
        {"merchant page with six inventory tabs", "card_layout_merchant_six_tabs",
         [] {
             Trade();
             OpenTabs({0, 1, 3, 4, 5, 2});  // in the order of the tab buttons
         },
         true},
        {"class skills with six inventory tabs", "card_layout_skills_six_tabs",
         [] {
             OpenCard(HUDCARD_SKILLS);
             OpenTabs({0, 1, 3, 4, 5, 2});
         },
         true},
        {"merchant page beside the character sheet", "card_layout_merchant_sheet",
         [] {
             Trade();
             OpenCard(HUDCARD_CHARACTER);
         }},
        {"loot bag of the fallen brute", nullptr,
         [] {
             OpenLoot();
             gHud.hoverLoot = 1;
         }},
        {"loot bag over six inventory tabs", "card_layout_loot_six_tabs",
         [] {
             OpenLoot();
             OpenTabs({0, 1, 3, 4, 5, 2});
         }},
        {"loot bag over six inventory tabs, the foe fallen", nullptr,
         [] {
             Monster[kHero].targetRow = -1;
             OpenLoot();
             OpenTabs({0, 1, 3, 4, 5, 2});
         }},
        {"loot bag over four inventory tabs", nullptr,
         [] {
             OpenLoot();
             OpenTabs({0, 1, 3, 4});
         }},
        {"loot bag over six inventory tabs beside the character sheet", "card_layout_loot_sheet_six_tabs",
         [] {
             OpenLoot();
             OpenCard(HUDCARD_CHARACTER);
             OpenTabs({0, 1, 3, 4, 5, 2});
         },
         true},
        {"spellbook beside six inventory tabs", "card_layout_spellbook_six_tabs",
         [] {
             OpenCard(HUDCARD_SPELLBOOK);
             OpenTabs({0, 1, 3, 4, 5, 2});
         },
         true, true},
        {"spellbook over the merchant page", nullptr,
         [] {
             Trade();
             OpenCard(HUDCARD_SPELLBOOK);
         },
         false, true},
        {"loot bag over the merchant page beside the character sheet", nullptr,
         [] {
             Trade();
             OpenCard(HUDCARD_CHARACTER);
             OpenLoot();
         }},
        {"quantity popup over the merchant page beside the character sheet", nullptr,
         [] {
             Trade();
             OpenCard(HUDCARD_CHARACTER);
             AskHowMany();
         }},
        {"quantity popup over the loot bag and the merchant page beside the character sheet", nullptr,
         [] {
             Trade();
             OpenCard(HUDCARD_CHARACTER);
             OpenLoot();
             AskHowMany();
         }},
        {"trait choice", nullptr, [] { gHud.traitChoiceOpen = 1; }},
        {"trait choice over six inventory tabs", "card_layout_trait_six_tabs",
         [] {
             gHud.traitChoiceOpen = 1;
             OpenTabs({0, 1, 3, 4, 5, 2});
         }},
        {"quantity popup over the merchant page", nullptr,
         [] {
             Trade();
             AskHowMany();
         }},
        {"quantity popup over six inventory tabs beside the merchant page", "card_layout_quantity_six_tabs",
         [] {
             Trade();
             OpenTabs({0, 1, 3, 4, 5, 2});
             AskHowMany();
         },
         true},
        {"loot bag beside the spellbook", "card_layout_loot_spellbook",
         [] {
             OpenLoot();
             OpenCard(HUDCARD_SPELLBOOK);
         }},
        {"quest popup over six inventory tabs", nullptr,
         [] {
             OpenTabs({0, 1, 3, 4, 5, 2});
             gHud.questPopup = 1;
         }},
        // A line in the speech box at the top, drawn over the pages, and a spell being cast.
        {"speech box and casting bar over six inventory tabs beside the skills card", "card_layout_speech_six_tabs",
         [] {
             OpenCard(HUDCARD_SKILLS);
             OpenTabs({0, 1, 3, 4, 5, 2});
             Speak("Halt! Who goes there at this late hour, stranger?");
             Cast();
         },
         true},
        {"speech box and casting bar", nullptr,
         [] {
             Speak("Halt!");
             Cast();
         },
         true},
        // The talk panel in the lower right corner, drawn again over the tabs and the cards.
        {"talk panel over six inventory tabs", "card_layout_talk_six_tabs",
         [] {
             Talk();
             OpenTabs({0, 1, 3, 4, 5, 2});
         }},
        {"talk panel over six inventory tabs beside the spellbook", "card_layout_talk_spellbook_six_tabs",
         [] {
             Talk();
             OpenCard(HUDCARD_SPELLBOOK);
             OpenTabs({0, 1, 3, 4, 5, 2});
         },
         true, true},
        {"talk panel beside the map card", nullptr,
         [] {
             Talk();
             OpenCard(HUDCARD_AUTOMAP);
         }},
        {"talk panel over three inventory tabs beside the quest log", nullptr,
         [] {
             HUD_OpenCard(HUDCARD_QUESTLOG);  // opened in a talk, it would end the talk
             Talk();
             OpenTabs({0, 1, 3});
         },
         false, true},
    };
    // Each case alone and in a network game, where the chat panel stands at the lower left
    // unless the hero trades or talks.
    for (const bool network : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (network ? " (network game)" : ""));
        const nettest::SavedRoles roles;
        if (network) nettest::Host();
        HUD_ResetStayWords();
        Dialog_Reset();
        gHudOpenCardCount = 0;
        gPCActionMode[kHero] = ACTMODE_STANCE;
        gPCActionSubject[kHero] = -1;
        MakeHero();
        c.open();
        vxtest::LayoutRecorder rec(Classify);
        size_t afterCompass = 0, afterTrade = 0, beforeChat = 0;
        std::vector<PageCall> calls;
        DrawHud(rec, &afterCompass, &afterTrade, &beforeChat, &calls);
        for (const std::string& s : FieldsUnderOtherPages(rec, calls, calls.back().mark1)) ADD_FAILURE() << s;
        for (const std::string& s : PagePointsTakenByOthers(rec, calls, calls.back().mark1)) ADD_FAILURE() << s;
        if (c.keep) {
            EXPECT_TRUE(vxtest::KeepPicture(std::string(c.keep) + (network ? "_network" : ""), vxtest::PresentedFrame()));
        }
        if (network && gPCActionMode[kHero] != ACTMODE_TRADING && gPCActionMode[kHero] != ACTMODE_TALKING) {
            // The panel's frame box (the first frame drawn from the mark on) and its strip.
            std::vector<vxtest::LayoutBox> chat;
            for (size_t i = beforeChat; i < rec.Things().size(); ++i) {
                const vxtest::Drawn& d = rec.Things()[i];
                if ((chat.empty() && d.text == "tooltip frame box") ||
                    (d.page == kChatStripPage && d.area == kChatStripArea))
                    chat.push_back(d.box);
            }
            ASSERT_EQ(chat.size(), 2u) << "the chat panel and its strip are drawn";
            for (size_t i = afterCompass; i < beforeChat; ++i) {
                const vxtest::Drawn& d = rec.Things()[i];
                for (const vxtest::LayoutBox& box : chat)
                    if (d.kind != DrawnKind::Overlay && d.box.Meets(box))
                        ADD_FAILURE() << "under the chat panel: " << vxtest::Describe(d);
            }
        }
        for (const std::string& s : rec.TextOverlaps()) ADD_FAILURE() << s;
        for (const std::string& s : rec.TextsOverIcons()) ADD_FAILURE() << s;
        if (!c.cardOverPage)
            for (const std::string& s : PagesMeeting(rec)) ADD_FAILURE() << s;
        // The inventory tabs hide what they stand over (the compass panel's clock), and so do
        // the loot bag, the quantity popup and the trait choice drawn over the tabs and cards.
        for (const int page : {kInventoryPage, kLootPage, kQuantityPage, kPopupPage})
            for (const std::string& s : rec.TextsSeenThrough(page)) ADD_FAILURE() << s;
        if (c.crowded) continue;
        for (const std::string& s : rec.DrawnOver(kCompassPanel, afterCompass))
            ADD_FAILURE() << "over the compass: " << s;
        const StatusFrameBox t = StatusFrame_TargetReach();
        const vxtest::LayoutBox targetFrame{static_cast<float>(t.x0), static_cast<float>(t.y0), static_cast<float>(t.x1),
                                            static_cast<float>(t.y1)};
        for (const std::string& s : rec.DrawnOver(targetFrame, afterTrade))
            ADD_FAILURE() << "over the target's frame: " << s;
    }
}

// The brute's bag opened beside the six bags, its foe fallen, with and without the character
// sheet: a click on the gold of its first entry takes the gold, a click on a bag cell beside
// the bag takes that cell, and a click on the bag over a bag cell (its ground, its buttons or
// its entries) takes the bag's field, never the cell's.
TEST_F(CardLayout, TheLootBagOverTheBagsTakesTheClickOnItsGoldAndACellBesideItItsOwn) {
    int gold = 0;
    for (int id = 1; id <= kMaxItemId && !gold; ++id)
        if (Item_Def(id).itemClass == ITEMCLASS_MONEY) gold = id;
    ASSERT_NE(gold, 0) << "the kit's table holds gold";
    for (const bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "with the character sheet" : "without a card");
        HUD_ResetStayWords();
        gHudOpenCardCount = 0;
        MakeHero();
        Monster[kHero].targetRow = -1;
        OpenLoot();
        Monster[kFoe].loot[0] = gold;
        OpenTabs({0, 1, 3, 4, 5, 2});
        if (sheet) OpenCard(HUDCARD_CHARACTER);
        vxtest::LayoutRecorder rec(Classify);
        size_t afterCompass = 0, afterTrade = 0, beforeChat = 0;
        std::vector<PageCall> calls;
        DrawHud(rec, &afterCompass, &afterTrade, &beforeChat, &calls);
        EXPECT_EQ(static_cast<uint32_t>(MouseButton_Id(MouseField_Find(563, 421))), HUDFIELD_LOOT + 0u);
        // The bag's ground: 517 to 763 across, 355 to 669 down.
        int beside = 0, under = 0;
        for (int f = 0; f < gMouseFieldCount; ++f) {
            const uint32_t code = static_cast<uint32_t>(gMouseButtonSlots[f].id);
            const bool cell = code >= HUDFIELD_INVENTORY && code < HUDFIELD_INVENTORY + 120;
            if (!cell) continue;
            const int x = (gMouseFieldX0[f] + gMouseFieldX1[f]) / 2, y = (gMouseFieldY0[f] + gMouseFieldY1[f]) / 2;
            if (x >= 517 && x <= 763 && y >= 355 && y <= 669) {
                ++under;
                const PageCall* taker = StepRegistering(calls, MouseField_Find(x, y) - 1);
                EXPECT_TRUE(taker && taker->what == "the loot bag")
                    << "cell " << (code - HUDFIELD_INVENTORY) << " under the bag at " << x << "," << y << " takes "
                    << (taker ? FieldCode(MouseField_Find(x, y) - 1) + " of " + taker->what : "nothing");
                continue;
            }
            if (gMouseFieldY0[f] < 355 || gMouseFieldY1[f] > 669 || gMouseFieldX0[f] <= 763 + 1) continue;
            if (gMouseFieldX0[f] > 763 + 52 + 3) continue;  // the first cells right of the bag
            ++beside;
            EXPECT_EQ(static_cast<uint32_t>(MouseButton_Id(MouseField_Find(x, y))), code) << x << "," << y;
        }
        EXPECT_GT(beside, 0) << "bag cells beside the loot bag";
        EXPECT_GT(under, 0) << "bag cells under the loot bag";
    }
}

// The most fields a player can bring into one frame: the skills card of a hero of the five
// classes that open the most skills between them, with every trait, six bags, the loot bag, a
// quest popup, a target, a spell being cast and a line in the speech box, and in a network game
// the chat panel. The field table holds them all (no page loses a field, a button or its
// plate), and every point of the picture is taken by a field of the step that drew it.
TEST_F(CardLayout, TheHeaviestFrameAPlayerCanReachKeepsEveryFieldInTheTable) {
    // The five class bytes (the first a hero's own class, 1 to 4) whose skills together are
    // the most the skills card can list.
    std::vector<int> classes;
    for (const ClassSkill* c = gClassSkills; c->cls != 0; ++c)
        if (std::find(classes.begin(), classes.end(), c->cls) == classes.end()) classes.push_back(c->cls);
    auto opened = [](int cls) {
        uint64_t skills = 0;
        for (const ClassSkill* c = gClassSkills; c->cls != 0; ++c)
            if (c->cls == cls) skills |= uint64_t{1} << c->skill;
        return skills;
    };
    std::vector<uint64_t> opens;
    for (int cls : classes) opens.push_back(opened(cls));
    int most = -1;
    std::array<size_t, 5> best{};
    const size_t n = classes.size();
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b)
            for (size_t c = b + 1; c < n; ++c)
                for (size_t d = c + 1; d < n; ++d)
                    for (size_t e = d + 1; e < n; ++e) {
                        if (classes[a] > 4) continue;
                        const int count = std::popcount(opens[a] | opens[b] | opens[c] | opens[d] | opens[e]);
                        if (count > most) {
                            most = count;
                            best = {a, b, c, d, e};
                        }
                    }
    // The same frame with every skill of the card, which no five classes open (the class row
    // would run off the card over the bags), fills the table, and in a network game goes past
    // it: the frame keeps its first fields and the game goes on.
    for (const bool everySkill : {false, true})
    for (const bool network : {false, true}) {
        SCOPED_TRACE(std::string(network ? "network game" : "single player") + (everySkill ? ", every skill" : ""));
        const nettest::SavedRoles roles;
        if (network) nettest::Host();
        HUD_ResetStayWords();
        Dialog_Reset();
        gHudOpenCardCount = 0;
        MakeHero();
        PCRecord& pc = gPCData[kHero];
        for (size_t i = 0; i < best.size(); ++i) pc.classBytes[i] = static_cast<uint8_t>(classes[best[i]]);
        CharCreate_GrantListSkills(&pc);
        if (everySkill)
            for (PCSkill& skill : pc.skills) skill.level = 1;
        for (int t = 0; t < kTraitOffers; ++t) PC_SetTrait(&pc, t);
        OpenTabs({0, 1, 3, 4, 5, 2});
        OpenLoot();
        for (int i = 0; i < 2 * kLootRowsShown; ++i) Monster[kFoe].loot[i] = Monster[kFoe].loot[i % 3];
        Monster[kFoe].lootLeft = 2 * kLootRowsShown;
        OpenCard(HUDCARD_SKILLS);
        gHud.questPopup = 1;
        Monster[kHero].targetRow = kFoe;
        Cast();
        Speak("Halt! Who goes there at this late hour, stranger?");
        vxtest::LayoutRecorder rec(Classify);
        size_t afterCompass = 0, afterTrade = 0;
        std::vector<PageCall> calls;
        DrawHud(rec, &afterCompass, &afterTrade, nullptr, &calls);
        Dialog_Reset();
        if (everySkill) {
            EXPECT_EQ(gMouseFieldCount, kMouseFieldMax) << "the table filled";
            if (network) {
                EXPECT_GT(MouseFields_Dropped(), 0) << "and the frame went past it";
            }
            continue;
        }
        std::printf("the heaviest frame (%s, %d skills of five classes) uses %d of the %d fields\n",
                    network ? "network game" : "single player", most, gMouseFieldCount, kMouseFieldMax);
        EXPECT_EQ(MouseFields_Dropped(), 0) << "fields the table could not hold";
        for (const std::string& s : FieldsUnderOtherPages(rec, calls, calls.back().mark1)) ADD_FAILURE() << s;
        for (const std::string& s : PagePointsTakenByOthers(rec, calls, calls.back().mark1)) ADD_FAILURE() << s;
    }
}

namespace {

// The texts of one frame drawn by `draw`, in draw order.
std::vector<vxtest::Drawn> TextsDrawn(const std::function<void()>& draw) {
    vxtest::LayoutRecorder rec([](int, int, int, int) { return DrawnKind::Icon; });
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0x30, 0x38, 0x30, 0.0f);
    gMouseFieldCount = 0;
    draw();
    Card_EndFrame();
    std::vector<vxtest::Drawn> texts;
    for (const vxtest::Drawn& d : rec.Things())
        if (d.kind == DrawnKind::Text) texts.push_back(d);
    return texts;
}

// How tall most of a text's letters stand: from the line most of them end on to the height
// most of them reach (a capital, a descender or a comma does not count).
float LetterHeight(const vxtest::Drawn& text) {
    auto median = [](std::vector<float> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    std::vector<float> tops, bottoms;
    for (const vxtest::LayoutBox& g : text.glyphs) {
        tops.push_back(g.y0);
        bottoms.push_back(g.y1);
    }
    return median(bottoms) - median(tops);
}

}  // namespace

// A title stands out from the line set under it: the sheets set the hero's name over its
// level, race and class, the creation screen its title over the line that says what to do.
// The creation screen marks the hero's own class among the others by colour alone: its name
// is set as tall as theirs.
TEST_F(CardLayout, TitlesStandTallerThanTheLineUnderThemAndTheOwnClassAsTallAsTheOthers) {
    const struct {
        const char* what;
        std::function<void()> draw;
    } screens[] = {
        {"character sheet",
         [] {
             OpenCard(HUDCARD_CHARACTER);
             UI_DrawCards(kHero, 0);
         }},
        {"creation screen",
         [] {
             CharCreate_Begin(0, 0);
             CharCreate_HandleField(CCFIELD_BUTTON + CCBUTTON_NEW, true);
             CharCreate_Draw(&CharCreate_Working(), gCharCreate.step, 1);
         }},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.what);
        const std::vector<vxtest::Drawn> texts = TextsDrawn(screen.draw);
        // The title is the screen's topmost text; the line under it is drawn next.
        const auto title = std::min_element(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
            return a.box.y0 < b.box.y0;
        });
        ASSERT_NE(title, texts.end());
        ASSERT_NE(title + 1, texts.end());
        const vxtest::Drawn& under = *(title + 1);
        EXPECT_GE(under.box.y0, title->box.y1) << vxtest::Describe(under) << " under " << vxtest::Describe(*title);
        EXPECT_GT(LetterHeight(*title), LetterHeight(under))
            << vxtest::Describe(*title) << " over " << vxtest::Describe(under);
    }
    // The creation screen's row of class names (the only row of four or more texts): the
    // hero's own class, the one with its caption drawn next under it, stands as tall as the
    // others.
    const std::vector<vxtest::Drawn> texts = TextsDrawn(screens[1].draw);
    auto centre = [](const vxtest::Drawn& t) { return (t.box.y0 + t.box.y1) / 2; };
    std::vector<size_t> row;
    for (size_t a = 0; a < texts.size() && row.size() < 4; ++a) {
        row.clear();
        for (size_t b = 0; b < texts.size(); ++b)
            if (std::abs(centre(texts[b]) - centre(texts[a])) <= 2) row.push_back(b);
    }
    ASSERT_GE(row.size(), 4u) << "the row of class names";
    int owns = 0;
    for (size_t i : row) {
        if (i + 1 >= texts.size()) continue;
        const vxtest::Drawn &name = texts[i], &caption = texts[i + 1];
        if (caption.box.y0 < name.box.y1 || caption.box.x1 <= name.box.x0 || name.box.x1 <= caption.box.x0) continue;
        ++owns;
        for (size_t j : row)
            EXPECT_NEAR(LetterHeight(name), LetterHeight(texts[j]), 0.5f)
                << vxtest::Describe(name) << " beside " << vxtest::Describe(texts[j]);
    }
    EXPECT_EQ(owns, 1) << "the hero's own class";
}

// Each school's tab of the spellbook heads its pages with the school's name: the school its
// spells' tooltips name.
TEST_F(CardLayout, EachSpellbookTabIsHeadedWithTheSchoolOfTheSpellsUnderIt) {
    auto stem = [](const std::string& text) {
        std::string s = text.substr(0, 4);
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // The spell item of a spell (of one of the four schools' classes), 0 when none.
    auto spellItem = [](const std::string& name) {
        for (int id = 1; id <= kMaxItemId; ++id) {
            const ItemDef& def = Item_Def(id);
            const bool school = def.itemClass == ITEMCLASS_SPELL0 || def.itemClass == ITEMCLASS_CRYSTAL ||
                                def.itemClass == ITEMCLASS_SPELL2 || def.itemClass == ITEMCLASS_SPELL3;
            const int spell = Spell_GetIndex(def.spellId);
            if (school && spell >= 0 && name == gSpellData[spell].name) return id;
        }
        return 0;
    };
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(testing::Message() << "tab " << tab);
        OpenCard(HUDCARD_SPELLBOOK);
        gHud.cardSubTab = tab;
        gHud.cardScroll = 0;
        const std::vector<vxtest::Drawn> texts = TextsDrawn([] { UI_DrawCards(kHero, 0); });
        // The card's texts: the hero's name and header line, then each page's heading, its
        // circle line and its spells' names.
        ASSERT_GE(texts.size(), 5u);
        const std::string heading = texts[2].text;
        int spells = 0;
        for (size_t i = 3; i < texts.size(); ++i) {
            const int item = spellItem(texts[i].text);
            if (!item) continue;
            ++spells;
            SCOPED_TRACE(texts[i].text);
            const std::vector<vxtest::Drawn> tip = TextsDrawn([item] { Tooltip_ItemDef(item, kHero, 1, 700, 300); });
            // The lines under the spell's name (which may hold a school's word of its own).
            bool named = false;
            for (const vxtest::Drawn& line : tip)
                if (lower(line.text) != lower(texts[i].text))
                    named = named || lower(line.text).find(stem(heading)) != std::string::npos;
            EXPECT_TRUE(named) << "no line of its tooltip names \"" << heading << "\"";
        }
        EXPECT_GE(spells, 2) << "spells listed under \"" << heading << "\"";
    }
    gHud.cardSubTab = 0;
    gHudOpenCardCount = 0;
}
