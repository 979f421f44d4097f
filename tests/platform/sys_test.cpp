#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/huge_pages.h"
#include "platform/sys/sys.h"

namespace fs = std::filesystem;

TEST(PathResolver, BackslashesAndLetterCase) {
    fs::create_directories("Data/Sub");
    std::ofstream("Data/Sub/File.BMP") << "x";
    EXPECT_EQ(plat::ResolvePath("data\\sub\\file.bmp"), "Data/Sub/File.BMP");
    EXPECT_TRUE(plat::FileExists("DATA/SUB/FILE.bmp"));
    EXPECT_FALSE(plat::FileExists("data/sub/missing.bmp"));
    EXPECT_EQ(plat::ResolvePath("data\\new\\x.txt"), "Data/new/x.txt");  // missing parts kept as given

    // Writing an existing file under another case overwrites it instead of making a twin.
    FILE* f = plat::OpenFile("data/sub/file.bmp", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("yy", f);
    std::fclose(f);
    EXPECT_EQ(fs::file_size("Data/Sub/File.BMP"), 2u);
    EXPECT_FALSE(fs::exists("data"));

    std::ofstream("Data/Sub/a1.DAT") << "1";
    std::ofstream("Data/Sub/a2.dat") << "2";
    auto found = plat::FindFiles("data/sub", "A?.dat");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "a1.DAT");
}

namespace {

// The conditions the replay tests wait on: "ready" gives 0 or 1, "readyof:<0..9>" gives
// "ready" for 7 and -1 for the rest, "players" gives 0 to 8.
int gReady = 0;
void AddTestConditions() {
    plat::Replay_AddCondition("ready", {0, 1}, [] { return gReady; });
    plat::Replay_AddCondition("readyof", {-1, 1}, {0, 9}, [](int which) { return which == 7 ? gReady : -1; });
    plat::Replay_AddCondition("players", {0, 8}, [] { return 0; });
}

}  // namespace

TEST(InputReplay, ParsesEveryEventKind) {
    AddTestConditions();
    std::vector<plat::ReplayEvent> events;
    std::string error;
    ASSERT_TRUE(plat::Replay_Parse(
        "# comment\n1 key 0x3E down\r\n1 key 28 up  # Enter\n2 button 1 down\n3\tmove -4 5\n3 moveto 10 20\n"
        "4 wheel -120\n5 text hello world\n6 snap shot.png\n\n7 quit\n8 draw off\n9 draw on\n10 dump world.txt\n"
        "11 wait players 1 600\n12 clock 60000\n",
        &events, &error))
        << error;
    ASSERT_EQ(events.size(), 14u);
    EXPECT_EQ(events[0].kind, plat::ReplayKind::Key);
    EXPECT_EQ(events[0].a, 0x3E);
    EXPECT_EQ(events[0].b, 1);
    EXPECT_EQ(events[1].b, 0);
    EXPECT_EQ(events[3].a, -4);
    EXPECT_EQ(events[5].a, -120);
    EXPECT_EQ(events[6].text, "hello world");
    EXPECT_EQ(events[7].text, "shot.png");
    EXPECT_EQ(events[8].kind, plat::ReplayKind::Quit);
    EXPECT_EQ(events[8].frame, 7u);
    EXPECT_EQ(events[9].kind, plat::ReplayKind::Draw);
    EXPECT_EQ(events[9].a, 0);
    EXPECT_EQ(events[10].a, 1);
    EXPECT_EQ(events[11].kind, plat::ReplayKind::Dump);
    EXPECT_EQ(events[11].text, "world.txt");
    EXPECT_EQ(events[12].kind, plat::ReplayKind::Wait);
    EXPECT_EQ(events[12].text, "players");
    EXPECT_EQ(events[12].a, 1);
    EXPECT_EQ(events[12].b, 600);
    EXPECT_EQ(events[13].kind, plat::ReplayKind::Clock);
    EXPECT_EQ(events[13].a, 60000);
}

