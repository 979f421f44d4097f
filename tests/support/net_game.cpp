#include "tests/support/net_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/front_end_replay.h"
#include "tests/support/stored_hero.h"

namespace vxtest {

namespace {

// A player of a network game named `heroName`, with the ready hero of the class under that
// name in roster slot 0 (none with `heroClass` 0), on loopback; its replay goes through the
// front end (`steps`).
GameRunOptions NetOptions(uint16_t port, const std::string& heroName, int heroClass, const FrontEndSteps& steps) {
    GameRunOptions options;
    QuarterScreen(&options);
    options.timeoutMs = kNetGameTimeoutMs;
    options.env["VORNAK_PEER_BROADCAST"] = "127.0.0.1";
    options.env["VORNAK_NET_PORT"] = std::to_string(port);
    options.prepare = [heroName, heroClass](const std::string& dir) {
        std::ofstream(dir + "/playername.txt") << heroName << "\n";
        if (heroClass) WriteRosterHero(dir, StoredHeroNamed(heroName, heroClass));
    };
    options.replay = "1 draw off\n" + steps.text();
    return options;
}

constexpr int kMadeHero = -2;  // a hero made on the creation screen, named `heroName`

// The host's steps: Host, its hero (`savedHero` -1: the roster's; kMadeHero: one made;
// else from the newest save), the start once `players` are ready, the world.
FrontEndSteps HostSteps(int players, int savedHero, const std::string& heroName = "") {
    FrontEndSteps steps;
    steps.Click(kHostX, kHostY).Wait("frontpage", 3);
    if (savedHero == kMadeHero) {
        steps.MakeHero(heroName);
    } else if (savedHero < 0) {
        steps.BringRosterHero();
    } else {
        steps.After(10).Click(kLoadSavedGameX, kLoadSavedGameY).After(20).Click(kNewestSaveX, kNewestSaveY);
        steps.Wait("netsave", 1).Click(kSavedHeroX, kSavedHeroY + kSessionRowPitch * savedHero);
    }
    steps.Wait("ready", players).Click(kStartX, kStartY).Wait("world", 1);
    return steps;
}

// The joiner's steps: it finds the session and joins, brings its hero (as the host's
// `savedHero`), and waits for the world.
FrontEndSteps JoinerSteps(int savedHero, const std::string& heroName = "") {
    FrontEndSteps steps;
    steps.Wait("sessions", 1).Click(kFirstRowX, kFirstRowY).After(10).Click(kJoinX, kJoinY);
    steps.Wait("frontpage", 3).Wait("joined", 1);
    // A joiner brings its hero once the host's is in the party, so that the host's hero
    // takes party row 0 on every machine however the machines keep pace.
    if (savedHero == kMadeHero) {
        steps.Wait("partyatleast:1", 1).MakeHero(heroName);
    } else if (savedHero < 0) {
        steps.Wait("partyatleast:1", 1).BringRosterHero();
    } else {
        steps.Wait("netsave", 1).Wait("partyatleast:1", 1);
        steps.Click(kSavedHeroX, kSavedHeroY + kSessionRowPitch * savedHero);
    }
    steps.Wait("world", 1);
    return steps;
}

}  // namespace

GameRunOptions NetHostOptions(uint16_t port, int players, const std::string& heroName, int heroClass) {
    return NetOptions(port, heroName, heroClass, HostSteps(players, -1));
}

GameRunOptions NetHostFromSaveOptions(uint16_t port, int players, const std::string& heroName, int heroClass,
                                      int savedHero) {
    return NetOptions(port, heroName, heroClass, HostSteps(players, savedHero));
}

GameRunOptions NetJoinerOptions(uint16_t port, const std::string& heroName, int heroClass, int savedHero) {
    return NetOptions(port, heroName, heroClass, JoinerSteps(savedHero));
}

GameRunOptions NetHostMakingHeroOptions(uint16_t port, int players, const std::string& heroName) {
    return NetOptions(port, heroName, 0, HostSteps(players, kMadeHero, heroName));
}

GameRunOptions NetJoinerMakingHeroOptions(uint16_t port, const std::string& heroName) {
    return NetOptions(port, heroName, 0, JoinerSteps(kMadeHero, heroName));
}

void SetWorldReplay(GameRunOptions* options, const std::string& world) {
    options->replay = AppendAfterLastPass(options->replay, world);
}

namespace {

// Appends `line` when it starts with `prefix` and a blank.
bool Take(const std::string& line, const char* prefix, std::vector<std::string>* into) {
    if (line.rfind(std::string(prefix) + " ", 0) != 0) return false;
    into->push_back(line);
    return true;
}

// The lines of `a` missing from `b`, each as "<what> <line>".
std::string Missing(const std::vector<std::string>& a, const std::vector<std::string>& b, const char* what) {
    std::string out;
    for (const std::string& line : a) {
        bool found = false;
        for (const std::string& other : b) found = found || other == line;
        if (!found) out += std::string(what) + " " + line + "\n";
    }
    return out;
}

// A party row's line without its position ("pc ROW owner ID name NAME").
std::vector<std::string> WithoutPositions(const std::vector<std::string>& pcs) {
    std::vector<std::string> out;
    for (const std::string& line : pcs) out.push_back(line.substr(0, line.find(" at ")));
    return out;
}

}  // namespace

WorldDump ReadWorldDump(const std::string& path) {
    WorldDump dump;
    std::ifstream in(path);
    dump.read = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("chat ", 0) == 0)
            dump.chat.push_back(line.substr(5));
        else if (line.rfind("spoke ", 0) == 0)
            dump.spoke = line;
        else if (line.rfind("terrain window ", 0) == 0)
            dump.terrainWindow = line;
        else if (line.rfind("objects ", 0) == 0)
            dump.objectCount = line;
        else if (line.rfind("party ", 0) == 0)
            dump.party = line;
        else if (Take(line, "object", &dump.objects) || Take(line, "npc", &dump.npcs) || Take(line, "pc", &dump.pcs) ||
                 Take(line, "player", &dump.players))
            continue;
        int row = 0;
        DumpedMonster m;
        char state[8] = {};
        if (std::sscanf(line.c_str(), "monster %d kind %d at %d %d %d hp %d life %d %7s", &row, &m.kind, &m.at[0],
                        &m.at[1], &m.at[2], &m.hp, &m.life, state) == 8) {
            m.alive = std::strcmp(state, "alive") == 0;
            dump.monsters[row] = m;
        }
    }
    return dump;
}

