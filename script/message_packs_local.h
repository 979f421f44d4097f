// What the two message packs share: the 12-byte heads and their look-up.
#pragma once

#include <cstdint>
#include <cstdio>

#include "shell/entry.h"

constexpr int kMsgHeadBytes = 12;  // int32 id, int32 offset, int32 length

struct MsgHead {
    int32_t id;
    int32_t offset;  // from the file start
    int32_t length;  // with the terminating zero
};

// Head `index` of a table of raw little-endian heads.
MsgHead MsgPack_Head(const uint8_t* heads, int index);
// The halving search over `count` heads sorted by id: the byte offset of the head with
// `id`, or -1.
int MsgPack_Find(const uint8_t* heads, int count, int id);
// True when every head's text lies inside a file of `fileBytes` bytes, behind the count.
bool MsgPack_HeadsFit(const uint8_t* heads, int count, long fileBytes);
// The size of an open file; it is read from the start afterwards.
long MsgPack_FileBytes(FILE* f);
// True when `count` heads fit a pack file of `fileBytes` bytes behind its count.
bool MsgPack_CountFits(int32_t count, long fileBytes);
// FatalError with `format` ("%s" or "%d") filled in by the file name or the number.
template <typename T>
[[noreturn]] void MsgPack_Fatal(const char* format, T value) {
    char message[256];
    std::snprintf(message, sizeof message, format, value);
    FatalError(message);
}
