// Replays that start a new game from the main menu with the hero already made: the run's
// folder gets a roster whose slot 0 holds the ready hero, and the replay picks it on the
// creation screen ("use this hero") before the world loads.
#pragma once

#include <string>

#include "characters/pc_record.h"
#include "tests/support/game_run.h"

namespace vxtest {

// The main menu's "new game" press of the replays ends on this pass; the creation screen
// opens on the next.
constexpr int kNewGamePass = 214;
// Passes from the creation screen's opening to its close when the replay picks the stored
// hero at once: every later event of a replay written for an immediate world entry moves
// this much.
constexpr int kUseHeroPasses = 8;
// Where the "use this hero" button of the creation screen lies (virtual 910..1079 x 948..1000).
constexpr int kUseHeroX = 995, kUseHeroY = 974;

// The ready hero: the first race, the class `heroClass`, its starting kit, named "Hero".
PCRecord StoredHero(int heroClass = 1);
// The ready hero of the class `heroClass`, named `name` (cut to the record's name field).
PCRecord StoredHeroNamed(const std::string& name, int heroClass = 1);
// Writes "ROSTER.DAT" into `dir` with the ready hero in slot 0.
void WriteStoredHeroRoster(const std::string& dir, int heroClass = 1);
// Writes "ROSTER.DAT" into `dir` with `hero` in slot 0.
void WriteRosterHero(const std::string& dir, const PCRecord& hero);
// Replay events after `pass` moved by `by` passes (comments and blank lines dropped).
std::string ShiftReplay(const std::string& replay, int pass, int by);
// Makes a replay that pressed "new game" on kNewGamePass take the stored hero: the roster is
// written before the run and the click on "use this hero" goes in after the press. The hero
// is of the class `heroClass`.
void UseStoredHero(GameRunOptions* options, int heroClass = 1);

}  // namespace vxtest
