// The engine library's string and growable arrays, shared with the network engine.
//
// Plain value containers: arrays grow by a fixed step chosen by their owner and never
// shrink on their own; a block-move switch picks one memory move over element copies.
// Not thread-safe. Formatting goes through one 4,096-byte buffer per thread and is cut
// to that size.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

constexpr int32_t kGeFormatBufferSize = 4096;  // the shared formatting buffer, terminator included

// Result codes of the library's helpers (COM style).
constexpr int32_t kGeOk = 0;
constexpr int32_t kGeInvalidArg = static_cast<int32_t>(0x80070057);  // E_INVALIDARG
constexpr int32_t kGeFail = static_cast<int32_t>(0x80004005);        // E_FAIL

class CGeString {
public:
    char* data = nullptr;   // owned, zero-terminated; null for the empty string
    uint32_t length = 0;    // characters of the current text
    uint32_t capacity = 0;  // characters the buffer holds, terminator excluded

    CGeString() = default;
    // Formats (printf rules) into the shared buffer and assigns; a null format gives "".
    explicit CGeString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    CGeString(const CGeString& other);
    CGeString& operator=(const CGeString& other) {
        AssignFrom(other);
        return *this;
    }
    ~CGeString();

    // Null frees the buffer; otherwise copies the text, reallocating only when it does not fit.
    void Assign(const char* text);
    char* FormatAssign(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AssignFrom(const CGeString& other);
    // Replaces the buffer by an empty one of n characters.
    void Reserve(uint32_t n);
    // An empty string equals only null; null equals no non-empty string.
    bool Equals(const char* text, bool caseSensitive) const;
    // Prefix match with "*" in the pattern or in this text (see the source for the rule).
    bool MatchPrefix(const char* pattern, bool caseSensitive) const;
    // Splits at the last "\" or "/"; without one only the name is set. False for an empty string.
    bool SplitPath(CGeString* directory, CGeString* name) const;

    const char* Text() const { return data ? data : ""; }
    bool IsEmpty() const { return data == nullptr || data[0] == 0; }
};

CGeString operator+(const CGeString& a, const char* b);

// Bounded copy that always terminates at size - 1. kGeInvalidArg for null pointers or size < 1.
int32_t GeStringCopy(char* destination, const char* source, int32_t size);

// A growable array of plain elements. `grow` extra elements are allocated with every
// reallocation; a null source leaves new elements uninitialised unless `fillNew` is set.
template <typename T>
class CGeArray {
    static_assert(std::is_trivially_copyable_v<T>, "engine arrays hold plain data");

public:
    uint32_t count = 0;                               // elements in use
    uint32_t spare = 0;                               // allocated elements not yet in use
    uint32_t grow = 2;                                // grow step
    T* buffer = nullptr;                              // owned storage
    uint8_t blockMove = 1;                            // copy with one memory move
    void (*fillNew)(T* first, uint32_t n) = nullptr;  // variant: initialise new storage

    CGeArray() = default;
    explicit CGeArray(uint32_t growStep) : grow(growStep) {}
    CGeArray(const CGeArray&) = delete;
    CGeArray& operator=(const CGeArray&) = delete;
    ~CGeArray() { Free(); }

    // Appends n elements (copied from source when given); returns the index of the first.
    uint32_t Append(uint32_t n, const T* source) {
        uint32_t first = count;
        if (n == 0) return first;
        if (n >= spare) {
            uint32_t newSize = grow + count + n;
            T* fresh = static_cast<T*>(::operator new(sizeof(T) * newSize));
            if (fillNew) fillNew(fresh + count, newSize - count);
            CopyElements(fresh, buffer, count, count > 1);
            T* old = buffer;
            buffer = fresh;
            spare = n + grow;
            PlaceNew(first, n, source);
            ::operator delete(old);
        } else {
            PlaceNew(first, n, source);
        }
        spare -= n;
        count += n;
        return first;
    }

    // Removes first..last inclusive. Both negative frees everything; a negative first
    // means 0; a last at or past the end (or negative) cuts the array at first.
    void RemoveRange(int32_t first, int32_t last) {
        if (first < 0 && last < 0) {
            Free();
            return;
        }
        if (first < 0) first = 0;
        if (static_cast<uint32_t>(first) > count) return;  // caller error: nothing to remove
        if (last >= 0 && static_cast<uint32_t>(last) + 1 < count) {
            if (last < first) return;
            uint32_t removed = static_cast<uint32_t>(last - first + 1);
            uint32_t behind = count - static_cast<uint32_t>(last) - 1;
            CopyElements(buffer + first, buffer + last + 1, behind, behind > 1);
            count -= removed;
            spare += removed;
        } else {
            spare += count - static_cast<uint32_t>(first);
            count = static_cast<uint32_t>(first);
        }
    }

    void Free() {
        ::operator delete(buffer);
        buffer = nullptr;
        count = 0;
        spare = 0;
    }
    // Empties for reuse, keeping the storage.
    void Empty() {
        spare += count;
        count = 0;
    }

    T& operator[](uint32_t i) { return buffer[i]; }
    const T& operator[](uint32_t i) const { return buffer[i]; }
    uint32_t Capacity() const { return count + spare; }

private:
    void PlaceNew(uint32_t first, uint32_t n, const T* source) {
        if (source) CopyElements(buffer + first, source, n, n > 1);
    }
    // Copies down or into fresh storage, so a forward element loop is safe for overlaps.
    void CopyElements(T* to, const T* from, uint32_t n, bool oneMove) {
        if (n == 0 || from == nullptr) return;
        if (blockMove && oneMove) {
            std::memmove(to, from, sizeof(T) * n);
        } else {
            for (uint32_t i = 0; i < n; ++i) std::memcpy(to + i, from + i, sizeof(T));
        }
    }
};

struct GePair {
    uint32_t value;
    uint32_t key;
};

class CGePairArray : public CGeArray<GePair> {
public:
    CGePairArray() = default;
    explicit CGePairArray(uint32_t growStep) : CGeArray<GePair>(growStep) {}
    // The first pair with this key gets the value; otherwise (value, key) is appended.
    void SetForKey(uint32_t value, uint32_t key);
    // Index of the first pair with this key; -1 when there is none.
    int32_t Find(uint32_t key) const;
    // Removes pair i; the later pairs move down by one.
    void RemoveAt(uint32_t i) { RemoveRange(static_cast<int32_t>(i), static_cast<int32_t>(i)); }
};
