// Network games of three game processes on loopback: a host and two joiners, each in its own
// copy of the demo tree, enter spoke 0 through the multiplayer front end with the ready hero
// of their rosters. Each replay writes the process's world tables ("dump <file>") and the
// test compares them: every joiner holds the host's world, sees a monster the host kills die,
// sees a joiner's hero move and its spell burn, and reads every chat line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "characters/roster.h"
#include "screens/savegame_file.h"
#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/net_game.h"
#include "tests/support/stored_hero.h"
#include "tests/support/test_ports.h"
#include "tools/kit/monster_files.h"
#include "world/terrain_map.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::PartyRowAt;
using vxtest::PartyRowOf;
using vxtest::WorldDump;

namespace {

// The pass of the world loop's first frame in the replays a test gives (vxtest::SetWorldReplay).
constexpr int kWorldPass = 0;
// Replays written for a single player's new game with the stored hero enter the world on
// this pass (after the story movie and the spoke's load); their later events keep their
// distance from it.
constexpr int kSoloWorldPass = 279;
// A joiner shows a moving creature where the host's last stream put it.
constexpr int kSlack = 1024;
// The most passes the host of the cast test waits for the warden's burn after Ann's word that
// she cast: its hold of the cast, the ball's flight and the burn took 71 to 115 of its passes
// in runs three side by side on a machine loaded to 40, and take no more on a slower one.
constexpr int kBurnPasses = 1000;

// A pass `n` passes into the world.
int W(int n) { return kWorldPass + n; }

std::string At(int pass, const std::string& event) { return std::to_string(pass) + " " + event + "\n"; }

// The replay holds at `pass` until `condition` gives its value ("<condition> <value>"). A
// machine that waits on the others (for every player in the world, say) turns its passes in
// microseconds, so a wait on other machines allows passes without a practical end: the run's
// time limit ends a game that waits for good.
std::string Wait(int pass, const std::string& condition) { return At(pass, "wait " + condition + " 1000000000"); }

// The machines keep their own pace (on a loaded machine one runs hundreds of passes ahead of
// another), so a replay that must not go on before another machine got so far waits for a
// chat line that machine sends. Say: a chat line opened (Return), typed and sent (Return)
// from pass `pass` on, over 24 passes. Heard: the replay holds at `pass` until its chat log
// has `lines` lines (a player's own lines count; the count only ever grows here, so the
// machines say their lines in a fixed order).
std::string Say(int pass, const std::string& text) {
    return At(pass, "key 28 down") + At(pass + 2, "key 28 up") + Wait(pass + 4, "typing 1") +
           At(pass + 10, "text " + text) + At(pass + 20, "key 28 down") + At(pass + 22, "key 28 up");
}
std::string Heard(int pass, int lines) { return Wait(pass, "chat " + std::to_string(lines)); }
// The replay holds at `pass` until the hero of every machine (`machines` of them) is in this
// machine's party and every player's location is the world (a joiner's hero joins the party
// before its machine has loaded the spoke).
std::string AllIn(int pass, int machines = 3) {
    const std::string n = std::to_string(machines);
    return Wait(pass, "party " + n) + Wait(pass, "inworld " + n);
}
// The tables a machine writes once more when every machine has written `file` in its turn.
std::string Again(const std::string& file) { return "again_" + file; }
// Machine `turn` (from 0) of `machines` writes its tables (`file`) in its turn: once the
// machines before it have said so, it writes them, says so, and stays until every machine has
// said so (none leaves, and none walks on, while another still writes its tables); then it
// writes them once more (`Again(file)`). `said`: the chat lines the machines said before this
// round.
std::string DumpInTurn(int pass, int turn, int machines, const std::string& file = "world.txt", int said = 0) {
    return Heard(pass, said + turn) + At(pass + 1, "dump " + file) + Say(pass + 2, "written") +
           Heard(pass + 30, said + machines) + At(pass + 31, "dump " + Again(file));
}
// The host quits once every joiner has left.
std::string HostQuits(int pass) { return Wait(pass, "players 1") + At(pass + 1, "quit"); }

// A single player's replay from its world entry on, moved to a network game's world passes.
std::string FromSoloReplay(const std::string& replay) {
    std::istringstream in(replay);
    std::string line, out;
    while (std::getline(in, line)) {
        const int pass = std::atoi(line.c_str());
        if (pass <= kSoloWorldPass) continue;  // the main menu, the creation screen and the movie
        out += std::to_string(pass - kSoloWorldPass + kWorldPass) + line.substr(line.find(' ')) + "\n";
    }
    return out;
}

// The replay's events in the order of their passes (events of one pass keep their order).
std::string InPassOrder(const std::string& replay) {
    std::istringstream in(replay);
    std::vector<std::pair<int, std::string>> events;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.emplace_back(std::atoi(line.c_str()), line);
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& e : events) out += e.second + "\n";
    return out;
}

struct Player {
    const char* name;
    int heroClass;
};
constexpr Player kHost = {"Hela", 1};
constexpr Player kAnn = {"Ann", 2};  // a caster: her bar's second entry holds a fire spell
constexpr Player kBob = {"Bob", 1};

// The host and two joiners, each with its replay (drawing off from the start), in the order
// RunGames starts them. `prepare` changes every tree alike (after the roster is written).
std::vector<GameRunOptions> ThreeGames(const std::string& host, const std::string& ann, const std::string& bob,
                                       const std::function<void(const std::string&)>& prepare = {}) {
    const uint16_t port = TestPort(0);
    std::vector<GameRunOptions> games = {vxtest::NetHostOptions(port, 3, kHost.name, kHost.heroClass),
                                         vxtest::NetJoinerOptions(port, kAnn.name, kAnn.heroClass),
                                         vxtest::NetJoinerOptions(port, kBob.name, kBob.heroClass)};
    const std::string replays[] = {host, ann, bob};
    for (size_t i = 0; i < games.size(); ++i) {
        vxtest::SetWorldReplay(&games[i], InPassOrder("1 draw off\n" + replays[i]));
        if (prepare)
            games[i].prepare = [roster = games[i].prepare, prepare](const std::string& dir) {
                roster(dir);
                prepare(dir);
            };
    }
    return games;
}

// Every process ran to its end and entered the world as a network game.
void ExpectPlayedTogether(const std::vector<GameRun>& runs) {
    ASSERT_EQ(runs.size(), 3u);
    for (const GameRun& run : runs) {
        ASSERT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 0) << run.report();
        EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(run, {"ENTER SPOKE 0  MP: 1  Host: ", "LOAD SEGMENT: 0 DONE!"}))
            << run.report();
    }
    EXPECT_GE(runs[0].find("HOST GAME STARTED SPOKE: 0"), 0) << runs[0].report();
}

WorldDump Dump(const GameRun& run, const std::string& file) { return vxtest::ReadWorldDump(run.dir + "/" + file); }

// The creature rows that roamed or fought on any machine while the machines wrote `file` in
// turn (DumpInTurn): those whose places, hit points or life changed between a machine's
// `file` and the `Again(file)` it wrote once every machine had written `file`. A creature
// that changed between two machines' writes changed between the two tables of the one that
// wrote first.
std::set<int> ChangedWhileWritten(const std::vector<GameRun>& runs, const std::string& file) {
    std::set<int> rows;
    for (const GameRun& run : runs) vxtest::AddChangedRows(Dump(run, file), Dump(run, Again(file)), &rows);
    return rows;
}

// The differences between the host's tables `file` and machine `i`'s, written in turn
// (DumpInTurn), in what the machines must agree on: the creatures that roamed or fought
// meanwhile are compared by their kind alone. `leaveOut` takes out of both tables what else
// may differ.
std::string DifferencesFromTheHost(const std::vector<GameRun>& runs, size_t i, const std::string& file,
                                   const std::function<void(WorldDump*)>& leaveOut = {}) {
    const std::set<int> changed = ChangedWhileWritten(runs, file);
    WorldDump host = vxtest::WithoutChanges(Dump(runs[0], file), changed);
    WorldDump other = vxtest::WithoutChanges(Dump(runs[i], file), changed);
    if (leaveOut) {
        leaveOut(&host);
        leaveOut(&other);
    }
    return vxtest::WorldDifferences(host, other, kSlack);
}

// The creature row of the first creature of record `kind` in a dump, or -1.
int MonsterRowOf(const WorldDump& dump, int kind) {
    for (const auto& [row, m] : dump.monsters)
        if (m.kind == kind) return row;
    return -1;
}

// How many items of record `item` party row `row` carries in the dump at `path` ("pcitem"
// lines).
int ItemsCarried(const std::string& path, int row, int item) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        int r = -1, slot = -1, id = 0;
        if (std::sscanf(line.c_str(), "pcitem %d slot %d item %d", &r, &slot, &id) == 3 && r == row && id == item) ++n;
    }
    return n;
}

// The roster slot an owner keeps the whole hero the host gathers from it before a save.
constexpr int kGatheredSlot = 2;

// The record of roster slot `slot` in the tree `dir` ("ROSTER.DAT"), or false when the slot
// is empty or the file too short.
bool RosterHeroAt(const std::string& dir, int slot, PCRecord* out) {
    std::ifstream in(dir + "/" + kRosterFileName, std::ios::binary);
    RosterHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    const int32_t offset = header.offsets[slot];
    if (offset != Roster_SlotOffset(slot)) return false;
    std::vector<uint8_t> bytes(kPCRecordSize);
    in.seekg(offset);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), kPCRecordSize)) return false;
    return PCRecord_FromBytes(bytes.data(), bytes.size(), out);
}

// The game's tree gets a file named Save where the saves' folder goes (after its roster), so
// that no save can be written.
void SaveCannotBeWritten(GameRunOptions* game) {
    game->prepare = [roster = game->prepare](const std::string& dir) {
        roster(dir);
        std::ofstream(dir + "/Save") << "not a folder\n";
    };
}

