// Savegames: a save and a load give back every saved table; a save cut short by the disk
// leaves the previous file whole; a damaged file is refused before anything changes; the
// world archive, its mask stream and the world state file; the save list's entry.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_inventory.h"
#include "characters/pc_stats.h"
#include "characters/roster.h"
#include "characters/spell_table.h"
#include "characters/spoke_character_services.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "net/object_use_messages.h"
#include "objects/gobj.h"
#include "net/pc_quest_transfer.h"
#include "net/torch_light_messages.h"
#include "platform/sys/files.h"
#include "render/image_load.h"
#include "render/string_files.h"
#include "screens/automap_mask_stream.h"
#include "screens/save_load.h"
#include "screens/savegame_file.h"
#include "screens/world_archive.h"
#include "script/npc_talk.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/level_services.h"
#include "shell/status_lines.h"
#include "shell/spoke.h"
#include "tests/render/card_fixture.h"
#include "tests/screens/savegame_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/new_game.h"

namespace {

namespace fs = std::filesystem;
using vxtest::LogLinesWith;

std::vector<std::string> gNotices;
void RecordNotice(const char* text) { gNotices.push_back(text); }

std::vector<uint8_t> FileBytes(const char* name) {
    std::vector<uint8_t> bytes;
    plat::ReadWholeFile(name, &bytes);
    return bytes;
}

int32_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
    ByteReader r(bytes);
    r.seek(offset);
    return r.i32();
}
void PutWord(std::vector<uint8_t>* bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// "" when the two byte strings are equal, else where they first differ.
std::string Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a == b) return "";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
           std::to_string(i) + (i < a.size() && i < b.size() ? " (" + std::to_string(a[i]) + " vs " + std::to_string(b[i]) + ")" : "");
}

using vxtest::PCBytes;
using vxtest::WorldBytes;

// The game's tables without a spoke: enough to build and parse a savegame.
class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::HeroTables();
        DebugLog_Clear();
        gNotices.clear();
        gSaveNotice = RecordNotice;
        gSpokeNumber = 4;
        gPCData[0] = vxtest::ReadyHero();
        gPartyCount = 1;
        gPartyList[0] = 0;
        Monster[0].inUse = 1;
        Monster[0].mountIndex = -1;
        Monster[0].riddenMount = -1;
        Monster[0].position[0] = 1000.0f;
    }
    std::vector<uint8_t> Build() {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(SaveGame_Build("Dojo", "Noon", &bytes), 0);
        return bytes;
    }
};

// A whole stay in the building: the hero is in the world.
class SaveGame : public vxtest::BuildingStayTest {
protected:
    void SetUp() override {
        gNotices.clear();
        gSaveNotice = RecordNotice;
        vxtest::BuildingStayTest::SetUp();
        WorldDat_Write();
    }
};

// Runs `body` in a forked child whose files may grow to `limit` bytes at most (a disk that
// fills): true when the child ended with `body` answering true.
bool FailsUnderAFileLimit(rlim_t limit, const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == -1) return false;
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{limit, limit};
        setrlimit(RLIMIT_FSIZE, &cap);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `body` in a forked child on a file system that makes no hard links (a link is refused
// as such file systems refuse it): true when the child ended with `body` answering true.
bool WorksWithoutHardLinks(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == -1) return false;
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_link
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 1, 0),
#endif
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::set<std::string> FilesIn(const char* folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.insert(entry.path().filename());
    return files;
}

}  // namespace

