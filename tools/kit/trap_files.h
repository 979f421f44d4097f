// Trap files of the demo tree: "SCENEDATA/Z4TRAP%02d.DAT", one per spoke.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One trap record (36 bytes in the file).
struct KitTrap {
    int32_t worldTag = 0;
    int32_t kindSet = 0;  // bit k allows kind k; 0 no trap
    int16_t state = 1;    // 1 armed
    int16_t table = 0;    // treasure table of the guarded container
    int16_t switchNo = 0;
    int8_t level = 0;
    uint8_t countFails = 0;
    uint8_t dudChance = 0;
    uint8_t ambushChance = 0;
    int16_t ambushMonster = 0;
    uint8_t ambushFlags = 0;
};

// The file: header record with the count (traps.size() when negative), then the records.
std::vector<uint8_t> TrapFileBytes(const std::vector<KitTrap>& traps, int32_t count = -1);
// The traps of a demo spoke (spoke 0: the two chests by the entry and the locked chest; the
// building: its chest; others none).
std::vector<KitTrap> DemoTraps(int spoke);

bool WriteDemoTrapFiles(const std::string& root, std::string* error);

}  // namespace kit
