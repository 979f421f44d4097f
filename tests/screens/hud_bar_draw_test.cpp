// The status frame and the action bar drawn on the offscreen GL device at 1280 x 1024 with
// the data kit's pages: the health and mana bars end where the share of their maximum puts
// them, and the card button of an open card shows its lit image; a target's frame holds its
// bars and level as the hero's holds its own, and names an NPC as every other screen does.
// The pictures are kept under the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "screens/action_bar.h"
#include "screens/status_frame.h"
#include "script/npc_dialog_rec.h"
#include "shell/control_pc.h"
#include "shell/hud_state.h"
#include "tests/render/card_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tests/support/layout_overlaps.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"

namespace {

constexpr int kFonts[] = {20, 25, 31, 43, 50};
constexpr int kPages[] = {0, 1, 2, 3, 5, 6, 7, 14};
constexpr int kHero = 0;
// The bars of the controlled frame at (12, 16): health at (112, 96), mana at (112, 110),
// each 200 wide.
constexpr int kBarX = 112, kHealthY = 100, kManaY = 114;
constexpr int kTarget = 9;
constexpr int kPage = 14, kAreaFrame = 71, kAreaHealth = 72, kAreaMana = 73;
constexpr int kAreaTargetMonster = 74, kAreaTargetCharacter = 75;
constexpr float kCardTop = 152;  // the cards and the merchant page stand below the frames

class HudBarDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cardtest::OpenGuiCard({20, 25, 31, 43, 50}));
        std::string error;
        for (int page : kPages) {
            ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
            VX5150_LoadGUIPage(page);
        }
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        std::strcpy(gPCData[kHero].name, "RUNA");
        gPCData[kHero].level = 3;
        gPCData[kHero].experience = static_cast<int32_t>(PC_XPForLevel(3));
        for (ActionBarEntry& e : gPCData[kHero].actionBar) e = {0, -1, 0};
        Monster[kHero] = MonsterData{};
        Monster[kHero].inUse = 1;
        Monster[kHero].maxHitPoints = 100;
        Monster[kHero].maxMana = 80;
        gControlPC = kHero;
        gHud = HudState{};
        gHud.hoverBar = gHud.hoverTab = gHud.usedBarSlot = -1;
        gHudOpenCardCount = 0;
    }
    void TearDown() override {
        for (int font : kFonts) {
            GUIFont_Free(gGUIFonts[font]);
            gGUIFonts[font] = nullptr;
        }
        for (int page : kPages) VX5150_ReleaseGUI(page);
        Monster[kTarget] = MonsterData{};
    }
    static vxtest::Frame Draw(int hp, int mana) {
        Monster[kHero].hitPoints = static_cast<int16_t>(hp);
        Monster[kHero].mana = static_cast<int16_t>(mana);
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0x40, 0x40, 0x40, 0.0f);
        UI_DrawStatusFrame(kHero, -1);
        HUD_DrawActionBar(kHero, -1);
        Card_EndFrame();
        return vxtest::PresentedFrame();
    }
    // Row kTarget in use at full health and mana, a creature of `rec`, an NPC of `npc`
    // when that is set.
    static void MakeTarget(MonRec* rec, NPCDialogRec* npc) {
        Monster[kTarget] = MonsterData{};
        Monster[kTarget].inUse = 1;
        Monster[kTarget].hitPoints = Monster[kTarget].maxHitPoints = 40;
        Monster[kTarget].mana = Monster[kTarget].maxMana = 20;
        Monster[kTarget].rec = rec;
        Monster[kTarget].npc = npc;
    }
    // One frame of the hero's status frame and its target's, full, heard by `rec`.
    static void DrawBoth(vxtest::LayoutRecorder& rec, const char* keep) {
        rec.Clear();
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0x40, 0x40, 0x40, 0.0f);
        Monster[kHero].hitPoints = 100;
        Monster[kHero].mana = 80;
        UI_DrawStatusFrame(kHero, -1);
        UI_DrawStatusFrame(kTarget, -1);
        Card_EndFrame();
        EXPECT_TRUE(vxtest::KeepPicture(keep, vxtest::PresentedFrame()));
    }
};

vxtest::DrawnKind AllPanels(int, int, int, int) { return vxtest::DrawnKind::Panel; }

// A frame and what it frames: its bars and its level, as drawn after it.
struct FramedBox {
    vxtest::LayoutBox frame, health, mana, level;
};
FramedBox FramedFrom(const vxtest::LayoutRecorder& rec, int frameArea, const std::string& level) {
    FramedBox f;
    bool inFrame = false;
    for (const vxtest::Drawn& d : rec.Things()) {
        if (d.kind != vxtest::DrawnKind::Text && d.page == kPage && d.area == frameArea) {
            f.frame = d.box;
            inFrame = true;
        } else if (inFrame && d.kind != vxtest::DrawnKind::Text && d.page == kPage && d.area == kAreaHealth) {
            f.health = d.box;
        } else if (inFrame && d.kind != vxtest::DrawnKind::Text && d.page == kPage && d.area == kAreaMana) {
            f.mana = d.box;
        } else if (inFrame && d.kind == vxtest::DrawnKind::Text && d.text == level) {
            f.level = d.box;
            inFrame = false;  // the level is the frame's last piece
        }
    }
    return f;
}

