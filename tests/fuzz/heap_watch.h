// Watches the heap through the sanitizer's allocation hooks, so that a target can keep a
// world it built across runs instead of building it for every input:
//  - while recording, every block made is noted; the blocks still alive when the recording
//    ends are the world's blocks (KeptBlocks), whose bytes the target saves and puts back;
//  - while watching a run, every block made is noted and taken off again when it is freed,
//    and freeing any block the run did not make marks the run. A run leaves the heap as it
//    found it when it freed every block it made and none it found: then every pointer the
//    world held before the run still points at the block it pointed at.
// Only the thread that began the recording or the run is watched. Without the sanitizer
// hooks (ordinary builds) nothing is watched and Available() is false.
// With VORNAK_FUZZ_HEAP_WHY=1 a run that changes the heap prints how (the stack of the first
// block it frees that it did not make, or where the first block it leaves was made).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

struct HeapBlock {
    void* at;
    size_t size;
};

bool HeapWatch_Available();

void HeapWatch_BeginRecord();
// Ends the recording: the blocks made since BeginRecord and still alive, in address order.
// Empty (with `complete` false) when there were more than the watch can hold.
std::vector<HeapBlock> HeapWatch_EndRecord(bool* complete);

void HeapWatch_BeginRun();
// Ends the run: true when the heap is as the run found it (see above).
bool HeapWatch_EndRun();

}  // namespace fuzz