// The run entered the world once, left it once for the main menu and ended there normally.
void ExpectOneStayThenTheMenu(const GameRun& run) {
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"LOAD SEGMENT: 0 DONE!", "RETURN TO TOWN: CLEANUP DONE", "PlayTheGame::GS_MAIN",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    int entries = 0, leavings = 0;
    for (const std::string& line : run.log) {
        entries += line.rfind("ENTER SPOKE ", 0) == 0;
        leavings += line == "RETURN TO TOWN: CLEANUP DONE";
    }
    EXPECT_EQ(entries, 1) << "no machine enters the world again\n" << run.logText();
    EXPECT_EQ(leavings, 1) << run.logText();
}

}  // namespace

TEST(NetGame, AHostAloneEntersSpokeZeroAndWritesItsTables) {
    // A session of one: the host hosts, its hero joins the party, the game starts at once and
    // the held replay runs from the world's first frame: it writes the tables and quits.
    GameRunOptions host = vxtest::NetHostOptions(TestPort(0), 1, kHost.name, kHost.heroClass);
    vxtest::SetWorldReplay(&host, "1 draw off\n" + At(W(40), "dump world.txt") + At(W(60), "quit"));
    const GameRun run = vxtest::RunGame(host);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"Hosting the session.", "HOST GAME STARTED SPOKE: 0",
                                "ENTER SPOKE 0  MP: 1  Host: 1  loadFlag: 0 fname: ", "LOAD SEGMENT: 0 DONE!",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    const WorldDump dump = Dump(run, "world.txt");
    ASSERT_TRUE(dump.read) << run.report();
    EXPECT_EQ(dump.spoke, "spoke 0");
    EXPECT_FALSE(dump.objects.empty());
    EXPECT_FALSE(dump.monsters.empty());
    EXPECT_EQ(PartyRowOf(dump, kHost.name), 0) << dump.party;
    ASSERT_EQ(dump.players.size(), 1u);
    EXPECT_NE(dump.players[0].find("location 1"), std::string::npos) << dump.players[0];
}

TEST(NetGame, TwoJoinersEnterSpokeZeroAndReceiveItsWorld) {
    // Everyone stands still a while in the world and writes its tables. Each machine runs at
    // its own pace on a loaded machine: the tables are written once every hero is in the
    // machine's party, in turns, and everyone stays until all have written theirs; the host
    // leaves last.
    const std::string stay = AllIn(W(299));
    const auto runs = vxtest::RunGames(ThreeGames(stay + DumpInTurn(W(300), 0, 3) + HostQuits(W(340)),
                                                  stay + DumpInTurn(W(300), 1, 3) + At(W(340), "quit"),
                                                  stay + DumpInTurn(W(300), 2, 3) + At(W(340), "quit")));
    ExpectPlayedTogether(runs);

    const WorldDump host = Dump(runs[0], "world.txt");
    ASSERT_TRUE(host.read) << runs[0].report();
    EXPECT_EQ(host.spoke, "spoke 0");
    EXPECT_FALSE(host.objects.empty());
    EXPECT_FALSE(host.monsters.empty());
    EXPECT_FALSE(host.npcs.empty()) << "the storekeeper and the sword master";
    // Three heroes, each with its own player, and three players in the world.
    ASSERT_EQ(host.pcs.size(), 3u) << host.party;
    for (const char* name : {kHost.name, kAnn.name, kBob.name}) EXPECT_GE(PartyRowOf(host, name), 0) << name;
    ASSERT_EQ(host.players.size(), 3u);
    for (const std::string& player : host.players) EXPECT_NE(player.find("location 1"), std::string::npos) << player;

    // The creatures that roamed or fought on any machine meanwhile are compared by row and
    // kind; those that stood still everywhere (the townsfolk at least) by their places, hit
    // points and life as well.
    EXPECT_LT(ChangedWhileWritten(runs, "world.txt").size(), host.monsters.size()) << "some creatures kept their places";
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(DifferencesFromTheHost(runs, i, "world.txt"), "") << runs[i].report();
}

TEST(NetGame, AMonsterKilledOnTheHostDiesOnTheJoiners) {
    // The host's hero walks up to the gate warden, which stands its ground, and strikes it dead
    // as in the single player's fight; the joiners watch and write their tables well after.
    // Hela stands on the ring round the entry, nearer the warden than the single player's hero
    // at its centre and left of the line that hero walks: she turns further (about a fifth of a
    // degree a pixel) and walks ten passes less, so that she stops before the warden instead of
    // brushing past it.
    std::string fight = "300 move -312 0\n330 key 17 down\n363 key 17 up\n";
    for (int pass = 440; pass < 800; pass += 150)
        fight += std::to_string(pass) + " key 0x4F down\n" + std::to_string(pass + 2) + " key 0x4F up\n" +
                 std::to_string(pass + 64) + " key 0x4F down\n" + std::to_string(pass + 66) + " key 0x4F up\n" +
                 std::to_string(pass + 90) + " key 17 down\n" + std::to_string(pass + 106) + " key 17 up\n";
    // The joiners write their tables after the host has written its own, after the fight.
    const std::string host = FromSoloReplay(fight) + DumpInTurn(W(720), 0, 3) + HostQuits(W(760));
    const auto watch = [](int turn) { return AllIn(W(2)) + DumpInTurn(W(3), turn, 3) + At(W(40), "quit"); };
    // A blow may miss or be parried, and the warden's hit points are rolled: the rolls depend on
    // everything drawn before (the front end included). A warden of four hit points falls to
    // the first two blows that hurt, which the fight lands whatever the rolls.
    const auto weakWarden = [](const std::string& dir) {
        vxtest::WriteStandingWardenSpokeWith(dir, [](kit::MonsterRecord& warden) {
            warden.hitDieSides = 1;
            warden.hitDieBonus = 0;
        });
    };
    const auto runs = vxtest::RunGames(ThreeGames(host, watch(1), watch(2), weakWarden));
    ExpectPlayedTogether(runs);
    EXPECT_GE(runs[0].find("You gain 90 experience."), 0) << runs[0].logText();

    const WorldDump hostDump = Dump(runs[0], "world.txt");
    const int warden = MonsterRowOf(hostDump, kit::kDemoWarden);
    ASSERT_GE(warden, 0) << runs[0].report();
    EXPECT_FALSE(hostDump.monsters.at(warden).alive);
    for (size_t i = 1; i < runs.size(); ++i) {
        const WorldDump joiner = Dump(runs[i], "world.txt");
        ASSERT_TRUE(joiner.monsters.count(warden)) << runs[i].report();
        EXPECT_FALSE(joiner.monsters.at(warden).alive) << "the warden lies dead on " << runs[i].dir;
        EXPECT_EQ(DifferencesFromTheHost(runs, i, "world.txt"), "") << runs[i].report();
    }
}

