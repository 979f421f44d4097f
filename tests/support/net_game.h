// Network games of several game processes on loopback: a host and its joiners, each in a
// copy of the demo tree of its own, started together by vxtest::RunGames. Each process
// goes through the multiplayer front end as a player would (tests/support/front_end_replay.h):
// the host hosts a local-network session, the joiners find it and join, each brings the hero
// of its roster's slot 0 (a ready hero named for its player), or picks its hero of the network
// save the session starts from, and the host starts once everyone is ready. The replay a test
// gives (SetWorldReplay) counts its passes from the world's first frame on, and the waits on
// the other machines in the world do not count (plat::ReplayPeerWait).
// The replay's "dump <file>" writes the process's world tables (shell/world_dump.h), which
// ReadWorldDump reads back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace vxtest {

// A network game's limit: its processes share the cores with each other, and a single game's
// limit leaves room for that.
constexpr int kNetGameTimeoutMs = kGameLimitMs;

// The host of a session on `port` that starts once `players` players (itself included) are
// in and ready, playing the ready hero of `heroClass` named `heroName` (the player's name);
// drawn at the quarter size, drawing off.
GameRunOptions NetHostOptions(uint16_t port, int players, const std::string& heroName, int heroClass = 1);
// The same host starting the session from the newest savegame in its tree's "Save/" (the test
// puts it there): Load Saved Game, then the saved hero of the roster's entry `savedHero`.
GameRunOptions NetHostFromSaveOptions(uint16_t port, int players, const std::string& heroName, int heroClass,
                                      int savedHero);
// A joiner of the session on `port`, with its own hero named `heroName`; with `savedHero` not
// -1 it picks that entry of the session's network-save roster instead.
GameRunOptions NetJoinerOptions(uint16_t port, const std::string& heroName, int heroClass = 1, int savedHero = -1);
// The host and a joiner as above whose players make their heroes on the creation screen
// (FrontEndSteps::MakeHero, named for the player) rather than bring a stored one: their trees
// hold no roster.
GameRunOptions NetHostMakingHeroOptions(uint16_t port, int players, const std::string& heroName);
GameRunOptions NetJoinerMakingHeroOptions(uint16_t port, const std::string& heroName);
// Appends `world`, whose passes count from the world's first frame, to the front-end replay of
// a network game's process.
void SetWorldReplay(GameRunOptions* options, const std::string& world);

// One creature row as a dump gives it.
struct DumpedMonster {
    int kind = -1;
    int at[3] = {};
    int hp = 0;
    int life = 0;
    bool alive = false;
};

// A world dump read back: the lines of each kind as written (objects, NPCs, party rows and
// players), and the creature rows by row.
struct WorldDump {
    bool read = false;  // the file was there
    std::string spoke, objectCount;
    std::string terrainWindow;  // "terrain window X Z": the origin block of the terrain window
    std::vector<std::string> objects, npcs, pcs, players;
    std::vector<std::string> chat;  // the chat log's lines, oldest first, without "chat "
    std::string party;              // "party COUNT list ..."
    std::map<int, DumpedMonster> monsters;
};
WorldDump ReadWorldDump(const std::string& path);

// The differences between two machines' world tables, one a line ("" when they agree):
// spoke, objects, NPCs, party rows with their owners and the creature rows (kind, hit points
// and life exactly, positions within `slack` world units, since a joiner shows a moving
// creature where the host's last stream put it). Heroes' positions and mana are not compared
// (each machine lets a hero's mana grow back at its own pace).
std::string WorldDifferences(const WorldDump& host, const WorldDump& other, int slack);

}  // namespace vxtest

