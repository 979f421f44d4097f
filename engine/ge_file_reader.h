// The engine library's text-file reader: a file read whole into memory, then handed out
// line by line, with marks to come back to. Not thread-safe; one reader per owner.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/ge_string.h"

constexpr uint32_t kGeFileReaderMaxBytes = 64u << 20;  // larger files are refused
constexpr uint32_t kGeFileReaderGrow = 10;             // grow step of the offset and mark lists
constexpr uint32_t kGeFileReaderWorkReserve = 128;     // characters reserved for the work string

// Open's results besides kGeOk.
constexpr int32_t kGeFileNotFound = static_cast<int32_t>(0x80070002);   // missing or unreadable
constexpr int32_t kGeFileTooLarge = static_cast<int32_t>(0x8007000E);   // above kGeFileReaderMaxBytes
constexpr int32_t kGeFileReadFault = static_cast<int32_t>(0x8007001E);  // the read stopped short

enum GeFileReaderState : uint32_t { kGeReaderClosed = 0, kGeReaderOpen = 1 };

class CGeFileReader {
public:
    uint32_t state = kGeReaderClosed;
    int32_t lastResult = kGeOk;  // what the last Open answered
    uint32_t reserved = 0;
    FILE* stream = nullptr;

    uint8_t* data = nullptr;  // the whole file
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint32_t position = 0;  // next byte to read

    CGePairArray offsets{kGeFileReaderGrow};      // (byte offset, line number) of each line read
    CGeArray<uint32_t> marks{kGeFileReaderGrow};  // saved (position, line) pairs, flattened
    CGeString current;                            // the last line read, without its line end
    uint32_t line = 1;                            // number of the next line
    CGeString work;

    CGeFileReader();
    ~CGeFileReader();
    CGeFileReader(const CGeFileReader&) = delete;
    CGeFileReader& operator=(const CGeFileReader&) = delete;

    // Back to the closed state with line 1 (keeps the file data; Close frees it).
    void Reset();
    // Reads the file whole (names resolve like the game's files). Closes a file already
    // open first. kGeOk, kGeFileNotFound, kGeFileTooLarge or kGeFileReadFault; on failure
    // the reader is closed.
    int32_t Open(const char* path);
    // Closes the stream, frees the file data, empties both lists and the current line.
    void Close();

    // The next line into `current`. A line ends at "\n", "\r\n" or a lone "\r"; the last
    // line needs no line end. A zero byte ends the line's text (the rest of that line is
    // skipped). False at the end of the data or when nothing is open.
    bool ReadLine();
    bool AtEnd() const { return position >= size; }
    // Remembers where reading stands; PopMark goes back there (false without a mark).
    void PushMark();
    bool PopMark();
};