TEST(NetGame, AJoinersHeroMovesAndCastsThroughTheHost) {
    // Ann, a caster, turns and strafes to a place north-east of the gate warden, targets it
    // and casts her bar's fire spell (as the single player's cast does); the host decides the
    // cast and the burn. Then she runs back (S) a while. Everyone writes its tables after she
    // has come to rest.
    // The fire ball's spell takes hold 256 units back along its flight from where it meets the
    // warden's body (wherever the host's camera stands), and the burst's reach falls off from
    // 768 units to nothing at 1,024 from the warden. Ann's place on the ring depends on the
    // order the joiners came in: party row 1 stands west of the warden, row 2 north of it.
    // Cast from row 1's place, the ball meets the warden's side and bursts at the edge of its
    // reach, where it burns for nothing or one point. So she turns by 98 pixels (a pixel turns
    // a hero by about a fifth of a degree) to heading 583 and strafes left (A) for 55 passes:
    // from row 1's place that takes her 2,750 units north-north-east of the warden, from row
    // 2's to a place east-north-east of it; on either way she keeps clear of the host's hero
    // and Bob, and the ball bursts in front of the warden, as the single player's does (near
    // the end of its reach: the ball meets the warden's body some 500 units from its middle,
    // so it burns for part of its roll). She targets and casts a hundred passes
    // after her last step, so that the host has her new place first (her steps go on the
    // unordered stream, her cast on the ordered one: in every run looked at, the host held her
    // new place and heading when her cast came), and her run back stops short of the gate area.
    // The host launches the ball when its own hold of the cast runs out, from wherever it has
    // her then, and each machine plays its passes at its own pace: on a loaded machine hers
    // ran two or three times as fast as the host's, and a run back a couple of hundred passes
    // after the cast reached the host before its launch, which then left from her way back and
    // burst out of the warden's reach. So she stays until the host says the warden is burnt
    // and its throw is over ("burnt"), and only then runs back; once she has come to rest she
    // says so ("here"), and the host writes its tables first, then she and Bob in turn: the
    // host's burn and every state it sent reach them before its word.
    // The host waits for the burn once it has heard her say she cast ("cast", sent after her
    // cast on the same ordered stream): from then on its hold of the cast, the ball's flight
    // and the burn take its own passes alone, however slow any machine runs. A ball that
    // missed would leave it waiting for good: it waits kBurnPasses at most, then writes its
    // tables ("burn.txt"), and the test says whether the warden was burnt by then.
    const std::string wardenRecord = std::to_string(kit::kDemoWarden);
    const std::string cast = At(W(21), "move -98 0") + At(W(25), "key 30 down") + At(W(80), "key 30 up") +
                             At(W(170), "dump start.txt") + At(W(180), "key 15 down") + At(W(182), "key 15 up") +
                             At(W(190), "key 3 down") + At(W(192), "key 3 up") + Say(W(200), "cast") +
                             At(W(280), "dump cast.txt") + Heard(W(300), 2) + At(W(310), "key 31 down") +
                             At(W(350), "key 31 up") + Say(W(400), "here");
    const std::string burn = Heard(W(2), 1) +
                             At(W(3), "wait hurt:" + wardenRecord + " 1 " + std::to_string(kBurnPasses)) +
                             At(W(4), "dump burn.txt") + Wait(W(5), "thrown 0") + Say(W(6), "burnt");
    const auto runs = vxtest::RunGames(
        ThreeGames(burn + DumpInTurn(W(40), 0, 3, "world.txt", 3) + HostQuits(W(80)),
                   cast + DumpInTurn(W(440), 1, 3, "world.txt", 3) + At(W(480), "quit"),
                   DumpInTurn(W(2), 2, 3, "world.txt", 3) + At(W(40), "quit"), vxtest::WriteStandingWardenSpoke));
    ExpectPlayedTogether(runs);

    const WorldDump start = Dump(runs[1], "start.txt");
    const WorldDump own = Dump(runs[1], "world.txt");
    const WorldDump host = Dump(runs[0], "world.txt");
    const int warden = MonsterRowOf(host, kit::kDemoWarden);
    ASSERT_GE(warden, 0) << runs[0].report();
    ASSERT_TRUE(start.monsters.count(warden));
    const WorldDump atTheBurn = Dump(runs[0], "burn.txt");
    ASSERT_TRUE(atTheBurn.monsters.count(warden)) << runs[0].report();
    ASSERT_LT(atTheBurn.monsters.at(warden).hp, start.monsters.at(warden).hp)
        << "the warden was not burnt within " << kBurnPasses << " of the host's passes after Ann's cast\n"
        << runs[0].logText();
    const int ann = PartyRowOf(own, kAnn.name);
    ASSERT_GE(ann, 1) << "a joiner's hero takes a party row after the host's";
    // The burn, decided on the host, is told to the caster's owner: Ann's log holds
    // "HIT <Ann's row> -> <the warden's row>: <damage>".
    bool burnt = false;
    for (const std::string& line : runs[1].log) {
        int from = -1, to = -1, consumed = 0;
        if (std::sscanf(line.c_str(), "HIT %d -> %d: %n", &from, &to, &consumed) == 2 && consumed > 0 && from == ann)
            burnt = burnt || (to >= 8 && std::atoi(line.c_str() + consumed) > 0);
    }
    EXPECT_TRUE(burnt) << runs[1].logText();
    // The host's warden is burnt, and Bob and Ann see the same wound (and the warden where
    // the blast threw it): the host sent the state it wrote, and each of them applied it.
    // Every other creature's hit points agree as well (WorldDifferences).
    EXPECT_LT(host.monsters.at(warden).hp, start.monsters.at(warden).hp) << "the host's warden is burnt";
    const std::string wound = "row " + std::to_string(warden) + " hp " + std::to_string(host.monsters.at(warden).hp);
    EXPECT_GE(runs[0].find("NetMsg_PMAN: " + wound), 0) << runs[0].logText();
    for (size_t i = 1; i < runs.size(); ++i) {
        const WorldDump joiner = Dump(runs[i], "world.txt");
        ASSERT_TRUE(joiner.monsters.count(warden)) << runs[i].report();
        EXPECT_EQ(joiner.monsters.at(warden).hp, host.monsters.at(warden).hp) << runs[i].dir;
        EXPECT_GE(runs[i].find("ProcMsg_PMAN: " + wound), 0) << runs[i].logText();
        EXPECT_EQ(DifferencesFromTheHost(runs, i, "world.txt"), "") << runs[i].report();
    }
    // The host took the fire ball's price from her mana and its answer told her machine: her
    // mana there fell with the answer, which also holds it until the ball leaves (about 110
    // passes). Afterwards it grows back on the host and on her machine, each at its own pace,
    // so the machines' later tables need not agree on it.
    const int manaBefore = vxtest::ManaOf(start, ann), manaAfter = vxtest::ManaOf(Dump(runs[1], "cast.txt"), ann);
    EXPECT_GT(manaBefore, 0) << start.party;
    EXPECT_GE(manaAfter, 0);
    EXPECT_LT(manaAfter, manaBefore) << "the cast's price";

    // She ran: her own tables show it, and the host and Bob see her where she stands.
    int x0 = 0, z0 = 0, x = 0, z = 0;
    ASSERT_TRUE(PartyRowAt(start, ann, &x0, &z0));
    ASSERT_TRUE(PartyRowAt(own, ann, &x, &z));
    EXPECT_GT(std::abs(x - x0) + std::abs(z - z0), 500) << "she moved";
    for (size_t i : {size_t{0}, size_t{2}}) {
        int ox = 0, oz = 0;
        ASSERT_TRUE(PartyRowAt(Dump(runs[i], "world.txt"), ann, &ox, &oz)) << runs[i].report();
        EXPECT_LE(std::abs(ox - x) + std::abs(oz - z), 256) << "Ann seen where she stands on " << runs[i].dir;
    }
}

TEST(NetGame, ChatReachesEveryone) {
    // Bob opens the chat line (Return), types and sends it (Enter); every chat log holds it.
    const std::string talk = At(W(60), "key 28 down") + At(W(62), "key 28 up") + Wait(W(64), "typing 1") +
                             At(W(70), "text well met") +
                             At(W(80), "key 28 down") + At(W(82), "key 28 up");
    // Each machine runs at its own pace (one may still load the spoke while another has
    // played hundreds of passes): everyone writes its tables once its chat log holds the line,
    // however long it takes to come, and the host leaves last.
    const std::string heard = Heard(W(300), 1) + At(W(301), "dump world.txt");
    const auto runs = vxtest::RunGames(ThreeGames(heard + HostQuits(W(340)), heard + At(W(340), "quit"),
                                                  talk + heard + At(W(340), "quit")));
    ExpectPlayedTogether(runs);
    for (const GameRun& run : runs) {
        const WorldDump dump = Dump(run, "world.txt");
        ASSERT_EQ(dump.chat.size(), 1u) << run.report();
        EXPECT_EQ(dump.chat[0], std::string(kBob.name) + ": well met") << run.dir;
    }
}

TEST(NetGame, AJoinersHeroPicksUpAnItemAndTalksToTheMerchant) {
    // Ann turns to face as the single player's hero does at the centre, then strafes left to
    // the storekeeper as its walk does, is greeted and asked what brings her; on the way the
    // object action key (E) picks up the long sword lying where she passes on that pass.
    constexpr float kSwordAt[2] = {2336.0f, -778.0f};  // from the clearing's centre
    // The townsfolk are the only creatures: the others roam or hunt, and the machines, each at
    // its own pace, would show them apart.
    const auto swordOnTheWay = [&](const std::string& dir) {
        vxtest::WriteBareSpokeZero(dir, [&](std::vector<kit::TerrainListRecord>& list) {
            std::erase_if(list, [](const kit::TerrainListRecord& r) { return r.kind == 3 && !vxtest::IsEntryNpc(r); });
            kit::TerrainListRecord sword;
            sword.kind = 2;
            sword.rec = kit::kDemoSword;
            sword.pos[0] = kit::kDemoClearing[0] * 1024.0f + kSwordAt[0];
            sword.pos[2] = kit::kDemoClearing[1] * 1024.0f + kSwordAt[1];
            list.push_back(sword);
        });
    };
    // Ann's first turn (the mouse) puts her facing where the single player's hero faces.
    const std::string walk = At(W(10), "move -150 0") + FromSoloReplay("310 key 30 down\n425 key 30 up\n") +
                             At(W(120), "key 18 down") + At(W(122), "key 18 up");
    // Before the last dump each machine waits (a while at most) for the sword to leave its
    // ground, which on a loaded machine comes late; Ann says so once it is in her inventory,
    // after the slot her machine sends the host, and the others wait for her line. They write
    // their tables in turns after it.
    const std::string sword = std::to_string(kit::kDemoSword);
    const std::string first = At(W(2), "dump start.txt"),
                      last = Wait(W(300), "objects:" + sword + " 0") + AllIn(W(300)),
                      taken = Wait(W(200), "owncarried:" + sword + " 1") + Say(W(201), "taken");
    const auto runs =
        vxtest::RunGames(ThreeGames(first + last + DumpInTurn(W(301), 1, 4) + HostQuits(W(340)),
                                    first + walk + taken + last + DumpInTurn(W(301), 2, 4) + At(W(340), "quit"),
                                    first + last + DumpInTurn(W(301), 3, 4) + At(W(340), "quit"), swordOnTheWay));
    ExpectPlayedTogether(runs);
    // The storekeeper's greeting reaches Ann through the host, which runs her script.
    EXPECT_TRUE(
        runs[1].hasInOrder({"NPCMSG: Haldis: Welcome, friend. Have a look at my ~wares~, or ask about "
                            "the ~ring~ I lost.",
                            "NPCMSG: Haldis: What brings you to my stall?"}))
        << runs[1].logText();
    // The sword lay on the ground everywhere; what she took is gone from the ground everywhere.
    const auto swords = [](const WorldDump& dump) {
        return std::count_if(dump.objects.begin(), dump.objects.end(), [](const std::string& line) {
            return line.find(" rec " + std::to_string(kit::kDemoSword) + " tag ") != std::string::npos;
        });
    };
    for (const GameRun& run : runs) EXPECT_EQ(swords(Dump(run, "start.txt")), 1) << run.report();
    const WorldDump host = Dump(runs[0], "world.txt");
    EXPECT_EQ(swords(host), 0) << runs[0].report();
    // It lies in her inventory on her machine and, through the slot her machine sends to the
    // host, on the host's (an owner's slot changes go to the host alone, not to Bob).
    const int ann = PartyRowOf(host, kAnn.name);
    ASSERT_GE(ann, 1) << host.party;
    for (size_t i : {size_t{0}, size_t{1}})
        EXPECT_EQ(ItemsCarried(runs[i].dir + "/start.txt", ann, kit::kDemoSword) + 1,
                  ItemsCarried(runs[i].dir + "/world.txt", ann, kit::kDemoSword))
            << runs[i].report();
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(DifferencesFromTheHost(runs, i, "world.txt"), "") << runs[i].report();
}

