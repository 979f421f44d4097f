// The spoke's shared texture list, filled from each BSP piece's ".twd" texture archive.
#pragma once

#include <cstdint>

struct BSPMap;

constexpr int MAX_TEXLIST = 1024;  // texture slots shared by a spoke's pieces
constexpr int TWD_NAME_BYTES = 80;
constexpr int32_t TWD_MIPMARK = -666;  // archive stores four levels per texture
constexpr int TEXLIST_LEVELS = 4;

struct TexlistTexture {
    char name[TWD_NAME_BYTES];
    int32_t width, height;
    uint16_t* pixels[TEXLIST_LEVELS];  // level i holds (size >> i)^2 pixels
    int32_t cardWords[4];              // filled by the card layer when cached
    void* cacheSlot;                   // the card's world-cache slot
};

// `slots[s]` is the texture of slot s (null where none was made).
struct Texlist {
    int32_t made;
    TexlistTexture* slots[MAX_TEXLIST];
};

constexpr int32_t TEXLIST_INUSE = 1 << 26;
constexpr int32_t TEXLIST_EXISTS = 1 << 27;
constexpr int32_t TEXLIST_USERS = 0x00FFFFFF;

extern Texlist gTexlist;
extern int32_t gTexlistFlags[MAX_TEXLIST];
extern float gLODRange0, gLODRange1, gLODRange2;
extern int32_t gTexlistMatches;  // statistics: matched textures
extern int64_t gTexlistBytes;    // statistics: texture memory in use
extern int64_t gTexlistTotalBytes;  // every texture buffer made since the world was set up (a long game passes 2 GiB)

void Terrain_InitBuffers();
void Terrain_FreeBuffers();
// Loads the piece's archive into the list; 0 when the map already has a list or the
// archive is missing or damaged.
int Texlist_LoadTWD(BSPMap* map);
int Texlist_FindTextureSlot(int* found, const uint16_t* pixels, int size, int level);
int Texlist_MatchPixels(const uint16_t* a, const uint16_t* b, int count);
void Texlist_RemapTexInfo(BSPMap* map, int entry, int slot);
void Texlist_ClearTexInfoMarks(BSPMap* map);
void Texlist_ReleaseMap(BSPMap* map);
void Texlist_FreeAll();
void SetLODRanges();
int Texlist_MipLevel(float value);
