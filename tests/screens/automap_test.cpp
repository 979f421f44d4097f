// The automap: the areas a point lies in, the reveal rays, the explored masks the party
// uncovers as it moves, the mask files (written, read back, damaged, deleted), the markers
// scripts reveal, and the window and the compass panel drawn on the offscreen card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/npc_messages.h"
#include "platform/sys/files.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "screens/automap_local.h"
#include "screens/hud_pages.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/player_targets.h"
#include "shell/spoke.h"
#include "tests/render/card_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/kept_pictures.h"
#include "tests/support/test_paths.h"
#include "render/image_load.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"
#include "world/bsp.h"

namespace {

namespace fs = std::filesystem;

// The clearing of the demo terrain where a new game starts, and its pixel on the detailed map.
const float kClearing[3] = {1090048.0f, 0.0f, 1496576.0f};
// Pixels count east from the detailed map's west edge and down from its north edge: (1090048 -
// 917504) / 2048 = 84.25 gives column 84, and (1966080 - 1496576) / 2048 = 229.25 gives row 229.
constexpr int kClearingX = 84, kClearingY = 229;
constexpr float kPixelUnits = 2048.0f;  // world units per pixel of spoke 0's pictures
const char* const kMaskFile0 = "maps/spoke000.map";

// Matches part of a line, and any line since the log was started. A test that wants fresh lines
// has to remove debug.log first, as the damaged-file test does.
bool LogHas(const std::string& line) {
    for (const std::string& l : vxtest::ReadLines("debug.log"))
        if (l.find(line) != std::string::npos) return true;
    return false;
}

// A mask holds one bit per map pixel, eight to a byte, so stride counts bytes: 24 of them cover a
// 192-pixel row. For a shared slot this counts the bits of the slot it shares with.
int MaskBits(int slot) {
    const GameMapSlot& s = gGameMap.slots[slot];
    int n = 0;
    for (int i = 0; i < s.stride * s.height; ++i)
        for (int b = 0; b < 8; ++b) n += (s.mask[i] >> b) & 1;
    return n;
}

// A failed read is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with whatever bytes there are and should check the size before
// reading them.
std::vector<uint8_t> FileBytes(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::ReadWholeFile(name, &bytes)) << name;
    return bytes;
}

// The ASSERT ends this helper alone; the calling test runs on after a failed write.
void WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(plat::WriteFileReplacing(name, bytes.data(), bytes.size(), &error)) << error;
}

class Automap : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests write, damage and delete files under the working directory's own copy of the
        // maps, so the test data stays as it was. The copy throws when one of the files is already
        // there.
        fs::copy(fs::path(vxtest::kTestDataDir) / "maps", "maps", fs::copy_options::recursive);
        // A fatal error becomes a FatalErrorThrown exception, which lets MissingPictureIsFatal
        // catch it and carry on.
        gFatalErrorThrows = 1;
        gSpokeNumber = 0;
        GameMap_ResetAreas();
    }
    void TearDown() override {
        // Freeing also writes the mask file. The count guards tests that loaded no areas, so a
        // test whose load stopped halfway must set the count itself to have its areas freed.
        if (gGameMap.slotCount > 0) GameMap_Free();
        FogRays_Free();
    }
    // The viewer in party row 0, standing at `p`.
    void Stand(const float* p) {
        Monster[0].inUse = 1;
        std::memcpy(Monster[0].position, p, sizeof Monster[0].position);
    }
    // One frame's update of a window that draws nothing (no card): only the mask is uncovered.
    void Look(const float* p) { GameMap_Update(0, p, 0, 0, 0, 0, 1.0f, 1); }
};

// A BSP piece 1 with its origin at `origin`, covering cells 100..199 both ways, so that points
// there lie in it (there is no world grid: it is an extra piece).
struct FakePiece {
    BSPMap* map = new BSPMap();
    // Takes over the global piece table for the object's lifetime. Entry 0 is left without a map,
    // and the end cells of entry 1 are exclusive: 100 to 200 covers cells 100..199.
    explicit FakePiece(const float* origin) {
        std::memcpy(map->origin, origin, sizeof map->origin);
        BSPMapTable[0] = BSPMapSlot{nullptr, 0, 0, 0, 0};
        BSPMapTable[1] = BSPMapSlot{map, 100, 100, 200, 200};
        gBSPCount = 2;
        gWorldGrid = nullptr;
    }
    ~FakePiece() {
        // The entry is cleared and the count dropped before the map is deleted, so the table does
        // not point at freed memory.
        BSPMapTable[1] = BSPMapSlot{};
        gBSPCount = 0;
        delete map;
    }
};

}  // namespace

