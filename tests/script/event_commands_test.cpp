#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/objects/world_objects_fixture.h"
#include "characters/pc_record.h"
#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "creatures/spawn_tables.h"
#include "objects/gobj.h"
#include "objects/object_create.h"
#include "scene_fixture.h"
#include "script/event_code.h"
#include "script/event_effects.h"
#include "script/event_queue.h"
#include "script/prop_fades.h"
#include "script/prop_walks.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "shell/game_loop.h"
#include "shell/script_shell_services.h"
#include "shell/spoke.h"
#include "shell/stay.h"
#include "net/msg_types.h"
#include "net/net_state.h"
#include "tests/net/net_roles.h"
#include "tests/support/msg_probe.h"
#include "tools/kit/scene_files.h"

namespace {

using namespace scenetest;
using ::testing::ElementsAreArray;

void MakePartyMember(int row) {
    Monster[row].inUse = 1;
    Monster[row].lifeState = LIFE_ACTIVE;
    Monster[row].hitPoints = Monster[row].maxHitPoints = 50;
    gPCData[row].hitPoints = gPCData[row].maxHitPoints = 50;
    gPartyList[0] = row;
    gPartyCount = 1;
}

void RunTrigger(int trigger, int activator) {
    RunEventCode(gTrigRec[trigger].codeOffset, activator, gTrigRec[trigger].params);
}

struct CommandCase {
    const char* family;
    const char* code;  // the body of event E
    std::vector<int32_t> params;
    int activator;
    std::vector<std::string> calls;
    std::function<bool()> effect = nullptr;  // what the command left behind, when its owner notes nothing
};

TEST(EventCommands, EachFamilyCallsItsOwners) {
    const CommandCase cases[] = {
        {"switch record",
         "setswitch p0 p1\n flipswitch p0",
         {1, 1},
         -1,
         {}},  // the switch rules act without notes (their own tests follow them)
        {"damage",
         "damage p0 p1",
         {3, 2},
         0,
         // the hit and the poison's visuals start real effects, which note nothing
         {"Probe79(435, 1, 0)", "Probe79(660, 1, 0)", "NetMsg_PMAN(0)"}},
        {"damage without activator", "damage p0 p1", {3, 2}, -1, {}},
        // the activator's player is this one: the text box shows here
        {"text", "text p0 p1", {42, 1}, 0, {}, [] { return gStayTextBoxRequest == 9 && gStayTextBoxText == 42; }},
        // to every player, this one too
        {"text to all", "text p0 p1", {43, 1}, -1, {}, [] { return gStayTextBoxRequest == 9 && gStayTextBoxText == 43; }},
        {"sound", "sound2d p0", {30}, -1, {"Probe79(30, 0, -1)"}},
        {"boon", "boon p0 p1 p2", {1, 10, 5}, 0, {"Probe79(61, 0, -1)", "NetMsg_PMAN(0)"}},
        {"boon to a non-PC", "boon p0 p1 p2", {1, 10, 5}, 9, {}},
        {"missile",
         "missile p0 p1 p2 p3 p4 p5 p6 p7 p8 p9",
         {3, 4, -1, 1, 2, 3, 5, 6, 7, -1},
         -1,
         // the hit sound at the target point; the effect itself notes nothing
         {"Probe79(4, 4, -1)"}},
        // a PC stepping into a pool is marked; its first effect waits 2000 ms
        {"pool", "pool p0 p1 p2 p3 p4 p5", {2, -1, 300, 1, 2, 3}, 0, {}, [] { return gEventPoolState[0].poolMark == 1; }},
        // the party member without a body stays where it is
        {"teleport", "partyport p0 p1 p2 p3 p4", {7, 8, 9, -1, 0}, -1, {}},
        {"beam", "beam p0 p1 p2 p3 p4 p5 p6 p7 p8", {-1, 6, 0, 0, 0, 0, 0, 0, -1}, -1, {}},
        {"chessman outside its spoke", "chessmove p0 p1 p2", {99, 2, 0}, -1, {}},
        {"no effect", "nop19\n nop25 p0\n nop57 p0 p0 p0\n nop87", {1}, -1, {}},
    };
    // Sounds play through their message's handler, run at once on the message built.
    vxtest::MsgProbe sounds(Z4sys_sfx, 28, 3);
    // A host with a peer: the creature states the commands send are captured, and listed
    // after the notes as "NetMsg_PMAN(row)".
    const nettest::SavedRoles saved;
    nettest::Host();
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.family);
        kit::SceneTrigger t = Trig("E", {});
        for (size_t i = 0; i < c.params.size(); ++i) t.params[i] = c.params[i];
        kit::SceneSpokeFiles files;
        files.triggers = {t};
        files.switches = {kit::SceneSwitch{}};
        files.switches[0].switchNum = 4;
        WriteScene(std::string("event E\n ") + c.code + "\n end\n", files, 7);
        gSpokeNumber = 7;
        Scene_Load();
        MakePartyMember(0);
        gPCData[0].owner = gNetState.localPlayerId;
        gStayTextBoxRequest = gStayTextBoxText = 0;
        ServiceCall_Clear();
        NetSend_ClearCaptured();
        int stops = gEventStops;
        RunTrigger(1, c.activator);
        EXPECT_EQ(gEventStops, stops);
        std::vector<std::string> calls = ServiceCall_Lines();
        for (const NetSentMessage& m : NetSend_Captured()) {
            if (m.type != Z4sys_pman) continue;
            int32_t row = -1;
            std::memcpy(&row, m.bytes.data() + 4, 4);
            calls.push_back("NetMsg_PMAN(" + std::to_string(row) + ")");
        }
        EXPECT_THAT(calls, ElementsAreArray(c.calls));
        if (c.effect) {
            EXPECT_TRUE(c.effect());
        }
        Scene_Free();
    }
}

