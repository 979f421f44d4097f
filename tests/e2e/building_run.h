// Replayed games that take the stored hero through the gate beside the entry into the demo
// building.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

namespace vxtest {

// The stored hero's game on `replay`, drawn at the quarter size; the run went from spoke 0
// into the building and ended well. A fatal failure when the run timed out.
inline void RunIntoTheBuilding(const std::string& replay, GameRun* run) {
    GameRunOptions options;
    options.replay = replay;
    UseStoredHero(&options);
    QuarterScreen(&options);
    *run = RunGame(options);
    ASSERT_FALSE(run->timedOut) << run->report();
    EXPECT_EQ(run->exitCode, 0) << run->report();
    EXPECT_TRUE(run->hasInOrder({"LOAD SEGMENT: 0 DONE!", "LOAD SEGMENT: 4 DONE!", "End of VORNAK (Status = 0)"}))
        << run->logText();
}

}  // namespace vxtest