TEST(NetGame, AJoinerWhoClosedHerTalkWithAQuestionOpenIsAnsweredWhenSheAsksAgain) {
    // Ann walks up to the sword master, is greeted and asks "training": his question opens,
    // and she closes the talk (Escape) without an answer. She talks to him again (the object
    // action key, E) and asks "training" once more: the host, which runs his script, answers
    // her again. The sword master is the only creature.
    // She turns right a little and runs forward and right together (west along the clearing):
    // from party row 1's place on the ring round the entry she stops some 700 units east of
    // him, from row 2's some 2,600 south-east of him, within his greeting's reach either way.
    const std::string walk = At(W(10), "move 94 0") + At(W(31), "key 17 down") + At(W(32), "key 32 down") +
                             At(W(96), "key 17 up") + At(W(96), "key 32 up");
    // The talk window's keyword list (virtual pixels): its first row is the list's head, the
    // new keywords follow it, newest first ("training", "sword"); a keyword asked goes behind
    // the new ones.
    constexpr int kListX = 842, kFirstLine = 688, kTextAbove = 12, kKeyEscape = 1, kKeyUse = 18;
    const auto keyword = [](int pass, int row) {
        const int y = kFirstLine + 18 * row - kTextAbove / 2;
        return At(pass, "moveto " + std::to_string(kListX + 30) + " " + std::to_string(y)) +
               At(pass + 2, "button 0 down") + At(pass + 4, "button 0 up");
    };
    const auto key = [](int pass, int code) {
        return At(pass, "key " + std::to_string(code) + " down") + At(pass + 2, "key " + std::to_string(code) + " up");
    };
    // After each step Ann says a line, and the host says one some sixty passes after hearing
    // it. Her line follows her request to the host, and the master's lines to her precede the
    // host's: once she hears it, what he says to that step has reached her.
    const std::string ann = AllIn(W(2)) + walk + Say(W(160), "here") + Heard(W(190), 2) + keyword(W(200), 1) +
                            Say(W(220), "asked") + Heard(W(250), 4) + key(W(270), kKeyEscape) +
                            key(W(290), kKeyUse) + Say(W(300), "again") + Heard(W(330), 6) + keyword(W(340), 2) +
                            Say(W(360), "asked again") + Heard(W(390), 8) + At(W(400), "quit");
    const std::string host = AllIn(W(2)) + Heard(W(3), 1) + Say(W(60), "greeted") + Heard(W(90), 3) +
                             Say(W(150), "answered") + Heard(W(180), 5) + Say(W(240), "greeted") + Heard(W(270), 7) +
                             Say(W(330), "answered") + HostQuits(W(360));
    const std::string bob = AllIn(W(2)) + Heard(W(3), 8) + At(W(4), "quit");
    const auto onlyTheSwordMaster = [](const std::string& dir) {
        vxtest::WriteTownsfolkOnlySpoke(dir, kit::kDemoTrainer);
    };
    const auto runs = vxtest::RunGames(ThreeGames(host, ann, bob, onlyTheSwordMaster));
    ExpectPlayedTogether(runs);
    // His lines and her own reach her machine from the host.
    const std::string greeting = "NPCMSG: Oswin: Hold your ~sword~ higher. Do you seek ~training~?";
    const std::string asked = std::string("NPCMSG: ") + kAnn.name + ": Training";
    const std::string question = "NPCMSG: Oswin: Fifty gold for a lesson. Will you learn?";
    EXPECT_TRUE(runs[1].hasInOrder({greeting, asked, question, greeting, asked, question})) << runs[1].logText();
    const auto said = [&](const std::string& line) { return std::count(runs[1].log.begin(), runs[1].log.end(), line); };
    EXPECT_EQ(said(question), 2) << runs[1].logText();
    EXPECT_EQ(said(std::string("NPCMSG: ") + kAnn.name + ": Yes, teach me."), 0) << "the question went unanswered";
}

TEST(NetGame, TheHostsHeroCrossesATerrainBlockAndTheJoinersFollow) {
    // The host's hero faces away from the gate (south-west) on the ring round the entry: it
    // locks running on (Caps Lock) and runs forward for 860 passes, over the west edge of its
    // terrain block (about 800 passes in). The host's window moves a block west; each joiner's
    // window follows and the session holds until each has acknowledged. The spoke is the bare
    // one with the gate warden standing its ground: a roaming creature shoves a joiner's hero
    // standing on the ring into the gate on the host, which then takes every machine into the
    // building. The machines keep their own pace: the host writes its tables once its hero
    // has come to rest (some 200 passes after the move), each joiner, once its window has
    // moved, after it; the host quits when the joiners have left.
    const std::string cross =
        At(W(30), "key 58 down") + At(W(32), "key 58 up") + At(W(40), "key 17 down") + At(W(900), "key 17 up");
    const std::string start = At(W(2), "dump start.txt");
    const auto watch = [&](int turn) {
        return start + Wait(W(3), "windowx 6") + AllIn(W(99)) + DumpInTurn(W(100), turn, 3) + At(W(140), "quit");
    };
    const auto runs = vxtest::RunGames(ThreeGames(cross + start + DumpInTurn(W(1000), 0, 3) + HostQuits(W(1040)),
                                                  watch(1), watch(2), vxtest::WriteStandingWardenSpoke));
    ExpectPlayedTogether(runs);

    const WorldDump hostStart = Dump(runs[0], "start.txt");
    const WorldDump host = Dump(runs[0], "world.txt");
    ASSERT_TRUE(hostStart.read && host.read) << runs[0].report();
    EXPECT_EQ(host.spoke, "spoke 0") << "the run stays outside the building";
    int x0 = 0, z0 = 0, x = 0, z = 0;
    ASSERT_TRUE(PartyRowAt(hostStart, 0, &x0, &z0)) << hostStart.party;
    ASSERT_TRUE(PartyRowAt(host, 0, &x, &z)) << host.party;
    EXPECT_EQ(x / kTerrBlockUnits, x0 / kTerrBlockUnits - 1) << "the host's hero ran into the next block west";
    EXPECT_NE(host.terrainWindow, hostStart.terrainWindow) << runs[0].report();
    // The host moved its window while the joiners were in: it held the session until each
    // had acknowledged, then let it go on.
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(runs[0], {"HOST SEND NetMsg_TERRMAPBLOCK( ", "RECEIVE ProcMsg_TMBACK( ",
                                                        "RECEIVE ProcMsg_TMBACK( ", "HOST SEND NetMsg_TMBEND()"}))
        << runs[0].logText();
    for (size_t i = 1; i < runs.size(); ++i) {
        const WorldDump joinerStart = Dump(runs[i], "start.txt");
        const WorldDump joiner = Dump(runs[i], "world.txt");
        EXPECT_EQ(joinerStart.terrainWindow, hostStart.terrainWindow) << runs[i].dir;
        EXPECT_EQ(joiner.terrainWindow, host.terrainWindow) << "the joiner's window followed the host's";
        EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(runs[i], {"RECEIVE ProcMsg_TERRMAPBLOCK( ", "SEND NetMsg_TMBACK( "}))
            << runs[i].logText();
    }
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(DifferencesFromTheHost(runs, i, "world.txt"), "") << runs[i].report();
}

TEST(NetGame, EveryMachineFollowsTheHostIntoTheBuilding) {
    // The host's hero steps back (north-east) from its place on the ring round the entry into
    // the gate area; the host saves, and every machine loads the building (spoke 4) and stands
    // in it.
    const std::string in = At(W(31), "key 31 down") + At(W(145), "key 31 up");
    // Each machine writes its tables in its turn a while after it has loaded and every hero has
    // been in its world again; the host walks on only once every machine has written them (a
    // machine far behind the host would otherwise be taken out again before it wrote them).
    const auto inside = [](int turn) {
        return Wait(W(150), "spoke 4") + AllIn(W(151)) + DumpInTurn(W(190), turn, 3, "in.txt");
    };
    // In the building the host's hero walks from its arrival to the way out: a strafe (towards
    // +x and -z), then back and strafe together (towards +x), held until its machine is in
    // spoke 0 again; every machine follows it out.
    const std::string out = At(W(230), "key 30 down") + At(W(270), "key 31 down") + Wait(W(271), "spoke 0") +
                            At(W(272), "key 31 up") + At(W(272), "key 30 up");
    const auto back = [](int turn) {
        return Wait(W(273), "spoke 0") + AllIn(W(274)) + DumpInTurn(W(330), turn, 3, "out.txt", 3);
    };
    const auto runs = vxtest::RunGames(ThreeGames(in + inside(0) + out + back(0) + HostQuits(W(370)),
                                                  inside(1) + back(1) + At(W(370), "quit"),
                                                  inside(2) + back(2) + At(W(370), "quit")));
    ExpectPlayedTogether(runs);
    for (const GameRun& run : runs) {
        EXPECT_TRUE(run.hasInOrder({"LOAD SEGMENT: 0 DONE!", "LOAD SEGMENT: 4 DONE!", "LOAD SEGMENT: 0 DONE!"}))
            << run.logText();
        EXPECT_EQ(Dump(run, "in.txt").spoke, "spoke 4") << run.dir;
        EXPECT_EQ(Dump(run, "out.txt").spoke, "spoke 0") << run.dir;
    }
    // Before each change the host makes its quick save, with the joiners' whole heroes
    // gathered while the change waits.
    int saved = 0;
    for (const std::string& line : runs[0].log) saved += line.starts_with("SAVE: Save/") && line.ends_with(" WRITTEN");
    EXPECT_EQ(saved, 2) << runs[0].logText();
    // The joiners hold the host's world in the building and again outside it. (The heroes are
    // left out: while a machine still loads, the others' parties lose its hero for a while.)
    const auto withoutHeroes = [](WorldDump* dump) {
        dump->party.clear();
        dump->pcs.clear();
    };
    for (const char* file : {"in.txt", "out.txt"})
        for (size_t i : {size_t{1}, size_t{2}})
            EXPECT_EQ(DifferencesFromTheHost(runs, i, file, withoutHeroes), "") << file << "\n" << runs[i].report();
}

