/*
 * Loads a file into one zero-terminated buffer and walks through it by byte position. Open fills
 * the buffer, ReadLine moves position and line forward together, and PushMark and PopMark save and
 * restore that pair. Open calls Close before anything else, so lists and marks from an earlier
 * file do not carry over.
 */
#include "engine/ge_file_reader.h"

#include <cstring>

#include "platform/sys/files.h"

CGeFileReader::CGeFileReader() { Reset(); }

CGeFileReader::~CGeFileReader() {
    Close();
    delete[] data;
    data = nullptr;
    capacity = 0;
}

// Drops the stream pointer without closing it, so Close has to run first, as it does in Open.
void CGeFileReader::Reset() {
    state = kGeReaderClosed;
    reserved = 0;
    stream = nullptr;
    line = 1;
    work.Reserve(kGeFileReaderWorkReserve);
}

void CGeFileReader::Close() {
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
    state = kGeReaderClosed;
    delete[] data;
    data = nullptr;
    size = 0;
    capacity = 0;
    position = 0;
    offsets.Free();
    marks.Free();
    if (current.data) {
        current.data[0] = 0;
        current.length = 0;
    }
    line = 1;
}

int32_t CGeFileReader::Open(const char* path) {
    Close();
    Reset();
    lastResult = kGeFileNotFound;
    if (!path || !path[0]) return lastResult;
    stream = plat::OpenFile(path, "rb");
    if (!stream) return lastResult;
    long length = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) length = std::ftell(stream);
    if (length < 0 || std::fseek(stream, 0, SEEK_SET) != 0) {
        // Close leaves lastResult alone, so the error code is set after it.
        Close();
        return lastResult = kGeFileReadFault;
    }
    if (static_cast<unsigned long>(length) > kGeFileReaderMaxBytes) {
        Close();
        return lastResult = kGeFileTooLarge;
    }
    size = static_cast<uint32_t>(length);
    capacity = size;
    // The extra byte holds the terminating zero and gives an empty file a valid buffer.
    data = new uint8_t[capacity + 1];
    if (size != 0 && std::fread(data, 1, size, stream) != size) {
        Close();
        return lastResult = kGeFileReadFault;
    }
    data[size] = 0;
    state = kGeReaderOpen;
    return lastResult = kGeOk;
}

bool CGeFileReader::ReadLine() {
    if (state != kGeReaderOpen || position >= size) return false;
    const uint32_t start = position;
    uint32_t end = start;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    // The line's text: up to the line end or a zero byte, whichever comes first.
    uint32_t textEnd = start;
    while (textEnd < end && data[textEnd] != 0) ++textEnd;
    const uint32_t n = textEnd - start;
    if (work.capacity < n) work.Reserve(n);
    std::memcpy(work.data, data + start, n);
    work.data[n] = 0;
    work.length = n;
    current.Assign(work.data);
    // Step over the line end: "\r\n" counts as one.
    position = end;
    // For "ab\r\ncd" end is 2; the '\r' moves position to 3 and the '\n' to 4. In "\n\n" only the
    // first '\n' is taken, so the empty line between them is still returned.
    if (position < size && data[position] == '\r') ++position;
    if (position < size && data[position] == '\n' && (position == end || data[end] == '\r')) ++position;
    // Lines read again after a mark are already listed.
    if (offsets.count == 0 || offsets[offsets.count - 1].key < line) {
        const GePair entry{start, line};
        offsets.Append(1, &entry);
    }
    ++line;
    return true;
}

void CGeFileReader::PushMark() {
    const uint32_t saved[2] = {position, line};
    marks.Append(2, saved);
}

bool CGeFileReader::PopMark() {
    if (marks.count < 2) return false;
    position = marks[marks.count - 2];
    line = marks[marks.count - 1];
    // Position and line were appended as a pair and must leave as a pair, or later marks would be
    // read out of step.
    marks.RemoveRange(static_cast<int32_t>(marks.count - 2), -1);
    if (position > size) position = size;
    return true;
}
