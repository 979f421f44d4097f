// The input replay file (VORNAK_INPUT_REPLAY): the parser the program runs at start-up on
// the file's bytes. What it accepts must be what the message pump and the input layer
// rely on, so a parse that succeeds is checked too. The game's own wait conditions are
// registered first, as the program does before it reads the replay, so the waits are parsed
// against what the game can give rather than refused as unknown names.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/sys.h"
#include "shell/world_dump.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Sound(const std::vector<plat::ReplayEvent>& events) {
    uint32_t frame = 0;
    for (const plat::ReplayEvent& e : events) {
        if (e.frame < frame) return false;
        frame = e.frame;
        bool upDown = e.b == 0 || e.b == 1;
        if (e.kind == plat::ReplayKind::Key && (e.a < 0 || e.a > 255 || !upDown)) return false;
        if (e.kind == plat::ReplayKind::Button && (e.a < 0 || e.a > 2 || !upDown)) return false;
        if (e.kind == plat::ReplayKind::Snap && e.text.empty()) return false;
        if (e.kind == plat::ReplayKind::Dump && e.text.empty()) return false;
        if (e.kind == plat::ReplayKind::Wait && (e.text.empty() || e.b <= 0)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    WorldDump_Install();
    return fuzz::RunInput(
        [&] {
            std::vector<plat::ReplayEvent> events;
            std::string error;
            std::string_view text(reinterpret_cast<const char*>(data), size);
            if (plat::Replay_Parse(text, &events, &error)) {
                if (!Sound(events)) std::abort();
            } else if (error.rfind("line ", 0) != 0) {
                std::abort();  // a refusal always names its line
            }
        },
        [] {});
}