TEST(NetGame, AJoinerThatStopsAnsweringAtASpokeChangeIsRemovedAndTheOthersGoOn) {
    // Once every hero is in, Bob stops answering: his game holds still, his connection stays
    // open. The host's hero then steps back into the gate area as in the building test (Bob
    // holds still well before it gets there). The host waits for Bob's answer to the spoke change
    // no longer than the session's silence limit (shortened here): it removes him from the
    // session, and it and Ann load the building. Bob holds still until Ann's departure reaches
    // his session, once the others are done (at the latest for his freeze's limit, a wait that
    // fails the test); then he finds himself out of the session and leaves.
    constexpr int kLimitMs = 30000, kFreezeLimitMs = 240000;
    const std::string going = AllIn(W(2)) + At(W(3), "dump start.txt");
    const std::string walk = At(W(40), "key 31 down") + At(W(154), "key 31 up");
    const std::string inside = Wait(W(160), "spoke 4") + Wait(W(161), "players 2") + Wait(W(161), "inworld 2");
    // The host and Ann write their tables in the building in turns.
    const auto written = [](int turn) { return DumpInTurn(W(200), turn, 2, "in.txt"); };
    const std::string frozen =
        AllIn(W(2)) + Wait(W(3), "freeze:" + std::to_string(kFreezeLimitMs) + " 1") + Wait(W(4), "world 0") +
        At(W(5), "quit");
    auto games = ThreeGames(going + walk + inside + written(0) + HostQuits(W(240)),
                            inside + written(1) + At(W(240), "quit"), frozen);
    for (GameRunOptions& game : games) game.env["VORNAK_NET_SILENCE_MS"] = std::to_string(kLimitMs);
    const auto runs = vxtest::RunGames(games);
    ExpectPlayedTogether(runs);

    // Bob's player is the one of the host's first table missing from its table in the building.
    const WorldDump start = Dump(runs[0], "start.txt");
    ASSERT_EQ(start.players.size(), 3u) << runs[0].report();
    const WorldDump after = Dump(runs[0], "in.txt");
    unsigned bobId = 0;
    for (const std::string& player : start.players)
        if (std::find(after.players.begin(), after.players.end(), player) == after.players.end())
            bobId = static_cast<unsigned>(std::atoi(player.substr(player.find(" id ") + 4).c_str()));
    ASSERT_NE(bobId, 0u) << runs[0].report();
    char removed[128];
    std::snprintf(removed, sizeof removed, "MULTIPLAYER: PLAYER 0x%x SILENT FOR ", bobId);
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(runs[0], {"LOAD SEGMENT: 0 DONE!", removed, "LOAD SEGMENT: 4 DONE!"}))
        << runs[0].logText();
    int removals = 0;
    for (const std::string& line : runs[0].log)
        removals += line.find(" WHILE THE SESSION WAITED FOR IT: REMOVED") != std::string::npos ? 1 : 0;
    EXPECT_EQ(removals, 1) << "Ann is never taken for silent";
    for (size_t i : {size_t{0}, size_t{1}}) {
        const WorldDump dump = Dump(runs[i], "in.txt");
        EXPECT_EQ(dump.spoke, "spoke 4") << runs[i].report();
        EXPECT_EQ(dump.players.size(), 2u) << runs[i].report();
        EXPECT_EQ(PartyRowOf(dump, kBob.name), -1) << dump.party;
    }
    EXPECT_LT(runs[1].find("MULTIPLAYER: THE HOST REMOVED THIS PLAYER FROM THE SESSION"), 0) << runs[1].logText();
    EXPECT_LT(runs[2].find("LOAD SEGMENT: 4 DONE!"), 0) << runs[2].logText();
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(runs[2], {"REPLAY: FREEZE ENDED AFTER "})) << runs[2].logText();
}

TEST(NetGame, AJoinerThatStopsAnsweringAtATerrainBlockIsRemovedAndTheOthersGoOn) {
    // Once every hero is in, Bob stops answering: his game holds still, his connection stays
    // open. The host's hero then runs over the west edge of its terrain block as in the
    // crossing test; the session holds for every joiner's acknowledgement, and the host gives
    // up on Bob's after the session's silence limit (shortened here): it removes him, ends
    // the transfer, and it and Ann go on with the window moved. Bob holds still until Ann's
    // departure reaches his session, once the others are done, however long the host's run
    // takes (at the latest for his freeze's limit, a wait that fails the test).
    constexpr int kLimitMs = 30000, kFreezeLimitMs = 240000;
    const std::string cross =
        At(W(30), "key 58 down") + At(W(32), "key 58 up") + At(W(40), "key 17 down") + At(W(900), "key 17 up");
    const auto written = [](int pass, int turn) { return DumpInTurn(pass, turn, 2); };
    const std::string host = AllIn(W(2)) + At(W(3), "dump start.txt") + cross + Wait(W(1000), "players 2") +
                             written(W(1001), 0) + HostQuits(W(1040));
    const std::string ann = AllIn(W(2)) + Wait(W(3), "windowx 6") + Wait(W(4), "players 2") + written(W(100), 1) +
                            At(W(140), "quit");
    const std::string frozen =
        AllIn(W(2)) + Wait(W(3), "freeze:" + std::to_string(kFreezeLimitMs) + " 1") + Wait(W(4), "world 0") +
        At(W(5), "quit");
    auto games = ThreeGames(host, ann, frozen, vxtest::WriteStandingWardenSpoke);
    for (GameRunOptions& game : games) game.env["VORNAK_NET_SILENCE_MS"] = std::to_string(kLimitMs);
    const auto runs = vxtest::RunGames(games);
    ExpectPlayedTogether(runs);

    const WorldDump start = Dump(runs[0], "start.txt");
    const WorldDump after = Dump(runs[0], "world.txt");
    ASSERT_TRUE(start.read && after.read) << runs[0].report();
    EXPECT_NE(after.terrainWindow, start.terrainWindow) << runs[0].report();
    EXPECT_EQ(after.players.size(), 2u) << runs[0].report();
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(
        runs[0], {"HOST SEND NetMsg_TERRMAPBLOCK( ", "RECEIVE ProcMsg_TMBACK( ", "MULTIPLAYER: PLAYER 0x",
                  "HOST SEND NetMsg_TMBEND()"}))
        << runs[0].logText();
    int removals = 0;
    for (const std::string& line : runs[0].log)
        removals += line.find(" WHILE THE SESSION WAITED FOR IT: REMOVED") != std::string::npos ? 1 : 0;
    EXPECT_EQ(removals, 1) << "Ann is never taken for silent";
    const WorldDump annAfter = Dump(runs[1], "world.txt");
    EXPECT_EQ(annAfter.terrainWindow, after.terrainWindow) << "Ann's window followed the host's";
    EXPECT_EQ(PartyRowOf(annAfter, kBob.name), -1) << annAfter.party;
    EXPECT_LT(runs[1].find("MULTIPLAYER: THE HOST REMOVED THIS PLAYER FROM THE SESSION"), 0) << runs[1].logText();
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(runs[2], {"REPLAY: FREEZE ENDED AFTER "})) << runs[2].logText();
}

TEST(NetGame, AJoinerGoesBackToTheMenuAndTheOthersGoOn) {
    // Bob opens the game menu (Escape) and takes its quit button, as the single player's game
    // menu does; his hero leaves every world, and the host and Ann play on without it. Bob
    // (who cannot load a game: only the host loads) comes to the main menu and quits there.
    const std::string leave = At(W(60), "key 1 down") + At(W(62), "key 1 up") + At(W(80), "moveto 462 713") +
                              At(W(82), "button 0 down") + At(W(84), "button 0 up") + Wait(W(100), "menu 1");
    // The host and Ann wait until Bob's hero has left their parties and Bob their session (his
    // machine leaves it only once the host has let his hero go, and each of them says so when
    // his leaving reaches it), and write their tables a while after, in turns; Ann quits once
    // both have, and the host once she has left.
    const std::string all = Wait(W(3), "party 2") + Wait(W(3), "players 2");
    const auto runs =
        vxtest::RunGames(ThreeGames(all + DumpInTurn(W(60), 0, 2) + HostQuits(W(100)),
                                    all + DumpInTurn(W(60), 1, 2) + At(W(100), "quit"), leave + At(W(101), "quit")));
    ExpectPlayedTogether(runs);
    EXPECT_TRUE(runs[2].hasInOrder({"*RETURN TO TOWN* REMOTE PLAYER LEAVING (WAIT DELPARTY)",
                                    "RETURN TO TOWN: CLEANUP DONE", "PlayTheGame::GS_MAIN"}))
        << runs[2].logText();
    EXPECT_FALSE(vxtest::LogHasPrefixesInOrder(runs[2], {"ENTER SPOKE 0  MP: 1  Host: 0  loadFlag: 1"}))
        << runs[2].logText();
    // The host and Ann each say once that Bob left.
    for (size_t i : {size_t{0}, size_t{1}})
        EXPECT_EQ(std::count(runs[i].log.begin(), runs[i].log.end(), std::string(kBob.name) + " has left the session."),
                  1)
            << runs[i].logText();
    const WorldDump host = Dump(runs[0], "world.txt");
    const WorldDump ann = Dump(runs[1], "world.txt");
    EXPECT_EQ(PartyRowOf(host, kBob.name), -1) << host.party;
    EXPECT_EQ(PartyRowOf(ann, kBob.name), -1) << ann.party;
    EXPECT_GE(PartyRowOf(host, kAnn.name), 0);
    // Ann's party keeps the host's hero and her own. (A host that quits takes its hero out of
    // every party at once: the host here leaves after Ann.)
    EXPECT_EQ(PartyRowOf(ann, kHost.name), 0) << ann.party << runs[1].report();
    EXPECT_GE(PartyRowOf(ann, kAnn.name), 1) << ann.party;
    EXPECT_EQ(DifferencesFromTheHost(runs, 1, "world.txt"), "") << runs[1].report();
}

