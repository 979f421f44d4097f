// The automap's section of the world archive: the explored-mask files "maps/*.map", packed
// as a count, their sizes, then per file a 32-byte name and its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ByteReader;
class ByteWriter;

constexpr int kMaskStreamMaxFiles = 64;
constexpr int kMaskNameBytes = 32;

// True for a mask name taken from a stream: NUL-terminated within its 32 bytes, a plain name
// (no '/', '\' or "..") ending in ".map".
bool MaskName_Acceptable(const char name[kMaskNameBytes]);

// A work file to write: its path and its bytes (a view into the buffer it came from).
struct WorkFileBytes {
    std::string path;
    const uint8_t* bytes;
    int32_t size;
};

namespace GAMEMAP {

// Appends the stream of the mask files now in "maps/": at most 64 files whose names are
// shorter than 32 characters, the game's own masks ("spoke%03d.map" of a spoke's map number,
// three digits exactly) before any other. Each
// file is read whole before the sizes are written, so a file that cannot be read ("Open File
// Error on %s" in the status box) is left out and the stream stays readable. Only names the
// reader takes are packed, and of two that differ only in letter case the one in the game's
// own spelling (lower case), else the first in the listing's order. Every name left out for
// its length, its form, its spelling or the count is logged.
void WriteMaskBits(ByteWriter& stream);
// Checks a stream at the reader's position, moving past it; nothing is written. False with
// the reason when the count, a size or a name is not acceptable, a name comes twice (letter
// case aside) or the bytes run short.
bool CheckMaskBits(ByteReader& stream, std::string* why);
// Appends the stream's files, as paths under "maps/", for the caller to write with the other
// work files it recreates; the folder "maps" is made when there are any. A stream that fails
// the check gives -1 and no file.
int ReadMaskBits(ByteReader& stream, std::vector<WorkFileBytes>* files);

}  // namespace GAMEMAP
