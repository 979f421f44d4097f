// Opening a HUD card during a talk or a trade: the first press only ends the conversation;
// the next opens the card.
#include <gtest/gtest.h>

#include "creatures/monster_data.h"
#include "shell/control_pc.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/stay.h"
#include "tests/net/net_roles.h"

namespace {

constexpr int kNpc = 20;

TEST(HudState, ACardKeyDuringATalkOrTradeOnlyEndsItAndTheNextPressOpensTheCard) {
    nettest::SinglePlayer();
    Monster[0] = MonsterData{};
    Monster[0].inUse = 1;
    Monster[0].targetRow = -1;
    gControlPC = 0;
    for (int mode : {ACTMODE_TALKING, ACTMODE_TRADING}) {
        for (int card : {HUDCARD_SKILLS, HUDCARD_GAMEMENU}) {
            SCOPED_TRACE(std::to_string(mode) + " card " + std::to_string(card));
            // The previous pass leaves a card open and perhaps a screen pending, so each of the
            // four combinations starts by clearing both.
            HUD_ClosePages();
            gStayPendingScreen = 0;
            // The conversation is set up as a talk in both cases; the next line then overwrites
            // only the mode, which turns it into a trade with the same partner.
            PC_SetHandMode(0, ACTMODE_TALKING, kNpc, 0);
            gPCActionMode[0] = mode;
            HUD_OpenCard(card);
            EXPECT_EQ(gHudOpenCardCount, 0) << "no card open";
            EXPECT_EQ(gStayPendingScreen, 0) << "no screen asked for";
            EXPECT_EQ(gPCActionMode[0], ACTMODE_STANCE) << "the talk ended";
            HUD_OpenCard(card);
            ASSERT_EQ(gHudOpenCardCount, 1);
            EXPECT_EQ(gHud.openCards[0], card);
            // Of the two cards, only the game menu asks for a screen; the skills card must leave
            // the request at 0.
            EXPECT_EQ(gStayPendingScreen != 0, card == HUDCARD_GAMEMENU);
        }
    }
    HUD_ClosePages();
    gStayPendingScreen = 0;
}

}  // namespace