TEST(NetGame, TheHostSavesWithAJoinerAndHostsAgainFromTheSave) {
    // The first run: once both are in, the host and Ann stand in the world and write their
    // tables; then the game menu's key opens the host's save screen and its save button writes
    // the game, Ann's whole hero gathered first. Ann stays until the host says it has saved.
    // (A creature of the clearing comes for the heroes a while after the world's first frame:
    // everything here happens before it arrives, in both runs.)
    const std::string in = AllIn(W(2), 2) + At(W(20), "dump before.txt");
    const std::string save = At(W(24), "key 1 down") + At(W(26), "key 1 up") + At(W(40), "moveto 290 713") +
                             At(W(42), "button 0 down") + At(W(44), "button 0 up") + Say(W(60), "saved") +
                             HostQuits(W(90));
    std::vector<GameRunOptions> first = {vxtest::NetHostOptions(TestPort(0), 2, kHost.name, kHost.heroClass),
                                         vxtest::NetJoinerOptions(TestPort(0), kAnn.name, kAnn.heroClass)};
    vxtest::SetWorldReplay(&first[0], "1 draw off\n" + in + save);
    vxtest::SetWorldReplay(&first[1], "1 draw off\n" + in + Heard(W(21), 1) + At(W(22), "quit"));
    const auto saved = vxtest::RunGames(first);
    ASSERT_EQ(saved.size(), 2u);
    for (const GameRun& run : saved) {
        ASSERT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 0) << run.report();
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(saved[0].dir + "/Save"))
        if (entry.is_regular_file()) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u) << saved[0].report();
    const std::filesystem::path saveFile = files[0];
    EXPECT_TRUE(saved[0].hasInOrder({"HOST GAME STARTED SPOKE: 0", "SAVE SCREEN: OPEN (PC 0)",
                                     "SAVE: Save/" + saveFile.filename().string() + " WRITTEN"}))
        << saved[0].logText();
    {
        std::vector<uint8_t> bytes;
        SaveGameParsed parsed;
        ASSERT_EQ(SaveGame_ReadWhole(saveFile.string().c_str(), &bytes, &parsed), SaveReadResult::Ok);
        // Before it saved, the host asked Ann's machine for her whole hero (the host keeps only
        // the head of another player's record): her machine kept it in roster slot 2, and the
        // save holds that whole record.
        PCRecord gathered{};
        ASSERT_TRUE(RosterHeroAt(saved[1].dir, kGatheredSlot, &gathered)) << saved[1].report();
        EXPECT_STREQ(gathered.name, kAnn.name);
        bool found = false;
        for (const auto& block : parsed.pcs) {
            if (!block || std::strncmp(block->pc.name, kAnn.name, sizeof block->pc.name) != 0) continue;
            found = true;
            EXPECT_EQ(std::memcmp(block->pc.npcMemory, gathered.npcMemory, sizeof gathered.npcMemory), 0)
                << "the save holds Ann's whole hero as her machine gave it";
        }
        EXPECT_TRUE(found) << "Ann is in the save";
    }
    const WorldDump hostBefore = Dump(saved[0], "before.txt");
    const WorldDump annBefore = Dump(saved[1], "before.txt");
    ASSERT_TRUE(hostBefore.read && annBefore.read) << saved[0].report() << saved[1].report();

    // The second run hosts from that save (Load Saved Game): each player picks its saved hero
    // (the host's is the roster's first, Ann's the second), the game loads the save and both
    // stand where they stood.
    std::vector<GameRunOptions> second = {
        vxtest::NetHostFromSaveOptions(TestPort(1), 2, kHost.name, kHost.heroClass, 0),
        vxtest::NetJoinerOptions(TestPort(1), kAnn.name, kAnn.heroClass, 1)};
    second[0].prepare = [roster = second[0].prepare, saveFile](const std::string& dir) {
        roster(dir);
        std::filesystem::create_directories(dir + "/Save");
        std::filesystem::copy_file(saveFile, dir + "/Save/" + saveFile.filename().string());
    };
    // The machines keep their own pace (a loaded host runs slower than its joiners): once both
    // are in, they write their tables in turn.
    vxtest::SetWorldReplay(&second[0], "1 draw off\n" + AllIn(W(2), 2) + DumpInTurn(W(20), 0, 2) + HostQuits(W(60)));
    vxtest::SetWorldReplay(&second[1], "1 draw off\n" + AllIn(W(2), 2) + DumpInTurn(W(20), 1, 2) + At(W(60), "quit"));
    const auto loaded = vxtest::RunGames(second);
    ASSERT_EQ(loaded.size(), 2u);
    for (const GameRun& run : loaded) {
        ASSERT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 0) << run.report();
    }
    const std::string loadName = "Save/" + saveFile.filename().string();
    EXPECT_TRUE(loaded[0].hasInOrder({"ENTER SPOKE 0  MP: 1  Host: 1  loadFlag: 1 fname: " + loadName,
                                      "SAVEGAME: " + loadName + " loaded by the host (spoke 0)"}))
        << loaded[0].logText();
    EXPECT_GE(loaded[1].find("ENTER SPOKE 0  MP: 1  Host: 0  loadFlag: 1 fname: " + loadName), 0)
        << loaded[1].logText();
    // Each player, the host included, picked its saved hero.
    for (const GameRun& run : loaded) {
        bool picked = false;
        for (const std::string& line : run.log) picked = picked || line.rfind("SEND NetMsg_REQUESTPC( ", 0) == 0;
        EXPECT_TRUE(picked) << run.logText();
    }
    const WorldDump host = Dump(loaded[0], "world.txt");
    const WorldDump ann = Dump(loaded[1], "world.txt");
    ASSERT_TRUE(host.read && ann.read) << loaded[0].report() << loaded[1].report();
    EXPECT_EQ(DifferencesFromTheHost(loaded, 1, "world.txt"), "") << loaded[1].report();
    // Each picked its own saved hero: the hero named for Ann is her machine's.
    const auto ownerOf = [](const WorldDump& dump, const char* name) {
        const int row = PartyRowOf(dump, name);
        for (const std::string& line : dump.pcs) {
            int r = -1, owner = 0;
            if (std::sscanf(line.c_str(), "pc %d owner %d", &r, &owner) == 2 && r == row) return owner;
        }
        return 0;
    };
    unsigned annId = 0;
    for (const std::string& line : loaded[1].log)
        if (std::sscanf(line.c_str(), "NET STATS: player 0x%x host 0", &annId) == 1) break;
    ASSERT_NE(annId, 0u) << loaded[1].logText();
    EXPECT_EQ(ownerOf(host, kAnn.name), static_cast<int>(annId)) << host.party;
    EXPECT_NE(ownerOf(host, kHost.name), static_cast<int>(annId)) << host.party;
    // Both heroes stand where they stood when the game was saved (as their owners saw
    // them), on both machines.
    for (const Player& who : {kHost, kAnn}) {
        const WorldDump& before = std::strcmp(who.name, kHost.name) == 0 ? hostBefore : annBefore;
        int x0 = 0, z0 = 0;
        ASSERT_TRUE(PartyRowAt(before, PartyRowOf(before, who.name), &x0, &z0)) << before.party;
        for (const WorldDump* now : {&host, &ann}) {
            int x = 0, z = 0;
            ASSERT_TRUE(PartyRowAt(*now, PartyRowOf(*now, who.name), &x, &z)) << who.name << " " << now->party;
            EXPECT_LE(std::abs(x - x0) + std::abs(z - z0), 64) << who.name << " stands where it was saved";
        }
    }
}

