// The spoke (world segment) being played: its number, entry point, the pending change of
// spoke, the loader's words and the loading screen. The loader builds a spoke by calling
// every owning module in one fixed order and frees it again in another.
#pragma once

#include <cstdint>

constexpr int kMaxSpoke = 50;           // spokes 0..50
constexpr int kTerrainSpokes = 4;       // spokes 0..3 are outdoor terrain
constexpr int kSpokeNameString = 1700;  // system string of a spoke's name (+ spoke)

extern int32_t gSpokeNumber;
extern int32_t gEntryNumber;    // entry of spoke 0 (0..44)
extern int32_t gEntryPoint[4];  // x, y, z (world units) and heading (1024ths of a turn)
extern int32_t gInLevel;        // 1 from InitLevel until the world is left

// A requested change of spoke. Pending while `spoke` differs from gSpokeNumber.
struct SpokeChangeRequest {
    int32_t spoke;
    int32_t entry;        // entry-point number
    int32_t exactEntry;   // 1: arrive at `point`
    float point[3];       // relative to `piece` of the new spoke, or world when piece is -1
    int32_t piece;        // BSP piece of the entry, -1 for none
    int32_t switchIndex;  // switch of the new spoke to set quietly, -1 for none
    int32_t switchValue;
};
extern SpokeChangeRequest gSpokeChange;
// Asks for a change to `spoke` arriving at `point` (relative to `piece`, or world with -1)
// and setting `switchIndex` to `switchValue` on arrival (-1: no switch).
void Level_RequestSpokeChange(int spoke, int piece, const float* point, int switchIndex, int switchValue);
bool Spoke_ChangePending();

// Loader words.
extern float gLoadProgress;       // 0..100
extern float gViewDistanceCells;  // view distance in 1024-unit cells
extern int32_t gSkyFlags;         // bit 0 sky wanted, bit 1 sky loaded
extern int32_t gSpokeStarsOn;     // the spoke shows stars at night (outdoor spokes and spokes with a sky)
extern int32_t gTerrainMeshLoaded;
extern int32_t gClearToBlack;
extern int32_t gZoneFogActive;
extern int32_t gRandomEncountersOff;
extern int32_t gLoadAtPosition;  // 1: the start position is gLoadPosition
extern float gLoadPosition[3];
extern int32_t gPlacedByLoader;    // the loader placed the party itself
extern int32_t gPartyPosition[3];  // where the party is placed in the next spoke
extern int32_t gSavedHeading;
extern int32_t gViewHeights[2];      // per-level view heights
extern int32_t gFirstPassModels;     // first-frame flag of model drawing and effects
extern int32_t gFirstPassCreatures;  // first-frame flag of the creature update
extern float gBSPRenderScale;        // 32 none, 64 BSP spoke, 128 terrain spoke

// Segment work-file names ("Z4SEG%02d.GAM" / ".LST" / ".NFO"); return `buffer` (>= 16 bytes).
char* Seg_GamFileName(int spoke, char* buffer);
char* Seg_LstFileName(int spoke, char* buffer);
char* Seg_NfoFileName(int spoke, char* buffer);
// "Spoke%d/%s" into `buffer` of `size` bytes.
char* Spoke_FilePath(int spoke, char* buffer, int size, const char* name);
void View_SetDrawDistance(float distance);
void Spoke_ResetViewHeights();

// The loading screen: flag bit 0 begins a frame, bit 1 ends it.
void LoadScreen_Draw(int flags, float percent);
// The loading box's title: a general game message of the system strings.
constexpr int kLoadingTitleString = 5025;
void LoadScreen_Reset();
void LoadScreen_AddProgress(float percent);
// The percentage text of the loading screen ("65%"), truncated and clamped.
void LoadScreen_PercentText(float percent, char* out, int size);
extern char gLoadScreenImage[256];  // picture last loaded into the backdrop page

// Builds gSpokeNumber's spoke; every failure is fatal.
void LoadSegment();
void UnloadSegment();
// Starts a stay: resets the per-level and per-PC words, then LoadSegment.
void InitLevel();
