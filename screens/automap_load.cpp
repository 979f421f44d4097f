// The automap's slots: loading a spoke's map images, the reveal rays, the mask files and the
// marker table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/image_load.h"
#include "render/video_texture.h"
#include "screens/automap_local.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "shell/status_message.h"

// Prepares the map pictures of one spoke, tracks which of their pixels have been explored, and
// carries that knowledge between visits in a mask file. GameMap_Load builds the reveal rays, fills
// the slots from the area table and then lets the mask file overwrite the blank masks. While the
// spoke is active, GameMap_RevealAround walks the rays to set mask bits. GameMap_Free saves the
// masks before it releases them. All of this works on gGameMap and gFogRays, and GameMap_Load
// clears the slots without releasing them, so GameMap_Free must come before the next load.
GameMapState gGameMap = {};
FogRays gFogRays = {};

namespace {

constexpr int kFogRadiusTerrain = 16;  // reveal radius in map cells on the terrain spokes
constexpr int kFogRadiusIndoors = 32;  // and in the buildings
constexpr int kFogRadiusMax = 127;
constexpr int kTerrainSpokeCount = 4;
// The slot count and one 4-byte offset per slot: 4 + 4 x 8 = 36 bytes. The first block starts at
// 36, which leaves offset 0 free to mean "no block".
constexpr int kMaskHeaderBytes = 4 + 4 * GAMEMAPS_NUMOF;
constexpr char kMapFolder[] = "maps";

// The marker table with its reveal bits, copied from the built-in rows once per run.
MapMarkerRow gMarkers[sizeof kMapMarkerRows / sizeof kMapMarkerRows[0]];
bool gMarkersReady = false;

// Copies only once, because a second copy would wipe the reveal bits that GameMap_RevealMarker has
// set. Those bits live in this copy and are not part of the mask file.
void PrepareMarkers() {
    if (gMarkersReady) return;
    std::memcpy(gMarkers, kMapMarkerRows, sizeof gMarkers);
    gMarkersReady = true;
}

[[noreturn]] void FailOn(const char* format, const char* name) {
    std::snprintf(gMessageBuffer, sizeof gMessageBuffer, format, name);
    FatalError(gMessageBuffer);
}

void Warn(const char* text) { ShowStatusMessage(text, 1); }

void WarnDamaged(const char* name) {
    std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "MAP FILE %s IS DAMAGED", name);
    Warn(gMessageBuffer);
}

// The ray's steps from the centre of cell (0, 0) along angle `a` (radians, 0..pi/2), in the
// order in which it crosses the cell lines, while the crossing lies within `radius`.
std::vector<uint8_t> RaySteps(double a, int radius) {
    std::vector<uint8_t> steps;
    const double dx = std::cos(a), dz = std::sin(a);
    // Ray length between two crossings of the same kind of cell line. A ray along an axis gets
    // INFINITY for the other one, so that line is never crossed.
    const double deltaX = dx > 1e-9 ? 1.0 / dx : INFINITY, deltaZ = dz > 1e-9 ? 1.0 / dz : INFINITY;
    // The ray starts in the middle of a cell, so the first line is half a cell away. At angle 0
    // and radius 16 the crossings fall at 0.5, 1.5 up to 15.5, which makes 16 steps.
    double nextX = 0.5 * deltaX, nextZ = 0.5 * deltaZ;
    for (;;) {
        const double t = nextX < nextZ ? nextX : nextZ;
        if (!(t <= radius)) break;
        // Through a corner both lines are crossed at once, so one diagonal step replaces two. The
        // tolerance absorbs rounding, as cos and sin of 45 degrees need not come out equal.
        if (std::fabs(nextX - nextZ) < 1e-9) {
            steps.push_back(2);
            nextX += deltaX;
            nextZ += deltaZ;
        } else if (nextX < nextZ) {
            steps.push_back(0);
            nextX += deltaX;
        } else {
            steps.push_back(1);
            nextZ += deltaZ;
        }
    }
    return steps;
}

