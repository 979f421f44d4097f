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

// Once per process: the headless settings, FatalError throwing, and a scratch folder
// (the working folder from then on) whose entries link to the demo data tree. The folders
// on the way to each name in `fuzzedFiles` are real folders of the scratch tree, and the
// names themselves are left free for the inputs, so writing an input never touches the
// demo tree.
void Start(const std::vector<std::string>& fuzzedFiles);

// Writes the bytes to `name` below the scratch folder (replacing what was there).
void WriteInput(const char* name, const uint8_t* data, size_t size);

// The demo tree file `name` (relative to the tree), whole; empty when it cannot be read.
std::vector<uint8_t> DemoFile(const char* name);

// After each input: empties the debug log so that a long run does not fill the disk.
void EndInput();

// Runs `load` on one input; a fatal error ends the input, not the process. `reset` runs
// afterwards either way and must leave the loader as a fresh process finds it.
template <class Load, class Reset>
int RunInput(Load&& load, Reset&& reset) {
    try {
        load();
    } catch (const FatalErrorThrown&) {
    }
    reset();
    EndInput();
    return 0;
}

}  // namespace fuzz