// Creatures that roam or fight: each machine writes its tables at a moment of its own, so a
// creature on the move stands elsewhere in each dump, and one in a fight has other hit points.
// A test has every machine write its tables twice, the second time once every machine has
// written the first (a creature that changed between two machines' writes then changed
// between the two dumps of the machine that wrote first), and compares the rows that changed
// on any of them by row and kind alone; the rest keep their places, hit points and life in the
// comparison.
namespace vxtest {

// Adds to `rows` the creature rows that changed at all between two dumps of one machine:
// moved, however little (a creature walking slowly far from the heroes moves little between
// two dumps, while a joiner's copy of it may stand thousands of units behind the host's), hurt,
// healed or killed (or that are in one of them only). A creature at rest keeps its place to
// the unit.
inline void AddChangedRows(const WorldDump& before, const WorldDump& after, std::set<int>* rows) {
    for (const auto& [row, m] : after.monsters) {
        const auto it = before.monsters.find(row);
        bool changed = it == before.monsters.end() || it->second.hp != m.hp || it->second.life != m.life;
        for (int k = 0; k < 3 && !changed; ++k) changed = m.at[k] != it->second.at[k];
        if (changed) rows->insert(row);
    }
    for (const auto& entry : before.monsters)
        if (!after.monsters.count(entry.first)) rows->insert(entry.first);
}

// `dump` with the places, hit points and life of the creature rows `rows` cleared (their kind
// stays as it is).
inline WorldDump WithoutChanges(WorldDump dump, const std::set<int>& rows) {
    for (auto& [row, m] : dump.monsters)
        if (rows.count(row)) m = DumpedMonster{m.kind};
    return dump;
}

}  // namespace vxtest

// A hero's mana in a dump, as the machine that wrote it holds it.
namespace vxtest {

// The mana of party row `row` in `dump` ("pc ROW ... mana MANA"), or -1 when the row is not
// in the dump or stands in no creature row there.
inline int ManaOf(const WorldDump& dump, int row) {
    for (const std::string& line : dump.pcs) {
        int r = -1, mana = -1;
        const size_t at = line.rfind(" mana ");
        if (std::sscanf(line.c_str(), "pc %d", &r) == 1 && r == row && at != std::string::npos &&
            std::sscanf(line.c_str() + at, " mana %d", &mana) == 1)
            return mana;
    }
    return -1;
}

}  // namespace vxtest

// Log lines picked by their beginnings: a message's log line carries the sender's slot and id,
// which differ from run to run.
namespace vxtest {

// True when the run's log holds, in this order, a line beginning with each of `prefixes`.
inline bool LogHasPrefixesInOrder(const GameRun& run, const std::vector<std::string>& prefixes) {
    size_t next = 0;
    for (const std::string& line : run.log)
        if (next < prefixes.size() && line.rfind(prefixes[next], 0) == 0) ++next;
    return next == prefixes.size();
}

}  // namespace vxtest

// Heroes in a dump, by name and by party row.
namespace vxtest {

// The party row of the hero named `name` in a dump ("pc ROW owner ID name NAME ..."), or -1.
inline int PartyRowOf(const WorldDump& dump, const std::string& name) {
    for (const std::string& line : dump.pcs) {
        int row = -1, owner = 0, consumed = 0;
        if (std::sscanf(line.c_str(), "pc %d owner %d name %n", &row, &owner, &consumed) != 2 || consumed == 0)
            continue;
        const std::string rest = line.substr(static_cast<size_t>(consumed));
        if (rest == name || rest.rfind(name + " at ", 0) == 0) return row;
    }
    return -1;
}

// Where party row `row` stands in a dump (x, z), or false.
inline bool PartyRowAt(const WorldDump& dump, int row, int* x, int* z) {
    for (const std::string& line : dump.pcs) {
        int r = -1, y = 0;
        const size_t at = line.find(" at ");
        if (std::sscanf(line.c_str(), "pc %d", &r) == 1 && r == row && at != std::string::npos &&
            std::sscanf(line.c_str() + at, " at %d %d %d", x, &y, z) == 3)
            return true;
    }
    return false;
}

}  // namespace vxtest
