/*
 * Records game messages by putting one shared function in place of a type's handler. That function
 * reads the type from the message's first word, stores a copy and the sender in the type's static
 * slot, then notes a line and calls the replaced handler if asked. A MsgProbe holds only its type
 * and the replaced handler, and its readers look in the slot, so a newer probe of the same type
 * starts the records afresh.
 */
#include "tests/support/msg_probe.h"

#include <cstring>
#include <string>

#include "net/msg_types.h"
#include "tests/support/service_calls.h"

namespace vxtest {
namespace {

struct ProbeState {
    size_t size = 0;
    int noteWords = 0;
    ProcMsgHandler passOn = nullptr;
    std::vector<std::vector<uint8_t>> seen;
    std::vector<int32_t> senders;
};
ProbeState sProbes[kNetMsgTypeCount];

int32_t WordAt(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Probe(const uint8_t* msg) {
    const int32_t type = WordAt(msg);
    if (type < 0 || type >= kNetMsgTypeCount) return;
    ProbeState& s = sProbes[type];
    // Copies `size` bytes whatever the message's real length, so `size` must not exceed it.
    s.seen.emplace_back(msg, msg + s.size);
    s.senders.push_back(ProcMsg_Sender());
    if (s.noteWords > 0) {
        std::string line = "Probe" + std::to_string(type) + "(";
        // With noteWords 2, the words at offsets 4 and 8 are noted: type 7 holding 3 and 9 gives
        // "Probe7(3, 9)".
        for (int i = 0; i < s.noteWords; ++i) line += (i ? ", " : "") + std::to_string(WordAt(msg + 4 + 4 * i));
        ServiceCall_Note("%s)", line.c_str());
    }
    if (s.passOn) s.passOn(msg);
}

}  // namespace

MsgProbe::MsgProbe(int32_t type, size_t size, int noteWords, bool passOn) : m_type(type) {
    ProbeState& s = sProbes[type];
    s = ProbeState{};
    s.size = size;
    s.noteWords = noteWords;
    m_previous = ProcMsg_SetHandlerForTest(type, Probe);
    if (passOn) s.passOn = m_previous;
}

// Puts back what this probe replaced, so nested probes of one type must end in reverse order.
MsgProbe::~MsgProbe() { ProcMsg_SetHandlerForTest(m_type, m_previous); }

const std::vector<std::vector<uint8_t>>& MsgProbe::seen() const { return sProbes[m_type].seen; }

// An unseen `n` throws std::out_of_range; `offset` is unchecked and needs four kept bytes after
// it.
int32_t MsgProbe::word(size_t n, size_t offset) const { return WordAt(seen().at(n).data() + offset); }

float MsgProbe::real(size_t n, size_t offset) const {
    float f;
    std::memcpy(&f, seen().at(n).data() + offset, 4);
    return f;
}

int32_t MsgProbe::sender(size_t n) const { return sProbes[m_type].senders.at(n); }

std::string ProbeLine(int32_t type, std::initializer_list<int32_t> words) {
    std::string line = "Probe" + std::to_string(type) + "(";
    bool first = true;
    for (int32_t w : words) {
        line += (first ? "" : ", ") + std::to_string(w);
        first = false;
    }
    return line + ")";
}

// Each size is the type word plus the noted words: 4 + 2 * 4 = 12, 4 + 3 * 4 = 16.
ObjectRequestProbes::ObjectRequestProbes(bool passOn)
    : hitSwitch(Z4sys_hitsw, 12, 2, passOn),
      inspect(Z4sys_inspect, 12, 2, passOn),
      smash(Z4sys_smash, 12, 2, passOn),
      fountain(Z4sys_fountain, 12, 2, passOn),
      moonbridge(Z4sys_moonbr, 12, 2, passOn),
      pickUp(Z4sys_reqitem, 16, 3, passOn),
      useItem(Z4sys_useitem, 16, 3, passOn) {}

size_t ObjectRequestProbes::Count() const {
    size_t n = 0;
    for (const MsgProbe* p : {&hitSwitch, &inspect, &smash, &fountain, &moonbridge, &pickUp, &useItem})
        n += p->seen().size();
    return n;
}

}  // namespace vxtest
