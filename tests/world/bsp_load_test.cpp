// Loading the demo building, and refusing damaged pieces with the fatal text.
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "shell/spoke_state.h"
#include "tests/world/bsp_fixture.h"
#include "world/nav_points.h"
#include "world/texlist.h"

using namespace vxtest;

// Writes the demo building's files to the working directory, loads them through the real loader
// and checks the resulting map, texture list and grid placement. Tests that expect a good load
// follow one path: WriteDemo, LoadDemoSpoke, checks on the map, then UnloadDemoSpoke, which
// empties the global piece and texture tables for the next test. Tests of fatal errors alter the
// bytes or remove a file first, then load inside EXPECT_EXIT, so the exit happens in a child
// process. The error text reaches the parent through the log on disk, not through memory.
TEST(BspLoad, DemoBuildingLoadsBothHalves) {
    WriteDemo(DemoFiles(), DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(gBSPCount, 2);
    EXPECT_EQ(BSPMapTable[0].map, nullptr);
    EXPECT_EQ(map->bspIndex, 1);
    EXPECT_STREQ(map->name, "DOJO02.bsp");
    EXPECT_EQ(map->renderDataLoaded, 1);
    EXPECT_EQ(map->lightmapsLoaded, 1);
    EXPECT_EQ(map->texList, &gTexlist);
    EXPECT_EQ(map->mipLevels, 1);
    EXPECT_GT(map->numFaces, 0);
    EXPECT_EQ(map->numModels, 3);

    // The door, the lift and the appended world record.
    ASSERT_EQ(map->numEntities, 3);
    // Entities keep the order of their text blocks, so the door is 0 and the lift 1. The links run
    // both ways: entityLookup turns an entity id into an index, and the model's entityIndex leads
    // back to the same record.
    const BSPEntity& door = map->entities[0];
    EXPECT_EQ(door.kind, 1);
    EXPECT_EQ(door.axis, 1);
    EXPECT_EQ(door.model, 1);
    EXPECT_FLOAT_EQ(door.maxMove, kit::kDemoDoorHeight);
    EXPECT_STREQ(door.string, "halldoor");
    EXPECT_EQ(map->entityLookup[1], 0);
    EXPECT_EQ(map->models[1].entityIndex, 0);
    const BSPEntity& lift = map->entities[1];
    EXPECT_EQ(lift.kind, 1);
    EXPECT_EQ(lift.axis, 1);
    EXPECT_EQ(lift.model, 2);
    EXPECT_FLOAT_EQ(lift.maxMove, 96.0f);
    EXPECT_STREQ(lift.string, "roomlift");
    EXPECT_EQ(map->entityLookup[2], 1);
    EXPECT_EQ(map->models[2].entityIndex, 1);
    EXPECT_EQ(map->entities[2].kind, 0);
    EXPECT_EQ(map->models[0].entityIndex, 2);

    // Every face has a lightmap the cache can take, and its texels lie in the side data.
    for (int f = 0; f < map->numFaces; ++f) {
        const BSPFaceLightmap& lm = map->faceLightmaps[f];
        ASSERT_NE(lm.texels, nullptr) << f;
        EXPECT_LE(lm.width, 16);
        EXPECT_LE(lm.height, 16);
        EXPECT_NE(map->cornerMasks[f], 0);
    }
    // Texture numbers now name list slots that hold 128 x 128 textures.
    for (int t = 0; t < map->numTexInfo; ++t) {
        // The loader has rewritten the texture number inside flags, so the masked bits index
        // gTexlist.slots directly. Without the mask, other flag bits would spoil the index.
        const TexlistTexture* tex = gTexlist.slots[map->texInfo[t].flags & TEXINFO_TEXMASK];
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->width, 128);
    }
    // Navigation points: fourteen, with their ids looked up and their positions in the world.
    EXPECT_EQ(map->numNavPoints, 15);
    // Index 0 doubles as the answer for an unknown id, as the lookup of 99 below shows, so real
    // points start at 1. That is why fourteen points give a count of 15.
    EXPECT_EQ(GetNavPntIdx(map, 7), 7);
    // Points in liquid are marked; a point with 0x10 also gets 0x20.
    EXPECT_EQ(map->navPoints[8].flags, 0x4);
    EXPECT_EQ(map->navPoints[1].flags, 0x10 | 0x20);
    EXPECT_EQ(map->navPoints[4].flags, 0);
    EXPECT_EQ(GetNavPntIdx(map, 99), 0);
    WorldPoint hall = AtLocal(map, -350, 8, -100);
    EXPECT_FLOAT_EQ(map->navPoints[1].pos[0], hall.v[0]);
    EXPECT_EQ(map->navPoints[1].links[0], 2);
    EXPECT_EQ(map->navPoints[1].links[1], 8);
    // A link of 0 means no further neighbour, which works because slot 0 is not a real point.
    EXPECT_EQ(map->navPoints[1].links[2], 0);
    UnloadDemoSpoke();
    // The count includes the null piece in slot 0, so unloading must clear that slot too and not
    // just the building.
    EXPECT_EQ(gBSPCount, 0);
}