TEST(EventCommands, SpawnsAndEncounterSwitchesAreApplied) {
    // An unchecked spawn stands exactly where the code puts it; the encounter switch turns the
    // random encounters on and gives every zone row of the spoke set 3.
    LoadScene("event E\n spawn p0 p1 p2 p3 p4 p5 p6 p7 p8 p9\n end\nevent F\n encounters p0 p1 p2\n end\n",
              {Trig("E", {2, 1000, 20, 3000, -1, 256, 0, 0x80, 0, 0}), Trig("F", {1, 3, -1})});
    kit::MonsterRecord archer = kit::DemoMonsters().at(2);
    archer.soundRecord = 0;
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes({{2, archer}}), &error)) << error;
    gNetState.location = PLOC_WORLD;
    MakePartyMember(0);
    gMonsterCount = kPartyRows;
    RunTrigger(1, 0);
    ASSERT_EQ(gMonsterCount, kPartyRows + 1);
    const MonsterData& m = Monster[kPartyRows];
    EXPECT_EQ(m.monsterNumber, 2);
    EXPECT_EQ(m.position[0], 1000.0f);
    EXPECT_EQ(m.position[2], 3000.0f);
    EXPECT_EQ(m.angles[1], 256.0f);
    EXPECT_NE(m.flags & MONF_SPAWNED, 0u);
    EXPECT_EQ(m.targetRow, 0);
    gRandomEncountersOff = 1;
    const float anywhere[3] = {0, 0, 0};
    ASSERT_EQ(GetSpawnZoneSet(anywhere, -1), 0);
    RunTrigger(2, -1);
    EXPECT_EQ(gRandomEncountersOff, 0);
    EXPECT_EQ(GetSpawnZoneSet(anywhere, -1), 3);
    SetSpawnZoneState(0, -1);
    Scene_Free();
}

TEST(EventCommands, GameStatusIsAppliedHere) {
    // Kind 7 means nothing; kind 2 raises the end-of-game request of the stay loop.
    LoadScene("event E\n status p0 p1\n end\nevent F\n status2 p1\n end\n", {Trig("E", {7, 8}), Trig("F", {0, 8})});
    gNetState.location = PLOC_WORLD;
    RunTrigger(1, -1);
    EXPECT_EQ(gEndMovieRequest, 0);
    RunTrigger(2, -1);
    EXPECT_EQ(gEndMovieRequest, 1);
    Scene_Free();
}

