// Bounds-checked little-endian reading and writing of stored records.
//
// Every file loader and every network message goes through ByteReader: a read past
// the end never touches memory outside the buffer, it sets the failed flag and yields
// zeros, so a loader checks `ok()` once after reading a record and reports the file
// as damaged. ByteWriter appends to a growing byte vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    bool ok() const { return !m_failed; }
    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_failed ? 0 : m_size - m_pos; }
    const uint8_t* data() const { return m_data; }

    // Moves to an absolute offset; an offset past the end fails the reader.
    bool seek(size_t offset) {
        if (offset > m_size) { m_failed = true; return false; }
        m_pos = offset;
        return true;
    }
    bool skip(size_t count) { return take(count) != nullptr; }

    uint8_t u8() { const uint8_t* p = take(1); return p ? p[0] : 0; }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() {
        const uint8_t* p = take(2);
        return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u32() {
        const uint8_t* p = take(4);
        return p ? static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24)
                 : 0;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64() { uint64_t lo = u32(); uint64_t hi = u32(); return lo | (hi << 32); }
    float f32() { uint32_t v = u32(); float f; std::memcpy(&f, &v, 4); return f; }
    double f64() { uint64_t v = u64(); double d; std::memcpy(&d, &v, 8); return d; }

    // Copies `count` raw bytes; on a short buffer fills `out` with zeros and fails.
    bool bytes(void* out, size_t count) {
        const uint8_t* p = take(count);
        if (!p) { std::memset(out, 0, count); return false; }
        std::memcpy(out, p, count);
        return true;
    }
    // Reads a fixed-width text field of `width` bytes; the result stops at the first zero.
    std::string fixedString(size_t width) {
        const uint8_t* p = take(width);
        if (!p) return {};
        size_t n = 0;
        while (n < width && p[n] != 0) ++n;
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    // Points at `count` bytes in place (null and failed when they are not all there).
    const uint8_t* view(size_t count) { return take(count); }

private:
    const uint8_t* take(size_t count) {
        if (m_failed || count > m_size - m_pos) { m_failed = true; return nullptr; }
        const uint8_t* p = m_data + m_pos;
        m_pos += count;
        return p;
    }

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    bool m_failed = false;
};

class ByteWriter {
public:
    void u8(uint8_t v) { m_bytes.push_back(v); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) { u8(static_cast<uint8_t>(v)); u8(static_cast<uint8_t>(v >> 8)); }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) { u16(static_cast<uint16_t>(v)); u16(static_cast<uint16_t>(v >> 16)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v) { u32(static_cast<uint32_t>(v)); u32(static_cast<uint32_t>(v >> 32)); }
    void f32(float f) { uint32_t v; std::memcpy(&v, &f, 4); u32(v); }
    void f64(double d) { uint64_t v; std::memcpy(&v, &d, 8); u64(v); }
    void bytes(const void* data, size_t count) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + count);
    }
    // Writes `text` into a zero-padded field of `width` bytes (cut to width - 1 characters).
    void fixedString(const std::string& text, size_t width) {
        size_t n = text.size() < width ? text.size() : (width ? width - 1 : 0);
        bytes(text.data(), n);
        zeros(width - n);
    }
    void zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    // Overwrites 4 bytes at `offset` (for counts and offsets known only later).
    void patchU32(size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
    }

    size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& data() const { return m_bytes; }
    std::vector<uint8_t>& data() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