// Every table the file keeps comes back from a save and a load; the spawn zones of spokes
// 45 and 49 alone take their state back, and the work files are exactly the packed ones.
TEST_F(SaveGame, RoundTripGivesBackEverySavedTable) {
    MonsterData& m = Monster[0];
    // The world-state block.
    gSwitchState[4][3] = 1;
    gSwitchState[63][255] = 7;
    gNPCScriptBits[5] = 0xABCD0001u;
    gNPCScriptCounters[7] = -3;
    gNPCTimers[2] = 1234;
    gNPCGlobalFlags[200] = -9;
    gNPCTalkTimer = 500;
    WorldTime_SetSeconds(123456);
    gWorldReserved.block96[5] = 1;
    gPCActionMode[0] = ACTMODE_HAND;
    gPCActionSubject[0] = 121;
    gPCActionValue[0] = 4;
    gPendingExperience[0] = 77;
    gThirdPerson = 0;
    gPCTrapPrompt[0] = {1, 3, 5, -1, 99};
    gPartyWords[1] = 5;
    PC_SetLookAngles(0, 45.0f, 300.0f, 2.0f);
    // The hero's torch is lit; the second row's is not.
    const int32_t lit[kTorchLightWords] = {1, 2500, -3, 40};
    std::copy(lit, lit + kTorchLightWords, gPCTorchLight[0]);
    std::fill(gPCTorchLight[1], gPCTorchLight[1] + kTorchLightWords, 0);
    int zone45 = -1, zone10 = -1;
    for (int i = 0; i < kSpawnZoneRows; ++i) {
        if (gSpawnZones[i].spoke == 45 && zone45 < 0) zone45 = i;
        if (gSpawnZones[i].spoke != 45 && gSpawnZones[i].spoke != 49 && gSpawnZones[i].spoke != -1 && zone10 < 0) zone10 = i;
    }
    ASSERT_GE(zone45, 0);
    ASSERT_GE(zone10, 0);
    gSpawnZones[zone45].set = 33;
    // The PC block.
    m.position[0] += 300.0f;
    m.angles[1] = 300.0f;
    UpdateMonsterMatrix(0);
    SyncMonsterObject(0);
    GOBJ_SetPosition(m.obj, m.position);
    gPCData[0].gold = 4321;
    m.hitPoints = static_cast<int16_t>(m.maxHitPoints - 3);
    gPCData[0].hitPoints = m.hitPoints;
    m.hitMask = 2;
    m.combatWord = 5;
    m.flags |= MONF_SNEAK;
    m.items[12].itemId = 5;
    m.items[12].count = 1;
    m.velocity[2] = 9.0f;
    gPCReadiedItem[0][0] = 121;
    gPCReadiedItem[0][1] = 7;
    m.actionSlot = 121;
    m.secondRow = -1, m.engaged = 0, m.targetRow = -1;

    auto before = std::make_unique<SaveWorldState>();
    SaveWorld_Capture(before.get());
    before->partySlotUsed[0] = 0;  // the load's one-member party clears its entry
    before->spawnRows[zone10].set = 12;  // changed after the save, and not taken back
    auto pcBefore = std::make_unique<SavePCBlock>();
    SavePC_Capture(0, pcBefore.get());
    ASSERT_EQ(SaveGame_Write("Save/round.svg", "Dojo", "Noon"), 0);
    // The file keeps the torch words 3, 4, 1, 2 of the eight rows after the view flag.
    const std::vector<uint8_t> file = FileBytes("Save/round.svg");
    constexpr size_t kTorchTables = 484, kTable = 4 * kSaveRows;
    const size_t torch = static_cast<size_t>(Word(file, 16)) + kTorchTables;
    EXPECT_EQ(Word(file, torch), lit[2]);
    EXPECT_EQ(Word(file, torch + kTable), lit[3]);
    EXPECT_EQ(Word(file, torch + 2 * kTable), lit[0]);
    EXPECT_EQ(Word(file, torch + 3 * kTable), lit[1]);
    const std::vector<uint8_t> roster = FileBytes("ROSTER.DAT");
    const std::vector<uint8_t> segment = FileBytes("Z4SEG04.GAM");
    ASSERT_TRUE(fs::exists("Save/round.svg"));
    EXPECT_FALSE(fs::exists("Save/round.svg.new"));

    // Everything changes before the load, and a work file of another game lies about.
    LeaveWorld();
    gSwitchState[4][3] = 0;
    gSwitchState[63][255] = 0;
    gNPCScriptBits[5] = 0;
    gNPCScriptCounters[7] = 0;
    gNPCTimers[2] = 0;
    gNPCGlobalFlags[200] = 0;
    gNPCTalkTimer = 0;
    WorldTime_SetSeconds(5);
    gWorldReserved = {};
    gPendingExperience[0] = 0;
    gPCTrapPrompt[0] = {};
    gPartyWords[1] = 0;
    std::fill(gPCTorchLight[0], gPCTorchLight[0] + kTorchLightWords, 0);
    std::fill(gPCTorchLight[1], gPCTorchLight[1] + kTorchLightWords, 7);
    gSpawnZones[zone45].set = 11;
    gSpawnZones[zone10].set = 12;
    gPCData[0].gold = 1;
    gSpokeNumber = 0;
    std::ofstream("Z4SEG09.GAM") << "another game";

    ASSERT_EQ(SaveGame_Load("Save/round.svg"), 0) << vxtest::ReadLines("debug.log").back();
    EXPECT_TRUE(gNotices.empty());
    EXPECT_EQ(gSpokeNumber, 4);
    EXPECT_TRUE(gInLevel);
    auto after = std::make_unique<SaveWorldState>();
    SaveWorld_Capture(after.get());
    EXPECT_EQ(Difference(WorldBytes(*after), WorldBytes(*before)), "");
    EXPECT_EQ(gSpawnZones[zone45].set, 33);
    EXPECT_EQ(std::vector<int32_t>(gPCTorchLight[0], gPCTorchLight[0] + kTorchLightWords),
              std::vector<int32_t>(lit, lit + kTorchLightWords));
    EXPECT_EQ(gPCTorchLight[1][0] | gPCTorchLight[1][1] | gPCTorchLight[1][2] | gPCTorchLight[1][3], 0)
        << "a torch lit after the save is out again";
    EXPECT_EQ(gSpawnZones[zone10].set, 12) << "only spokes 45 and 49 take the stored state";
    auto pcAfter = std::make_unique<SavePCBlock>();
    SavePC_Capture(0, pcAfter.get());
    EXPECT_EQ(Difference(PCBytes(*pcAfter), PCBytes(*pcBefore)), "");
    EXPECT_EQ(gPCData[0].gold, 4321);
    EXPECT_EQ(m.actionSlot, 121) << "hand mode 3: the weapon value is the hand mode's data";
    EXPECT_EQ(gControlPC, 0);
    EXPECT_EQ(gPartyCount, 1);

    // The work files are those of the save, and no other.
    EXPECT_EQ(FileBytes("ROSTER.SAV"), roster);
    EXPECT_EQ(FileBytes("Z4SEG04.GAM"), segment);
    EXPECT_FALSE(fs::exists("Z4SEG09.GAM"));
    EXPECT_EQ(FileBytes("Z4WORLD.DAT").size(), static_cast<size_t>(kWorldDatSize));
}

// A hero saved dead loads dead, lying down.
TEST_F(SaveGame, AHeroSavedDeadLoadsDead) {
    Monster[0].lifeState = LIFE_DEAD;
    Monster[0].hitPoints = 0;
    ASSERT_EQ(SaveGame_Write("Save/dead.svg", "Dojo", "Noon"), 0);
    LeaveWorld();
    ASSERT_EQ(SaveGame_Load("Save/dead.svg"), 0);
    EXPECT_EQ(Monster[0].lifeState, LIFE_DEAD);
    EXPECT_EQ(Monster[0].hitPoints, 0);
    EXPECT_EQ(Monster[0].bodyState, BODY_DEAD);
    EXPECT_EQ(Monster[0].actionState, ACTION_DEAD);
}