// Several spokes share one map and so one mask file: 15, 36, 40, 41 and 43 all lead to map 40. The
// number in the file name is padded to three digits, so spoke 16, on map 42, uses spoke042.map.
TEST(AutomapRules, MapNumberNamesTheMaskFile) {
    const struct {
        int spoke, map;
        const char* file;
    } cases[] = {{0, 0, "maps/spoke000.map"},  {4, 4, "maps/spoke004.map"},  {15, 40, "maps/spoke040.map"},
                 {36, 40, "maps/spoke040.map"}, {40, 40, "maps/spoke040.map"}, {41, 40, "maps/spoke040.map"},
                 {43, 40, "maps/spoke040.map"}, {16, 42, "maps/spoke042.map"}, {44, 44, "maps/spoke044.map"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameMap_MapNumber(c.spoke), c.map) << "spoke " << c.spoke;
        char name[64];
        GameMap_MaskFileName(GameMap_MapNumber(c.spoke), name, sizeof name);
        EXPECT_STREQ(name, c.file);
    }
}

// The expected counts agree with the length of a quarter circle rounded up, about one ray per cell
// of arc: 16 * pi / 2 = 25.1 gives 26 rays, and 127 * pi / 2 = 199.5 gives 200.
TEST(AutomapRules, RevealRaysSpreadOverAQuarterTurnAndEndAtTheRadius) {
    const struct {
        int radius, rays;
    } cases[] = {{16, 26}, {32, 51}, {1, 2}, {127, 200}, {500, 200}};
    for (const auto& c : cases) {
        FogRays_Build(c.radius);
        // Radii above 127 are cut to 127, which is why 500 expects the same 200 rays.
        const int r = c.radius > 127 ? 127 : c.radius;
        EXPECT_EQ(gFogRays.radius, r);
        ASSERT_EQ(gFogRays.count, c.rays) << "radius " << c.radius;
        // The first ray runs along x, one step per cell; the last almost along z (the two rays
        // of radius 1 are the x axis and the diagonal).
        const FogRay& first = gFogRays.rays[0];
        EXPECT_EQ(first.count, r);
        // A step of 0 moves one cell along x, 1 moves one along z, and any other value moves along
        // both. The sums below count with the same rule.
        for (int k = 0; k < first.count; ++k) EXPECT_EQ(first.pSteps[k], 0);
        int lastX = 0, lastZ = 0;
        const FogRay& last = gFogRays.rays[gFogRays.count - 1];
        for (int k = 0; k < last.count; ++k) {
            lastX += last.pSteps[k] != 1;
            lastZ += last.pSteps[k] != 0;
        }
        // Small radii are left out because their last ray need not be steep: radius 1 ends on the
        // diagonal, with one step each way.
        if (r >= 16) {
            EXPECT_GT(lastZ, lastX * 4) << "radius " << c.radius;
        }
        // Every ray ends within a cell of the radius.
        for (int i = 0; i < gFogRays.count; ++i) {
            int x = 0, z = 0;
            for (int k = 0; k < gFogRays.rays[i].count; ++k) {
                x += gFogRays.rays[i].pSteps[k] != 1;
                z += gFogRays.rays[i].pSteps[k] != 0;
            }
            // A diagonal step advances both ways, so the distance is measured from the end cell
            // and not from the step count. For radius 16 an end at (11, 11) is 15.6 away, within
            // the allowed 14.5 to 17.
            const double d = std::sqrt(static_cast<double>(x * x + z * z));
            EXPECT_LE(d, r + 1.0) << "ray " << i;
            EXPECT_GE(d, r - 1.5) << "ray " << i;
        }
        // This test has no fixture to clean up after it, so each set of rays is released before
        // the next is built.
        FogRays_Free();
    }
}

