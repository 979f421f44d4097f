// Network games of several game processes on loopback: a host and its joiners, each in a
// copy of the demo tree of its own, started together by vxtest::RunGames. Each process
// plays the hero of its roster's slot 0 (a ready hero named for its player) and enters
// spoke 0 through the test session settings (VORNAK_NET_HOST, VORNAK_NET_JOIN); its replay
// counts the passes in the world alone, from its first frame on.
// The replay's "dump <file>" writes the process's world tables (shell/world_dump.h), which
// ReadWorldDump reads back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace vxtest {

// A network game's processes share two cores with each other on a loaded machine: their
// time limit is longer than a single game's.
constexpr int kNetGameTimeoutMs = 400000;

// The host of a session on `port` that starts once `players` players (itself included) are
// in, playing the ready hero of `heroClass` named `heroName` (the session's name and the
// player's); drawn at the quarter size.
GameRunOptions NetHostOptions(uint16_t port, int players, const std::string& heroName, int heroClass = 1);
// A joiner of the session on 127.0.0.1:`port`, with its own hero named `heroName`.
GameRunOptions NetJoinerOptions(uint16_t port, const std::string& heroName, int heroClass = 1);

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
    std::vector<std::string> objects, npcs, pcs, players;
    std::vector<std::string> chat;  // the chat log's lines, oldest first, without "chat "
    std::string party;              // "party COUNT list ..."
    std::map<int, DumpedMonster> monsters;
};
WorldDump ReadWorldDump(const std::string& path);

// The differences between two machines' world tables, one a line ("" when they agree):
// spoke, objects, NPCs, party rows with their owners and the creature rows (kind, hit points
// and life exactly, positions within `slack` world units, since a joiner shows a moving
// creature where the host's last stream put it). Heroes' positions are not compared.
std::string WorldDifferences(const WorldDump& host, const WorldDump& other, int slack);

}  // namespace vxtest
