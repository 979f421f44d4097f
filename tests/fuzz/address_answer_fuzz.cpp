// The address-echo service's answer: the input is one received chunk, whose last line the
// public-address lookup takes when it is a dotted address.
#include <cstdint>
#include <string>

#include "net/address_lookup.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;  // the lookup receives at most 1024 bytes at a time
    std::string address;
    int32_t parts[4] = {};
    if (AddressLookup_ChunkAddress(reinterpret_cast<const char*>(data), static_cast<int>(size), &address, parts)) {
        for (int32_t p : parts)
            if (p < 0 || p > 255) abort();
    }
    return 0;
}
