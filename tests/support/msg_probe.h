// Probes that stand in for game-message handlers: each message a probed type's handler would
// have run on is kept (its first bytes) and, when asked, noted as a service-call line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/msg_dispatch.h"

namespace vxtest {

class MsgProbe {
public:
    // Replaces the handler of `type`; each message is kept as its first `size` bytes. With
    // `noteWords` > 0 each message also notes "Probe<type>(w1, w2, ...)": the words from
    // offset 4 on. With `passOn` the replaced handler still runs after the probe.
    MsgProbe(int32_t type, size_t size, int noteWords = 0, bool passOn = false);
    ~MsgProbe();
    MsgProbe(const MsgProbe&) = delete;
    MsgProbe& operator=(const MsgProbe&) = delete;

    const std::vector<std::vector<uint8_t>>& seen() const;
    // The 32-bit word at `offset` of message `n`.
    int32_t word(size_t n, size_t offset) const;
    float real(size_t n, size_t offset) const;
    // The sender ProcMsg_Sender() gave while message `n` was handled.
    int32_t sender(size_t n) const;

private:
    int32_t m_type;
    ProcMsgHandler m_previous;
};

// The line a probe of `type` notes for these words: "Probe<type>(w1, w2, ...)".
std::string ProbeLine(int32_t type, std::initializer_list<int32_t> words);

// The requests a PC makes of an object, each noted as "Probe<type>(row, tag)" when it reaches
// its host handler (the pick-up also with its value, the use of an item as (row, target, slot)),
// which then handles it unless `passOn` is false.
struct ObjectRequestProbes {
    MsgProbe hitSwitch, inspect, smash, fountain, moonbridge, pickUp, useItem;
    explicit ObjectRequestProbes(bool passOn = true);
    // The requests seen so far, of every probed type.
    size_t Count() const;
};

}  // namespace vxtest
