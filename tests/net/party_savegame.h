// A savegame of the party as a host's load screen finds it, for the tests of sessions started
// from a savegame.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "screens/savegame_file.h"
#include "shell/spoke.h"

namespace nettest {

// Writes the heroes of the party list, standing in spoke 4, as the savegame `path` (its
// folder made when missing); their creature rows are emptied again. Use through
// ASSERT_NO_FATAL_FAILURE.
inline void WritePartySavegame(const std::string& path) {
    gSpokeNumber = 4;
    for (int i = 0; i < gPartyCount; ++i) {
        MonsterData& body = Monster[gPartyList[i]];
        body.inUse = 1;
        body.mountIndex = body.riddenMount = -1;
        body.position[0] = 1000.0f;
    }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(SaveGame_Build("Dojo", "Noon", &bytes), 0);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    for (int i = 0; i < gPartyCount; ++i) Monster[gPartyList[i]] = MonsterData{};
}

}  // namespace nettest