// Gives the slot its own picture, texture and mask, which makes it the owner that GameMap_Free
// releases. A missing picture ends the program, so the code after each check can rely on the
// pointer.
void LoadSlotImages(GameMapSlot& slot, const MapAreaRow& row, int spoke) {
    char path[96];
    std::snprintf(path, sizeof path, "maps/%s", row.image);
    if (!plat::FileExists(path)) FailOn("VX5150 GameMap_Load() LOAD BMP FAIL on %s", path);
    slot.image = Bmp8888_Load(path);
    if (!slot.image) FailOn("VX5150 GameMap_Load() LOAD BMP FAIL on %s", path);
    const size_t pixels = static_cast<size_t>(slot.image->width) * static_cast<size_t>(slot.image->height);
    for (size_t i = 0; i < pixels; ++i) slot.image->pixels[i] |= 0xFF000000u;  // the map is opaque
    // Without a 3D device (tools, tests of the rules) there is nothing to draw into.
    if (Card_Device()) {
        slot.texture = CC_CreateARGB8888_SizeCorrect(slot.image);
        if (!slot.texture) FailOn("VX5150 GameMap_Load() LOAD VTEX FAIL on %s", path);
    }
    if (spoke >= kTerrainSpokeCount && row.overlay[0]) {
        std::snprintf(path, sizeof path, "maps/%s", row.overlay);
        slot.overlay = Bmp16_Load(path);
    }
    // One bit per pixel with rows rounded up to whole bytes: a width of 100 gives 107 / 8 = 13
    // bytes, with 4 unused bits at the end.
    slot.stride = (slot.image->width + 7) / 8;
    slot.height = slot.image->height;
    // Zeroed memory means wholly unexplored. The extra byte keeps the request above zero, so a
    // null result can only mean failure.
    slot.mask = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(slot.stride) * slot.height + 1, 1));
    if (!slot.mask) FatalError("GameMap_Load MALLOC FAILURE ON MASK");
}

}  // namespace

// The table ends at the row whose spoke is -1; the count leaves that row out.
const MapAreaRow* GameMap_AreaRows(int* count) {
    int n = 0;
    while (kMapAreaRows[n].spoke != -1) ++n;
    if (count) *count = n;
    return kMapAreaRows;
}

// Hands out the writable copy, so flags changed through the pointer last for the rest of the run.
MapMarkerRow* GameMap_MarkerRows(int* count) {
    PrepareMarkers();
    int n = 0;
    while (gMarkers[n].mapNumber != -1) ++n;
    if (count) *count = n;
    return gMarkers;
}

// Spokes with the same number share one mask file and one set of markers. Blocks are matched by
// slot index, so such spokes need the same areas in the same order for their masks to carry over.
int GameMap_MapNumber(int spoke) {
    switch (spoke) {
        case 15:
        case 36:
        case 40:
        case 41:
        case 43:
            return 40;
        case 16:
            return 42;
        default:
            return spoke;
    }
}

void GameMap_MaskFileName(int mapNumber, char* out, int size) {
    std::snprintf(out, static_cast<size_t>(size), "maps/spoke%03d.map", mapNumber);
}

// Builds rays for one quarter circle only; GameMap_RevealAround turns them into the other three.
// Any earlier set is freed first, and the radius is kept within 1..127.
void FogRays_Build(int radius) {
    FogRays_Free();
    if (radius > kFogRadiusMax) radius = kFogRadiusMax;
    if (radius < 1) radius = 1;
    const double pi = 3.14159265358979323846;
    // One ray per cell of the quarter arc, rounded up: radius 16 gives 25.1, so 26 rays, and
    // radius 32 gives 51.
    const int count = static_cast<int>(std::ceil(2.0 * pi * radius / 4.0));
    gFogRays.rays = static_cast<FogRay*>(std::calloc(static_cast<size_t>(count), sizeof(FogRay)));
    if (!gFogRays.rays) FatalError("Calloc Failure For s_pFogRays");
    gFogRays.radius = radius;
    gFogRays.count = count;
    for (int i = 0; i < count; ++i) {
        // The angle stops short of 90 degrees, since ray 0 of the next quarter covers that
        // direction.
        std::vector<uint8_t> steps = RaySteps(i * (pi / 2.0) / count, radius);
        FogRay& ray = gFogRays.rays[i];
        ray.pSteps = static_cast<uint8_t*>(std::calloc(steps.size() + 1, 1));
        if (!ray.pSteps) FatalError("Calloc Failure for pRay->pSteps");
        std::memcpy(ray.pSteps, steps.data(), steps.size());
        ray.count = static_cast<int32_t>(steps.size());
    }
}

// The steps go before the array that points to them. Resetting to an empty state makes a repeated
// call harmless.
void FogRays_Free() {
    for (int i = 0; i < gFogRays.count; ++i) std::free(gFogRays.rays[i].pSteps);
    std::free(gFogRays.rays);
    gFogRays = FogRays{};
}

// Dropping the count hides the slots from the loops and checks that stop at slotCount. With slots
// still loaded, GameMap_Free would then find nothing to save or release.
void GameMap_ResetAreas() { gGameMap.slotCount = 0; }

