// A new game's hero sent into the hall of the building spoke (spoke 4) on a GL card, as the
// building's scene event sends the party, with the camera at its nearest follow distance.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/spell_table.h"
#include "creatures/spoke_creature_services.h"
#include "net/net_state.h"
#include "render/string_files.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/level_services.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/spoke_tables.h"
#include "shell/stay.h"
#include "tests/render/card_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/new_game.h"

inline void EnterBuildingHall(int w, int h) {
    vxtest::CopyTestDataTree(".");
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, w, h));
    cardtest::SettleFrames();
    Card_InitView(&gMainView, nullptr, nullptr, w, h, 0, 0);
    InitSpells();
    gNumItems = MakeITEMS();  // the building's object list places items
    PName_Load();
    vxtest::NewGameParty();
    vxtest::EnterFirstSpoke();

    // Into the middle of the hall of piece 1.
    gSpokeChange = SpokeChangeRequest{4, 0, 1, {-5600, 128, -1600}, 1, -1, 0};
    Level_ChangeSpoke();
    ASSERT_EQ(gSpokeNumber, 4);
    // The nearest follow distance keeps the camera under the hall's ceiling.
    gCameraDistance = gCameraDistanceTarget = 1024.0f;
    gCameraReset = 1;
}