// The party looks as it looked when the game was saved: the view takes its pitch from the
// PCs' look angles, which a fresh game holds level until a member is placed.
TEST_F(SaveGame, TheLoadedPartyLooksAsItLookedWhenSaved) {
    PC_SetLookAngles(0, 60.0f, 300.0f, 2.0f);
    ASSERT_EQ(SaveGame_Write("Save/look.svg", "Dojo", "Noon"), 0);
    LeaveWorld();
    PC_SetLookAngles(0, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(SaveGame_Load("Save/look.svg"), 0);
    EXPECT_FLOAT_EQ(gPCLookAngles[0][0], 60.0f);
    EXPECT_FLOAT_EQ(gPCLookAngles[0][2], 2.0f);
}

// A save that runs into the file-size limit halfway leaves the previous save whole and
// loadable, and says so.
TEST_F(SaveFile, ASaveThatFailsHalfwayLeavesThePreviousSave) {
    ASSERT_EQ(SaveGame_Write("Save/game.svg", "Dojo", "Noon"), 0);
    const std::vector<uint8_t> before = FileBytes("Save/game.svg");
    ASSERT_GT(before.size(), 300000u);

    // 200,000 bytes: past the world state file, short of the savegame.
    EXPECT_TRUE(FailsUnderAFileLimit(200000, [] {
        gPCData[0].gold = 99;
        return SaveGame_Write("Save/game.svg", "Changed", "Later") == -1;
    })) << "the failed save is reported";
    EXPECT_EQ(FileBytes("Save/game.svg"), before);
    EXPECT_FALSE(fs::exists("Save/game.svg.new"));
    EXPECT_EQ(LogLinesWith("SAVEGAME: Save/game.svg not written: write Save/game.svg.new"), 1);
    auto parsed = std::make_unique<SaveGameParsed>();
    std::string why;
    EXPECT_TRUE(SaveGame_Parse(before, parsed.get(), &why)) << why;
}

// A load whose unpacking is cut short by the disk leaves the running game's work files as
// they were, and nothing of the unpacked ones lies about.
TEST_F(SaveFile, ALoadThatFailsHalfwayLeavesTheWorkFiles) {
    fs::create_directory("maps");
    std::ofstream("maps/spoke004.map") << "saved mask";
    // Spoke 7's segment, visited earlier: the save packs it as it is.
    ASSERT_TRUE(plat::WriteFileReplacing("Z4SEG07.GAM", std::string(300000, 's').data(), 300000, nullptr));
    ASSERT_EQ(SaveGame_Write("Save/game.svg", "Dojo", "Noon"), 0);

    // The running game has moved on since.
    std::ofstream("Z4SEG07.GAM") << "running segment";
    std::ofstream("Z4SEG09.GAM") << "visited later";
    std::ofstream("maps/spoke004.map") << "running mask";
    const char* work[] = {"Z4WORLD.DAT", "Z4SEG04.GAM", "Z4SEG07.GAM", "Z4SEG09.GAM", "maps/spoke004.map"};
    std::vector<std::vector<uint8_t>> before;
    for (const char* name : work) before.push_back(FileBytes(name));

    // 100,000 bytes: past the world state file, short of the segment.
    EXPECT_TRUE(FailsUnderAFileLimit(100000, [] { return SaveGame_Load("Save/game.svg") == -1; }))
        << "the failed load is reported";
    for (size_t i = 0; i < std::size(work); ++i) EXPECT_EQ(FileBytes(work[i]), before[i]) << work[i];
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_NE(entry.path().extension(), ".load") << entry.path() << " left behind";
}

// A save whose spoke state file cannot be written is no save: it would carry the spoke as it
// was when last written (taken treasure back in its chest). The player is told, and the
// saves before it stay as they were.
TEST_F(SaveGame, ASaveWhoseSpokeStateCannotBeWrittenWritesNothing) {
    plat::CreateFolder("Save");
    ASSERT_EQ(SaveGame_Write("Save/1-before.svg", "Dojo", "Noon"), 0);
    const std::vector<uint8_t> before = FileBytes("Save/1-before.svg");
    const std::set<std::string> were = FilesIn("Save");
    // A folder stands where the state file's new copy would be made.
    fs::create_directory("Z4SEG04.GAM.new");
    gStatusBottom.count = 0;
    SaveGame_Save(0);
    EXPECT_EQ(FilesIn("Save"), were);
    EXPECT_EQ(FileBytes("Save/1-before.svg"), before);
    ASSERT_GE(gStatusBottom.count, 1);
    EXPECT_STREQ(gStatusBottom.lines[gStatusBottom.count - 1].text, SysString(3043));
    EXPECT_EQ(LogLinesWith("ZEM: Create Error On Z4SEG04.GAM"), 1);
    EXPECT_EQ(LogLinesWith("not written: the spoke's state file could not be written"), 1);
}

// A load whose automap masks cannot all be written is no load: the running game keeps its
// explored maps with its other work files, and the load says it failed.
TEST_F(SaveGame, ALoadWhoseMasksCannotBeWrittenKeepsTheMasks) {
    fs::create_directory("maps");
    ASSERT_TRUE(plat::WriteFileReplacing("maps/spoke009.map", std::string(150000, 'm').data(), 150000, nullptr));
    plat::CreateFolder("Save");
    ASSERT_EQ(SaveGame_Write("Save/game.svg", "Dojo", "Noon"), 0);
    LeaveWorld();
    std::ofstream("maps/spoke009.map") << "running mask";
    std::vector<std::pair<std::string, std::vector<uint8_t>>> before;
    for (const std::string& name : FilesIn("maps")) before.push_back({name, FileBytes(("maps/" + name).c_str())});

    // 100,000 bytes: past the other work files, short of the saved mask.
    EXPECT_TRUE(FailsUnderAFileLimit(100000, [] { return SaveGame_Load("Save/game.svg") == -1; }))
        << "the failed load is reported";
    std::vector<std::pair<std::string, std::vector<uint8_t>>> after;
    for (const std::string& name : FilesIn("maps")) after.push_back({name, FileBytes(("maps/" + name).c_str())});
    EXPECT_EQ(after, before);
    EXPECT_EQ(LogLinesWith("Create File Error on maps/spoke009.map"), 1);
}

// Mask files in the work folder that the load would refuse stay out of the save, each logged,
// and the save loads with the others: of two spellings of one name the game's own (lower
// case) is kept, or with none of them the game's the first listed; a name that is not a
// plain ".map" name is left out.
TEST_F(SaveGame, MasksALoadWouldRefuseStayOutAndTheSaveLoads) {
    struct Mask {
        const char* name;
        bool kept;
    };
    const Mask masks[] = {{"x.map", true},    {"X.MAP", false},    {"Y.map", false}, {"y.map", true},
                          {"WALL.map", true}, {"Wall.map", false}, {"a..b.map", false}};
    fs::create_directory("maps");
    for (const Mask& mask : masks) std::ofstream(std::string("maps/") + mask.name) << "bits of " << mask.name;
    plat::CreateFolder("Save");
    ASSERT_EQ(SaveGame_Write("Save/game.svg", "Dojo", "Noon"), 0);
    LeaveWorld();
    ASSERT_EQ(SaveGame_Load("Save/game.svg"), 0) << vxtest::ReadLines("debug.log").back();
    for (const Mask& mask : masks) {
        const std::string path = std::string("maps/") + mask.name;
        EXPECT_EQ(fs::exists(path), mask.kept) << path;
        if (mask.kept) {
            const std::vector<uint8_t> bytes = FileBytes(path.c_str());
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("bits of ") + mask.name);
        }
        EXPECT_EQ(LogLinesWith("MASK FILE " + path + " NOT SAVED"), mask.kept ? 0 : 1) << path;
    }
}

