// The hero record, kept whole in the party table, the roster, savegames and transfers.
#pragma once

#include <cstdint>

constexpr int kPCRecordBytes = 47806;
constexpr int kMaxPartyRows = 8;

struct PCRecord {
    uint8_t bytes[kPCRecordBytes];
};

extern PCRecord gPCData[kMaxPartyRows];
