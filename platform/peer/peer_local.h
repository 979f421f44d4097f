// Inner parts of the peer layer: the frames exchanged over a connection, the enumeration
// datagrams, and a bounds-checked reader and writer for them (little-endian).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/peer/peer.h"

namespace plat::peerwire {

// Frames over an established connection: one kind byte, then the kind's fields.
enum FrameKind : uint8_t {
    kFrameJoin = 1,     // joiner -> host: application, instance, password, name, join record
    kFrameWelcome = 2,  // host -> joiner: your id, host id, the players
    kFrameRefuse = 3,   // host -> joiner: result
    kFrameCreate = 4,   // host -> joiners: a player arrived
    kFrameDestroy = 5,  // host -> joiners: a player left, with the reason
    kFrameData = 6,     // joiner -> host: destination id; host -> joiner: sender id; then the message
};
constexpr uint32_t kDataHeaderBytes = 5;
constexpr uint32_t kMaxFrameBytes = kDataHeaderBytes + kPeerMaxMessageBytes;
constexpr uint8_t kJoinVersion = 1;
constexpr uint32_t kConnectMagic = 0x5658504Eu;  // the connect request's data word

// Enumeration datagrams (outside the connection protocol, on the host's port).
constexpr char kQueryMagic[4] = {'V', 'X', 'q', '1'};
constexpr char kAnswerMagic[4] = {'V', 'X', 'a', '1'};
constexpr uint32_t kQueryBytes = 64;  // queries are padded: an answer is never much larger

// Disconnect data words.
constexpr uint32_t kByeLost = 0;
constexpr uint32_t kByeNormal = 1;
constexpr uint32_t kByeTerminated = 3;

class Writer {
public:
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void guid(const PeerGuid& g) { raw(g.bytes, 16); }
    // A text of at most `limit` characters with a one-byte length.
    void text(const std::string& s, size_t limit) {
        size_t n = s.size() < limit ? s.size() : limit;
        u8(static_cast<uint8_t>(n));
        raw(s.data(), n);
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool ok() const { return !m_failed; }
    bool atEnd() const { return !m_failed && m_pos == m_size; }
    size_t remaining() const { return m_failed ? 0 : m_size - m_pos; }
    const uint8_t* here() const { return m_data + m_pos; }
    uint8_t u8() {
        const uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    uint16_t u16() {
        const uint8_t* p = take(2);
        return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0;
    }
    uint32_t u32() {
        const uint8_t* p = take(4);
        return p ? (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                    static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24)
                 : 0;
    }
    void guid(PeerGuid* g) {
        const uint8_t* p = take(16);
        if (p) std::memcpy(g->bytes, p, 16);
    }
    bool raw(std::vector<uint8_t>* out, size_t n) {
        const uint8_t* p = take(n);
        if (!p) return false;
        out->assign(p, p + n);
        return true;
    }
    // A one-byte-length text; longer than `limit` fails the reader.
    std::string text(size_t limit) {
        size_t n = u8();
        if (n > limit) {
            m_failed = true;
            return {};
        }
        const uint8_t* p = take(n);
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    }

private:
    const uint8_t* take(size_t n) {
        if (m_failed || n > m_size - m_pos) {
            m_failed = true;
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Writes `id` little-endian at `offset` of a message when it has room for it.
inline void StampSender(uint8_t* message, uint32_t size, int32_t offset, uint32_t id) {
    if (offset < 0 || static_cast<uint64_t>(offset) + 4 > size) return;
    for (int i = 0; i < 4; ++i) message[offset + i] = static_cast<uint8_t>(id >> (8 * i));
}

}  // namespace plat::peerwire