// The game's own masks go into a save before any other mask file: a work folder with more
// names than a save holds, many of them sorting before the game's own (capitals first), keeps
// every mask of the game through a save and a load, and each name left out, past the count or
// too long for the stream, is logged once. Names only like the game's (other than three digits,
// or a number past the last spoke) have no such right: listed last, they are left out.
TEST_F(SaveGame, TheGamesOwnMasksAreSavedFirstAndEachMaskLeftOutIsLogged) {
    fs::create_directory("maps");
    std::vector<std::string> game, others;
    for (int map = 0; map <= kMaxSpoke; map += 5) {
        char name[kMaskNameBytes];
        std::snprintf(name, sizeof name, "spoke%03d.map", map);
        game.push_back(name);
    }
    for (int i = 0; i < 56; ++i) others.push_back("Copy" + std::to_string(10 + i) + ".map");
    for (int i = 0; i < 4; ++i) others.push_back("backup" + std::to_string(i) + ".map");
    const std::string tooLong = std::string(28, 'a') + ".map";  // 32 characters
    others.push_back(tooLong);
    char pastTheLast[kMaskNameBytes];
    std::snprintf(pastTheLast, sizeof pastTheLast, "spoke%03d.map", kMaxSpoke + 1);
    const std::vector<std::string> lookalikes = {"spoke0005.map", "spoke00010.map", pastTheLast, "spoke999.map",
                                                 "spoke1000.map"};
    others.insert(others.end(), lookalikes.begin(), lookalikes.end());
    for (const std::vector<std::string>* names : {&game, &others})
        for (const std::string& name : *names) std::ofstream("maps/" + name) << "bits of " << name;
    // The folder's masks (the automap's pictures beside them are no work files).
    const auto masks = [] {
        std::set<std::string> names;
        for (const std::string& name : FilesIn("maps"))
            if (name.ends_with(".map")) names.insert(name);
        return names;
    };
    plat::CreateFolder("Save");
    ASSERT_EQ(SaveGame_Write("Save/game.svg", "Dojo", "Noon"), 0);
    const std::set<std::string> saved = masks();
    ASSERT_GT(saved.size(), static_cast<size_t>(kMaskStreamMaxFiles));
    std::vector<std::vector<uint8_t>> gameBytes;  // as saved (the stay writes its own spoke's mask)
    for (const std::string& name : game) gameBytes.push_back(FileBytes(("maps/" + name).c_str()));
    LeaveWorld();
    ASSERT_EQ(SaveGame_Load("Save/game.svg"), 0) << vxtest::ReadLines("debug.log").back();
    for (size_t i = 0; i < game.size(); ++i) {
        SCOPED_TRACE(game[i]);
        ASSERT_TRUE(fs::exists("maps/" + game[i]));
        EXPECT_TRUE(FileBytes(("maps/" + game[i]).c_str()) == gameBytes[i]);
    }
    const std::set<std::string> loaded = masks();
    EXPECT_EQ(loaded.size(), static_cast<size_t>(kMaskStreamMaxFiles));
    EXPECT_EQ(loaded.count(tooLong), 0u);
    for (const std::string& name : lookalikes) EXPECT_EQ(loaded.count(name), 0u) << name;
    for (const std::string& name : saved)
        EXPECT_EQ(LogLinesWith("MASK FILE maps/" + name + " NOT SAVED"), loaded.count(name) ? 0 : 1) << name;
}

// A work file that exists but cannot be read ends the save as a failure, not the game.
TEST_F(SaveFile, AnUnreadableWorkFileFailsTheSave) {
    std::ofstream("Z4SEG07.GAM") << "segment";
    fs::permissions("Z4SEG07.GAM", fs::perms::none);
    fs::permissions(".", fs::perms::all);
    std::ofstream("debug.log", std::ios::app).close();
    fs::permissions("debug.log", fs::perms::all);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The test may run as the superuser, who reads any file: the save runs as nobody.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        const int result = SaveGame_Write("Save/game.svg", "Dojo", "Noon");
        _exit(result == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists("Save/game.svg"));
    EXPECT_EQ(LogLinesWith("SAVEGAME: ZORN4: Open Error On Segment File Z4SEG07.GAM"), 1);
}

