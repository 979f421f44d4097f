// Writing the records of the streams in place: fixed-width little-endian fields into the
// buffer a stream owns, without allocating. A write that would pass the end of the span is
// dropped and marks the writer failed, so a record never spills into its neighbour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The index of the next record of a stream holding `count` of at most `cap` records: a stream
// that is full is sent first (`send` empties it); a count out of range starts afresh.
template <typename Send>
int32_t Stream_NextRecord(int32_t& count, int32_t cap, Send&& send) {
    if (count < 0 || count > cap) count = 0;
    if (count == cap) send();
    return count++;
}

class RecordWriter {
public:
    RecordWriter(uint8_t* at, size_t size) : m_at(at), m_size(size) {}

    void u8(uint8_t v) { put(&v, 1); }
    void u16(uint16_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        put(b, 2);
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
        put(b, 4);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    void f32x3(const float* v) {
        for (int i = 0; i < 3; ++i) f32(v[i]);
    }
    void zeros(size_t n) {
        if (n > m_size - m_pos) {
            m_failed = true;
            return;
        }
        std::memset(m_at + m_pos, 0, n);
        m_pos += n;
    }

    size_t written() const { return m_pos; }
    bool ok() const { return !m_failed; }

private:
    void put(const uint8_t* b, size_t n) {
        if (m_failed || n > m_size - m_pos) {
            m_failed = true;
            return;
        }
        std::memcpy(m_at + m_pos, b, n);
        m_pos += n;
    }

    uint8_t* m_at;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};