TEST(AutomapRules, ZoomShrinksForAWindowWiderThanThePictureForThatFrameOnly) {
    GameMapSlot& s = gGameMap.slots[0];
    // Only the picture's size matters to the fit, so it has no pixels.
    Bmp8888 image{192, 384, nullptr};
    s.image = &image;
    gGameMap.slotCount = 1;
    const struct {
        int w, h;
        float zoom, fitted;
    } cases[] = {{200, 200, 1.0f, 0.8f}, {140, 140, 2.0f, 1.28f}, {100, 100, 1.0f, 1.0f},
                 {100, 400, 1.0f, 0.8f}, {0, 0, 4.0f, 4.0f},      {192, 384, 1.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(GameMap_FitZoom(0, c.w, c.h, c.zoom), c.fitted, 1e-4) << c.w << " x " << c.h << " at " << c.zoom;
    gGameMap.slotCount = 0;
    // The slot points at a picture on this test's stack, so it is emptied before the picture goes
    // out of scope.
    s = GameMapSlot{};
}

// The detailed map lies inside the world map and comes first in the table, so it wins where both
// hold the point. Its 192 pixels of 2048 units run from x 917504 up to, but not including,
// 1310720.
TEST_F(Automap, SpokeZeroFindsItsAreasInTableOrderWithHalfOpenBoxes) {
    GameMap_Load(0);
    ASSERT_EQ(gGameMap.slotCount, 2);
    EXPECT_EQ(gGameMap.mapNumber, 0);
    EXPECT_EQ(gGameMap.firstMarker, 0);
    // Strides are in bytes: 24 is a 192-pixel row, and the world map's 128 is a 1024-pixel row.
    EXPECT_EQ(gGameMap.slots[0].stride, 24);
    EXPECT_EQ(gGameMap.slots[0].height, 384);
    EXPECT_EQ(gGameMap.slots[1].stride, 128);
    const struct {
        const char* what;
        float x, z;
        int slot, px, py;
    } cases[] = {
        {"the clearing, on the detailed map", kClearing[0], kClearing[2], 0, kClearingX, kClearingY},
        {"the detailed map's west edge", 917504, 1500000, 0, 0, 227},
        {"its east edge belongs to the world map", 1310720, 1496576, 1, 640, 293},
        {"its north edge too", 1000000, 1966080, 1, 488, 64},
        {"the world's corner", 0, 0, 1, 0, 1024},
        {"past the world", -1, 1000, -1, 0, 0},
        {"past its far side", 1000, 2097152, -1, 0, 0},
    };
    for (const auto& c : cases) {
        const float p[3] = {c.x, 100.0f, c.z};
        // The odd starting values show that a miss writes the outputs too: both must come back as
        // 0 and not stay at -7.
        int px = -7, py = -7;
        EXPECT_EQ(GameMap_FindArea(p, &px, &py), c.slot) << c.what;
        EXPECT_EQ(px, c.px) << c.what;
        EXPECT_EQ(py, c.py) << c.what;
    }
}

// These areas are placed relative to a BSP piece. From x -5600 to 5600 the column goes from 72 to
// 247, 11200 units over 175 pixels, so a pixel is 64 units here against 2048 in spoke 0. Heights
// are half open as well: 640 belongs to the upper floor.
TEST_F(Automap, BuildingFloorsAreToldApartByHeightInsideTheirPiece) {
    gSpokeNumber = 4;
    GameMap_Load(4);
    ASSERT_EQ(gGameMap.slotCount, 3);
    EXPECT_EQ(gGameMap.slots[2].shared, 1) << "the store room shows the ground floor's picture";
    // The shared slot uses the very same mask memory, so uncovering the store room also marks the
    // ground floor's mask.
    EXPECT_EQ(gGameMap.slots[2].mask, gGameMap.slots[0].mask);
    const float origin[3] = {153600.0f, 512.0f, 153600.0f};
    const struct {
        const char* what;
        float x, y, z;  // relative to the piece's origin
        int slot, px, py;
    } cases[] = {
        {"the hall", -5600, 128, -1600, 0, 72, 225},
        {"the upper room", 5600, 900, 8000, 1, 247, 75},
        {"exactly on the ground floor's top: the floor above", 5600, 640, -1600, 1, 247, 225},
        {"the store room", -8000, 128, 8000, 2, 35, 75},
        {"under the building", -5600, -4000, -1600, -1, 0, 0},
    };
    {
        // The block ends the piece's life before the last check, which needs a table without it.
        FakePiece piece(origin);
        for (const auto& c : cases) {
            const float p[3] = {origin[0] + c.x, origin[1] + c.y, origin[2] + c.z};
            int px = -7, py = -7;
            EXPECT_EQ(GameMap_FindArea(p, &px, &py), c.slot) << c.what;
            EXPECT_EQ(px, c.px) << c.what;
            EXPECT_EQ(py, c.py) << c.what;
        }
    }
    // Without the piece no position lies in the building's areas.
    const float hall[3] = {origin[0] - 5600, origin[1] + 128, origin[2] - 1600};
    int px, py;
    // The same point was found in slot 0 while the piece stood. Only the result is checked here,
    // not the pixel.
    EXPECT_EQ(GameMap_FindArea(hall, &px, &py), -1);
}

TEST_F(Automap, ExploredMaskGrowsAsThePartyMoves) {
    GameMap_Load(0);
    Stand(kClearing);
    EXPECT_EQ(MaskBits(0), 0) << "a new game's map is unexplored";
    Look(kClearing);
    const int first = MaskBits(0);
    // A circle of radius 16 has about 804 cells, between the bounds of 768 and 1156. A full 33 x
    // 33 square, 1089 cells, would pass as well, so the diagonal check further down is what tells
    // a circle from a square.
    EXPECT_GT(first, 3 * 16 * 16) << "about a circle of 16 cells";
    EXPECT_LT(first, 4 * 17 * 17);
    EXPECT_TRUE(GameMap_MaskBit(0, kClearingX, kClearingY));
    EXPECT_TRUE(GameMap_MaskBit(0, kClearingX + 16, kClearingY));
    EXPECT_TRUE(GameMap_MaskBit(0, kClearingX, kClearingY - 16));
    // 18 rather than 17 leaves a cell of slack for how the rays round at the rim.
    EXPECT_FALSE(GameMap_MaskBit(0, kClearingX + 18, kClearingY));
    // 12 * 12 + 12 * 12 = 288, a distance of 16.97, just past the radius although each offset
    // alone is within it.
    EXPECT_FALSE(GameMap_MaskBit(0, kClearingX + 12, kClearingY + 12)) << "outside the circle";
    Look(kClearing);
    EXPECT_EQ(MaskBits(0), first) << "standing still uncovers nothing more";

    // Twenty cells east: the new circle adds what the old one did not cover.
    const float east[3] = {kClearing[0] + 20 * kPixelUnits, 0.0f, kClearing[2]};
    Look(east);
    // Two circles of radius 16 set 20 apart share about 209 cells, so near 600 are new; 200 is a
    // loose lower bound.
    EXPECT_GT(MaskBits(0), first + 200);
    // The viewer now stands in column 104, and 16 cells further east is column 120, or kClearingX
    // + 36.
    EXPECT_TRUE(GameMap_MaskBit(0, kClearingX + 36, kClearingY));
    // The clearing lies on the world map too, but only the area found first is uncovered.
    EXPECT_EQ(MaskBits(1), 0) << "the world map's mask is another area's";
}

TEST_F(Automap, MaskFileKeepsTheExploredMasksBetweenVisits) {
    GameMap_Load(0);
    Look(kClearing);
    const int bits = MaskBits(0);
    // Freeing the areas is what saves the masks; no separate call is made.
    GameMap_Free();
    EXPECT_EQ(gGameMap.slotCount, 0);

    // The file: the slot count, eight offsets, then one block per slot.
    const std::vector<uint8_t> bytes = FileBytes(kMaskFile0);
    // Each block is three 32-bit numbers and then stride * height mask bytes: 12 + 9216 = 9228 and
    // 12 + 131072 = 131084. The 36 bytes before them are the count and eight offsets, 4 bytes
    // each.
    const size_t block0 = 12 + 24 * 384, block1 = 12 + 128 * 1024;
    ASSERT_EQ(bytes.size(), 36 + block0 + block1);
    ByteReader r(bytes);
    EXPECT_EQ(r.i32(), 2);
    // The reads inside the braces are evaluated from left to right, so the offsets land in file
    // order.
    const int32_t offsets[8] = {r.i32(), r.i32(), r.i32(), r.i32(), r.i32(), r.i32(), r.i32(), r.i32()};
    EXPECT_EQ(offsets[0], 36);
    EXPECT_EQ(offsets[1], static_cast<int32_t>(36 + block0));
    for (int i = 2; i < 8; ++i) EXPECT_EQ(offsets[i], 0);
    r.seek(static_cast<size_t>(offsets[1]));
    // A block opens with its slot index, stride and height, the three values that loading checks
    // against the slot.
    EXPECT_EQ(r.i32(), 1);
    EXPECT_EQ(r.i32(), 128);
    EXPECT_EQ(r.i32(), 1024);

    GameMap_Load(0);
    EXPECT_EQ(MaskBits(0), bits);
    EXPECT_TRUE(GameMap_MaskBit(0, kClearingX, kClearingY));
    EXPECT_EQ(MaskBits(1), 0);
}

// The header still counts all three slots, but the shared one keeps offset 0 and adds no bytes,
// since its mask is already in slot 0's block. With 12 + 40 * 328 = 13132 bytes a block, the
// second starts at 13168 and the file is 26300 long.
TEST_F(Automap, SharedSlotWritesNoBlock) {
    gSpokeNumber = 4;
    GameMap_Load(4);
    GameMap_Free();
    const std::vector<uint8_t> bytes = FileBytes("maps/spoke004.map");
    ByteReader r(bytes);
    EXPECT_EQ(r.i32(), 3);
    const int32_t o0 = r.i32(), o1 = r.i32(), o2 = r.i32();
    EXPECT_EQ(o0, 36);
    EXPECT_EQ(o1, 36 + 12 + 40 * 328);
    EXPECT_EQ(o2, 0);
    EXPECT_EQ(bytes.size(), 36u + 2 * (12 + 40 * 328));
}

TEST_F(Automap, DamagedMaskFileIsReportedAndLeavesThatAreaUnexplored) {
    GameMap_Load(0);
    Look(kClearing);
    // This point is west of the detailed map, so it falls on the world map alone. Without it slot
    // 1 would be empty in each case, and its missing mask would prove nothing.
    const float far[3] = {100000.0f, 0.0f, 100000.0f};
    Look(far);  // the world map gets a circle too
    GameMap_Free();
    const std::vector<uint8_t> good = FileBytes(kMaskFile0);
    // Returns a copy of the good file with one 32-bit number replaced. Byte 8 is slot 1's offset,
    // and 36 and 40 are the slot index and stride at the head of slot 0's block.
    auto patched = [&good](size_t at, int32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    // Start of the world map's block, 36 + 12 + 9216 = 9264. Its height is 8 bytes in, after the
    // index and the stride.
    const size_t block1 = 36 + 12 + 24 * 384;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool slot0, slot1;  // which masks come back
        const char* warning;
    } cases[] = {
        {"a block of another slot", patched(36, 1), false, true, "MAP FILE MAP#0 MISMATCH = 1 (maps/spoke000.map)"},
        {"another stride", patched(40, 25), false, true, "MAP FILE STRIDE:24 MISMATCH = 25 (maps/spoke000.map)"},
        {"another height", patched(block1 + 8, 512), true, false, "MAP FILE HEIGHT:1024 MISMATCH = 512"},
        {"an offset past the end", patched(8, 1 << 24), true, false, "MAP FILE maps/spoke000.map IS DAMAGED"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 100), true, false,
         "MAP FILE maps/spoke000.map IS DAMAGED"},
        {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 20), false, false,
         "MAP FILE maps/spoke000.map IS DAMAGED"},
    };
    for (const auto& c : cases) {
        // Each case puts its own file in place first, so nothing the previous case's GameMap_Free
        // left there matters.
        WriteBytes(kMaskFile0, c.bytes);
        // Three cases expect the same DAMAGED text, so an old log could satisfy a later one.
        std::remove("debug.log");
        GameMap_Load(0);
        EXPECT_EQ(MaskBits(0) > 0, c.slot0) << c.what;
        EXPECT_EQ(MaskBits(1) > 0, c.slot1) << c.what;
        EXPECT_TRUE(LogHas(c.warning)) << c.what;
        for (int i = 0; i < gGameMap.slotCount; ++i) {  // leave without writing the file back
            GameMapSlot& s = gGameMap.slots[i];
            std::memset(s.mask, 0, static_cast<size_t>(s.stride) * s.height);
        }
        gGameMap.slotCount = 2;
        GameMap_Free();
    }
}

