// The world state file "Z4WORLD.DAT" read as a stay begins.
#include <cstring>
#include <memory>

#include "screens/world_state_file.h"
#include "script/npc_talk.h"
#include "tests/fuzz/fuzz_support.h"

// The second callback puts the program back for the next input: applying a zeroed record
// overwrites the world state the file has set, and the talk timer, which lies outside that record,
// is cleared beside it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Z4WORLD.DAT"});
    fuzz::WriteInput("Z4WORLD.DAT", data, size);
    return fuzz::RunInput([] { WorldDat_Read(); },
                          [] {
                              auto fresh = std::make_unique<WorldDatFields>();
                              std::memset(fresh.get(), 0, sizeof *fresh);
                              WorldDat_Apply(*fresh);
                              gNPCTalkTimer = 0;
                          });
}
