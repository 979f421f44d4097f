/*
 * Prepares a run that enters the world with a ready-made hero. The hero is built in memory and
 * written as slot 0 of a roster file, while UseStoredHero rewrites the replay text to click that
 * hero and chains the roster writing onto the run's prepare step.
 */
#include "tests/support/stored_hero.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "characters/item_def.h"
#include "shell/spoke.h"
#include "tests/support/new_game.h"
#include "tools/kit/datakit.h"
#include "tools/kit/roster_files.h"

namespace vxtest {

PCRecord StoredHero(int heroClass) {
    // ReadyHero hands out the kit, so the item table must be built first; a table already filled
    // is left alone.
    if (gNumItems == 0) gNumItems = MakeITEMS();  // the kit's items
    return ReadyHero(heroClass);
}

PCRecord StoredHeroNamed(const std::string& name, int heroClass) {
    PCRecord hero = StoredHero(heroClass);
    // Clears the whole field first, so that a name shorter than the old one leaves no stale bytes
    // in the written record.
    std::memset(hero.name, 0, sizeof hero.name);
    std::snprintf(hero.name, sizeof hero.name, "%s", name.c_str());
    return hero;
}

void WriteStoredHeroRoster(const std::string& dir, int heroClass) { WriteRosterHero(dir, StoredHero(heroClass)); }

void WriteRosterHero(const std::string& dir, const PCRecord& hero) {
    kit::RosterSlot slot;
    PCRecord_ToBytes(hero, &slot.record);
    std::string error;
    // A failed ASSERT_TRUE returns from this function only; the callers carry on with the test
    // marked failed.
    ASSERT_TRUE(kit::WriteFileBytes(dir, "ROSTER.DAT", kit::RosterFileBytes({{0, slot}}), &error)) << error;
}

std::string ShiftReplay(const std::string& replay, int pass, int by) {
    std::istringstream in(replay);
    std::string line, out;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        int frame = 0;
        std::string rest;
        // Lines without a leading number, such as blanks and pure comments, end here.
        if (!(words >> frame)) continue;
        std::getline(words, rest);
        // An event on `pass` itself stays put: with pass 214 and by 8, 214 stays 214 and 215
        // becomes 223. `rest` still begins with its space.
        out += std::to_string(frame > pass ? frame + by : frame) + rest + "\n";
    }
    return out;
}

void UseStoredHero(GameRunOptions* options, int heroClass) {
    // The click takes passes 216, 218 and 220 and the pointer returns on 221, all before 223, the
    // earliest pass a shifted event can have.
    const std::string click = std::to_string(kNewGamePass + 2) + " moveto " + std::to_string(kUseHeroX) + " " +
                              std::to_string(kUseHeroY) + "\n" + std::to_string(kNewGamePass + 4) + " button 0 down\n" +
                              std::to_string(kNewGamePass + 6) + " button 0 up\n";
    const std::string shifted = ShiftReplay(options->replay, kNewGamePass, kUseHeroPasses);
    // The click goes right after the last event at or before the press.
    // The pointer goes back where the press left it, as the world would have found it.
    std::string before, after, pointer;
    std::istringstream in(shifted);
    std::string line;
    while (std::getline(in, line)) {
        // ShiftReplay leaves a number at the start of every line, which std::stoi relies on.
        const bool early = std::stoi(line) <= kNewGamePass;
        (early ? before : after) += line + "\n";
        // Later early moves overwrite earlier ones, so the last position up to the press is the
        // one restored.
        const size_t at = line.find(" moveto ");
        if (early && at != std::string::npos) pointer = line.substr(at);
    }
    if (!pointer.empty()) pointer = std::to_string(kNewGamePass + 7) + pointer + "\n";
    options->replay = before + click + pointer + after;
    // The earlier prepare step is copied into the new one and runs first, so the roster is written
    // after whatever it puts in the folder.
    auto prepare = options->prepare;
    options->prepare = [prepare, heroClass](const std::string& dir) {
        if (prepare) prepare(dir);
        WriteStoredHeroRoster(dir, heroClass);
    };
}

}  // namespace vxtest
