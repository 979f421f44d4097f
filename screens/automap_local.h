// The automap's own types and state, shared by its files (tables, loading, drawing).
#pragma once

#include <cstdint>

#include "screens/automap.h"
#include "screens/automap_tables.h"

struct Bmp8888;
struct Bmp16;
struct VideoTexture;

// The area table of every spoke and its row count (without the end row).
const MapAreaRow* GameMap_AreaRows(int* count);
// The marker table (writable: the reveal bits live in it for the run) and its row count.
MapMarkerRow* GameMap_MarkerRows(int* count);

struct GameMapSlot {
    int32_t shared;         // the images and mask belong to an earlier slot
    Bmp8888* image;
    VideoTexture* texture;
    Bmp16* overlay;
    uint8_t* mask;          // stride x height bytes, bit 0x80 >> (x & 7) of byte y * stride + x / 8
    int32_t stride;
    int32_t height;
    const MapAreaRow* row;
};

struct GameMapState {
    GameMapSlot slots[GAMEMAPS_NUMOF];
    int32_t slotCount;
    int32_t mapNumber;
    int32_t firstMarker;  // the current map's first marker row, -1 when it has none
};
extern GameMapState gGameMap;

// One reveal ray of a quarter turn: its steps, 0 along x, 1 along z, 2 diagonally.
struct FogRay {
    int32_t count;
    uint8_t* pSteps;
};
struct FogRays {
    int32_t radius;
    int32_t count;
    FogRay* rays;
};
extern FogRays gFogRays;

// Builds the rays of `radius` cells (at most 127) and frees them.
void FogRays_Build(int radius);
void FogRays_Free();
// Marks the explored cells of slot `slot` around pixel (px, py) along the rays of all four
// quarter turns; returns the number of bits newly set.
int GameMap_RevealAround(int slot, int px, int py);
// True when the slot's mask has the pixel's bit set.
bool GameMap_MaskBit(int slot, int px, int py);
// The zoom a w x h window of slot `slot` is drawn with this frame: `zoom` shrunk by steps of
// 0.8 until the window shows no more than the picture holds.
float GameMap_FitZoom(int slot, int w, int h, float zoom);
// Frees the round masks of the automap windows.
void GameMap_FreeRoundMasks();
// "maps/spoke%03d.map" of a map number.
void GameMap_MaskFileName(int mapNumber, char* out, int size);