// Every damage a file can carry is refused with text 3002 before anything changes: the work
// files, the spoke and the hero stay as they were. Two masks of one name, the letter case
// aside, would be unpacked over each other.
TEST_F(SaveFile, DamagedSavegamesAreRefusedWithNothingChanged) {
    fs::create_directory("maps");
    fs::create_directory("Save");
    std::ofstream("maps/spoke004.map") << "mask bits";
    std::ofstream("maps/spoke005.map") << "mask five";
    std::ofstream("Z4SEG04.GAM") << "segment";
    const std::vector<uint8_t> good = Build();
    const size_t archive = static_cast<size_t>(Word(good, 4 * SAVE_ARCHIVE_OFFSET));
    const size_t world = static_cast<size_t>(Word(good, 4 * SAVE_WORLD_OFFSET));
    const size_t pc = static_cast<size_t>(Word(good, 4 * SAVE_PC_OFFSET));
    const size_t masks = archive + static_cast<size_t>(Word(good, archive + 4 * ARCH_MASK_OFFSET));
    const size_t maskName = masks + 12;  // two files: the count, their sizes, then the first name
    const size_t secondName = maskName + kMaskNameBytes + std::strlen("mask bits");
    ASSERT_EQ(Word(good, masks), 2);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(good.data() + secondName)), "spoke005.map");

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>*)> damage;
    };
    const Case cases[] = {
        {"header cut short", [](auto* b) { b->resize(60); }},
        {"another version", [](auto* b) { PutWord(b, 0, 130); }},
        {"description offset", [](auto* b) { PutWord(b, 4 * SAVE_DESC_OFFSET, 4); }},
        {"member count 9", [](auto* b) { PutWord(b, 248, 9); }},
        {"description not terminated", [](auto* b) { std::memset(b->data() + 100, 'x', 80); }},
        {"picture of another size", [](auto* b) { PutWord(b, 252 + 52, 64); }},
        {"archive past the end", [&](auto* b) { PutWord(b, 4 * SAVE_ARCHIVE_SIZE, static_cast<int32_t>(b->size())); }},
        {"archive offset negative", [](auto* b) { PutWord(b, 4 * SAVE_ARCHIVE_OFFSET, -4); }},
        {"archive version", [&](auto* b) { PutWord(b, archive, 201); }},
        {"world state size", [&](auto* b) { PutWord(b, archive + 4 * ARCH_WORLD_SIZE, 100); }},
        {"segment flag 2", [&](auto* b) { PutWord(b, archive + 4 * (ARCH_SEG_PACKED + 4), 2); }},
        {"segment past the archive", [&](auto* b) { PutWord(b, archive + 4 * (ARCH_SEG_SIZE + 4), 1 << 30); }},
        {"terrain slot 5 packed", [&](auto* b) { PutWord(b, archive + 4 * (ARCH_TERR_PACKED + 5), 1); }},
        {"roster past the archive", [&](auto* b) { PutWord(b, archive + 4 * ARCH_ROSTER_OFFSET, 1 << 30); }},
        {"mask count 65", [&](auto* b) { PutWord(b, masks, 65); }},
        {"mask size past the stream", [&](auto* b) { PutWord(b, masks + 4, 1 << 30); }},
        {"mask name climbing out", [&](auto* b) { std::memcpy(b->data() + maskName, "../x.map\0", 9); }},
        {"mask name with a folder", [&](auto* b) { std::memcpy(b->data() + maskName, "a/b.map\0", 8); }},
        {"mask name with a backslash", [&](auto* b) { std::memcpy(b->data() + maskName, "a\\b.map\0", 8); }},
        {"mask name not .map", [&](auto* b) { std::memcpy(b->data() + maskName, "spoke004.exe\0", 13); }},
        {"mask name not terminated", [&](auto* b) { std::memset(b->data() + maskName, 'm', 32); }},
        {"mask name twice", [&](auto* b) { std::memcpy(b->data() + secondName, "spoke004.map\0", 13); }},
        {"mask names differing in case", [&](auto* b) { std::memcpy(b->data() + secondName, "SPOKE004.map\0", 13); }},
        {"world state spoke 64", [&](auto* b) { PutWord(b, world, 64); }},
        {"world state past the end", [&](auto* b) { PutWord(b, 4 * SAVE_WORLD_OFFSET, static_cast<int32_t>(b->size())); }},
        {"party count 9", [&](auto* b) { PutWord(b, world + 16, 9); }},
        {"party row 8", [&](auto* b) { PutWord(b, world + 20, 8); }},
        {"fountain count 17", [&](auto* b) { PutWord(b, pc - 4, 17); }},
        {"PC present flag 2", [](auto* b) { PutWord(b, 4 * SAVE_PC_PRESENT, 2); }},
        {"PC offset past the end", [&](auto* b) { PutWord(b, 4 * SAVE_PC_OFFSET, static_cast<int32_t>(b->size()) - 10); }},
        {"PC offset without its flag", [&](auto* b) { PutWord(b, 4 * (SAVE_PC_OFFSET + 1), static_cast<int32_t>(pc)); }},
        {"no PC block", [](auto* b) { PutWord(b, 4 * SAVE_PC_PRESENT, 0), PutWord(b, 4 * SAVE_PC_OFFSET, 0); }},
        {"PC record race 9", [&](auto* b) { (*b)[pc + offsetof(PCRecord, race)] = 9; }},
        {"PC name not terminated", [&](auto* b) { std::memset(b->data() + pc + offsetof(PCRecord, name), 'n', 32); }},
        {"mount index 16", [&](auto* b) { (*b)[pc + 48555] = 16; }},
        {"file cut in the PC block", [&](auto* b) { b->resize(pc + 1000); }},
    };
    const std::vector<uint8_t> segment = FileBytes("Z4SEG04.GAM"), mask = FileBytes("maps/spoke004.map");
    const std::vector<uint8_t> mask5 = FileBytes("maps/spoke005.map");
    const std::vector<uint8_t> world0 = FileBytes("Z4WORLD.DAT");
    const PCRecord hero = gPCData[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(&bytes);
        ASSERT_TRUE(plat::WriteFileReplacing("Save/bad.svg", bytes.data(), bytes.size(), nullptr));
        gNotices.clear();
        gSpokeNumber = 4;
        EXPECT_EQ(SaveGame_Load("Save/bad.svg"), -1);
        ASSERT_EQ(gNotices.size(), 1u);
        EXPECT_EQ(gSpokeNumber, 4);
        EXPECT_EQ(std::memcmp(&gPCData[0], &hero, sizeof hero), 0);
        EXPECT_EQ(FileBytes("Z4SEG04.GAM"), segment);
        EXPECT_EQ(FileBytes("maps/spoke004.map"), mask);
        EXPECT_EQ(FileBytes("maps/spoke005.map"), mask5);
        EXPECT_EQ(FileBytes("Z4WORLD.DAT"), world0);
        EXPECT_FALSE(fs::exists("ROSTER.SAV"));
        EXPECT_FALSE(fs::exists("x.map"));
        EXPECT_FALSE(fs::exists("a"));
    }
    EXPECT_EQ(LogLinesWith("SAVEGAME: text 3002"), static_cast<int>(std::size(cases)));
    // The undamaged file passes the same check.
    auto parsed = std::make_unique<SaveGameParsed>();
    std::string why;
    EXPECT_TRUE(SaveGame_Parse(good, parsed.get(), &why)) << why;
}

