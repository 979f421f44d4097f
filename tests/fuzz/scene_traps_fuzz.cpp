// The trap file "SCENEDATA/Z4TRAP%02d.DAT" of spoke 0, read as the scene loader reads it; then
// each trap's world tag is given to an object (that does not exist, so nothing is built)
// and the trap actions and disarming run over the records.
#include <cstring>

#include "objects/gobj.h"
#include "objects/scene_traps.h"
#include "shell/spoke.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"SCENEDATA/Z4TRAP00.DAT"});
    fuzz::WriteInput("SCENEDATA/Z4TRAP00.DAT", data, size);
    return fuzz::RunInput(
        [] {
            gSpokeNumber = 0;
            LoadSceneTraps();
            for (int i = 0; i < gSceneTraps.count && i < 8; ++i) {
                const int n = WorldTagToIndex(gSceneTraps.trap[i]->worldTag);
                if (n < 0 || n >= MAX_WORLDTAGS) continue;
                const int32_t tag = OBJTAG_PROP + 100 + i;
                gOBJTag[n] = tag;
                for (int action = 1; action <= 5; ++action) TrapAction(0, tag, 0, action);
                DisarmTrap(0, tag, 0);
            }
        },
        [] {
            FreeSceneTraps();
            std::memset(gOBJTag, 0, sizeof gOBJTag);
        });
}