TEST_F(Automap, MaskFileThatCannotBeWrittenIsAWarningNotTheEnd) {
    GameMap_Load(0);
    Look(kClearing);
    // The folder went away meanwhile: it is made again.
    fs::remove_all("maps");
    EXPECT_EQ(GameMap_WriteMaskFile(), 0);
    EXPECT_TRUE(fs::exists(kMaskFile0));
    // A folder in the file's place: the write fails, the game goes on.
    fs::remove(kMaskFile0);
    // The directory holds another one, so it is not empty and a plain remove or rename cannot put
    // a file in its place.
    fs::create_directories(std::string(kMaskFile0) + "/inside");
    EXPECT_EQ(GameMap_WriteMaskFile(), -1);
    EXPECT_TRUE(LogHas("KORVEX: Create Error On maps/spoke000.map"));
    EXPECT_TRUE(fs::is_directory(kMaskFile0));
}

TEST_F(Automap, DeleteMaskFilesLeavesThePictures) {
    // Three bytes are no valid mask file, which shows that deletion goes by name and not by
    // content; the upper-case name has to be matched too.
    for (const char* name : {"maps/spoke000.map", "maps/spoke040.map", "maps/SPOKE004.MAP"}) WriteBytes(name, {1, 2, 3});
    GameMap_DeleteMaskFiles();
    for (const char* name : {"maps/spoke000.map", "maps/spoke040.map", "maps/SPOKE004.MAP"})
        EXPECT_FALSE(fs::exists(name)) << name;
    EXPECT_TRUE(fs::exists("maps/drealmmap.bmp"));
    EXPECT_TRUE(fs::exists("maps/dojo_floor1.bmp"));
}

