/*
 * Keeps values for lights as an unsorted list of pairs, searched from the front, beside a buffer
 * and slot arrays that only the constructor allocates and the first rebuild frees.
 */
#include "engine/gx_light_library.h"

#include <cstring>

TLightLibrary::TLightLibrary() {
    buffer = new uint8_t[kGeLightTableBufferBytes];
    std::memset(buffer, 0, kGeLightTableBufferBytes);
    slotCount = kGeLightTableSlots;
    slotOrder = new uint32_t[slotCount];
    slotValues = new uint32_t[slotCount];
    for (uint32_t i = 0; i < slotCount; ++i) {
        slotOrder[i] = i;
        slotValues[i] = 0;
    }
}

TLightLibrary::~TLightLibrary() { FreeTable(); }

void TLightLibrary::FreeTable() {
    delete[] buffer;
    delete[] slotOrder;
    delete[] slotValues;
    buffer = nullptr;
    slotOrder = nullptr;
    slotValues = nullptr;
    slotCount = 0;
}

void TLightLibrary::RebuildLightTable() {
    FreeTable();
    ForEach([this](CGxLight* light) { SetForKey(0, light); });
}

// A null light skips the search, so each such call appends another pair; a known light has its
// first pair overwritten in place.
void TLightLibrary::SetForKey(uint32_t value, CGxLight* light) {
    if (light) {
        for (uint32_t i = 0; i < lightPairs.count; ++i) {
            if (lightPairs[i].light == light) {
                lightPairs[i].value = value;
                return;
            }
        }
    }
    GeLightPair pair{value, light};
    lightPairs.Append(1, &pair);
}