// A missing file is text 3001; a network game never loads in single player.
TEST_F(SaveFile, AMissingFileIsText3001) {
    EXPECT_EQ(SaveGame_Load("Save/none.svg"), -1);
    EXPECT_EQ(LogLinesWith("SAVEGAME: text 3001"), 1);
}

// The file's layout: header, description at 100, the picture, and each block where the
// header says, with the archive's own header inside.
TEST_F(SaveFile, TheFileIsLaidOutAsItsHeaderSays) {
    gPartyCount = 1;
    std::strcpy(gPCData[0].name, "Aldo");
    gPCData[0].level = 3;
    const std::vector<uint8_t> bytes = Build();
    EXPECT_EQ(Word(bytes, 0), 200);
    EXPECT_EQ(Word(bytes, 4 * SAVE_DESC_OFFSET), 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 100)), "Dojo");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 180)), "Noon");
    EXPECT_EQ(Word(bytes, 248), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 252)), "Aldo");
    EXPECT_EQ(Word(bytes, 252 + 32 + 4), 3);
    EXPECT_EQ(Word(bytes, 304), 256);
    EXPECT_EQ(Word(bytes, 308), 256);
    const int32_t archive = Word(bytes, 4 * SAVE_ARCHIVE_OFFSET);
    EXPECT_EQ(archive, 312 + 262144);
    EXPECT_EQ(Word(bytes, archive), 200);
    EXPECT_EQ(Word(bytes, archive + 4 * ARCH_WORLD_OFFSET), kArchiveHeaderSize);
    EXPECT_EQ(Word(bytes, archive + 4 * ARCH_WORLD_SIZE), kWorldDatSize);
    EXPECT_EQ(Word(bytes, 4 * SAVE_WORLD_OFFSET), archive + Word(bytes, 4 * SAVE_ARCHIVE_SIZE));
    EXPECT_EQ(Word(bytes, 4 * SAVE_PC_PRESENT), 1);
    EXPECT_EQ(Word(bytes, 4 * (SAVE_PC_PRESENT + 1)), 0);
    // World state: 20,404 bytes, 40 per spawn-zone row, 4 for a fountain count of 0.
    EXPECT_EQ(Word(bytes, 4 * SAVE_PC_OFFSET) - Word(bytes, 4 * SAVE_WORLD_OFFSET), 20404 + 40 * kSpawnZoneRows);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(Word(bytes, 4 * SAVE_PC_OFFSET)) + 48581);
}

// The archive carries the masks that are plain short names, at most 64 of them, and a load
// recreates exactly them.
TEST_F(SaveFile, TheMaskStreamCarriesPlainNamesAndComesBack) {
    fs::create_directory("maps");
    for (int i = 0; i < 70; ++i) std::ofstream("maps/spoke" + std::to_string(100 + i) + ".map") << "bits" << i;
    std::ofstream("maps/" + std::string(28, 'l') + ".map") << "too long";
    ByteWriter w;
    GAMEMAP::WriteMaskBits(w);
    ByteReader r(w.data());
    EXPECT_EQ(r.i32(), 64);
    ByteWriter archive;
    ASSERT_EQ(WorldArchive_Write(archive), 0);
    for (const auto& entry : fs::directory_iterator("maps")) fs::remove(entry.path());
    ASSERT_EQ(WorldArchive_Read(archive.data().data(), archive.size()), 0);
    int files = 0;
    for (const auto& entry : fs::directory_iterator("maps")) {
        ++files;
        EXPECT_EQ(entry.path().filename().string().size(), 12u);
    }
    EXPECT_EQ(files, 64);
    EXPECT_EQ(FileBytes("maps/spoke100.map"), (std::vector<uint8_t>{'b', 'i', 't', 's', '0'}));
}

