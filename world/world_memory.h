// Releasing blocks of the game allocators.
#pragma once

// Releases a block from Z4Malloc or Z4Calloc; null is ignored.
void FreeBlock(void* block);

// Releases the block and clears the pointer.
template <typename T>
inline void FreeBlockAndClear(T*& block) {
    FreeBlock(block);
    block = nullptr;
}
