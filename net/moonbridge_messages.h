// The moonbridge requests: using a moonbridge gate asks the host whether the party may
// travel (one party at a time: the host holds the moonbridge lock while a party travels);
// the answer opens the travel page on the owner's machine, and the page releases the lock
// when it closes.
#pragma once

#include <cstdint>

// The host's moonbridge lock: nonzero while a party travels.
extern int32_t gMoonbridgeLock;

constexpr int32_t kMsgMoonbrSize = 12;
constexpr int32_t kMsgMoonbrAckSize = 16;
constexpr int32_t kMsgMoonbrLockSize = 16;
constexpr float kMoonbridgeReach = 3584.0f;  // every party member must stand this near the gate
constexpr int kMoonbridgeQuestFlag = 122;    // quest flag byte of the known destinations
// The moonbridge texts of the status line: another party travels; the party is not together.
constexpr int kMoonbridgeBusyText = 8800;
constexpr int kMoonbridgeApartText = 8810;

// Party row `row` uses the moonbridge gate `tag`; the row is busy until the answer. Request
// pattern: handled at once in single player.
void NetMsg_MOONBR(int row, int32_t tag);
// Host: answers the gate (and takes the lock) when the lock is free and the whole party
// stands near the gate, -1 when it does not, 0 while the lock is taken; the answer carries
// the known destinations of the whole party.
void ProcMsg_MOONBR(const uint8_t* msg);
// Owner: an answered gate that exists asks the stay for the travel page; 0 and -1 (with
// more than one party member) show their status texts. Clears the row's busy word.
void ProcMsg_MOONBRACK(const uint8_t* msg);
// Sent by the travel page as it closes: `gate` names the gate used, `value` becomes the
// host's lock (0 releases it). Request pattern; the row is not marked busy.
void NetMsg_MOONBRLOCK(int row, int32_t gate, int32_t value);
// Host: sets the lock. A joiner that receives it refuses it.
void ProcMsg_MOONBRLOCK(const uint8_t* msg);
