// Navigation points of a BSP piece: the ".nvs" graph and the ".l2n" leaf table.
#pragma once

#include <cstdint>

struct BSPMap;

constexpr int NAV_LINKS = 6;
// A ".nvs" holds at most this many points: links and indices are 16-bit, 1-based.
constexpr int MAX_NAV_POINTS = 65534;
constexpr int NAV_RECORD_BYTES = 32;
constexpr int NAV_HEADER_BYTES = 12;

struct NavPoint {
    float pos[3];               // world units once loaded
    float sizeLimit;            // largest mover radius; 0 = none
    uint16_t links[NAV_LINKS];  // 1-based point indices, 0 = none
    uint16_t flags;
    uint16_t navId;
    float cost;  // search scratch
    float total;
    uint16_t parent;
    uint16_t openNext;
};

// True when the segment between the world points meets no solid of the piece's clip hull 1
// (model 0); a start outside empty space also counts as clear.
bool BSP_ClearLine(const BSPMap* map, const float* a, const float* b);

// Point index of a navigation id, 0 when no point has it; an id outside 0..19,999 is fatal.
int GetNavPntIdx(const BSPMap* map, int navId);