TEST_F(Automap, MissingPictureIsFatal) {
    fs::remove("maps/worldmap.bmp");
    EXPECT_THROW(GameMap_Load(0), FatalErrorThrown);
    EXPECT_TRUE(LogHas("VX5150 GameMap_Load() LOAD BMP FAIL on maps/worldmap.bmp"));
    // TearDown frees only when the count is above 0, so the count is set by hand to have the one
    // loaded slot released.
    gGameMap.slotCount = 1;  // the first picture loaded before the second failed
}

// A row is hit only when both its map and its marker number match; a number that no row of the map
// has changes nothing.
TEST_F(Automap, RevealMarkerSetsBothBitsOnItsRowsOnly) {
    int count = 0;
    const MapMarkerRow* rows = GameMap_MarkerRows(&count);
    ASSERT_GE(count, 5);
    GameMap_RevealMarker(0, 1);
    GameMap_RevealMarker(4, 7);  // no such marker
    for (int i = 0; i < count; ++i) {
        const bool hit = rows[i].mapNumber == 0 && (rows[i].flags & kMarkerNumberMask) == 1;
        // Comparing with the whole kMarkerRevealed value demands all of its bits on a hit and none
        // elsewhere; testing for non-zero would accept a single one.
        EXPECT_EQ(rows[i].flags & kMarkerRevealed, hit ? kMarkerRevealed : 0) << "row " << i;
        // The flags hold the marker number and the revealed bits together, so the number is
        // compared with the constant table the rows start from.
        EXPECT_EQ(rows[i].flags & kMarkerNumberMask, kMapMarkerRows[i].flags) << "the marker number stays";
    }
}