TEST(NetGame, PlayersWithHeroesMadeOnTheCreationScreenQuitToTheMenuAndTheHostsExitSaves) {
    // Each player makes its hero on the creation screen. Bob opens the game menu (Escape) and
    // takes its quit button: a joiner cannot load a game, so he leaves the session for the
    // main menu. Once his hero has left their parties, the host takes the game menu's exit
    // while Ann is in the world: its last save gathers Ann's whole hero and is written, and
    // every machine ends at the main menu.
    const auto menu = [](const char* x) {
        return At(W(40), "key 1 down") + At(W(42), "key 1 up") + At(W(70), std::string("moveto ") + x + " 713") +
               At(W(72), "button 0 down") + At(W(74), "button 0 up");
    };
    const std::string atMenu = Wait(W(100), "menu 1") + At(W(101), "quit");
    // The host says a line from its world loop once every hero is in: the menu opens only
    // then (on a joiner it waits for the host's answer).
    const std::string bobGone = AllIn(W(2)) + Say(W(3), "in") + Wait(W(30), "party 2");
    const uint16_t port = TestPort(0);
    std::vector<GameRunOptions> games = {vxtest::NetHostMakingHeroOptions(port, 3, kHost.name),
                                         vxtest::NetJoinerMakingHeroOptions(port, kAnn.name),
                                         vxtest::NetJoinerMakingHeroOptions(port, kBob.name)};
    const std::string replays[] = {bobGone + menu("806") + atMenu, AllIn(W(2)) + Heard(W(3), 1) + atMenu,
                                   AllIn(W(2)) + Heard(W(3), 1) + menu("462") + atMenu};
    for (size_t i = 0; i < games.size(); ++i) vxtest::SetWorldReplay(&games[i], InPassOrder(replays[i]));
    const auto runs = vxtest::RunGames(games);
    ExpectPlayedTogether(runs);
    for (const GameRun& run : runs) {
        EXPECT_TRUE(run.hasInOrder({"CharCreate_Run(): result 0", "LOAD SEGMENT: 0 DONE!", "RETURN TO TOWN: CLEANUP DONE",
                                    "PlayTheGame::GS_MAIN", "End of VORNAK (Status = 0)"}))
            << run.logText();
    }
    for (size_t i : {size_t{1}, size_t{2}})
        EXPECT_FALSE(vxtest::LogHasPrefixesInOrder(runs[i], {"ENTER SPOKE 0  MP: 1  Host: 0  loadFlag: 1"}))
            << "a joiner never loads\n"
            << runs[i].logText();
    EXPECT_TRUE(runs[2].hasInOrder({"SAVE SCREEN: CLOSED (1)", "*RETURN TO TOWN* REMOTE PLAYER LEAVING (WAIT DELPARTY)"}))
        << runs[2].logText();

    // The host's exit wrote one save, after Bob had left, with the host's and Ann's heroes.
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(runs[0].dir + "/Save"))
        for (const auto& entry : std::filesystem::directory_iterator(runs[0].dir + "/Save"))
            if (entry.is_regular_file()) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u) << runs[0].logText();
    EXPECT_TRUE(runs[0].hasInOrder({"SAVE SCREEN: CLOSED (1)", "SAVE: Save/" + files[0].filename().string() + " WRITTEN",
                                    "*RETURN TO TOWN* HOST PLAYER LEAVING..."}))
        << runs[0].logText();
    std::vector<uint8_t> bytes;
    SaveGameParsed parsed;
    ASSERT_EQ(SaveGame_ReadWhole(files[0].string().c_str(), &bytes, &parsed), SaveReadResult::Ok);
    std::set<std::string> saved;
    for (const auto& block : parsed.pcs)
        if (block) saved.insert(std::string(block->pc.name, strnlen(block->pc.name, sizeof block->pc.name)));
    EXPECT_EQ(saved, (std::set<std::string>{kHost.name, kAnn.name}));
}

TEST(NetGame, AJoinerWhoseHostStopsAnsweringDuringATerrainBlockTransferLeavesAtTheSilenceLimit) {
    // The host's hero runs over the west edge of its terrain block as in the crossing test, and
    // the host stops answering as soon as the transfer holds the session: its game holds still
    // and its connection stays open. Ann, held for the end of the transfer, hears nothing from
    // it for the session's silence limit (shortened here) and leaves the session, as she does
    // in every other wait on the host. The host holds still until her departure reaches it
    // (at the latest for its freeze's limit, a wait that would fail the test) and quits once
    // it has let her go.
    constexpr int kLimitMs = 20000, kFreezeLimitMs = 150000;
    const std::string run = At(W(30), "key 58 down") + At(W(32), "key 58 up") + At(W(40), "key 17 down");
    const std::string in = AllIn(W(2), 2);
    // After its freeze the host waits a while for Ann's departure, then quits: with Ann still
    // in, its departure ends her session.
    const std::string host = in + run + Wait(W(41), "transfer 1") +
                             Wait(W(41), "freeze:" + std::to_string(kFreezeLimitMs) + " 1") + At(W(42), "key 17 up") +
                             At(W(43), "wait players 1 2000") + At(W(44), "quit");
    const std::string ann = in + Wait(W(3), "world 0") + At(W(4), "quit");
    const uint16_t port = TestPort(0);
    std::vector<GameRunOptions> games = {vxtest::NetHostOptions(port, 2, kHost.name, kHost.heroClass),
                                         vxtest::NetJoinerOptions(port, kAnn.name, kAnn.heroClass)};
    const std::string replays[] = {host, ann};
    for (size_t i = 0; i < games.size(); ++i) {
        vxtest::SetWorldReplay(&games[i], InPassOrder("1 draw off\n" + replays[i]));
        games[i].prepare = [roster = games[i].prepare](const std::string& dir) {
            roster(dir);
            vxtest::WriteStandingWardenSpoke(dir);
        };
        games[i].env["VORNAK_NET_SILENCE_MS"] = std::to_string(kLimitMs);
    }
    const auto runs = vxtest::RunGames(games);
    ASSERT_EQ(runs.size(), 2u);
    for (const GameRun& run : runs) {
        ASSERT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 0) << run.report();
    }
    // The host froze with the transfer sent and held, and woke on Ann's departure.
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(runs[0], {"HOST SEND NetMsg_TERRMAPBLOCK( ", "REPLAY: FREEZE ENDED AFTER ",
                                                        "CNetworkConnectionPage::CheckForMessages() PLAYERREMOVED "
                                                        "RECEIVED"}))
        << runs[0].logText();
    // Ann acknowledged the block, waited for the transfer's end and gave up on the host.
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(
        runs[1], {"RECEIVE ProcMsg_TERRMAPBLOCK( ", "SEND NetMsg_TMBACK( ", "MULTIPLAYER: THE HOST WAS SILENT FOR "}))
        << runs[1].logText();
}

namespace {

// Ann's replay once the host has left: back at the main menu she starts a game of her own (New
// game, then the creation screen's "use this hero"); once in the world, Escape and the exit
// button under the save screen's panel, then, her world going on, she quits.
std::string JoinersOwnGameWithAFailedExit() {
    return Wait(W(60), "menu 1") + At(W(70), "moveto 641 356") + At(W(72), "button 0 down") +
           At(W(74), "button 0 up") +
           At(W(76), "moveto " + std::to_string(vxtest::kUseHeroX) + " " + std::to_string(vxtest::kUseHeroY)) +
           At(W(78), "button 0 down") + At(W(80), "button 0 up") + Wait(W(90), "world 1") +
           At(W(120), "key 1 down") + At(W(122), "key 1 up") + At(W(140), "moveto 811 707") +
           At(W(142), "button 0 down") + At(W(144), "button 0 up") + At(W(170), "draw on") +
           At(W(190), "snap exit_failed.png") + At(W(191), "draw off") + At(W(200), "quit");
}

// Ann left the network game for the main menu, entered her own game's world, failed to save
// on its exit and stayed until her quit, nothing of the ended session cutting it short; her
// snap is kept as `keptAs`.
void ExpectTheJoinersOwnGameKeepsItsFailedExit(const GameRun& ann, const std::string& keptAs) {
    ASSERT_FALSE(ann.timedOut) << ann.report();
    EXPECT_EQ(ann.exitCode, 0) << ann.report();
    const std::string failed = "SAVE SCREEN: THE EXIT'S SAVE FAILED, THE GAME GOES ON";
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(
        ann, {"ENTER SPOKE 0  MP: 1  Host: 0", "RETURN TO TOWN: CLEANUP DONE", "PlayTheGame::GS_MAIN",
              "ENTER SPOKE 0  MP: 0  Host: 0", "LOAD SEGMENT: 0 DONE!", "SAVE SCREEN: CLOSED (1)", failed,
              "*RETURN TO TOWN* PLAYER LEAVING...", "End of VORNAK (Status = 0)"}))
        << ann.logText();
    EXPECT_EQ(ann.find("SAVE SCREEN: THE EXIT'S SAVE WAS CUT SHORT, THE GAME ENDS"), -1) << ann.logText();
    EXPECT_TRUE(std::filesystem::is_regular_file(ann.dir + "/Save"));
    // The alert stands in the status line over her world, bright on the dark grass.
    const vxtest::Snap snap = vxtest::ReadSnap(ann.dir + "/exit_failed.png");
    ASSERT_GT(snap.w, 0);
    const int lit = snap.Count(0.3f, 0.7f, 0.895f, 0.935f, [](uint32_t c) {
        return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
    });
    EXPECT_GT(lit, snap.Pixels(400)) << "no alert in the status line";
    vxtest::KeepSnap(ann, "exit_failed.png", keptAs);
}

}  // namespace

TEST(NetGame, TheHostsQuitTakesEveryMachineToTheMainMenuWhereAJoinersOwnGameKeepsItsFailedExit) {
    // Both heroes are in the world when the host leaves. By its game menu's quit button (Escape)
    // the host leaves the session for the main menu without a save and without entering the
    // world again, and quits there. Ann, sent out of the world, comes to the main menu and
    // starts a game of her own there in the same process, with a file named Save where the
    // saves' folder goes: the exit of her game menu fails to save and her world goes on with
    // the alert. She then quits.
    const std::string in = AllIn(W(2), 2);
    const std::string menuQuit = At(W(20), "key 1 down") + At(W(22), "key 1 up") + At(W(40), "moveto 462 713") +
                                 At(W(42), "button 0 down") + At(W(44), "button 0 up") + Wait(W(60), "menu 1") +
                                 At(W(61), "quit");
    const uint16_t port = TestPort(0);
    std::vector<GameRunOptions> games = {vxtest::NetHostOptions(port, 2, kHost.name, kHost.heroClass),
                                         vxtest::NetJoinerOptions(port, kAnn.name, kAnn.heroClass)};
    // The joiner writes no save in the session: the file stands in her tree from the start.
    SaveCannotBeWritten(&games[1]);
    vxtest::SetWorldReplay(&games[0], "1 draw off\n" + in + menuQuit);
    vxtest::SetWorldReplay(&games[1], "1 draw off\n" + in + JoinersOwnGameWithAFailedExit());
    const auto runs = vxtest::RunGames(games);
    ASSERT_EQ(runs.size(), 2u);
    ExpectOneStayThenTheMenu(runs[0]);
    EXPECT_TRUE(runs[0].hasInOrder({"SAVE SCREEN: OPEN (PC 0)", "SAVE SCREEN: CLOSED (1)",
                                    "*RETURN TO TOWN* HOST PLAYER LEAVING...", "RETURN TO TOWN: CLEANUP DONE",
                                    "PlayTheGame::GS_MAIN"}))
        << runs[0].logText();
    EXPECT_EQ(runs[0].find("LOAD SCREEN: OPEN (PC 0)"), -1) << runs[0].logText();
    for (const std::string& line : runs[0].log)
        EXPECT_EQ(line.rfind("SAVE: ", 0), std::string::npos) << "the quit saves nothing: " << line;
    ExpectTheJoinersOwnGameKeepsItsFailedExit(runs[1], "net_joiner_exit_failed.png");
}

