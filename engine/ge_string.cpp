/*
 * Implements an owning text buffer and a key/value array on top of the growable array. Text
 * reaches a string through Assign, which alone decides whether the old buffer is reused;
 * formatting first writes to a per-thread buffer and then goes the same way. Code that builds text
 * by hand calls Reserve, fills the bytes and must set the terminator and the length itself.
 */
#include "engine/ge_string.h"

#include <strings.h>
#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace {

// The formatting buffer. One per thread, so that the network engine's service thread
// and the game thread never format into the same bytes.
thread_local char t_formatBuffer[kGeFormatBufferSize];

// The result is overwritten by the next formatting on the same thread, so callers copy it at once.
// Text beyond 4,095 characters is cut.
const char* FormatShared(const char* format, va_list args) {
    std::vsnprintf(t_formatBuffer, sizeof(t_formatBuffer), format, args);
    return t_formatBuffer;
}

// Non-zero means equal, the reverse of strcmp. The casts matter because toupper is undefined for
// negative char values.
int CompareChars(char a, char b, bool caseSensitive) {
    if (caseSensitive) return a == b;
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

}  // namespace

CGeString::CGeString(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    Assign(FormatShared(format, args));
    va_end(args);
}

CGeString::CGeString(const CGeString& other) { AssignFrom(other); }

CGeString::~CGeString() { delete[] data; }

void CGeString::Assign(const char* text) {
    if (!text) {
        delete[] data;
        data = nullptr;
        length = 0;
        capacity = 0;
        return;
    }
    uint32_t n = static_cast<uint32_t>(std::strlen(text));
    // The test for capacity 0 covers a string without a buffer that is given "": n is 0, yet one
    // byte is needed for the terminator.
    if (capacity < n || capacity == 0) {
        char* fresh = new char[n + 1];
        std::memcpy(fresh, text, n + 1);  // copy first: text may live in the old buffer
        delete[] data;
        data = fresh;
        capacity = n;
    } else {
        // The text may be a tail of this very buffer, so the ranges can overlap. The capacity
        // stays as it was: "xy" put into a buffer for 5 leaves capacity 5 and length 2.
        std::memmove(data, text, n + 1);
    }
    length = n;
}

char* CGeString::FormatAssign(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Assign(FormatShared(format, args));
    va_end(args);
    return data;
}

void CGeString::AssignFrom(const CGeString& other) {
    if (&other == this) return;
    Assign(other.data);
}

// The old text is lost even when the buffer was already large enough, and pointers to it become
// invalid.
void CGeString::Reserve(uint32_t n) {
    delete[] data;
    data = new char[n + 1];
    data[0] = 0;
    length = 0;
    capacity = n;
}

bool CGeString::Equals(const char* text, bool caseSensitive) const {
    if (IsEmpty()) return text == nullptr;
    if (!text) return false;
    if (caseSensitive) return std::strcmp(data, text) == 0;
    return strcasecmp(data, text) == 0;
}

// k is where the first "*" stands in the pattern, else in this text, else the pattern's
// whole length; the first k characters must agree.
bool CGeString::MatchPrefix(const char* pattern, bool caseSensitive) const {
    if (IsEmpty()) return pattern == nullptr;
    if (!pattern) return false;
    const char* star = std::strchr(pattern, '*');
    uint32_t k = 0;
    if (star) {
        k = static_cast<uint32_t>(star - pattern);
    } else if (const char* own = std::strchr(data, '*')) {
        k = static_cast<uint32_t>(own - data);
    }
    if (length < k) return false;
    // A star in first place gives k = 0 just as no star does, so the whole pattern is compared,
    // star included. With "abc*" k is 3 and "abcde" matches.
    if (k == 0) {
        k = static_cast<uint32_t>(std::strlen(pattern));
        if (k == 0 || length < k) return false;
    }
    for (uint32_t i = 0; i < k; ++i) {
        // When k comes from a star in this text, the pattern may be shorter than k; its terminator
        // ends the comparison as a mismatch.
        if (pattern[i] == 0 || !CompareChars(data[i], pattern[i], caseSensitive)) return false;
    }
    return true;
}

bool CGeString::SplitPath(CGeString* directory, CGeString* name) const {
    if (!data) return false;
    const char* back = std::strrchr(data, '\\');
    const char* slash = std::strrchr(data, '/');
    const char* separator = back > slash ? back : slash;
    if (!separator) {
        if (name) name->Assign(data);
        return true;
    }
    // Copy the name before touching the directory: either may be this very string.
    CGeString rest;
    rest.Assign(separator + 1);
    if (directory) {
        // The separator stays with the directory: "a/b/c.txt" has it at offset 3, so n is 4 and
        // the parts are "a/b/" and "c.txt".
        uint32_t n = static_cast<uint32_t>(separator - data) + 1;
        CGeString head;
        head.Reserve(n);
        std::memcpy(head.data, data, n);
        head.data[n] = 0;
        head.length = n;
        directory->AssignFrom(head);
    }
    if (name) name->AssignFrom(rest);
    return true;
}

CGeString operator+(const CGeString& a, const char* b) {
    CGeString result;
    uint32_t nb = b ? static_cast<uint32_t>(std::strlen(b)) : 0;
    result.Reserve(a.length + nb);
    if (a.length) std::memcpy(result.data, a.data, a.length);
    if (nb) std::memcpy(result.data + a.length, b, nb);
    result.data[a.length + nb] = 0;
    result.length = a.length + nb;
    return result;
}

int32_t GeStringCopy(char* destination, const char* source, int32_t size) {
    if (!destination || !source || size < 1) return kGeInvalidArg;
    std::strncpy(destination, source, static_cast<size_t>(size));
    // strncpy writes no terminator when the source fills the whole size. With size 4, "abcdef"
    // becomes "abc", and the result is still kGeOk.
    destination[size - 1] = 0;
    return kGeOk;
}

void CGePairArray::SetForKey(uint32_t value, uint32_t key) {
    // Key 0 is not looked up, so each call with it appends another pair and several may exist side
    // by side.
    if (key != 0) {
        for (uint32_t i = 0; i < count; ++i) {
            if (buffer[i].key == key) {
                buffer[i].value = value;
                return;
            }
        }
    }
    GePair pair{value, key};
    Append(1, &pair);
}

int32_t CGePairArray::Find(uint32_t key) const {
    for (uint32_t i = 0; i < count; ++i)
        if (buffer[i].key == key) return static_cast<int32_t>(i);
    return -1;
}