TEST(MaskName, OnlyPlainMapNamesAreAccepted) {
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {{"spoke004.map", true}, {"a.map", true},       {".map", false},     {"x.MAP", false},
                          {"../spoke.map", false}, {"a/b.map", false},   {"a\\b.map", false}, {"a..b.map", false},
                          {"spoke.map.exe", false}, {"tab\t.map", false}, {"", false}};
    for (const Case& c : cases) {
        char name[kMaskNameBytes] = {};
        std::strncpy(name, c.name, sizeof name - 1);
        EXPECT_EQ(MaskName_Acceptable(name), c.accepted) << c.name;
    }
    char full[kMaskNameBytes];
    std::memset(full, 'a', sizeof full);
    std::memcpy(full + 28, ".map", 4);
    EXPECT_FALSE(MaskName_Acceptable(full)) << "no NUL within 32 bytes";
}

// The world state file: missing, the world starts fresh at day 0, 10:00 and the file is
// made; written and read back it restores every field; a file of another size is reported
// and the world starts fresh.
TEST_F(SaveFile, TheWorldStateFileStartsFreshAndComesBack) {
    gSwitchState[9][9] = 3;
    gNPCTalkTimer = 700;
    EXPECT_EQ(WorldDat_Read(), -1);
    EXPECT_EQ(gSwitchState[9][9], 0);
    EXPECT_EQ(gNPCTalkTimer, 700) << "the encounter hold keeps its value";
    EXPECT_EQ(gWorldClock.seconds, 10u * 3600u);
    EXPECT_EQ(FileBytes("Z4WORLD.DAT").size(), static_cast<size_t>(kWorldDatSize));

    gSwitchState[9][9] = 3;
    gNPCScriptCounters[159] = -2;
    gNPCGlobalFlags[255] = 8;
    gWorldReserved.block256[0] = 4;
    WorldTime_SetSeconds(999);
    ASSERT_EQ(WorldDat_Write(), 0);
    const std::vector<uint8_t> written = FileBytes("Z4WORLD.DAT");
    EXPECT_EQ(Word(written, 0), 999);
    EXPECT_EQ(Word(written, 4), 700);
    gSwitchState[9][9] = 0;
    gNPCScriptCounters[159] = 0;
    gNPCGlobalFlags[255] = 0;
    gWorldReserved = {};
    EXPECT_EQ(WorldDat_Read(), 0);
    EXPECT_EQ(gSwitchState[9][9], 3);
    EXPECT_EQ(gNPCScriptCounters[159], -2);
    EXPECT_EQ(gNPCGlobalFlags[255], 8);
    EXPECT_EQ(gWorldReserved.block256[0], 4);
    EXPECT_EQ(gWorldClock.seconds, 999u);

    std::vector<uint8_t> shorter = written;
    shorter.resize(100);
    ASSERT_TRUE(plat::WriteFileReplacing("Z4WORLD.DAT", shorter.data(), shorter.size(), nullptr));
    EXPECT_EQ(WorldDat_Read(), -1);
    EXPECT_EQ(gSwitchState[9][9], 0);
    EXPECT_EQ(LogLinesWith("WORLD: Z4WORLD.DAT damaged (100 bytes, 19656 wanted)"), 1);
}

// The save list's entry: description, time, party and picture; a file of another version is
// moved aside under its version's suffix and never over another file.
TEST_F(SaveFile, TheSaveListEntryAndOldVersions) {
    std::strcpy(gPCData[0].name, "Aldo");
    gPCData[0].level = 4;
    Bmp8888 picture{kThumbSide, kThumbSide, nullptr};
    std::vector<uint32_t> pixels(kThumbSide * kThumbSide, 0xFF112233u);
    pixels[5] = 0xFFABCDEFu;
    picture.pixels = pixels.data();
    gSaveThumbImage = &picture;
    ASSERT_EQ(SaveGame_Write("Save/1-entry.svg", "Dojo", "Noon"), 0);
    gSaveThumbImage = nullptr;
    SaveInfo info{};
    ASSERT_EQ(SaveGame_ReadInfo("Save/1-entry.svg", &info), 1);
    EXPECT_STREQ(info.description, "Dojo");
    EXPECT_STREQ(info.timeText, "Noon");
    EXPECT_EQ(info.memberCount, 1);
    EXPECT_EQ(info.members[0].present, 1);
    EXPECT_EQ(info.members[1].present, 0);
    EXPECT_STREQ(info.members[0].name, "Aldo");
    EXPECT_EQ(info.members[0].level, 4);
    ASSERT_EQ(info.thumbPixels.size(), pixels.size());
    EXPECT_EQ(info.thumbPixels[5], 0xFFABCDEFu);
    EXPECT_EQ(info.thumbPixels[6], 0xFF112233u);
    SaveInfo_Free(&info);

    struct Case {
        int version;
        const char* renamed;
    };
    const Case cases[] = {{130, "Save/old.V13"}, {560, "Save/old.V10"}, {199, "Save/old.V19"}};
    std::vector<uint8_t> bytes = FileBytes("Save/1-entry.svg");
    gSaveRenameOldVersions = 1;
    for (const Case& c : cases) {
        PutWord(&bytes, 0, c.version);
        ASSERT_TRUE(plat::WriteFileReplacing("Save/old.svg", bytes.data(), bytes.size(), nullptr));
        EXPECT_EQ(SaveGame_ReadInfo("Save/old.svg", &info), 0);
        EXPECT_TRUE(fs::exists(c.renamed)) << c.version;
        EXPECT_FALSE(fs::exists("Save/old.svg"));
    }
    ASSERT_TRUE(plat::WriteFileReplacing("Save/old.svg", bytes.data(), bytes.size(), nullptr));
    EXPECT_EQ(SaveGame_ReadInfo("Save/old.svg", &info), 0);
    EXPECT_TRUE(fs::exists("Save/old.svg")) << "the renamed file already exists: nothing is replaced";
}

