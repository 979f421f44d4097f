// The automap's built-in tables: the map areas of each spoke and the markers scripts can
// reveal. Header-only so that the data kit draws the map images by the very rows the game
// loads them with.
#pragma once

#include <cstdint>

constexpr int kMapPieceOutdoors = -1;  // the area lies outside every BSP piece
constexpr int kMapPieceNever = 99;     // the area's images load but no position lies in it

// One row of the area table (ended by a row whose spoke is -1).
struct MapAreaRow {
    int32_t spoke;
    int32_t piece;        // BSP piece the point must be in, or kMapPieceOutdoors / kMapPieceNever
    int32_t sharesSlot;   // -1, or the load slot of an earlier row of the spoke whose images it shows
    const char* image;    // 24-bit BMP under "maps/"
    const char* overlay;  // under "maps/", loaded 16-bit for spokes 4 and up; "" for none
    float box[6];         // min x, y, z, max x, y, z; half-open; relative to the piece's origin
    int32_t pixelX0, pixelY0;  // image pixel of the world corner (worldX0, worldZ0)
    float worldX0, worldZ0;
    int32_t pixelX1, pixelY1;  // and of the opposite corner
    float worldX1, worldZ1;
};

constexpr float kMapLow = -1048576.0f, kMapHigh = 1048576.0f;  // heights of a one-floor area

// Spoke 0 keeps a detailed map of the land round the clearing (2048 units a pixel) before the
// whole world; the building of spoke 4 has its ground floor (with the walled-in store room
// on the same picture) and its upper room told apart by height.
inline constexpr MapAreaRow kMapAreaRows[] = {
    {0, kMapPieceOutdoors, -1, "drealmmap.bmp", "", {917504, kMapLow, 1179648, 1310720, kMapHigh, 1966080},
     0, 384, 917504, 1179648, 192, 0, 1310720, 1966080},
    {0, kMapPieceOutdoors, -1, "worldmap.bmp", "", {0, kMapLow, 0, 2097152, kMapHigh, 2097152},
     0, 1024, 0, 0, 1024, 0, 2097152, 2097152},
    {1, kMapPieceOutdoors, -1, "worldmap_1.bmp", "", {0, kMapLow, 0, 2097152, kMapHigh, 2097152},
     0, 512, 0, 0, 512, 0, 2097152, 2097152},
    {2, kMapPieceOutdoors, -1, "worldmap_2.bmp", "", {0, kMapLow, 0, 2097152, kMapHigh, 2097152},
     0, 512, 0, 0, 512, 0, 2097152, 2097152},
    {3, kMapPieceOutdoors, -1, "worldmap_3.bmp", "", {0, kMapLow, 0, 2097152, kMapHigh, 2097152},
     0, 512, 0, 0, 512, 0, 2097152, 2097152},
    {4, 1, -1, "dojo_floor0.bmp", "", {-10240, -2048, -8192, 10240, 640, 6400},
     0, 328, -10240, -8192, 320, 0, 10240, 12800},
    {4, 1, -1, "dojo_floor1.bmp", "", {-10240, 640, -8192, 10240, 4096, 12800},
     0, 328, -10240, -8192, 320, 0, 10240, 12800},
    {4, 1, 0, "dojo_floor0.bmp", "", {-10240, -2048, 6400, -4096, 640, 12800},
     0, 328, -10240, -8192, 320, 0, 10240, 12800},
    {-1, 0, -1, "", "", {0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr int kMarkerNameBytes = 16;
constexpr int32_t kMarkerNumberMask = 0xFFFF;
constexpr int32_t kMarkerRevealed = 0x30000;  // both reveal bits

// One row of the marker table (ended by map number -1): a place of a map that a script can
// reveal. `pixel[0]` is the marker's place on the image named by `name[0]`; `name[1]` is its
// label, shown at `pixel[1]`.
struct MapMarkerRow {
    int32_t mapNumber;
    int32_t flags;  // low 16 bits the marker number; kMarkerRevealed once revealed
    int32_t pixel[2][2];
    char name[2][kMarkerNameBytes];
    int32_t spare[2];
};
static_assert(sizeof(MapMarkerRow) == 64);

inline constexpr MapMarkerRow kMapMarkerRows[] = {
    {0, 1, {{84, 229}, {84, 219}}, {"drealmmap.bmp", "Warden's camp"}, {0, 0}},
    {0, 2, {{120, 208}, {120, 198}}, {"drealmmap.bmp", "Ford"}, {0, 0}},
    {0, 1, {{532, 293}, {532, 283}}, {"worldmap.bmp", "Warden's camp"}, {0, 0}},
    {4, 1, {{47, 62}, {47, 52}}, {"dojo_floor0.bmp", "Store room"}, {0, 0}},
    {4, 2, {{247, 62}, {247, 52}}, {"dojo_floor1.bmp", "Fire grate"}, {0, 0}},
    {-1, 0, {{0, 0}, {0, 0}}, {"", ""}, {0, 0}},
};