void GameMap_Load(int spoke) {
    FogRays_Build(spoke < kTerrainSpokeCount ? kFogRadiusTerrain : kFogRadiusIndoors);
    for (GameMapSlot& s : gGameMap.slots) s = GameMapSlot{};
    int used = 0;
    int rows = 0;
    const MapAreaRow* table = GameMap_AreaRows(&rows);
    for (int r = 0; r < rows; ++r) {
        const MapAreaRow& row = table[r];
        if (row.spoke != spoke) continue;
        if (used >= GAMEMAPS_NUMOF) FatalError("GameMap_Load GAMEMAPS_NUMOF EXCEEDED!");
        GameMapSlot& slot = gGameMap.slots[used];
        slot.row = &row;
        const int from = row.sharesSlot;
        // A row can borrow only from a slot already filled for this spoke. The third row (used =
        // 2) may name slot 0 or 1; any other value makes it load its own picture.
        if (from >= 0 && from < used && gGameMap.slots[from].image) {
            const GameMapSlot& src = gGameMap.slots[from];
            slot.image = src.image;
            slot.texture = src.texture;
            slot.overlay = src.overlay;
            // Both slots point at the same mask, so what is explored in one area shows in the
            // other.
            slot.mask = src.mask;
            slot.stride = src.stride;
            slot.height = src.height;
            // Marks the slot as a borrower, which keeps the shared memory from being freed or
            // written twice.
            slot.shared = 1;
        } else {
            LoadSlotImages(slot, row, spoke);
        }
        ++used;
    }
    // The count and map number must be set before the mask file is read, because they decide which
    // slots are filled and which file is opened.
    gGameMap.slotCount = used;
    gGameMap.mapNumber = GameMap_MapNumber(spoke);
    gGameMap.firstMarker = -1;
    int markers = 0;
    const MapMarkerRow* marks = GameMap_MarkerRows(&markers);
    // Only the first matching row is kept. DrawMarkers walks on from it until the map number
    // changes, so the rows of one map must stand together in the table.
    for (int i = 0; i < markers; ++i)
        if (marks[i].mapNumber == gGameMap.mapNumber) {
            gGameMap.firstMarker = i;
            break;
        }
    GameMap_ReadMaskFile();
}

void GameMap_Free() {
    // Must run first, while the masks and the slot count still exist.
    GameMap_WriteMaskFile();
    for (int i = 0; i < gGameMap.slotCount; ++i) {
        GameMapSlot& s = gGameMap.slots[i];
        if (!s.shared) {
            CC_FreeVideoTexture(s.texture);
            Bitmap_Free(s.image);
            Bitmap_Free(s.overlay);
            std::free(s.mask);
        }
        s = GameMapSlot{};
    }
    gGameMap.slotCount = 0;
    FogRays_Free();
    GameMap_FreeRoundMasks();
}

// The file holds the slot count, eight offsets, then for each owning slot its index, stride,
// height and mask bytes. Borrowing slots keep offset 0.
int GameMap_WriteMaskFile() {
    if (gGameMap.slotCount <= 0) return 0;
    char name[64];
    GameMap_MaskFileName(gGameMap.mapNumber, name, sizeof name);
    ByteWriter w;
    w.i32(gGameMap.slotCount);
    w.zeros(4 * GAMEMAPS_NUMOF);
    for (int i = 0; i < gGameMap.slotCount && i < GAMEMAPS_NUMOF; ++i) {
        const GameMapSlot& s = gGameMap.slots[i];
        if (s.shared || !s.mask) continue;
        // The size before the block is written is the block's offset. With a 13 x 50 byte mask in
        // slot 0, that block starts at 36 and the next at 36 + 12 + 650 = 698.
        w.patchU32(4 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(w.size()));
        w.i32(i);
        w.i32(s.stride);
        w.i32(s.height);
        w.bytes(s.mask, static_cast<size_t>(s.stride) * static_cast<size_t>(s.height));
    }
    plat::CreateFolder(kMapFolder);
    std::string error;
    if (!plat::WriteFileReplacing(name, w.data().data(), w.size(), &error)) {
        std::snprintf(gMessageBuffer, sizeof gMessageBuffer, "KORVEX: Create Error On %s", name);
        Warn(gMessageBuffer);
        return -1;
    }
    return 0;
}