TEST(InputReplay, RejectsBadLines) {
    AddTestConditions();
    using namespace std::string_view_literals;
    const std::string_view bad[] = {"x quit",
                                    "1 key 300 down",
                                    "1 key 5 sideways",
                                    "1 button 3 up",
                                    "1 fly",
                                    "5 quit\n2 quit",
                                    "1 move 3",
                                    "1 draw",
                                    "1 draw maybe",
                                    "1 dump",
                                    "1 wait players",
                                    "1 wait players 1",
                                    "1 wait players 1 0",  // a wait runs one pass at least
                                    "1 wait players one 5",
                                    "1 clock",
                                    "1 clock -5",
                                    "1 key 4294967313 down",  // would wrap round to key 17
                                    "1 wheel 0x",
                                    "1 key 1\0 down"sv,
                                    "010 quit\n9 quit"};  // decimal: 10, then 9
    for (std::string_view text : bad) {
        std::vector<plat::ReplayEvent> events;
        std::string error;
        EXPECT_FALSE(plat::Replay_Parse(text, &events, &error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos);
    }
}

// The dump events of the replay LoadReplayNotingDumps loaded last, with the pass that
// delivered them (the sink that notes them stays installed for the process).
std::vector<std::pair<uint32_t, std::string>>& NotedDumps() {
    static std::vector<std::pair<uint32_t, std::string>> dumps;
    return dumps;
}

// Loads `text` as the run's replay and starts noting its dump events afresh.
bool LoadReplayNotingDumps(const std::string& text) {
    static bool sinkAdded = false;
    if (!sinkAdded) {
        sinkAdded = true;
        plat::Replay_AddSink([](const plat::ReplayEvent& e) {
            if (e.kind == plat::ReplayKind::Dump) NotedDumps().push_back({plat::Pump_PassCount(), e.text});
        });
    }
    NotedDumps().clear();
    std::ofstream("replay.txt") << text;
    setenv("VORNAK_INPUT_REPLAY", "replay.txt", 1);
    std::string error;
    const bool loaded = plat::Replay_Load(&error);
    unsetenv("VORNAK_INPUT_REPLAY");
    EXPECT_TRUE(loaded) << error;
    return loaded;
}

// The replay's frames skip the passes of waits on other processes, nested ones included: the
// dump written at frame 2 comes on the fifth pass when passes 1 to 3 wait.
TEST(InputReplay, PassesWaitingOnPeersAreNotCounted) {
    ASSERT_TRUE(LoadReplayNotingDumps("0 dump a.txt\n2 dump b.txt\n"));
    const auto& dumps = NotedDumps();
    const uint32_t first = plat::Pump_PassCount();
    plat::Pump_BeginPass();  // frame 0
    {
        plat::ReplayPeerWait outer;
        plat::Pump_BeginPass();
        {
            plat::ReplayPeerWait inner;
            plat::Pump_BeginPass();
        }
        plat::Pump_BeginPass();
    }
    plat::Pump_BeginPass();  // frame 1
    plat::Pump_BeginPass();  // frame 2
    const std::vector<std::pair<uint32_t, std::string>> want = {{first, "a.txt"}, {first + 5, "b.txt"}};
    EXPECT_EQ(dumps, want);
}

// "clock" holds the replay's frames until its time has passed on the wall clock since the
// first counted pass; a replay already past that time goes straight on.
TEST(InputReplay, ClockHoldsTheFramesUntilItsTime) {
    ASSERT_TRUE(
        LoadReplayNotingDumps("0 dump a.txt\n1 clock 5000\n1 dump b.txt\n2 clock 5000\n3 dump c.txt\n"));
    const auto& dumps = NotedDumps();
    uint32_t clock = 1000;
    plat::Replay_SetWallClockForTest(&clock);
    const uint32_t first = plat::Pump_PassCount();
    plat::Pump_BeginPass();  // frame 0: the clock starts
    for (int i = 0; i < 3; ++i) {
        clock += 1000;
        plat::Pump_BeginPass();  // waiting: not counted
    }
    clock = 6000;
    plat::Pump_BeginPass();  // frame 1: the wait is over
    plat::Pump_BeginPass();  // frame 2: its wait is over as well
    plat::Pump_BeginPass();  // frame 3
    plat::Replay_SetWallClockForTest(nullptr);
    const std::vector<std::pair<uint32_t, std::string>> want = {
        {first, "a.txt"}, {first + 4, "b.txt"}, {first + 6, "c.txt"}};
    EXPECT_EQ(dumps, want);
    EXPECT_FALSE(plat::Replay_Active());
}

// A wait that could never be met is a bad line, with the reason: a name no one registered, a
// value outside the condition's values (the edges are met), an argument the condition does
// not take, lacks, or is not a whole number within its arguments.
TEST(InputReplay, AWaitThatCanNeverBeMetIsRefusedWhenRead) {
    AddTestConditions();
    struct Case {
        const char* replay;
        const char* error;  // "" when it is read
    };
    for (const Case& c : {
             Case{"0 quit\n2 wait players 9 100\n", "line 2: wait players 9 can never be met: players gives 0 to 8"},
             Case{"2 wait players -1 100\n", "line 1: wait players -1 can never be met: players gives 0 to 8"},
             Case{"2 wait players 8 100\n2 wait players 0 100\n", ""},
             Case{"2 wait nothing 1 2\n", "line 1: wait nothing 1 can never be met: the game has no condition named nothing"},
             Case{"2 wait readyof:7x 1 2\n", "line 1: wait readyof:7x 1 can never be met: its argument is no whole number"},
             Case{"2 wait readyof:10 1 2\n", "line 1: wait readyof:10 1 can never be met: the arguments of readyof run from 0 to 9"},
             Case{"2 wait readyof:-1 1 2\n", "line 1: wait readyof:-1 1 can never be met: the arguments of readyof run from 0 to 9"},
             Case{"2 wait readyof:9 -1 2\n2 wait readyof:0 1 2\n", ""},
             Case{"2 wait readyof 1 2\n", "line 1: wait readyof 1 can never be met: readyof asks for readyof:<argument>"},
             Case{"2 wait ready:3 1 2\n", "line 1: wait ready:3 1 can never be met: ready takes no argument"},
         }) {
        std::vector<plat::ReplayEvent> events;
        std::string error;
        EXPECT_EQ(plat::Replay_Parse(c.replay, &events, &error), !*c.error) << c.replay;
        EXPECT_EQ(error, c.error) << c.replay;
    }
}

// A wait holds the replay until its condition gives the value, or until it has held it for
// its passes; the frames after it count on from the wait's. Frame 1 comes three passes after
// the wait's in both cases: the condition is met on the third pass, or the limit of two
// passes held runs out. A condition with an argument is asked about the number after the
// colon.
TEST(InputReplay, AWaitHoldsTheReplayUntilItsConditionOrItsPasses) {
    AddTestConditions();
    int& ready = gReady;
    static std::vector<uint32_t> dumps;  // the sink stays installed after the test
    plat::Replay_AddSink([](const plat::ReplayEvent& e) {
        if (e.kind == plat::ReplayKind::Dump) dumps.push_back(plat::Pump_PassCount());
    });
    struct Case {
        const char* replay;
        bool setReady;
    };
    for (const Case& c : {Case{"0 wait ready 1 100\n1 dump b.txt\n", true},
                          Case{"0 wait ready 1 2\n1 dump b.txt\n", false},
                          Case{"0 wait readyof:7 1 100\n1 dump b.txt\n", true},
                          Case{"0 wait readyof:8 1 2\n1 dump b.txt\n", true}}) {
        ready = 0;
        std::ofstream("wait.txt") << c.replay;
        setenv("VORNAK_INPUT_REPLAY", "wait.txt", 1);
        std::string error;
        ASSERT_TRUE(plat::Replay_Load(&error)) << error;
        unsetenv("VORNAK_INPUT_REPLAY");
        dumps.clear();
        const uint32_t first = plat::Pump_PassCount();
        plat::Pump_BeginPass();  // frame 0: the wait begins
        plat::Pump_BeginPass();
        plat::Pump_BeginPass();
        EXPECT_TRUE(dumps.empty()) << c.replay;
        if (c.setReady) ready = 1;
        plat::Pump_BeginPass();  // frame 1
        plat::Pump_BeginPass();
        EXPECT_EQ(dumps, std::vector<uint32_t>{first + 3}) << c.replay;
        EXPECT_FALSE(plat::Replay_Active());
    }
}

TEST(HugePages, TunablesToStartAgainWith) {
    const std::string madvise = "always [madvise] never", always = "[always] madvise never",
                      never = "always madvise [never]";
    struct {
        const char* current;
        const char* optOut;
        std::string mode;
        const char* expected;  // "" goes on as it is
    } cases[] = {
        {nullptr, nullptr, madvise, "glibc.malloc.hugetlb=1"},
        {"", nullptr, madvise, "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", nullptr, madvise, "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", nullptr, madvise, ""},  // set already (also the started-again process)
        {nullptr, "0", madvise, ""},
        {nullptr, "1", madvise, "glibc.malloc.hugetlb=1"},
        {nullptr, nullptr, always, ""},
        {nullptr, nullptr, never, ""},
        {nullptr, nullptr, std::string(), ""},  // no such file
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::HugePagesTunables(c.current, c.optOut, c.mode), c.expected)
            << (c.current ? c.current : "(unset)") << " / " << (c.optOut ? c.optOut : "(unset)") << " / " << c.mode;
}