TEST(EventCommands, SpokeChangeIsRequested) {
    LoadScene("event E\n gospoke p0 p1 p2 p3 p4 p5 p6 p7\n end\n", {Trig("E", {4, 0, 2, 1, 0, 10, 20, 30})});
    gSpokeChange = SpokeChangeRequest{7, 3, 0, {0, 0, 0}, -1, -1, 0};
    RunTrigger(1, -1);
    EXPECT_EQ(gSpokeChange.spoke, 4);
    EXPECT_EQ(gSpokeChange.piece, 0);
    EXPECT_EQ(gSpokeChange.exactEntry, 1);
    EXPECT_EQ(gSpokeChange.entry, 0);
    EXPECT_EQ(gSpokeChange.point[0], 10.0f);
    EXPECT_EQ(gSpokeChange.point[1], 20.0f);
    EXPECT_EQ(gSpokeChange.point[2], 30.0f);
    EXPECT_EQ(gSpokeChange.switchIndex, 2);
    EXPECT_EQ(gSpokeChange.switchValue, 1);
    EXPECT_TRUE(Spoke_ChangePending());
}

TEST(EventCommands, SwitchStatesJumpsAndCombinations) {
    LoadScene(R"(
event E
    setsw p0 p1          ; S[3] = 2
    flipsw p2            ; S[4] = 1
    jifsw p0 @taken      ; any nonzero value jumps
    setsw p2 p6
taken:
    combo p7 p8 p9 p10 p11 p12 p13   ; S[40..43] = 1, 2, 3, 4 gives 1234
    anyoff p14 p7 p7 p7 p7 p7 p15 p16  ; count 0 tests one switch
    setswnot p17 p1
    end
)", {Trig("E", {3, 2, 4, 0, 0, 0, 0, 40, 41, 42, 43, 1234, 50, 9, 0, 51, 6, 52})});
    for (int i = 0; i < 4; ++i) gSwitchState[7][40 + i] = static_cast<uint8_t>(i + 1);
    RunTrigger(1, -1);
    EXPECT_EQ(gSwitchState[7][3], 2);
    EXPECT_EQ(gSwitchState[7][4], 1);
    EXPECT_EQ(gSwitchState[7][50], 9);
    EXPECT_EQ(gSwitchState[7][51], 0);  // count 0 tests only S[40], which is 1
    EXPECT_EQ(gSwitchState[7][52], 0);
    Scene_Free();
}

TEST(EventCommands, PutItemPlacesTheItemWithinItsSpreadOfThePoint) {
    vxtest::PrepareWorldObjects();  // the placed item is built with its model
    LoadScene("event E\n    putitem p0 p1 p2 p3 p4\n    end\n", {Trig("E", {7, 100, 200, 300, -1})});
    const nettest::SavedRoles saved;
    nettest::Host();  // with a peer, so that the announcement is sent
    const int before = gTerrObjCount;
    RunTrigger(1, -1);
    int placed = -1;
    for (int i = 0; i < gTerrObjCount; ++i)
        if (gTerrObj[i] && gTerrObjRecNo[i] == 7) placed = i;
    ASSERT_GE(placed, 0);
    EXPECT_EQ(gTerrObjCount, before + 1);
    const float dx = gTerrObj[placed]->base[0] - 100.0f, dz = gTerrObj[placed]->base[2] - 300.0f;
    EXPECT_LE(dx * dx + dz * dz, 64.0f * 64.0f) << "within the spread of 64 around the point";
    ASSERT_EQ(NetSend_Captured().size(), 1u) << "the new item is announced";
    const NetSentMessage& sent = NetSend_Captured()[0];
    EXPECT_EQ(sent.type, Z4sys_newitem);
    int32_t index = -1;
    std::memcpy(&index, sent.bytes.data() + 8, 4);
    EXPECT_EQ(index, placed);
}

