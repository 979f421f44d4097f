#include <array>
#include <cstring>

#include "scene_fixture.h"
#include "objects/object_load.h"
#include "script/event_queue.h"
#include "script/prop_sounds.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/object_files.h"
#include "world/bsp.h"

namespace {

using namespace scenetest;

void LoadDemoSpoke(int spoke) {
    kit::EventAssembly events = kit::AssembleEvents(kit::DemoEventScript());
    ASSERT_TRUE(events.ok()) << events.error;
    std::string error;
    ASSERT_TRUE(kit::WriteSceneFiles(".", events, kit::DemoSceneSpokes(), &error)) << error;
    gSpokeNumber = spoke;
    Scene_Load();
}

TEST(SceneLoad, DemoSpokesFillTheirTablesAndLeavingFreesThem) {
    LoadDemoSpoke(4);
    EXPECT_EQ(gNumTriggers, 10);
    EXPECT_EQ(gNumBoundAreas, 6);
    EXPECT_EQ(gNumSpecials, 0);
    EXPECT_EQ(gNumSwitches, 2);
    ASSERT_GT(gEventCodeSize, 0);
    // Triggers link to their declarations by name and take its code offset.
    for (int i = 1; i <= gNumTriggers; ++i) {
        const TriggerRec& t = gTrigRec[i];
        EXPECT_STREQ(gEventDeclName[t.declIndex], t.name);
        EXPECT_EQ(t.codeOffset, gEventDeclOffset[t.declIndex]);
    }
    // The lever switch names the lever prop of the building's object list.
    EXPECT_EQ(gSwitchRec[1].kind, 0);
    EXPECT_EQ(gSwitchRec[1].thing, kit::DemoBuildingPropTag(kit::kDemoLeverRecord));
    EXPECT_EQ(gSwitchRec[1].thing, kit::kDemoBuildingPiece * 100000 + 8);
    EXPECT_EQ(gSwitchState[4][11], 1);  // the lamp starts switched on
    // The per-player area at the top of the steps and its trigger are armed for all eight
    // player slots; the pool, which acts every frame, keeps its own byte.
    EXPECT_EQ(gBoundArea[2].active, 0xFF);
    EXPECT_EQ(gTrigRec[gBoundArea[2].trigger].active, 0xFF);
    EXPECT_EQ(gBoundArea[1].active, 1);
    EXPECT_EQ(qEventHEAD, -1);
    for (int s = 0; s < kOccupantSlots; ++s) EXPECT_EQ(gOccupiedSlot[4][s], -1);

    Scene_Free();
    EXPECT_EQ(EVENTCODE, nullptr);
    EXPECT_EQ(gTrigRec, nullptr);
    EXPECT_EQ(gNumTriggers + gNumBoundAreas + gNumSpecials + gNumSwitches, 0);
    EXPECT_EQ(gSwitchState[4][11], 1);  // switch states outlive the spoke

    LoadDemoSpoke(0);
    EXPECT_EQ(gNumTriggers, 4);
    EXPECT_EQ(gNumBoundAreas, 2);
    EXPECT_EQ(gNumSpecials, 1);
    EXPECT_EQ(gSpecialRec[1].params[1], 2100);
    EXPECT_FLOAT_EQ(gBoundArea[1].boxMax[0], kit::kDemoGateArea[3]);
    Scene_Free();
}

TEST(SceneLoad, TheDemoGateLiesBesideTheEntryAndTheWayBackLandsOutsideIt) {
    const auto inside = [](const std::array<float, 6>& box, const int32_t* p) {
        for (int k = 0; k < 3; ++k)
            if (p[k] < box[k] || p[k] >= box[3 + k]) return false;
        return true;
    };
    // The building's way out returns south-west of the entry, outside the gate: no walk back
    // and forth through it.
    EXPECT_FALSE(inside(kit::kDemoGateArea, kit::kDemoGateReturn));
    // The gate begins a few steps north of the return point, above it from west to east.
    const float northOfEntry = kit::kDemoGateArea[2] - static_cast<float>(kit::kDemoGateReturn[2]);
    EXPECT_GT(northOfEntry, 0.0f);
    EXPECT_LT(northOfEntry, 2048.0f);
    EXPECT_LT(kit::kDemoGateArea[0], kit::kDemoGateReturn[0]);
    EXPECT_GT(kit::kDemoGateArea[3], kit::kDemoGateReturn[0]);
    // The pad does not send the party into another pad or onto the grate.
    EXPECT_FALSE(inside(kit::kDemoPadArea, kit::kDemoPadArrival));
    EXPECT_FALSE(inside(kit::kDemoGrateArea, kit::kDemoPadArrival));
    // The gate does not land the party in the way out, and nothing stands in the way out.
    EXPECT_FALSE(inside(kit::kDemoWayOutArea, kit::kDemoGateArrival));
    for (const kit::KitBolRecord& r : kit::DemoBuildingObjects()) {
        const int32_t at[3] = {static_cast<int32_t>(r.position[0]), 128, static_cast<int32_t>(r.position[2])};
        EXPECT_FALSE(inside(kit::kDemoWayOutArea, at)) << r.kind << r.number;
    }
}

TEST(SceneLoad, PropSoundsOfObjectsLoadedBeforeTheSceneSurviveIt) {
    // A terrain spoke's first props are loaded with its terrain, before its scene.
    PropSounds_Reset();
    PropSounds_Add(5, 3, 400);
    LoadDemoSpoke(0);
    EXPECT_EQ(gPropSoundCount, 1);
    Scene_Free();
    EXPECT_EQ(gPropSoundCount, 0) << "stopped and emptied when the scene goes";
    // The next spoke's load empties the list with the world objects, before any is made.
    PropSounds_Add(5, 3, 400);
    ResetTerrObjects();
    EXPECT_EQ(gPropSoundCount, 0);
}

TEST(SceneLoad, TriggerNamesLinkToTheFirstMatchingPrefix) {
    kit::SceneSpokeFiles files;
    files.triggers = {Trig("door_open_west", {}), Trig("DOOR_OPEN", {})};
    WriteScene("event DOOR_OPEN\n end\nevent DOOR_OPEN_WEST\n end\n", files, 9);
    gSpokeNumber = 9;
    Scene_Load();
    EXPECT_EQ(gTrigRec[1].declIndex, 0);  // the longer name links to the earlier, shorter one
    EXPECT_EQ(gTrigRec[2].declIndex, 0);
    EXPECT_EQ(EventName_Match("DOOR", "DOOR_OPEN"), 1);  // a shorter name never matches
    EXPECT_EQ(EventName_Match("door_open", "door_open"), 1);  // lower case declarations never match
    Scene_Free();
}

TEST(SceneLoad, BoundAreasOfALoadedPieceMoveWithItsOrigin) {
    BSPMap* piece = static_cast<BSPMap*>(std::calloc(1, sizeof(BSPMap)));
    piece->origin[0] = 1000;
    piece->origin[2] = -500;
    BSPMapTable[3].map = piece;
    gBSPCount = 4;
    kit::SceneSpokeFiles files;
    kit::SceneBoundArea a;
    a.piece = 3;
    a.boxMax[0] = 10;
    kit::SceneBoundArea b = a;
    b.piece = -1;
    kit::SceneBoundArea c = a;
    c.piece = 5;  // not loaded: the box stays as stored
    files.areas = {a, b, c};
    WriteScene("event X\n end\n", files, 8);
    gSpokeNumber = 8;
    Scene_Load();
    EXPECT_FLOAT_EQ(gBoundArea[1].boxMax[0], 1010.0f);
    EXPECT_FLOAT_EQ(gBoundArea[1].boxMin[2], -500.0f);
    EXPECT_FLOAT_EQ(gBoundArea[2].boxMax[0], 10.0f);
    EXPECT_FLOAT_EQ(gBoundArea[3].boxMax[0], 10.0f);
    Scene_Free();
    BSPMapTable[3].map = nullptr;
    std::free(piece);
}

TEST(SceneLoad, CountLimitsAndRecordPlacement) {
    // 511 triggers load; record i sits at i x 184.
    std::vector<kit::SceneTrigger> many(511, Trig("X", {}));
    many[510].params[0] = 77;
    kit::SceneSpokeFiles files;
    files.triggers = many;
    WriteScene("event X\n end\n", files, 3);
    gSpokeNumber = 3;
    Scene_Load();
    EXPECT_EQ(gNumTriggers, 511);
    EXPECT_EQ(gTrigRec[511].params[0], 77);
    Scene_Free();
    // A count of 0 loads nothing.
    files.triggers.clear();
    WriteScene("event X\n end\n", files, 3);
    Scene_Load();
    EXPECT_EQ(gNumTriggers, 0);
    EXPECT_NE(gTrigRec, nullptr);
    Scene_Free();
}

using SceneLoadDeathTest = ::testing::Test;

void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

TEST_F(SceneLoadDeathTest, DamagedSceneFilesAreFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    gSpokeNumber = 2;
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: Open Error On SCENEDATA/EVENTS.DCL");
    kit::SceneSpokeFiles files;
    files.triggers = {Trig("X", {})};
    WriteScene("event X\n end\n", files, 2);

    WriteFile("SCENEDATA/EVENTS.COD", {});
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: Malloc Error EVENTCODE (Need 0 Bytes)");
    WriteFile("SCENEDATA/EVENTS.COD", {1, 0, 0, 0});

    WriteFile("SCENEDATA/Z4TRIG02.DAT", kit::TriggerFileBytes(std::vector<kit::SceneTrigger>(512, Trig("X", {}))));
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: MAX TRIGGERS EXCEEDED");
    WriteFile("SCENEDATA/Z4TRIG02.DAT", kit::TriggerFileBytes({Trig("X", {})}, 3));  // shorter than its count
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: Read Error On SCENEDATA/Z4TRIG02.DAT");
    WriteFile("SCENEDATA/Z4TRIG02.DAT", kit::TriggerFileBytes({Trig("X", {})}, -4));
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: Read Error On SCENEDATA/Z4TRIG02.DAT");
    WriteFile("SCENEDATA/Z4TRIG02.DAT", kit::TriggerFileBytes({Trig("NOPE", {})}));
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: Trigger Link Error On Event <NOPE>");
    WriteFile("SCENEDATA/Z4TRIG02.DAT", kit::TriggerFileBytes({Trig("X", {})}));

    kit::SceneBoundArea bad;
    bad.piece = 16;
    WriteFile("SCENEDATA/Z4BOUN02.DAT", kit::BoundAreaFileBytes({bad}));
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: BOUNDAREA BSP INVALID : 16");
    WriteFile("SCENEDATA/Z4BOUN02.DAT", kit::BoundAreaFileBytes(std::vector<kit::SceneBoundArea>(280)));
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: MAX BOUNDAREAS EXCEEDED");
    WriteFile("SCENEDATA/Z4BOUN02.DAT", kit::BoundAreaFileBytes({}));
    WriteFile("SCENEDATA/Z4SPEC02.DAT", kit::SpecialFileBytes(std::vector<kit::SceneSpecial>(128)));
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: MAX SPECIALS EXCEEDED");
    WriteFile("SCENEDATA/Z4SPEC02.DAT", kit::SpecialFileBytes({}));
    WriteFile("SCENEDATA/Z4SWIT02.DAT", kit::SwitchFileBytes(std::vector<kit::SceneSwitch>(255)));
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: MAX SWITCHES EXCEEDED");
    WriteFile("SCENEDATA/Z4SWIT02.DAT", {5, 0});  // not even a count
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: Read Error On SCENEDATA/Z4SWIT02.DAT");

    std::vector<uint8_t> decls = kit::EventDeclFileBytes({{"X", 0, 0, 0}});
    decls.resize(decls.size() - 1);
    WriteFile("SCENEDATA/EVENTS.DCL", decls);
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: Read Error On SCENEDATA/EVENTS.DCL");
    WriteFile("SCENEDATA/EVENTS.DCL", kit::EventDeclFileBytes({{"X", 0, 0, 0}}, 1024));
    EXPECT_FATAL_LINE(Scene_Load(), "ZORN4: MAX_EVENTDECL EXCEEDED!");
}

TEST(SceneLoad, SwitchesWithATriggerNumberWriteNoState) {
    kit::SceneSpokeFiles files;
    kit::SceneSwitch runsTrigger;
    runsTrigger.switchNum = -3;
    runsTrigger.state = 1;
    kit::SceneSwitch outside = runsTrigger;
    outside.switchNum = 300;
    kit::SceneSwitch seven = runsTrigger;
    seven.switchNum = 7;
    files.switches = {runsTrigger, outside, seven};
    WriteScene("event X\n end\n", files, 1);
    gSpokeNumber = 1;
    std::memset(gSwitchState, 0, sizeof gSwitchState);
    Scene_Load();
    EXPECT_EQ(gSwitchState[1][7], 1);
    int set = 0;
    for (int s = 0; s < kSceneSpokes; ++s)
        for (int n = 0; n < kSpokeSwitches; ++n) set += gSwitchState[s][n];
    EXPECT_EQ(set, 1);
    Scene_Free();
}

}  // namespace