// ---- drawn on the offscreen card ----

namespace {

using vxtest::Frame;

// Pixels are packed as 0xRRGGBB. The shift binds tighter than the mask, so this is (c >> 16) &
// 255.
int R(uint32_t c) { return static_cast<int>(c >> 16 & 255); }
int G(uint32_t c) { return static_cast<int>(c >> 8 & 255); }
int B(uint32_t c) { return static_cast<int>(c & 255); }
// The colour tests take ranges, so blended edges still count. Each also has one channel that must
// be low, so plain white passes none of them.
bool Magenta(uint32_t c) { return R(c) > 200 && G(c) < 140 && B(c) > 200; }
bool PaleGold(uint32_t c) { return R(c) > 220 && G(c) > 200 && B(c) < 200; }
bool Cyan(uint32_t c) { return R(c) < 140 && G(c) > 200 && B(c) > 200; }

class AutomapDrawn : public Automap {
protected:
    void SetUp() override {
        Automap::SetUp();
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
        cardtest::SettleFrames();
        std::string error;
        // Page 19 holds the compass panel's art and page 20 the automap's marks. Both are written
        // to the working directory before they are loaded.
        for (int page : {19, 20}) {
            ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
            VX5150_LoadGUIPage(page);
        }
        GameMap_Load(0);
        Stand(kClearing);
        Monster[0].angles[1] = 0.0f;
    }
    Frame Draw(int x, int y, int side, int plain) {
        Card_BeginFrame();
        // The frame is cleared to black, so a pixel value of 0 means that nothing was drawn there.
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        GameMap_Update(0, kClearing, x, y, side, side, 1.0f, plain);
        Card_EndFrame();
        Frame f = vxtest::PresentedFrame();
        EXPECT_FALSE(f.rgb.empty());
        return f;
    }
};

}  // namespace