TEST(EventCommands, OccupantSlotsAndTriggers) {
    vxtest::PrepareWorldObjects();  // the placed item is built with its model
    LoadScene(R"(
event E
    jifslotfree p0 @free
    end
free:
    setslot p1 p2 p3 p4 p5 p0 p6 p7
    jifslotholds p0 p1 @held
    end
held:
    armtrig p8
    runtrig p8
    end
event F
    sound2d p0
    end
event G
    setslot p1 p2 p3 p4 p5 p0 p6 p7
    end
)", {Trig("E", {2, 7, 100, 200, 300, -1, 11, 1, 2}), Trig("F", {77}), Trig("G", {2, 7, 100, 200, 300, -1, 11, 1, 2})});
    vxtest::MsgProbe sounds(Z4sys_sfx, 28, 1);
    const nettest::SavedRoles saved;
    nettest::Host();  // with a peer, so that the placed item is announced
    gTrigRec[2].active = 0;
    gTrigRec[2].repeat = 1;
    RunTrigger(1, -1);
    int index = gOccupiedSlot[7][2];
    ASSERT_GE(index, 0);
    EXPECT_EQ(gTerrObjRecNo[index], 7);
    EXPECT_THAT(ServiceCall_Lines(), ElementsAreArray(std::vector<std::string>{"Probe79(77)"}));
    auto announced = [] {
        int n = 0;
        for (const NetSentMessage& m : NetSend_Captured()) n += m.type == Z4sys_newitem;
        return n;
    };
    EXPECT_EQ(announced(), 1) << "the placed item is announced";
    // The placed object is turned to heading 11 and marked.
    EXPECT_FLOAT_EQ(gTerrObj[index]->angles[1], 11.0f);
    EXPECT_TRUE(gTerrObj[index]->flags & GOBJF_MARKED);
    EXPECT_EQ(gTrigRec[2].active, 0);  // armed, run once by a non-PC, then off
    // Occupied: the slot keeps its object, and no second item is put or announced, whether the
    // code asks first (E) or puts at once (G).
    NetSend_ClearCaptured();
    const int objects = gTerrObjCount;
    for (int trigger : {1, 3}) {
        RunTrigger(trigger, -1);
        EXPECT_EQ(gOccupiedSlot[7][2], index) << trigger;
        EXPECT_EQ(gTerrObjCount, objects) << "no second item is put: " << trigger;
        EXPECT_EQ(announced(), 0) << trigger;
    }
    Scene_Free();
}

using EventCommandsDeathTest = ::testing::Test;

TEST(EventCommands, HostileCodeStopsTheRunWithOneLogLine) {
    struct Hostile {
        const char* code;
        const char* reason;  // empty: the code is sound and runs to its end
    };
    const Hostile cases[] = {
        {"cmd 8 40 1", "operand word 40 selects no parameter"},
        {"cmd 8 -1 1", "operand word -1 selects no parameter"},
        {"setsw p2 p0", "switch number 300 outside the spoke's switches"},
        {"flipswitch p3", "switch 9 outside 1..0"},
        {"runtrig p3", "trigger 9 outside 1..1"},
        {"armarea p3", "bound area 9 outside 1..0"},
        {"clearslot p3", "occupant slot 9 out of range"},
        {"putitem p0 p0 p0 p0 p4", "BSP piece 20 out of range"},
        {"qflag p2 p0 p0", "quest flag 300 out of range"},
        {"open p5 p0 p0 p0", "entity 1700000 names no BSP piece"},
        {"open p0 p0 p0 p3", "entity sound kind 9 out of range"},
        {"wait p0\n jmp @far\n far:\n i32 0", ""},
        {"jmp @out\n out:", ""},
    };
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.code);
        LoadScene(std::string("event E\n ") + h.code + "\n end\n", {Trig("E", {1, 0, 300, 9, 20, 1700000})});
        gTrigRec[1].params[4] = 20;  // a piece past the last one
        std::remove("debug.log");
        int stops = gEventStops;
        const int objects = gTerrObjCount;
        std::vector<uint8_t> switches(std::begin(gSwitchState[7]), std::end(gSwitchState[7]));
        RunTrigger(1, 0);
        ProcessEvQueue();
        EXPECT_EQ(gTerrObjCount, objects) << "no item is put";
        EXPECT_EQ(std::vector<uint8_t>(std::begin(gSwitchState[7]), std::end(gSwitchState[7])), switches)
            << "no switch is set";
        if (h.reason[0]) {
            EXPECT_EQ(gEventStops, stops + 1);
            EXPECT_NE(LastLogLine().find("EVENT CODE STOPPED"), std::string::npos) << LastLogLine();
            EXPECT_NE(LastLogLine().find(h.reason), std::string::npos) << LastLogLine();
        } else {
            EXPECT_EQ(gEventStops, stops);
            EXPECT_EQ(LastLogLine().find("EVENT CODE STOPPED"), std::string::npos) << LastLogLine();
        }
        Scene_Free();
    }
}

