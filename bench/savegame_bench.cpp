// Saving and loading a game of eight heroes with four visited spokes, in milliseconds and
// megabytes per second, beside a plain write-and-sync (and a plain read) of the same number
// of bytes in the same folder. The load is the part a savegame's own bytes cost: the file
// read whole and checked, and its work files written anew (each synced); the spoke load
// that follows belongs to the level loader.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_stats.h"
#include "characters/roster.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "platform/sys/files.h"
#include "screens/savegame_file.h"
#include "screens/world_archive.h"
#include "shell/spoke.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSave[] = "Save/bench.svg";

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    plat::WriteFileReplacing(name.c_str(), bytes.data(), bytes.size(), nullptr);
}

// A scratch folder beside the working folder (on the same disk) holding the game's work
// files: four visited spokes' state files of 96 KB, the terrain-object files of spokes 0 and
// 1, four automap masks and a roster of eight heroes; eight heroes in the party.
struct Game {
    std::string folder;
    size_t saveBytes = 0;
    Game() {
        char name[] = "savegame_bench_XXXXXX";
        folder = mkdtemp(name) ? fs::absolute(name).string() : "";
        fs::current_path(folder);
        fs::create_directory("Save");
        fs::create_directory("maps");
        InitSpells();
        gNumItems = MakeITEMS();
        Stats_InitTables();
        gSaveNotice = nullptr;
        gSpokeNumber = 20;  // a spoke of its own: the stand-in segment write leaves the four alone
        gPartyCount = kPartySize;
        for (int row = 0; row < kPartySize; ++row) {
            PC_InitNewHero(&gPCData[row], "Hero", row % 8, row % 2, 1 + row % 4);
            PC_GiveFullKit(&gPCData[row]);
            gPartyList[row] = row;
            Monster[row] = MonsterData{};
            Monster[row].inUse = 1;
            Monster[row].mountIndex = Monster[row].riddenMount = -1;
        }
        char file[16];
        for (int spoke = 4; spoke < 8; ++spoke) Put(Seg_GamFileName(spoke, file), Pattern(96 * 1024, spoke));
        for (int spoke = 0; spoke < 2; ++spoke) {
            Put(Seg_LstFileName(spoke, file), Pattern(40 * 1024, 10 + spoke));
            Put(Seg_NfoFileName(spoke, file), Pattern(8 * 1024, 20 + spoke));
        }
        for (int map = 0; map < 4; ++map) Put("maps/spoke00" + std::to_string(map) + ".map", Pattern(16 * 1024, 30 + map));
        for (int row = 0; row < kPartySize; ++row) Roster_WriteHero(row, gPCData[row], ROSTER_FREE);
        SaveGame_Write(kSave, "Bench", "Now");
        saveBytes = static_cast<size_t>(fs::file_size(kSave));
    }
    ~Game() {
        std::error_code ec;
        fs::current_path(fs::path(folder).parent_path(), ec);
        fs::remove_all(folder, ec);
    }
};

Game& TheGame() {
    static Game game;
    return game;
}

void Report(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SaveGame(benchmark::State& state) {
    Game& game = TheGame();
    for (auto _ : state)
        if (SaveGame_Write(kSave, "Bench", "Now") != 0) state.SkipWithError("save failed");
    Report(state, game.saveBytes);
}

void BM_LoadGameFile(benchmark::State& state) {
    Game& game = TheGame();
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        plat::ReadWholeFile(kSave, &bytes);
        auto save = std::make_unique<SaveGameParsed>();
        std::string why;
        if (!SaveGame_Parse(bytes, save.get(), &why) ||
            WorldArchive_Read(bytes.data() + save->archiveOffset, save->archiveSize) != 0)
            state.SkipWithError("load failed");
    }
    Report(state, game.saveBytes);
}

void BM_PlainWriteAndSync(benchmark::State& state) {
    Game& game = TheGame();
    const std::vector<uint8_t> bytes = Pattern(game.saveBytes, 7);
    for (auto _ : state) {
        const int fd = ::open("Save/plain.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    Report(state, game.saveBytes);
}

void BM_PlainRead(benchmark::State& state) {
    Game& game = TheGame();
    std::vector<uint8_t> bytes(game.saveBytes);
    for (auto _ : state) {
        const int fd = ::open(kSave, O_RDONLY);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes.data());
    }
    Report(state, game.saveBytes);
}

void BM_ReadWholeFile(benchmark::State& state) {
    Game& game = TheGame();
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        plat::ReadWholeFile(kSave, &bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    Report(state, game.saveBytes);
}

}  // namespace

BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadGameFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