// The margins left, top, right and bottom between the frame's edges and the box that holds
// its bars and its level.
std::vector<float> Margins(const FramedBox& f) {
    const float x0 = std::min({f.health.x0, f.mana.x0, f.level.x0}), y0 = std::min({f.health.y0, f.mana.y0, f.level.y0});
    const float x1 = std::max({f.health.x1, f.mana.x1, f.level.x1}), y1 = std::max({f.health.y1, f.mana.y1, f.level.y1});
    return {x0 - f.frame.x0, y0 - f.frame.y0, f.frame.x1 - x1, f.frame.y1 - y1};
}

}  // namespace

TEST_F(HudBarDraw, TheHealthAndManaBarsEndAtTheirShareOfTheMaximum) {
    const vxtest::Frame full = Draw(100, 80);
    const vxtest::Frame part = Draw(50, 20);  // half the health, a quarter of the mana
    ASSERT_EQ(part.w, 1280);
    EXPECT_TRUE(vxtest::KeepPicture("hud_status_and_bar", part));
    for (int x : {kBarX + 5, kBarX + 60, kBarX + 95})
        EXPECT_EQ(part.at(x, kHealthY), full.at(x, kHealthY)) << "health drawn at " << x;
    for (int x : {kBarX + 105, kBarX + 150, kBarX + 195})
        EXPECT_NE(part.at(x, kHealthY), full.at(x, kHealthY)) << "health gone at " << x;
    for (int x : {kBarX + 5, kBarX + 45})
        EXPECT_EQ(part.at(x, kManaY), full.at(x, kManaY)) << "mana drawn at " << x;
    for (int x : {kBarX + 55, kBarX + 120, kBarX + 195})
        EXPECT_NE(part.at(x, kManaY), full.at(x, kManaY)) << "mana gone at " << x;
}

TEST_F(HudBarDraw, TheButtonOfAnOpenCardShowsItsLitImage) {
    const vxtest::Frame closed = Draw(100, 80);
    gHud.openCards[0] = HUDCARD_SPELLBOOK;
    gHudOpenCardCount = 1;
    const vxtest::Frame open = Draw(100, 80);
    // The spellbook's button at (5 + 39, 978); the character sheet's beside it stays unlit.
    EXPECT_NE(open.at(44 + 3, 978 + 18), closed.at(44 + 3, 978 + 18));
    EXPECT_EQ(open.at(5 + 3, 978 + 18), closed.at(5 + 3, 978 + 18));
}

// A target's frame, the monster's (area 74) and the one of a character or NPC (area 75),
// holds its health and mana bars and its level with the margins the hero's frame (area 71)
// leaves around its own: the bars end clear of its right edge, the level clear of its bottom;
// and both frames end above the cards.
TEST_F(HudBarDraw, ATargetsFrameHoldsItsBarsAndLevelAsTheHerosDoes) {
    static MonRec creature{};
    std::strcpy(creature.data.name, "Cave Rat");
    creature.data.level = 3;  // the hero's level: one font for both levels
    static NPCDialogRec npc{};
    npc.hostileTo = -1;
    struct Case {
        const char* name;
        NPCDialogRec* npc;
        int area;
    };
    const Case cases[] = {{"monster", nullptr, kAreaTargetMonster}, {"npc", &npc, kAreaTargetCharacter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTarget(&creature, c.npc);
        vxtest::LayoutRecorder rec(AllPanels);
        DrawBoth(rec, (std::string("hud_target_frame_") + c.name).c_str());
        const FramedBox hero = FramedFrom(rec, kAreaFrame, "3"), target = FramedFrom(rec, c.area, "3");
        ASSERT_GT(hero.frame.x1, hero.frame.x0) << "the hero's frame is drawn";
        ASSERT_GT(target.frame.x1, target.frame.x0) << "the target's frame is drawn";
        ASSERT_GT(target.health.x1, target.health.x0) << "its health bar";
        ASSERT_GT(target.mana.x1, target.mana.x0) << "its mana bar";
        ASSERT_GT(target.level.x1, target.level.x0) << "its level";
        const std::vector<float> want = Margins(hero), got = Margins(target);
        static const char* const kSides[] = {"left", "top", "right", "bottom"};
        for (size_t i = 0; i < want.size(); ++i)  // a text's ink lands within a pixel
            EXPECT_NEAR(got[i], want[i], 1.0f) << kSides[i] << " margin";
        EXPECT_LE(hero.frame.x1, target.frame.x0) << "the frames stand apart";
        EXPECT_LE(hero.frame.y1, kCardTop) << "an open card leaves the hero's frame whole";
        EXPECT_LE(target.frame.y1, kCardTop) << "an open card leaves the target's frame whole";
    }
}

// The target's frame names an NPC as the talk's title, the message log and the store heading
// do: by its creature's display name, not by the NPC record's.
TEST_F(HudBarDraw, AnNpcsFrameShowsItsCreaturesDisplayName) {
    static MonRec keeper{};
    std::strcpy(keeper.data.name, "Haldis");
    keeper.data.level = 2;
    static NPCDialogRec npc{};
    std::strcpy(npc.name, "KEEPER");  // a name no other screen shows
    npc.hostileTo = -1;
    MakeTarget(&keeper, &npc);
    vxtest::LayoutRecorder rec(AllPanels);
    DrawBoth(rec, "hud_target_frame_name");
    std::vector<std::string> names;
    vxtest::LayoutBox frame;
    for (const vxtest::Drawn& d : rec.Things()) {
        if (d.kind != vxtest::DrawnKind::Text && d.page == kPage && d.area == kAreaTargetCharacter) frame = d.box;
        if (d.kind == vxtest::DrawnKind::Text && d.font == 31 && frame.Holds(d.box)) names.push_back(d.text);
    }
    EXPECT_EQ(names, std::vector<std::string>{"Haldis"});
}

