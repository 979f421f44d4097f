// Replays through the multiplayer front end: the main menu's local-network mode, the session
// list, the session page, the creation screen and the load screen, written step by step. Waits
// on the game's state ("wait <condition> ...", shell/world_dump.h) keep the steps in order
// however long the other processes of a network game take.
#pragma once

#include <string>

namespace vxtest {

// Multiplayer, then the local network, from the main menu; its last event is on pass
// kLocalNetworkOpen. The clicks wait for the menu: on a loaded machine start-up may take
// longer than the menu waits before it plays its movies again.
constexpr char kOpenLocalNetwork[] =
    "190 wait menu 1 1000000\n"
    "200 moveto 641 468\n202 button 0 down\n204 button 0 up\n"
    "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n";
constexpr int kLocalNetworkOpen = 214;

// Buttons of the pages at their middles (virtual): Host and Join of the session list and its
// first row; the session page's Load Character, Load Saved Game and Start, and the first row of
// its savegame table (a row is kSessionRowPitch lower than the one before); the load screen's
// newest save.
constexpr int kHostX = 821, kHostY = 78;
constexpr int kJoinX = 821, kJoinY = 151;
constexpr int kFirstRowX = 300, kFirstRowY = 282;
constexpr int kLoadCharacterX = 1120, kLoadCharacterY = 298;
constexpr int kLoadSavedGameX = 1120, kLoadSavedGameY = 371;
constexpr int kStartX = 1120, kStartY = 712;
constexpr int kSavedHeroX = 860, kSavedHeroY = 282;
constexpr int kSessionRowPitch = 26;
constexpr int kNewestSaveX = 560, kNewestSaveY = 371;
// The creation screen's bottom left button: "new hero" while it shows a hero, "next" while
// one is made.
constexpr int kNewHeroX = 100, kNewHeroY = 974;

// A replay written step by step after kOpenLocalNetwork, each step some passes after the last.
// A wait holds the replay until its condition holds (for a very long while at most): the
// passes of the steps after it count from its end.
class FrontEndSteps {
public:
    FrontEndSteps();
    // A left click at virtual (x, y).
    FrontEndSteps& Click(int x, int y);
    // "wait <condition> <value>", and a few passes more.
    FrontEndSteps& Wait(const std::string& condition, int value);
    // The next step `passes` passes later than it would come.
    FrontEndSteps& After(int passes);
    // `event` `passes` passes after the last step.
    FrontEndSteps& Add(int passes, const std::string& event);
    // Load Character on the session page, then the creation screen's "use this hero": the
    // hero of roster slot 0 joins the party.
    FrontEndSteps& BringRosterHero();
    // Load Character on the session page, then on the creation screen (its roster empty) a
    // new hero of the first race and class named `name` (one word, typed; the name box closed
    // with Escape) and "use this hero": the hero made joins the party.
    FrontEndSteps& MakeHero(const std::string& name);
    // The pass of the last step.
    int pass() const { return m_pass; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    int m_pass;
};

// `more` appended to `replay` with its passes counted from the pass of `replay`'s last event
// (its pass 0 comes on that pass).
std::string AppendAfterLastPass(const std::string& replay, const std::string& more);

}  // namespace vxtest
