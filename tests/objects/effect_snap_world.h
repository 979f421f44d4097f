// A new game's first spoke over the bare demo terrain on the offscreen card, with the spell
// table, items, effect textures, effects and emitters ready: the world the effect snaps are
// taken in. Open it from a fixture's SetUp (check HasFatalFailure() after) and close it in
// its TearDown.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "objects/effects.h"
#include "objects/efx_cache.h"
#include "objects/particles.h"
#include "render/string_files.h"
#include "render/view.h"
#include "shell/spoke.h"
#include "shell/stay.h"
#include "tests/e2e/bare_spoke.h"
#include "tests/render/card_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/new_game.h"

namespace efxtest {

inline void OpenEffectSnapWorld(int width, int height) {
    vxtest::CopyTestDataTree(".");
    vxtest::WriteBareSpokeZero(".", true);
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, width, height));
    cardtest::SettleFrames();
    Card_InitView(&gMainView, nullptr, nullptr, width, height, 0, 0);
    InitSpells();
    gNumItems = MakeITEMS();
    PName_Load();
    InitSPELL_EFXLIST();
    InitEffects();
    InitEmitterPresets();
    vxtest::NewGameParty();
    vxtest::EnterFirstSpoke();
}

inline void CloseEffectSnapWorld() {
    gGameState = GS_HOSTQUIT;
    Level_Leave();
}

}  // namespace efxtest