TEST(EventCommands, ACreatureIgnoresTheObjectItIsToldTo) {
    LoadScene("event E\n ignore p0 p1 p2\n end\n", {Trig("E", {5, 6, 1})});
    GOBJ* crate = GOBJ_New();
    crate->tag = OBJTAG_PROP + 3;
    gTerrObj[3] = crate;
    gNumWorldTags = 10;
    gOBJTag[5] = crate->tag;
    gOBJTag[6] = OBJTAG_MONSTER + 9;
    Monster[9].inUse = 1;
    Monster[9].lifeState = LIFE_ACTIVE;
    Monster[9].obj = GOBJ_New();
    RunTrigger(1, -1);
    EXPECT_EQ(Monster[9].obj->owner, crate->tag);  // the tag the entity sweep skips
    gTrigRec[1].params[2] = 0;
    RunTrigger(1, -1);
    EXPECT_EQ(Monster[9].obj->owner, 0);
    GOBJ_Free(Monster[9].obj);
    Monster[9].obj = nullptr;
    GOBJ_Free(crate);
    gTerrObj[3] = nullptr;
    Scene_Free();
}

TEST(EventCommands, JumpsOutOfTheCodeAndEndlessNestingStop) {
    // A jump target past the end of the code, and a trigger that runs itself.
    LoadScene("event E\n jmp @x\nx:\n end\nevent F\n runtrig p0\n end\n", {Trig("E", {}), Trig("F", {2})});
    const int32_t far = gEventCodeSize + 100;
    std::memcpy(EVENTCODE + 4, &far, 4);
    int stops = gEventStops;
    RunTrigger(1, -1);
    EXPECT_EQ(gEventStops, stops + 1);
    EXPECT_NE(LastLogLine().find("offset outside the code"), std::string::npos);
    RunTrigger(2, -1);
    EXPECT_EQ(gEventStops, stops + 2);
    EXPECT_NE(LastLogLine().find("nested too deep"), std::string::npos);
    // A run from a negative offset or past the end never reads outside the code.
    RunEventCode(-8, -1, gTrigRec[1].params);
    RunEventCode(gEventCodeSize - 2, -1, gTrigRec[1].params);
    EXPECT_EQ(gEventStops, stops + 4);
    Scene_Free();
}

TEST(EventCommands, EndlessLoopsStopAfterTheInstructionLimitWithOneLine) {
    // A jump to itself; a loop round a nested run; two nested runs that together pass the
    // limit although neither does alone.
    std::string longRun = "event G\n";
    for (int i = 0; i < 60000; ++i) longRun += " nop19\n";
    longRun += " end\n";
    const struct {
        const char* name;
        int trigger;
    } cases[] = {{"jump to itself", 1}, {"loop round a nested run", 2}, {"two long nested runs", 4}};
    LoadScene("event E\nself:\n jmp @self\n end\nevent F\nloop:\n runtrig p0\n jmp @loop\n end\nevent H\n end\n"
              "event L\n runtrig p0\n runtrig p0\n end\n" + longRun,
              {Trig("E", {}), Trig("F", {3}), Trig("H", {}), Trig("L", {5}), Trig("G", {})});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("debug.log");
        const int stops = gEventStops;
        RunTrigger(c.trigger, -1);
        EXPECT_EQ(gEventStops, stops + 1);
        EXPECT_NE(LastLogLine().find("more than 100000 instructions in one run"), std::string::npos) << LastLogLine();
    }
    // One long nested run alone stays within the limit, and every run starts a fresh count.
    const int stops = gEventStops;
    RunTrigger(5, -1);
    RunTrigger(5, -1);
    EXPECT_EQ(gEventStops, stops);
    Scene_Free();
}

constexpr int kChestModel = 172;  // the demo chest, with its "EmitBase" bone and its opening
constexpr int kChestTag = 3;       // the world tag the scripts name the chest by

// A chest prop at (5000, 0, 5000) turned to `heading`, named by kChestTag; with `model` it wears
// the demo chest model, placed with the prop's turn. Its world object index, or -1.
int TaggedChest(float heading, bool model) {
    const float at[3] = {5000, 0, 5000}, angles[3] = {0, heading, 0};
    const int chest = CreatePROPObject(kit::kDemoChestProp, at, angles, 0);
    if (chest < 0) return -1;
    GOBJ* obj = gTerrObj[chest];
    gOBJTag[kChestTag] = obj->tag;
    gNumWorldTags = kChestTag + 1;
    if (model) {
        // The prop's own instance goes unless the prop keeps it as one of its models.
        if (obj->model && obj->model != obj->closedModel && obj->model != obj->openModel)
            FreeZEMModelInstance(obj->model);
        obj->extraModel = obj->model = LoadGrannyModel(kChestModel, obj->tag, ZEMLOAD_NOANIM);
        if (!obj->model) return -1;
        PlaceObjectModel(obj);
    }
    return chest;
}

