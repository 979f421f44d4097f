// The loot bag's title, a creature's name, stands inside the bag's frame as a bag's title
// stands inside its tab: its letters as far below the frame's top edge (to within a pixel,
// which the letters' own tops differ by), in the same font, on
// the offscreen GL device at 1280 x 1024 with the data kit's fonts, strings and page art.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/string_files.h"
#include "screens/hud_pages.h"
#include "shell/hud_state.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_strings.h"
#include "tests/support/kit_interface.h"
#include "tests/support/layout_overlaps.h"

namespace {

constexpr int kHero = 0, kCorpse = 30;
constexpr int kIconPage = 1, kInventoryPage = 4, kOverlayPage = 6, kLootPage = 17;
constexpr int kPages[] = {kIconPage, kInventoryPage, kOverlayPage, kLootPage};
constexpr int kTabArea = 6, kLootBagArea = 100;

// The first text drawn after the art of `area` on `page` (its title), and that art.
struct Titled {
    vxtest::Drawn frame, title;
};
Titled TitleOf(const vxtest::LayoutRecorder& rec, int page, int area) {
    Titled t;
    bool framed = false;
    for (const vxtest::Drawn& d : rec.Things()) {
        if (!framed && d.kind != vxtest::DrawnKind::Text && d.page == page && d.area == area) {
            t.frame = d;
            framed = true;
        } else if (framed && d.kind == vxtest::DrawnKind::Text) {
            t.title = d;
            break;
        }
    }
    return t;
}

class LootTitle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
        cardtest::SettleFrames();
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadKitFontsAndPages(kPages));
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        gHud = {};
        gHud.lootRow = gHud.qtySlot = -1;
        gHud.hoverInventory = gHud.hoverMerchant = gHud.hoverLoot = -1;
        gHud.openTabs[0] = 0;
        gHud.openTabCount = 1;
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        std::memset(&corpseRec, 0, sizeof corpseRec);
        std::snprintf(corpseRec.data.name, sizeof corpseRec.data.name, "Brute");
        Monster[kCorpse] = MonsterData{};
        Monster[kCorpse].inUse = 1;
        Monster[kCorpse].rec = &corpseRec;
        Monster[kCorpse].loot[0] = kSword;
        Monster[kCorpse].lootLeft = 1;
    }
    void TearDown() override {
        for (int page : kPages) VX5150_ReleaseGUI(page);
        FreeFONTS();
        SysString_Free();
    }
    static constexpr int kSword = 29;
    MonRec corpseRec{};
};

}  // namespace

TEST_F(LootTitle, TheLootBagsTitleStandsAsFarInsideItsFrameAsABagsTitle) {
    vxtest::LayoutRecorder rec([](int, int, int, int) { return vxtest::DrawnKind::Panel; });
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0x40, 0x40, 0x40, 0.0f);
    UI_DrawInventoryPage(kHero, -1);
    UI_DrawLootBag(kCorpse, -1);
    Card_EndFrame();
    const Titled bag = TitleOf(rec, kInventoryPage, kTabArea), loot = TitleOf(rec, kLootPage, kLootBagArea);
    ASSERT_FALSE(bag.title.text.empty()) << "the bag has a title";
    ASSERT_EQ(loot.title.text, "Brute");
    EXPECT_EQ(loot.title.font, bag.title.font);
    // Within a pixel: the letters' own tops differ by a fraction of one.
    EXPECT_NEAR(loot.title.box.y0 - loot.frame.box.y0, bag.title.box.y0 - bag.frame.box.y0, 1.0f)
        << vxtest::Describe(loot.title) << " in " << vxtest::Describe(loot.frame) << ", as "
        << vxtest::Describe(bag.title) << " in " << vxtest::Describe(bag.frame);
}