// Placement is counted in grid cells of 1024 units. The corner offsets are added to the cell: 150
// - 17 = 133 and 150 - 22 = 128, then the size gives the far corner, 133 + 33 = 166 and 128 + 44 =
// 172.
TEST(BspLoad, PlacesPieceByGridRectangle) {
    WriteDemo(DemoFiles(), DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    // (150, 150, 33 x 44, -17, -22): rectangle (133, 128) .. (166, 172), origin at cell 150.
    EXPECT_EQ(BSPMapTable[1].x0, 133);
    EXPECT_EQ(BSPMapTable[1].z0, 128);
    EXPECT_EQ(BSPMapTable[1].x1, 166);
    EXPECT_EQ(BSPMapTable[1].z1, 172);
    EXPECT_FLOAT_EQ(map->origin[0], 150 * 1024.0f);
    EXPECT_FLOAT_EQ(map->origin[1], 0.0f);
    EXPECT_FLOAT_EQ(map->bounds[0], 148 * 1024.0f);
    EXPECT_FLOAT_EQ(map->bounds[3], 196 * 1024.0f);

    // The rectangle is half open: x0 and z0 belong to it, x1 and z1 do not. The last cell inside
    // is therefore (165, 171), and the case with + 1023 probes its far corner.
    struct Case {
        float x, z;
        int piece;
    } cases[] = {
        {150 * 1024.0f, 150 * 1024.0f, 1},
        {133 * 1024.0f, 128 * 1024.0f, 1},   // low edges belong to the piece
        {166 * 1024.0f, 150 * 1024.0f, -1},  // cell x1 does not
        {165 * 1024.0f + 1023, 171 * 1024.0f + 1023, 1},
        {150 * 1024.0f, 172 * 1024.0f, -1},
        {-0.5f, -0.5f, -1},  // cell 0 outdoors; slot 0 never answers
        {0, 0, -1},
    };
    for (const Case& c : cases) {
        float p[3] = {c.x, 0, c.z};
        EXPECT_EQ(FindBSPAtPoint(p), c.piece) << c.x << "," << c.z;
        EXPECT_EQ(FindExtraBSPAtPoint(p), c.piece);
    }
    float anywhere[3] = {150 * 1024.0f, 0, 150 * 1024.0f};
    // The terrain search answers -1 at the very point where the building search answers 1, so a
    // caller that wants both kinds of piece has to ask both.
    EXPECT_EQ(FindTerrainPieceAtPoint(gWorldGrid, anywhere), -1);

    // One local unit is 16 world units. For x, 153612.5 - 150 * 1024 = 12.5, and 12.5 / 16 =
    // 0.78125.
    float world[3] = {153612.5f, -80.25f, 151000.75f}, local[3], back[3];
    BSP_WorldToLocal(map, world, local);
    EXPECT_FLOAT_EQ(local[0], 0.78125f);
    EXPECT_FLOAT_EQ(local[1], -80.25f / 16);
    BSP_LocalToWorld(map, local, back);
    // Floats of this size are 1/64 apart, about 0.0156, so a tolerance of 0.01 means x and z must
    // come back exactly.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], world[i], 0.01f);
    UnloadDemoSpoke();
}

TEST(BspLoad, SeventeenthPieceIsFatal) {
    WriteDemo(DemoFiles(), DemoTwd());
    // The pieces are added in the child process, so the parent's piece table stays as it was and
    // needs no unloading. The loop fills the table to its limit without an error; the one call
    // after it must exit.
    EXPECT_EXIT(
        {
            gWorldGrid = Terrain_Null(0, 0);
            for (int i = 0; i < MAX_BSP_PIECES; ++i) AddNullBSP();
            AddNullBSP();
        },
        FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: ERROR - MAX BSP PIECES EXCEEDED"), std::string::npos);
}

TEST(BspLoad, EntityBlocksWithoutModelOrWithBadValuesAreDropped) {
    WriteDemo(DemoFiles(), DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    // Blocks two, three and six survive and become entities 0, 1 and 2; the appended world record
    // is 3. The words after the third block's closing brace are part of the parsed text, so the
    // parser also has to skip a // comment up to the line end.
    std::string text =
        "{ \"z4type\" \"2\" \"z4entid\" \"5\" }\n"  // no model: dropped
        "{ \"model\" \"*1\" \"z4entid\" \"7\" \"z4string\" \"abcdefghijklmnopqrst\" }\n"
        "{ \"model\" \"*1\" \"z4entid\" \"7\" }   // the later one wins\n"
        "{ \"model\" \"*9\" }\n"                        // no such model
        "{ \"model\" \"*1\" \"z4entid\" \"32767\" }\n"  // id beyond the lookup
        "{ \"model\" \"*1\" }\n";                       // id 0
    // The map owns this text as a malloc block, so the old one is freed and the new one comes from
    // strdup, which allocates the same way.
    std::free(map->entityText);
    map->entityText = strdup(text.c_str());
    BSP_ParseEntities(map);
    // Parsing again starts afresh: the count is 4, not 4 added to the three entities from the
    // load.
    ASSERT_EQ(map->numEntities, 4);
    // The string is cut to its first 15 characters instead of running over the field.
    EXPECT_STREQ(map->entities[0].string, "abcdefghijklmno");
    EXPECT_EQ(map->entityLookup[7], 1);
    EXPECT_EQ(map->entityLookup[0], 2);
    // Id 5 stood in the dropped first block, so it must not leave an entry behind; -1 marks an id
    // without an entity.
    EXPECT_EQ(map->entityLookup[5], -1);
    EXPECT_EQ(map->entities[3].kind, 0);
    EXPECT_EQ(map->entities[3].model, 0);
    UnloadDemoSpoke();
}

// A turn about axis 1 moves points in x and z but leaves y alone, so y keeps its bounds while x
// and z grow to one symmetric range. The farthest corner lies sqrt(30 * 30 + 5 * 5), about 30.4,
// from the pivot at 0, so -43 to 43 holds the model at any angle.
TEST(BspLoad, TurningEntityBoundsCoverTheTurn) {
    WriteDemo(DemoFiles(), DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    BSPModel& m = map->models[1];
    // The bounds must be set before parsing, since BSP_ParseEntities widens the values it finds in
    // the model.
    m.mins[0] = -10, m.maxs[0] = 30, m.mins[1] = -7, m.maxs[1] = 9, m.mins[2] = -5, m.maxs[2] = 5;
    std::free(map->entityText);
    map->entityText = strdup(
        "{ \"model\" \"*1\" \"z4type\" \"2\" \"z4axis\" \"1\" \"z4rotx\" \"0\" \"z4roty\" \"0\" \"z4rotz\" \"0\" }");
    BSP_ParseEntities(map);
    EXPECT_FLOAT_EQ(m.mins[0], -43);
    EXPECT_FLOAT_EQ(m.maxs[0], 43);
    EXPECT_FLOAT_EQ(m.mins[2], -43);
    EXPECT_FLOAT_EQ(m.maxs[2], 43);
    EXPECT_FLOAT_EQ(m.mins[1], -7);
    EXPECT_FLOAT_EQ(m.maxs[1], 9);
    UnloadDemoSpoke();
}

TEST(BspLoad, LightmapTexelPasses) {
    uint16_t texels[2] = {0xFFFF, 0x0000};
    // The size is in bytes, so 4 covers both texels. White must stay at full value, because adding
    // to a full 5 or 6 bit field would carry into its neighbour; black rises to red 2, green 4,
    // blue 3.
    BSP_BrightenLightmap(texels, 4);
    EXPECT_EQ(texels[0], 0xFFFF);
    EXPECT_EQ(texels[1], (2 << 11) | (4 << 5) | 3);
    BSP_LightmapTo555(texels, 4);
    // Going from 5-6-5 to 5-5-5 bits, green drops from 63 to 31 and the top bit is left clear, so
    // white becomes 0x7FFF.
    EXPECT_EQ(texels[0], 0x7FFF);
}

TEST(BspLoad, MissingLightmapFaceFileLeavesNoLightmaps) {
    kit::BspFiles files = DemoFiles();
    WriteDemo(files, DemoTwd());
    // Removed after WriteDemo, which would otherwise put it back. Unlike the .bsp or .twd file,
    // this one is optional: the load goes on, with the flag at 0 and both pointers null, so users
    // of the lightmaps must check for that.
    std::remove("DOJO02.lf");
    BSPMap* map = LoadDemoSpoke();
    EXPECT_EQ(map->lightmapsLoaded, 0);
    EXPECT_EQ(map->lightmapTexels, nullptr);
    EXPECT_EQ(map->faceLightmaps, nullptr);
    UnloadDemoSpoke();
}

TEST(BspLoad, LightmapOutsideTheTexelsIsDroppedForThatFace) {
    kit::BspFiles files = DemoFiles();
    // Face records in the .lf data are 24 bytes, with the texel offset at byte 20 and the width at
    // byte 8. An offset equal to the size of the texel data is the smallest one that lies wholly
    // outside.
    PutI32(files.lf, 20, static_cast<int32_t>(files.ls.size()));  // face 0 points past the texels
    PutI32(files.lf, 24 + 8, 30000);                              // face 1 claims 30000 texels across
    WriteDemo(files, DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    EXPECT_EQ(map->lightmapsLoaded, 1);
    EXPECT_EQ(map->faceLightmaps[0].texels, nullptr);
    EXPECT_EQ(map->faceLightmaps[1].texels, nullptr);
    // The intact third face keeps its texels, which shows that the bad records cost their own
    // faces alone.
    EXPECT_NE(map->faceLightmaps[2].texels, nullptr);
    UnloadDemoSpoke();
}

// A table of damaged pieces: each ends the program with the fatal text of the loader.
struct DamagedCase {
    // Also becomes the last part of the test's name, so it must be unique and hold just letters,
    // digits or underscores.
    const char* name;
    // Edits the copy in memory before it is written to disk, so one case's damage does not reach
    // the next.
    std::function<void(kit::BspFiles&)> damage;
};

// GoogleTest finds this by argument type and prints the case name in messages; without it the
// struct would be shown as raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class BspDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(BspDamaged, EndsWithUnableToLoad) {
    kit::BspFiles files = DemoFiles();
    GetParam().damage(files);
    WriteDemo(files, DemoTwd());
    // The check below searches the whole log, so text left by an earlier case would let this one
    // pass without its own error.
    std::remove("debug.log");
    EXPECT_EXIT(LoadDemoSpoke(), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: Unable To Load BSP DOJO02.bsp"), std::string::npos)
        << DebugLogText();
}

namespace {
// Overwrites four bytes at lump start + record * recordBytes + field. With node records of 32
// bytes, record 3 and field 8 give lump start + 104. The lump start is read from the header, so
// the header must still be intact.
void PatchRecord(kit::BspFiles& f, int lump, int record, int recordBytes, int field, int32_t value) {
    PutI32(f.bsp, LumpOffset(f.bsp, lump) + static_cast<size_t>(record) * recordBytes + field, value);
}
// The number of whole records, which is also the first index out of range; cases use it to test
// the exact edge of a check.
int32_t LumpCountOf(const kit::BspFiles& f, int lump, int recordBytes) {
    return ReadI32(f.bsp, LumpLengthAt(lump)) / recordBytes;
}
}  // namespace

// PatchRecord's numbers are record, record size, field and new value. A negative node child names
// leaf -1 - child, so -1 - count is one leaf too far. NodeChildPointsBack uses an index that
// exists but lies before its parent; such links could form a loop and a walk down the tree might
// not end. FaceSurfEdgesOutOfRange starts two entries before the end, so the start is valid but a
// face of three or more edges runs past it. NoModels leaves 10 bytes, less than one 68-byte
// record.
INSTANTIATE_TEST_SUITE_P(
    Cases, BspDamaged,
    ::testing::Values(
        DamagedCase{"TruncatedHeader", [](kit::BspFiles& f) { f.bsp.resize(100); }},
        DamagedCase{"TruncatedInLumps", [](kit::BspFiles& f) { f.bsp.resize(f.bsp.size() / 2); }},
        DamagedCase{"Empty", [](kit::BspFiles& f) { f.bsp.clear(); }},
        DamagedCase{"LumpLengthTooLarge",
                    [](kit::BspFiles& f) { PutI32(f.bsp, LumpLengthAt(LUMP_NODES), 0x7FFFFFF0); }},
        DamagedCase{"LumpOffsetNegative",
                    [](kit::BspFiles& f) { PutI32(f.bsp, kit::BspLumpEntryOffset(LUMP_PLANES), -64); }},
        DamagedCase{"NoModels", [](kit::BspFiles& f) { PutI32(f.bsp, LumpLengthAt(LUMP_MODELS), 10); }},
        DamagedCase{"NodePlaneOutOfRange",
                    [](kit::BspFiles& f) { PatchRecord(f, LUMP_NODES, 0, 32, 0, LumpCountOf(f, LUMP_PLANES, 20)); }},
        DamagedCase{"NodeChildOutOfRange",
                    [](kit::BspFiles& f) { PatchRecord(f, LUMP_NODES, 0, 32, 4, LumpCountOf(f, LUMP_NODES, 32)); }},
        DamagedCase{"NodeChildPointsBack", [](kit::BspFiles& f) { PatchRecord(f, LUMP_NODES, 3, 32, 8, 1); }},
        DamagedCase{
            "NodeLeafOutOfRange",
            [](kit::BspFiles& f) { PatchRecord(f, LUMP_NODES, 0, 32, 8, -1 - LumpCountOf(f, LUMP_LEAFS, 32)); }},
        DamagedCase{"ClipNodePlaneOutOfRange", [](kit::BspFiles& f) { PatchRecord(f, LUMP_CLIPNODES, 0, 12, 0, -3); }},
        DamagedCase{"ModelHeadNodeOutOfRange",
                    [](kit::BspFiles& f) { PatchRecord(f, LUMP_MODELS, 0, 68, 36, LumpCountOf(f, LUMP_NODES, 32)); }},
        DamagedCase{"ModelClipHeadOutOfRange",
                    [](kit::BspFiles& f) { PatchRecord(f, LUMP_MODELS, 1, 68, 40, 1 << 20); }},
        DamagedCase{
            "FaceSurfEdgesOutOfRange",
            [](kit::BspFiles& f) { PatchRecord(f, LUMP_FACES, 5, 26, 6, LumpCountOf(f, LUMP_SURFEDGES, 4) - 2); }},
        DamagedCase{"FaceEdgeCountTooLarge", [](kit::BspFiles& f) { PatchRecord(f, LUMP_FACES, 0, 26, 10, 33); }},
        DamagedCase{"FaceTexInfoOutOfRange", [](kit::BspFiles& f) { PatchRecord(f, LUMP_FACES, 0, 26, 14, 4096); }},
        DamagedCase{"SurfEdgeOutOfRange",
                    [](kit::BspFiles& f) { PatchRecord(f, LUMP_SURFEDGES, 0, 4, 0, -(1 << 24)); }},
        DamagedCase{"EdgeVertexOutOfRange", [](kit::BspFiles& f) { PatchRecord(f, LUMP_EDGES, 2, 8, 4, 1 << 24); }},
        DamagedCase{"MarkSurfaceOutOfRange",
                    [](kit::BspFiles& f) { PatchRecord(f, LUMP_MARKSURFACES, 0, 4, 0, 1 << 20); }},
        DamagedCase{"LeafMarksBeyondTable", [](kit::BspFiles& f) { PatchRecord(f, LUMP_LEAFS, 1, 32, 24, 1 << 20); }},
        DamagedCase{"LeafVisibilityOffsetOutOfRange",
                    [](kit::BspFiles& f) { PatchRecord(f, LUMP_LEAFS, 1, 32, 4, 1 << 20); }},
        DamagedCase{"NodeFacesBeyondTable", [](kit::BspFiles& f) { PatchRecord(f, LUMP_NODES, 0, 32, 28, 1 << 20); }},
        DamagedCase{"ModelFacesBeyondTable", [](kit::BspFiles& f) { PatchRecord(f, LUMP_MODELS, 1, 68, 56, -5); }}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST(BspLoad, MissingFileIsFatal) {
    // An earlier test may have left the file here. No other files are written, since the load must
    // already stop at this one.
    std::remove("DOJO02.bsp");
    EXPECT_EXIT(LoadDemoSpoke(), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: Unable To Load BSP DOJO02.bsp"), std::string::npos);
}

TEST(BspLoad, MissingOrDamagedTextureArchiveIsFatal) {
    WriteDemo(DemoFiles(), DemoTwd());
    // The archive has its own message, yet it names the .bsp piece and not the .twd file.
    std::remove("DOJO02.twd");
    EXPECT_EXIT(LoadDemoSpoke(), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: Unable To Load TWAD DOJO02.bsp"), std::string::npos);

    std::vector<uint8_t> twd = DemoTwd();
    twd.resize(twd.size() - 10);
    // Writes the full set again, which also replaces the archive removed above with the shortened
    // one.
    WriteDemo(DemoFiles(), twd);
    std::remove("debug.log");
    EXPECT_EXIT(LoadDemoSpoke(), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: Unable To Load TWAD DOJO02.bsp"), std::string::npos);
}

TEST(BspLoad, TextureOfUnsupportedSizeIsFatal) {
    std::vector<uint8_t> twd = DemoTwd();
    // Other sizes are refused with a message of their own, which names the .twd file. The archive
    // is otherwise intact, so the size alone causes the exit.
    PutI32(twd, 8 + 80, 64);  // first texture 64 wide
    WriteDemo(DemoFiles(), twd);
    EXPECT_EXIT(LoadDemoSpoke(), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: Invalid Texture Size in WADFILE DOJO02.twd"), std::string::npos);
}

TEST(BspLoad, NavigationFileWithBadCountOrLinksIsCheckedNotTrusted) {
    // Damage in the navigation data is not fatal: bad references become 0, meaning none, and the
    // building still loads. Point 0 of the file lands in navPoints[1], since slot 0 is reserved.
    kit::BspFiles files = DemoFiles();
    // Point 0 links to a record the file does not hold: the link and the rest of the list go.
    files.nvs[12 + 16] = 0x30;
    files.nvs[12 + 17] = 0x00;
    // The leaf table names a point far beyond the file.
    PutI32(files.l2n, 4, 5000);
    WriteDemo(files, DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    EXPECT_EQ(map->navPoints[1].links[0], 0);
    EXPECT_EQ(map->navLeafTable[1], 0);
    UnloadDemoSpoke();

    files = DemoFiles();
    // With a count the file cannot hold, no points are kept at all, not even those that would fit;
    // the reserved slot is not counted either.
    PutI32(files.nvs, 8, 1 << 20);  // count far beyond the file
    WriteDemo(files, DemoTwd());
    map = LoadDemoSpoke();
    EXPECT_EQ(map->numNavPoints, 0);
    UnloadDemoSpoke();
}

TEST(Texlist, PiecesWithTheSameTexturesShareSlots) {
    WriteDemo(DemoFiles(), DemoTwd());
    BSPMap* first = LoadDemoSpoke();
    // Loads the same building a second time at cell (300, 300), clear of the first, so it takes
    // slot 2 of the piece table.
    TerrainBSPLoad(gWorldGrid, kit::kDemoBuildingName, 300, 300, 33, 44, 0, 0, 0, -17, -22, 0);
    BSPMap* second = BSPMapTable[2].map;
    ASSERT_NE(second, nullptr);
    // Four textures exist for two pieces, not eight. The user bits of a slot hold one bit per
    // piece, here 2 | 4 = 6; a slot may be freed when the last of them is cleared.
    EXPECT_EQ(gTexlist.made, 4);
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(gTexlistFlags[s] & TEXLIST_INUSE);
        EXPECT_EQ(gTexlistFlags[s] & TEXLIST_USERS, (1 << 1) | (1 << 2));
    }
    // The rewritten texture numbers are slot numbers, so shared slots give both pieces equal
    // flags.
    for (int t = 0; t < first->numTexInfo; ++t) EXPECT_EQ(first->texInfo[t].flags, second->texInfo[t].flags);
    // Releasing one piece keeps the slots the other still uses.
    BSP_FreeRenderData(second);
    EXPECT_EQ(gTexlistFlags[0] & TEXLIST_USERS, 1 << 1);
    EXPECT_TRUE(gTexlistFlags[0] & TEXLIST_INUSE);
    // The second piece has already given up its render data, so unloading must cope with a piece
    // released earlier.
    UnloadDemoSpoke();
    EXPECT_EQ(gTexlist.made, 0);
}

TEST(Texlist, TextureMemoryCountersGoPastTwoGiB) {
    // A long game reloads spokes again and again; the running total of texture memory made
    // must keep counting instead of wrapping.
    constexpr int64_t kNearLimit = INT32_MAX - 16;
    // Set just 16 bytes below the 32-bit limit, so the first 128 x 128 texture already takes the
    // total past it.
    gTexlistTotalBytes = kNearLimit;
    WriteDemo(DemoFiles(), DemoTwd());
    LoadDemoSpoke();
    EXPECT_GT(gTexlistTotalBytes, int64_t{INT32_MAX});
    EXPECT_GT(gTexlistBytes, 0);
    UnloadDemoSpoke();
}

TEST(Texlist, MipLevelBands) {
    // Sets the limits between the bands, so it has to run before the first query. Larger arguments
    // give finer levels, with 0 the finest.
    SetLODRanges();
    EXPECT_EQ(Texlist_MipLevel(1.6f), 0);
    EXPECT_EQ(Texlist_MipLevel(1.0f), 1);
    EXPECT_EQ(Texlist_MipLevel(0.3f), 2);
    EXPECT_EQ(Texlist_MipLevel(0.1f), 3);
    // The detail setting is a lower limit on the level, not an amount added to it: with 2, band 1
    // becomes 2 while band 3 stays 3.
    gTextureDetail = 2;
    EXPECT_EQ(Texlist_MipLevel(1.0f), 2);
    EXPECT_EQ(Texlist_MipLevel(0.1f), 3);
    gTextureDetail = 1;
    EXPECT_EQ(Texlist_MipLevel(1.6f), 1);
    // This is a global setting, so it is put back for the tests that follow.
    gTextureDetail = 0;
}

namespace {
// The demo piece with its node lump replaced by `count` nodes whose children are both the
// solid leaf (only the first is reached from the models).
kit::BspFiles WithNodeCount(int count) {
    kit::BspFiles files = DemoFiles();
    // The lump moves to the end of the file, so its offset must be taken before the nodes are
    // appended. The old nodes stay in the file, but no header entry points to them.
    PutI32(files.bsp, kit::BspLumpEntryOffset(LUMP_NODES), static_cast<int32_t>(files.bsp.size()));
    PutI32(files.bsp, LumpLengthAt(LUMP_NODES), count * 32);
    std::vector<uint8_t> node(32, 0);
    // A child of -1 is leaf 0. With both children leaves, no node links to another, so the check
    // on child order has nothing to refuse whatever the count.
    PutI32(node, 4, -1);
    PutI32(node, 8, -1);
    for (int i = 0; i < count; ++i) files.bsp.insert(files.bsp.end(), node.begin(), node.end());
    return files;
}
}  // namespace

// MAX_MAP_NODES - 1 is the largest count that loads; MAX_MAP_NODES itself is already refused, with
// its own message instead of the general one for damaged pieces.
TEST(BspLoad, NodeLimit) {
    WriteDemo(WithNodeCount(MAX_MAP_NODES - 1), DemoTwd());
    BSPMap* map = LoadDemoSpoke();
    EXPECT_EQ(map->numNodes, MAX_MAP_NODES - 1);
    UnloadDemoSpoke();

    WriteDemo(WithNodeCount(MAX_MAP_NODES), DemoTwd());
    EXPECT_EXIT(LoadDemoSpoke(), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: BSP NumNodes > MAX_MAP_NODES"), std::string::npos);
}