TEST(EventCommands, BoneItemTakesTheBonesTurn) {
    vxtest::PrepareWorldObjects();
    LoadScene("event E\n boneitem p0 p1 p2 p3\n end\n", {Trig("E", {7, kChestTag, 7, 0})});
    gNetState.location = PLOC_WORLD;
    const int chest = TaggedChest(256, true);
    ASSERT_GE(chest, 0);
    RunTrigger(1, -1);
    int item = -1;
    for (int i = 0; i < gTerrObjCount; ++i)
        if (gTerrObj[i] && i != chest && gTerrObjRecNo[i] == 7) item = i;
    ASSERT_GE(item, 0);
    // The chest's emitter bone points where the chest does.
    EXPECT_NEAR(AngleNormalize(gTerrObj[item]->angles[1]), 256.0f, 0.5f);
    Scene_Free();
}

TEST(EventCommands, PropAnimationHoldsThePlacementForItsLength) {
    vxtest::PrepareWorldObjects();
    LoadScene("event E\n propanim p0 p1\n end\n", {Trig("E", {kChestTag, 18})});
    const int chest = TaggedChest(0, true);
    ASSERT_GE(chest, 0);
    ASSERT_EQ(LoadZEMModelAnimations(kChestModel), 0);
    PropFades_Reset();
    RunTrigger(1, -1);
    // Code 18 plays the chest's one-second opening (slot 100) at speed 1.
    EXPECT_EQ(gPropFade[0].kind, PROPFADE_HOLD);
    EXPECT_EQ(gPropFade[0].object, chest);
    EXPECT_EQ(gPropFade[0].time, 1000);
    Scene_Free();
}

TEST(EventCommands, PropWalkFromTheObjectTakesItsWalkTarget) {
    vxtest::PrepareWorldObjects();
    LoadScene("event E\n propwalk p0 p1 p2 p3 p4 p5\n end\n", {Trig("E", {kChestTag, 100, 0, 50, -2, 10})});
    ASSERT_GE(TaggedChest(0, false), 0);
    PropWalks_Reset();
    RunTrigger(1, -1);  // not walking: from where it stands
    ASSERT_EQ(gPropWalkCount, 1);
    EXPECT_EQ(gPropWalk[0].point[0], 5100.0f);
    EXPECT_EQ(gPropWalk[0].point[2], 5050.0f);
    RunTrigger(1, -1);  // walking: from where it is going
    ASSERT_EQ(gPropWalkCount, 1);
    EXPECT_EQ(gPropWalk[0].point[0], 5200.0f);
    EXPECT_EQ(gPropWalk[0].point[2], 5100.0f);
    Scene_Free();
}

TEST_F(EventCommandsDeathTest, UnknownCommandsAndMissingPiecesAreFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    LoadScene("event E\n cmd 200\n end\nevent F\n putitem p0 p1 p1 p1 p2\n end\n", {Trig("E", {}), Trig("F", {1, 0, 3})});
    EXPECT_FATAL_LINE(RunTrigger(1, -1), "ZORN4: EVENT CMD ERROR (200)");
    EXPECT_FATAL_LINE(RunTrigger(2, -1), "ZORN4: SETOBJECT BSP IS NULL");
}

TEST(EventCommands, AssemblerCountsMatchTheInterpreter) {
    for (int cmd = 1; cmd <= kEventCommands; ++cmd) {
        EXPECT_EQ(kit::EventOperandCount(cmd), EventCmd_OperandCount(cmd)) << cmd;
        EXPECT_FALSE(kit::EventMnemonic(cmd).empty());
    }
    kit::EventAssembly bad = kit::AssembleEvents("event E\n open p0 p1\n");
    EXPECT_FALSE(bad.ok());
    // A waiting instruction with four operand words is 16 bytes: header, words, resume.
    kit::EventAssembly door = kit::AssembleEvents("event E\n open p0 p1 p2 p3\n end\n");
    ASSERT_TRUE(door.ok());
    EXPECT_EQ(door.code.size(), 20u);
    EXPECT_EQ(door.code[1], 0x80);
    EXPECT_EQ(door.code[12], 16);
}

}  // namespace
