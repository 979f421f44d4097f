// The world archive: the per-game work files ("Z4WORLD.DAT", the terrain-object files of
// spokes 0 and 1, every segment state file, the automap masks and "ROSTER.DAT") packed into
// one block of bytes behind a 1,364-byte header. A savegame carries it byte for byte; it is
// built in memory and unpacked from memory, never kept on disk on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteWriter;

constexpr int32_t kSaveVersion = 200;  // the savegame and the archive
constexpr int kArchiveHeaderWords = 341;
constexpr int kArchiveHeaderSize = kArchiveHeaderWords * 4;
constexpr int kArchiveSpokes = 64;
constexpr int kArchiveTerrSlots = 8;  // 2 x spoke + kind; spokes 0 and 1 only
constexpr int kArchiveTerrSpokes = 2;

// Header word indexes.
enum : int {
    ARCH_VERSION = 0,
    ARCH_RESERVED1 = 1,
    ARCH_RESERVED2 = 2,
    ARCH_MASK_OFFSET = 3,
    ARCH_ROSTER_OFFSET = 4,
    ARCH_ROSTER_SIZE = 5,
    ARCH_WORLD_OFFSET = 6,
    ARCH_WORLD_SIZE = 7,
    ARCH_SEG_PACKED = 8,
    ARCH_SEG_OFFSET = 72,
    ARCH_SEG_SIZE = 136,
    ARCH_TERR_PACKED = 200,
    ARCH_TERR_OFFSET = 208,
    ARCH_TERR_SIZE = 216,
};

// Appends the archive of the current work files to `out`: 0, or -1 when a work file that
// exists cannot be read (logged with the file's name; nothing is half appended that matters,
// the caller drops the bytes).
int WorldArchive_Write(ByteWriter& out);
// Checks an archive whole: version, every packed flag, offset and size inside the bytes,
// the world state's size, the mask stream. False with the reason.
bool WorldArchive_Check(const uint8_t* data, size_t size, std::string* why);
// Turns an archive back into work files: checked first (-1, nothing changed, when it is
// damaged); then the packed files are written whole beside their work files (the roster
// bytes as "ROSTER.SAV"): when one cannot be written, -1 (logged) and the running game's
// work files stay as they were. Only then does every work file of the running game go
// (DeleteWorkFiles (0)), the written ones take their names and the masks are recreated.
int WorldArchive_Read(const uint8_t* data, size_t size);