TEST_F(AutomapDrawn, WindowShowsTheMapTheViewerThePartyAndARevealedMarker) {
    // A 200-wide window is wider than the 192-pixel picture: this frame draws at zoom 0.8,
    // with the viewer at the window's centre (200, 200).
    Monster[1].inUse = 1;
    const float beside[3] = {kClearing[0] - 24 * kPixelUnits, 0.0f, kClearing[2]};
    std::memcpy(Monster[1].position, beside, sizeof beside);
    // This frame is taken with the marker still hidden, so the magenta in the second one can come
    // only from the reveal.
    Frame before = Draw(100, 100, 200, 1);
    EXPECT_TRUE(PaleGold(before.at(200, 201))) << std::hex << before.at(200, 201) << " the viewer's arrow";
    EXPECT_TRUE(Cyan(before.at(170, 200))) << std::hex << before.at(170, 200) << " the party member, 24 / 0.8 west";
    EXPECT_NE(before.at(120, 120), 0u) << "the map fills the window";
    EXPECT_EQ(before.at(98, 120), 0u) << "and nothing outside it";
    // The ford (120, 208) lies 36 pixels east and 21 north: (245, 174) in the window.
    EXPECT_FALSE(Magenta(before.at(245, 174)));
    // At zoom 0.8 the marker is drawn 36 / 0.8 = 45 pixels right of the centre and 21 / 0.8 =
    // 26.25 above it.
    GameMap_RevealMarker(0, 2);
    Frame after = Draw(100, 100, 200, 1);
    EXPECT_TRUE(Magenta(after.at(245, 174))) << std::hex << after.at(245, 174);
    EXPECT_EQ(after.at(120, 120), before.at(120, 120));
    vxtest::KeepPicture("automap_window", after);
}

TEST_F(AutomapDrawn, RoundWindowHidesTheCorners) {
    // With plain 0 the map is cut to a circle, which in a 200-wide window reaches at most 100 from
    // the centre. (103, 103) is about 137 away, while (140, 200) is 60 away.
    Frame f = Draw(100, 100, 200, 0);
    EXPECT_EQ(f.at(103, 103), 0u) << "a corner of the window lies outside the circle";
    EXPECT_NE(f.at(140, 200), 0u) << "the west of the circle shows the map";
    EXPECT_TRUE(PaleGold(f.at(200, 201)));
}