namespace {

// A creature row's dumped values, as a difference names them.
std::string MonsterText(const DumpedMonster& m) {
    return "kind " + std::to_string(m.kind) + " hp " + std::to_string(m.hp) + " life " + std::to_string(m.life) +
           " at " + std::to_string(m.at[0]) + " " + std::to_string(m.at[1]) + " " + std::to_string(m.at[2]);
}

}  // namespace

std::string WorldDifferences(const WorldDump& host, const WorldDump& other, int slack) {
    if (!host.read || !other.read) return "a dump is missing\n";
    std::string out;
    if (host.spoke != other.spoke) out += "spoke: " + host.spoke + " / " + other.spoke + "\n";
    if (host.objectCount != other.objectCount) out += "objects: " + host.objectCount + " / " + other.objectCount + "\n";
    if (host.party != other.party) out += "party: " + host.party + " / " + other.party + "\n";
    out += Missing(host.objects, other.objects, "missing");
    out += Missing(other.objects, host.objects, "extra");
    out += Missing(host.npcs, other.npcs, "missing");
    out += Missing(other.npcs, host.npcs, "extra");
    out += Missing(WithoutPositions(host.pcs), WithoutPositions(other.pcs), "missing");
    out += Missing(WithoutPositions(other.pcs), WithoutPositions(host.pcs), "extra");
    for (const auto& [row, m] : host.monsters) {
        const auto it = other.monsters.find(row);
        if (it == other.monsters.end()) {
            out += "missing monster row " + std::to_string(row) + "\n";
            continue;
        }
        const DumpedMonster& o = it->second;
        bool near = true;
        for (int k = 0; k < 3; ++k) near = near && std::abs(m.at[k] - o.at[k]) <= slack;
        if (m.kind != o.kind || m.hp != o.hp || m.life != o.life || !near)
            out += "monster row " + std::to_string(row) + " differs: " + MonsterText(m) + " / " + MonsterText(o) + "\n";
    }
    for (const auto& [row, m] : other.monsters)
        if (!host.monsters.count(row)) out += "extra monster row " + std::to_string(row) + "\n";
    return out;
}

}  // namespace vxtest