void GameMap_ReadMaskFile() {
    char name[64];
    GameMap_MaskFileName(gGameMap.mapNumber, name, sizeof name);
    std::vector<uint8_t> bytes;
    if (!plat::FileExists(name) || !plat::ReadWholeFile(name, &bytes)) return;
    ByteReader r(bytes);
    r.i32();  // the slot count when written; the offsets say which blocks there are
    int32_t offsets[GAMEMAPS_NUMOF];
    for (int32_t& o : offsets) o = r.i32();
    if (!r.ok()) {
        WarnDamaged(name);
        return;
    }
    for (int i = 0; i < gGameMap.slotCount && i < GAMEMAPS_NUMOF; ++i) {
        GameMapSlot& s = gGameMap.slots[i];
        if (s.shared || !s.mask || offsets[i] == 0) continue;
        const size_t maskBytes = static_cast<size_t>(s.stride) * static_cast<size_t>(s.height);
        // An offset below 36 would point into the header, and this test also catches negative
        // values before the cast. Masks already copied from earlier blocks are kept.
        if (offsets[i] < kMaskHeaderBytes || !r.seek(static_cast<size_t>(offsets[i]))) {
            WarnDamaged(name);
            return;
        }
        const int32_t slot = r.i32(), stride = r.i32(), height = r.i32();
        const struct {
            const char* text;
            int32_t expected, read;
        } checks[] = {{"MAP FILE MAP#%d MISMATCH = %d (%s)", i, slot},
                      {"MAP FILE STRIDE:%d MISMATCH = %d (%s)", s.stride, stride},
                      {"MAP FILE HEIGHT:%d MISMATCH = %d (%s)", s.height, height}};
        bool fits = true;
        // Only the first mismatch is reported; the other areas are still read.
        for (const auto& c : checks)
            if (fits && c.expected != c.read) {
                // The map's picture changed since the file was written: this area starts unexplored.
                std::snprintf(gMessageBuffer, sizeof gMessageBuffer, c.text, c.expected, c.read, name);
                Warn(gMessageBuffer);
                fits = false;
            }
        if (!fits) continue;
        // The length comes from the slot, not the file, so the copy fits the allocated mask.
        // Nothing is copied unless the whole block is there.
        const uint8_t* block = r.view(maskBytes);
        if (!block) {
            WarnDamaged(name);
            return;
        }
        std::memcpy(s.mask, block, maskBytes);
    }
}

// Masks in memory are untouched, so with slots still loaded the next write would create a file
// again.
void GameMap_DeleteMaskFiles() {
    for (const std::string& file : plat::FindFiles(kMapFolder, "*.map")) {
        const std::string path = std::string(kMapFolder) + "/" + file;
        plat::DeleteFile(path.c_str());
    }
}

// Expects the map number, not the spoke: markers of spoke 15 are found under 40. There is no early
// exit, as several rows may carry the same marker number.
void GameMap_RevealMarker(int mapNumber, int marker) {
    int count = 0;
    MapMarkerRow* rows = GameMap_MarkerRows(&count);
    for (int i = 0; i < count; ++i)
        if (rows[i].mapNumber == mapNumber && (rows[i].flags & kMarkerNumberMask) == marker)
            rows[i].flags |= kMarkerRevealed;
}

// The leftmost pixel is the highest bit: px 10 lies in byte 1 under 0x80 >> 2 = 0x20. Points
// outside the mask count as unexplored.
bool GameMap_MaskBit(int slot, int px, int py) {
    if (slot < 0 || slot >= gGameMap.slotCount) return false;
    const GameMapSlot& s = gGameMap.slots[slot];
    if (!s.mask || px < 0 || py < 0 || px >= s.stride * 8 || py >= s.height) return false;
    return (s.mask[static_cast<size_t>(py) * s.stride + px / 8] & (0x80 >> (px & 7))) != 0;
}

// Returns how many pixels were newly uncovered, so a second call at the same spot gives 0. Nothing
// on the map stops a ray; each runs its full length.
int GameMap_RevealAround(int slot, int px, int py) {
    if (slot < 0 || slot >= gGameMap.slotCount) return 0;
    GameMapSlot& s = gGameMap.slots[slot];
    if (!s.mask || !s.image) return 0;
    const int width = s.image->width;
    int added = 0;
    auto mark = [&](int x, int y) {
        // Tests the picture's width rather than the padded stride, so the unused bits at the end
        // of a row stay clear.
        if (x < 0 || y < 0 || x >= width || y >= s.height) return;
        uint8_t& byte = s.mask[static_cast<size_t>(y) * s.stride + x / 8];
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (!(byte & bit)) {
            byte |= bit;
            ++added;
        }
    };
    mark(px, py);
    for (int i = 0; i < gFogRays.count; ++i) {
        const FogRay& ray = gFogRays.rays[i];
        for (int q = 0; q < 4; ++q) {
            int dx = 0, dz = 0;
            for (int k = 0; k < ray.count; ++k) {
                const uint8_t step = ray.pSteps[k];
                // Step 0 moves in x, 1 in z and 2 in both.
                if (step != 1) ++dx;
                if (step != 0) ++dz;
                // A quarter turn q rotates (dx, dz) q times by 90 degrees.
                int x = dx, z = dz;
                // For example (3, 1) becomes (-1, 3), then (-3, -1), then (1, -3).
                for (int t = 0; t < q; ++t) {
                    const int nx = -z;
                    z = x;
                    x = nx;
                }
                mark(px + x, py + z);
            }
        }
    }
    return added;
}
