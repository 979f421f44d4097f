// The locked record queue and the player map of the network engine.
#include <algorithm>
#include <cstring>

#include "net/qdp_transport.h"

namespace {

constexpr size_t kRecordHead = 16;  // magic, kind, header size, payload size

// memcpy is used because records are packed without padding: a 12-byte header and a 5-byte payload
// make a 33-byte record, so the next head starts at an odd offset.
void PutU32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
uint32_t GetU32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

}  // namespace

CQDPMsgQueue::~CQDPMsgQueue() = default;

// Grows so that `bytes` more fit behind the write position; offsets are kept.
bool CQDPMsgQueue::Reserve(size_t bytes) {
    // The test is strict: a request that would exactly fill the buffer also grows it, which keeps
    // at least one byte free behind the last record.
    if (m_write + bytes < m_capacity) return true;
    size_t capacity = m_capacity ? m_capacity : kInitialBytes;
    if (capacity <= m_write + bytes) {
        // Rounds the growth up to whole steps: with capacity 65536, m_write 65000 and 1000 new
        // bytes, the shortfall is 465 and one step gives 8454144. The largest size reachable under
        // kMaxBytes is 58785792, seven steps above the initial one.
        size_t shortfall = m_write + bytes - capacity + 1;
        capacity += (shortfall + kGrowStep - 1) / kGrowStep * kGrowStep;
    }
    if (capacity > kMaxBytes) return false;
    std::unique_ptr<uint8_t[]> fresh(new uint8_t[capacity]);
    // Bytes already taken are copied too, so m_read still finds the oldest record; their space
    // comes back only when the queue runs empty.
    if (m_write) std::memcpy(fresh.get(), m_buffer.get(), m_write);
    m_buffer = std::move(fresh);
    m_capacity = capacity;
    return true;
}

bool CQDPMsgQueue::Push(uint32_t kind, const void* header, uint32_t headerSize, const void* payload,
                        uint32_t payloadSize) {
    std::lock_guard<std::mutex> hold(m_lock);
    size_t bytes = kRecordHead + headerSize + payloadSize;
    if (!Reserve(bytes)) {
        m_dropped++;
        return false;
    }
    uint8_t* at = m_buffer.get() + m_write;
    PutU32(at, kQDPQueueMagic);
    PutU32(at + 4, kind);
    PutU32(at + 8, headerSize);
    PutU32(at + 12, payloadSize);
    if (headerSize) std::memcpy(at + kRecordHead, header, headerSize);
    if (payloadSize) std::memcpy(at + kRecordHead + headerSize, payload, payloadSize);
    m_write += bytes;
    // Counted after the bytes are in place; the release pairs with the acquire in Count(), which
    // runs without m_lock.
    m_count.fetch_add(1, std::memory_order_release);
    return true;
}

bool CQDPMsgQueue::PushReceived(const uint8_t* buffer) {
    int32_t length;
    std::memcpy(&length, buffer + 4, 4);
    // Lengths 0 to 65536 pass; others are refused here without adding to m_dropped. The caller's
    // buffer must hold the 12 header bytes and that many payload bytes.
    if (length < 0 || static_cast<uint32_t>(length) > kQDPMaxPayload) return false;
    return Push(kQDPKindGameMessage, buffer, kQDPHeaderBytes, buffer + kQDPHeaderBytes, static_cast<uint32_t>(length));
}

bool CQDPMsgQueue::Pop(QDPReceiveRecord* out) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_count.load() == 0) return false;
    const uint8_t* at = m_buffer.get() + m_read;
    uint32_t headerSize = GetU32(at + 8);
    uint32_t payloadSize = GetU32(at + 12);
    // The record's own sizes bound both copies, whatever it was pushed with; the header's
    // length then says what the receive record holds.
    std::memset(&out->header, 0, sizeof(QDPMsgHeader));
    std::memcpy(&out->header, at + kRecordHead, std::min<size_t>(headerSize, sizeof(QDPMsgHeader)));
    const uint32_t copied = std::min<uint32_t>(payloadSize, sizeof out->payload);
    std::memcpy(out->payload, at + kRecordHead + headerSize, copied);
    out->header.length = static_cast<int32_t>(copied);
    // Advances by the stored sizes, not by the clamped copies, so a record larger than `out` is
    // still passed over whole.
    m_read += kRecordHead + headerSize + payloadSize;
    if (m_count.fetch_sub(1) == 1) m_read = m_write = 0;  // empty again: reuse the space
    return true;
}

int32_t CQDPMsgQueue::PopSystem(uint8_t* header, uint32_t capacity, uint32_t* headerSize) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_count.load() == 0) return -1;
    const uint8_t* at = m_buffer.get() + m_read;
    uint32_t kind = GetU32(at + 4);
    uint32_t size = GetU32(at + 8);
    uint32_t payloadSize = GetU32(at + 12);
    // A header longer than `capacity` is cut, and `headerSize`, which may be null, receives the
    // bytes copied; a payload is skipped uncopied.
    uint32_t copy = size < capacity ? size : capacity;
    std::memcpy(header, at + kRecordHead, copy);
    if (headerSize) *headerSize = copy;
    m_read += kRecordHead + size + payloadSize;
    if (m_count.fetch_sub(1) == 1) m_read = m_write = 0;
    return static_cast<int32_t>(kind);
}

void CQDPMsgQueue::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    // An empty queue already has both offsets at 0 and keeps its buffer; otherwise the buffer is
    // freed and the next Push starts again from kInitialBytes.
    if (m_count.load() == 0) return;
    m_buffer.reset();
    m_read = m_write = m_capacity = 0;
    m_count.store(0);
}

size_t CQDPMsgQueue::CapacityBytes() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_capacity;
}

bool CQDPSession::AddPlayer(uint32_t id, const std::string& name) {
    for (auto& p : m_players) {
        if (p.first == id) {
            p.second = name;
            return true;
        }
    }
    m_players.emplace_back(id, name);
    return false;
}

bool CQDPSession::RemovePlayer(uint32_t id) {
    for (auto it = m_players.begin(); it != m_players.end(); ++it) {
        if (it->first == id) {
            m_players.erase(it);
            return true;
        }
    }
    return false;
}

std::string CQDPSession::PlayerName(uint32_t id) const {
    for (const auto& p : m_players)
        if (p.first == id) return p.second;
    // An unknown id gives the same empty string as a player stored with an empty name.
    return std::string();
}