TEST_F(AutomapDrawn, CompassPanelShowsTheMapThroughItsWindowAndRegistersItsButtons) {
    std::string error;
    // The kit's block font draws each character as a solid 8 x 8 square, which makes the white
    // pixels of the clock countable.
    ASSERT_TRUE(kit::WriteFileBytes(".", "Fonts/QRTZ_Font31.FNT", kit::BlockGuiFontBytes(8, 8), &error));
    gGUIFonts[20] = GUIFont_Load("Fonts\\QRTZ_Font31.FNT", 8, 0, 0);
    gWorldClock.hhmm = 1305;
    gGameMapZoom = 1.0f;
    gHud.highlight = 0x2000001;  // the zoom-in button is hovered
    gMouseFieldCount = 0;
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
    const int next = HUD_DrawMiniMapClock(0, 0);
    Card_EndFrame();
    Frame f = vxtest::PresentedFrame();
    ASSERT_FALSE(f.rgb.empty());
    // Three buttons: zoom out, zoom in, open the map card, over their areas of the panel;
    // then the plate over exactly the panel, which takes the clicks on its map and clock.
    const int x = 1276 - gGUIAreas[115].width;
    EXPECT_EQ(next, 4);
    ASSERT_EQ(gMouseFieldCount, 4);
    for (int i = 0; i < 3; ++i) {
        const GUIArea& a = gGUIAreas[116 + i];
        // MouseButton_Id counts fields from 1 while the coordinate arrays count from 0, hence i +
        // 1 here and i below.
        EXPECT_EQ(MouseButton_Id(i + 1), 0x400600 + i);
        EXPECT_EQ(gMouseFieldX0[i], x + a.xOffset);
        EXPECT_EQ(gMouseFieldY0[i], 4 + a.yOffset);
        EXPECT_EQ(gMouseFieldX1[i], x + a.xOffset + a.width);
    }
    EXPECT_EQ(static_cast<uint32_t>(MouseButton_Id(4)), kHudBoxPlate);
    EXPECT_EQ(gMouseFieldX0[3], x);
    EXPECT_EQ(gMouseFieldY0[3], 4);
    // The plate ends on the last pixel of its art, unlike the buttons above, whose right edge is x
    // plus the full width, one column further.
    EXPECT_EQ(gMouseFieldX1[3], 1276 - 1);
    EXPECT_EQ(gMouseFieldY1[3], 4 + gGUIAreas[115].height - 1);
    // The map window (150 wide at (x + 8, 12)) shows the viewer at its centre through the
    // panel's round hole; the panel covers its corners.
    EXPECT_TRUE(PaleGold(f.at(x + 8 + 75, 12 + 76))) << std::hex << f.at(x + 8 + 75, 12 + 76);
    EXPECT_GT(MaskBits(0), 0) << "the panel's map uncovers the mask";
    // Both samples are 12 pixels in and 12 down from a button's corner, in two neighbours 28
    // pixels apart, so the highlight is compared at like places.
    const uint32_t lit = f.at(x + 36 + 12, 4 + 170 + 12), unlit = f.at(x + 8 + 12, 4 + 170 + 12);
    EXPECT_NE(lit, unlit) << "the hovered button is drawn lit";
    // The clock "1:05": four blocks of 8 centred on x + 83 at y 185.
    int white = 0;
    // The text is 32 wide and spans about x + 67 to x + 98. The scan is wider and taller than
    // that, so an extra character would raise the count as well.
    for (int yy = 183; yy < 197; ++yy)
        for (int xx = x + 60; xx < x + 106; ++xx) white += f.at(xx, yy) == 0xFFFFFF;
    EXPECT_EQ(white, 4 * 8 * 8);
    vxtest::KeepPicture("automap_compass", f);
}

// No areas are loaded: markers can be revealed for a map the party is not on. The loop expects all
// other rows hidden, so the test needs a marker table in which nothing has been revealed yet.
TEST(AutomapMarkers, MapTagMessageRevealsTheMarkerOnTheOwnersMachine) {
    gNetState.running = 0;
    gNetState.location = PLOC_WORLD;
    Monster[0].inUse = 1;
    // With no network game running there is no message to wait for, so the rows can be checked
    // straight after the call.
    NetMsg_MAPTAG(0, 4, 2);  // a script's map tag: map 4, marker 2 (single player: handled at once)
    int count = 0;
    const MapMarkerRow* rows = GameMap_MarkerRows(&count);
    for (int i = 0; i < count; ++i) {
        const bool hit = rows[i].mapNumber == 4 && (rows[i].flags & kMarkerNumberMask) == 2;
        EXPECT_EQ(rows[i].flags & kMarkerRevealed, hit ? kMarkerRevealed : 0) << "row " << i;
    }
}