TEST(NetGame, AJoinerWhoseHostsWindowClosesFreesEveryHeroAndHerOwnGameKeepsItsFailedExit) {
    // Both heroes are in the world when the host's window closes and its process ends (its
    // close waits for her leave, as its game menu's quit does). Every hero her machine made,
    // hers and the host's, goes with the world they stood in. At the main menu she starts a
    // game of her own, whose exit fails to save and whose world goes on (as in the test
    // above). The checked build's leak check at her game's end finds no hero left behind.
    const std::string in = AllIn(W(2), 2);
    const uint16_t port = TestPort(0);
    std::vector<GameRunOptions> games = {vxtest::NetHostOptions(port, 2, kHost.name, kHost.heroClass),
                                         vxtest::NetJoinerOptions(port, kAnn.name, kAnn.heroClass)};
    SaveCannotBeWritten(&games[1]);
    vxtest::SetWorldReplay(&games[0], "1 draw off\n" + in + At(W(20), "quit"));
    vxtest::SetWorldReplay(&games[1], "1 draw off\n" + in + JoinersOwnGameWithAFailedExit());
    const auto runs = vxtest::RunGames(games);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_FALSE(runs[0].timedOut) << runs[0].report();
    EXPECT_EQ(runs[0].exitCode, 0) << runs[0].report();
    EXPECT_TRUE(runs[0].hasInOrder({"*RETURN TO TOWN* HOST PLAYER LEAVING...", "End of VORNAK (Status = 0)"}))
        << runs[0].logText();
    const GameRun& ann = runs[1];
    // Her stay ended before she was back at the main menu. Which of her machine's roads ended it
    // depends on the order in which the host's answer to her leave and the session's end reach
    // it (her own leave, or the stay of a game no longer networked); on either, every hero's
    // body had gone when her spoke was unloaded, none was left for her own game's start (whose
    // party clear would free it and say so), and the checked build's leak check finds none at
    // her game's end.
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(ann, {"ENTER SPOKE 0  MP: 1  Host: 0", "*RETURN TO TOWN* (gPartyN=",
                                                    "RETURN TO TOWN: SPOKE UNLOADED", "PlayTheGame::GS_MAIN"}))
        << ann.logText();
    for (const std::string& line : ann.log)
        EXPECT_EQ(line.rfind("ClearPCMonsters() PC ", 0), std::string::npos) << "a hero outlived its stay: " << line;
    EXPECT_EQ(ann.output.find("LeakSanitizer"), std::string::npos) << ann.output;
    ExpectTheJoinersOwnGameKeepsItsFailedExit(ann, "net_joiner_exit_failed_host_closed.png");
}

TEST(NetGame, AHostsExitWhoseSaveFailsKeepsEveryMachineInTheWorld) {
    // The host's tree has a file named Save where the saves' folder goes. Both heroes are in
    // the world; the host's exit gathers Ann's hero and fails to write: the host stays in the
    // world with the alert and so does Ann, in one session. The host tries the exit once more,
    // then quits, which takes both machines to the main menu.
    const std::string in = AllIn(W(2), 2);
    const auto menuButton = [](int pass, int x) {
        return At(pass, "key 1 down") + At(pass + 2, "key 1 up") + At(pass + 20, "moveto " + std::to_string(x) + " 713") +
               At(pass + 22, "button 0 down") + At(pass + 24, "button 0 up");
    };
    // After each failed exit the host says so; Ann dumps her tables once she heard it.
    const std::string host = menuButton(W(20), 811) + Say(W(60), "stayed") + At(W(100), "dump world.txt") +
                             menuButton(W(120), 811) + Say(W(160), "stayed") + Heard(W(200), 4) +
                             menuButton(W(210), 462);
    const std::string ann = Heard(W(20), 1) + At(W(21), "dump world.txt") + Say(W(22), "here") + Heard(W(60), 3) +
                            Say(W(62), "here");
    const std::string atMenu = Wait(W(260), "menu 1") + At(W(261), "quit");
    const uint16_t port = TestPort(0);
    std::vector<GameRunOptions> games = {vxtest::NetHostOptions(port, 2, kHost.name, kHost.heroClass),
                                         vxtest::NetJoinerOptions(port, kAnn.name, kAnn.heroClass)};
    SaveCannotBeWritten(&games[0]);
    vxtest::SetWorldReplay(&games[0], InPassOrder("1 draw off\n" + in + host + atMenu));
    vxtest::SetWorldReplay(&games[1], InPassOrder("1 draw off\n" + in + ann + atMenu));
    const auto runs = vxtest::RunGames(games);
    ASSERT_EQ(runs.size(), 2u);
    const std::string failed = "SAVE SCREEN: THE EXIT'S SAVE FAILED, THE GAME GOES ON";
    for (const GameRun& run : runs) ExpectOneStayThenTheMenu(run);
    // Each exit gathered Ann's whole hero (the write is tried only after a complete gather),
    // failed to write, and the game went on.
    GameRun hostRun = runs[0];
    const std::string notWritten = "SAVE: (the exit's save) *** NOT WRITTEN ***";
    for (std::string& line : hostRun.log)
        if (line.rfind("SAVE: Save/", 0) == 0 && line.ends_with(" *** NOT WRITTEN ***")) line = notWritten;
    EXPECT_TRUE(hostRun.hasInOrder({"SAVE SCREEN: CLOSED (1)", notWritten, failed, "SAVE SCREEN: CLOSED (1)", notWritten,
                                    failed, "SAVE SCREEN: CLOSED (1)", "*RETURN TO TOWN* HOST PLAYER LEAVING..."}))
        << runs[0].logText();
    // While the host stayed, both machines held one world with both heroes.
    const WorldDump hostWorld = Dump(runs[0], "world.txt"), annWorld = Dump(runs[1], "world.txt");
    ASSERT_TRUE(hostWorld.read && annWorld.read);
    EXPECT_EQ(hostWorld.party.rfind("party 2 ", 0), 0u) << hostWorld.party;
    EXPECT_EQ(annWorld.party, hostWorld.party);
    EXPECT_EQ(annWorld.players, hostWorld.players);
    EXPECT_EQ(hostWorld.players.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_regular_file(runs[0].dir + "/Save"));
}

TEST(NetGame, AJoinerEntersTheWorldLookingDownOnHerHeroAsTheHostDoes) {
    // Both heroes are in the world; each machine takes its first picture there with nothing
    // touched yet, then Ann leaves and the host quits. The host's camera, behind and above its
    // hero, looks down on it: the sky fills only the top of the picture. Ann's camera does the
    // same for her hero, whom the host placed (a camera looking level from her hero's body
    // showed the horizon across the picture's middle).
    const std::string look = AllIn(W(2), 2) + At(W(3), "draw on") +
                             At(W(9), "snap first.png") + At(W(10), "draw off");
    const uint16_t port = TestPort(0);
    std::vector<GameRunOptions> games = {vxtest::NetHostOptions(port, 2, kHost.name, kHost.heroClass),
                                         vxtest::NetJoinerOptions(port, kAnn.name, kAnn.heroClass)};
    vxtest::SetWorldReplay(&games[0], "1 draw off\n" + look + HostQuits(W(40)));
    vxtest::SetWorldReplay(&games[1], "1 draw off\n" + look + At(W(20), "quit"));
    const auto runs = vxtest::RunGames(games);
    ASSERT_EQ(runs.size(), 2u);
    for (const GameRun& run : runs) {
        ASSERT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 0) << run.report();
    }
    // The horizon: between the status frame and the compass panel, the first row under the sky
    // (rows at least half blue) that is less than half blue; 0 when no row is sky. (The host's
    // top row is dark: the sky starts on the next.)
    const auto horizon = [](const vxtest::Snap& snap) {
        const auto sky = [](uint32_t c) {
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            return b > r + 20 && b > g + 10;
        };
        const int x0 = snap.w * 342 / 1280 + 1, x1 = snap.w * 1100 / 1280;
        bool seen = false;
        for (int y = 0; y < snap.h; ++y) {
            int n = 0;
            for (int x = x0; x < x1; ++x) n += sky(snap.at(x, y)) ? 1 : 0;
            const bool skyRow = 2 * n >= x1 - x0;
            if (seen && !skyRow) return y;
            seen = seen || skyRow;
        }
        return 0;
    };
    const vxtest::Snap host = vxtest::ReadSnap(runs[0].dir + "/first.png");
    const vxtest::Snap ann = vxtest::ReadSnap(runs[1].dir + "/first.png");
    ASSERT_GT(host.w, 0) << runs[0].report();
    ASSERT_EQ(ann.w, host.w) << runs[1].report();
    const int hostHorizon = horizon(host), annHorizon = horizon(ann);
    EXPECT_GT(hostHorizon, 0) << "the host sees sky";
    EXPECT_LT(hostHorizon, host.h / 4) << "the host looks down on its hero";
    EXPECT_GT(annHorizon, 0) << "Ann sees sky";
    EXPECT_LT(annHorizon, ann.h / 4) << "Ann looks down on her hero";
    EXPECT_LE(std::abs(annHorizon - hostHorizon), host.h / 32) << "as the host does";
    vxtest::KeepSnap(runs[0], "first.png", "net_host_first_look.png");
    vxtest::KeepSnap(runs[1], "first.png", "net_joiner_first_look.png");
}
