// What every fuzz target shares: a scratch folder that mirrors the demo data tree, the
// input written under the name the loader opens, and one input run with the fatal path
// caught and the loader's state reset afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Once per process: the headless settings, FatalError throwing, the debug log formatted
// but not written (a long run would fill the disk), and a scratch folder
// (the working folder from then on) that mirrors the demo data tree: its top-level files
// copied (the game writes its settings there), its folders linked. The folders on the way
// to each name in `fuzzedFiles` are real folders of the scratch tree, and the names
// themselves are left free for the inputs, so writing an input never touches the demo tree.
void Start(const std::vector<std::string>& fuzzedFiles);

// Once per process: the card on the recording device (no display), for the loaders that
// make textures and surfaces.
void OpenRecordingCard();

// Writes the bytes to `name` below the scratch folder (replacing what was there).
void WriteInput(const char* name, const uint8_t* data, size_t size);

// The demo tree file `name` (relative to the tree), whole; empty when it cannot be read.
std::vector<uint8_t> DemoFile(const char* name);

// Leak checking around one run (no-ops without LeakSanitizer).
void IgnoreLeaks(bool on);
// False when the run checks no leaks (VORNAK_FUZZ_LEAKS=0, as scripts/fuzz sets while it
// explores): a load that succeeds then runs once only.
bool LeakRunWanted();

// Runs `load` on one input; a fatal error ends the input, not the process. `reset` runs
// afterwards either way and must leave the loader as a fresh process finds it.
//
// The game ends at a fatal error, so what a loader holds at that moment is not a leak: the
// first run does not count its allocations. An input that loads without one runs a second
// time with leak checking on, so that a leak of a load that succeeds is reported.
// Both runs start the game's random generators from the same state, so that what an input
// does never depends on the inputs before it.
void SeedGenerators();

template <class Load, class Reset>
int RunInput(Load&& load, Reset&& reset) {
    bool fatal = false;
    IgnoreLeaks(true);
    SeedGenerators();
    try {
        load();
    } catch (const FatalErrorThrown&) {
        fatal = true;
    }
    reset();
    IgnoreLeaks(false);
    if (!fatal && LeakRunWanted()) {
        SeedGenerators();
        try {
            load();
        } catch (const FatalErrorThrown&) {
        }
        reset();
    }
    return 0;
}

}  // namespace fuzz