// A file system without hard links moves an old version aside all the same.
TEST_F(SaveFile, AnOldVersionMovesAsideWithoutHardLinks) {
    std::vector<uint8_t> bytes = Build();
    PutWord(&bytes, 0, 130);
    plat::CreateFolder("Save");
    ASSERT_TRUE(plat::WriteFileReplacing("Save/old.svg", bytes.data(), bytes.size(), nullptr));
    gSaveRenameOldVersions = 1;
    EXPECT_TRUE(WorksWithoutHardLinks([] {
        SaveInfo info{};
        return SaveGame_ReadInfo("Save/old.svg", &info) == 0;
    }));
    EXPECT_EQ(FilesIn("Save"), std::set<std::string>{"old.V13"});
    EXPECT_EQ(FileBytes("Save/old.V13"), bytes);
}

// The legacy slots are read at start-up; the slots that are not there stay invalid.
TEST_F(SaveFile, LegacySlotsAreReadAtStartUp) {
    LoadGMDATA();
    EXPECT_EQ(gSaveRenameOldVersions, 1);
    for (const SaveSlotInfo& slot : gSaveSlots) EXPECT_EQ(slot.valid, 0);
}

// A load path that does not fit is refused, not cut.
TEST(SaveNames, ALoadPathThatDoesNotFitIsRefused) {
    EXPECT_TRUE(SaveGame_SetLoadPath("Save/1-a.svg"));
    EXPECT_STREQ(gSaveGameName, "Save/1-a.svg");
    const std::string tooLong = "Save/" + std::string(255, 'x');
    EXPECT_FALSE(SaveGame_SetLoadPath(tooLong.c_str()));
    EXPECT_STREQ(gSaveGameName, "Save/1-a.svg");
}

// A hero that leaves hands its quest items and the larger of its quest flags to the one that
// stays; other items and flags stay with it.
TEST_F(SaveFile, QuestItemsAndFlagsGoToTheStayingHero) {
    int questItem = 0, plainItem = 0;
    for (int id = 1; id <= kMaxItemId && (!questItem || !plainItem); ++id) {
        if (Item_Def(id).flags & ITEM_QUEST)
            questItem = questItem ? questItem : id;
        else if (Item_Def(id).itemClass != 0)
            plainItem = plainItem ? plainItem : id;
    }
    ASSERT_NE(questItem, 0);
    PCRecord leaving = vxtest::ReadyHero();
    leaving.inventory[200].itemId = static_cast<int16_t>(questItem);
    leaving.inventory[200].count = 1;
    leaving.inventory[201].itemId = static_cast<int16_t>(plainItem);
    leaving.inventory[201].count = 1;
    struct Flag {
        int index;
        int8_t mine, theirs, kept;
    };
    const Flag flags[] = {{3, 1, 5, 5}, {7, 6, 2, 6}, {20, 0, -1, 0}, {67, -4, -2, -2}, {76, 0, 9, 9}, {8, 0, 9, 0}};
    for (const Flag& f : flags) {
        gPCData[0].questFlags[f.index] = static_cast<uint8_t>(f.mine);
        leaving.questFlags[f.index] = static_cast<uint8_t>(f.theirs);
    }
    gPCData[0].questFlags[122] = 0x01;
    leaving.questFlags[122] = 0x06;
    const int before = PCInv_FindItem(gPCData[0], questItem);
    Multi_TransferPCQuestData(&leaving, 0);
    for (const Flag& f : flags) EXPECT_EQ(static_cast<int8_t>(gPCData[0].questFlags[f.index]), f.kept) << f.index;
    EXPECT_EQ(gPCData[0].questFlags[122], 0x07);
    EXPECT_EQ(leaving.inventory[200].itemId, 0);
    EXPECT_EQ(leaving.inventory[201].itemId, plainItem);
    EXPECT_EQ(before, -1);
    EXPECT_NE(PCInv_FindItem(gPCData[0], questItem), -1);
}

// A new game or a load clears every work file and what a cut-short replacing write left
// beside one; the roster and the savegames stay.
TEST_F(SaveFile, DeletingTheWorkFilesTakesTheirLeftoversToo) {
    fs::create_directory("Save");
    const char* gone[] = {"Z4WORLD.DAT", "Z4WORLD.DAT.new", "Z4SEG00.LST", "Z4SEG01.NFO.new", "Z4SEG63.GAM",
                          "Z4SEG04.GAM.new"};
    const char* kept[] = {"ROSTER.DAT", "Save/1-a.svg", "Z4SEG02.LST", "Z4SEG64.GAM"};
    for (const char* name : gone) std::ofstream(name) << "x";
    for (const char* name : kept) std::ofstream(name) << "x";
    DeleteWorkFiles(0);
    for (const char* name : gone) EXPECT_FALSE(fs::exists(name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(name)) << name;
}

// The quick save stores the hero in roster slot 1 and reports in the status lines; a
// joining machine never saves.
TEST_F(SaveFile, TheQuickSaveKeepsTheHeroAndReports) {
    gNetState.running = 1;
    gNetState.isHost = 0;
    gStatusBottom.count = 0;
    SaveGame_Save(0);
    EXPECT_FALSE(fs::exists("ROSTER.DAT"));
    EXPECT_EQ(gStatusBottom.count, 0);

    gNetState.running = 0;
    std::strcpy(gPCData[0].name, "Quick");
    SaveGame_Save(0);
    EXPECT_EQ(gPCData[0].rosterSlot, 1);
    PCRecord stored;
    EXPECT_EQ(Roster_ReadHero(&stored, 1), 1);
    EXPECT_STREQ(stored.name, "Quick");
    EXPECT_EQ(gStatusBottom.count, 1);
    EXPECT_EQ(gSaveThumbImage, nullptr) << "the picture is freed";
}
