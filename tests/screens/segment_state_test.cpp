// The segment state file over the demo building (spoke 4) and the first spoke: a left spoke
// comes back as it was left, a file read back writes the same bytes, and a damaged file is
// refused whole with the spoke's initial state loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "creatures/random_encounters.h"
#include "net/net_state.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/scene_traps.h"
#include "objects/world_items.h"
#include "platform/sys/files.h"
#include "render/card_pending.h"
#include "screens/savegame_file.h"
#include "screens/segment_state_file.h"
#include "script/active_npcs.h"
#include "script/chessman.h"
#include "script/event_queue.h"
#include "script/light_beams.h"
#include "script/moonbridges.h"
#include "script/npc_data.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_msgq.h"
#include "script/prop_walks.h"
#include "script/scene_areas.h"
#include "script/scene_local.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/game_data.h"
#include "shell/game_loop.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/spoke_tables.h"
#include "shell/stay.h"
#include "tests/render/card_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/new_game.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/npc_files.h"
#include "tools/kit/object_files.h"

namespace {

constexpr const char* kBuildingFile = "Z4SEG04.GAM";

std::vector<std::string> LogLines() { return vxtest::ReadLines("debug.log"); }
int LastIndexOf(const std::string& text) {
    const auto log = LogLines();
    for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i)
        if (log[i].find(text) != std::string::npos) return i;
    return -1;
}

int32_t Word(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
void PutWord(std::string& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// The sections of a file as (header word, bytes), in file order.
std::vector<std::pair<int, std::string>> Sections(const std::string& bytes) {
    std::vector<std::pair<int32_t, int>> starts;
    for (int word = 0; word < kSegHeaderWords; word += 2) starts.push_back({Word(bytes, 4 * word), word});
    std::stable_sort(starts.begin(), starts.end());
    std::vector<std::pair<int, std::string>> out;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t from = static_cast<size_t>(starts[i].first);
        const size_t to = i + 1 < starts.size() ? static_cast<size_t>(starts[i + 1].first) : bytes.size();
        out.push_back({starts[i].second, from < kSegHeaderBytes ? "" : bytes.substr(from, to - from)});
    }
    return out;
}

struct ObjectSnap {
    int index, record;
    int32_t tag;
    float x;
};
std::vector<ObjectSnap> Objects() {
    std::vector<ObjectSnap> out;
    for (int i = 0; i < gTerrObjCount; ++i)
        if (gTerrObj[i]) out.push_back({i, gTerrObjRecNo[i], gTerrObj[i]->tag, gTerrObj[i]->base[0]});
    return out;
}
struct CreatureSnap {
    int row, number, hitPoints, life;
};
std::vector<CreatureSnap> Creatures() {
    std::vector<CreatureSnap> out;
    for (int row = kPartyRows; row < gMonsterCount; ++row)
        if (Monster[row].inUse) out.push_back({row, Monster[row].monsterNumber, Monster[row].hitPoints, Monster[row].lifeState});
    return out;
}

int NpcRow() {
    for (int i = 0; i < gActiveNPCCount; ++i)
        if (Monster_RowInTable(gActiveNPCs[i]) && Monster[gActiveNPCs[i]].npc) return gActiveNPCs[i];
    return -1;
}
int PlainMonsterRow() {
    for (int row = kPartyRows; row < gMonsterCount; ++row)
        if (Monster[row].inUse && Monster[row].npcNumber == 0) return row;
    return -1;
}

// The offset of an instruction of the building's event code that waits, with its trigger.
bool FindWaitingCommand(int32_t* offset, int* trigger) {
    for (int t = 1; t <= gNumTriggers; ++t) {
        int32_t found = -1;
        EventCode_Walk(gTrigRec[t].codeOffset, gTrigRec[t].params, [&](const EventWalkStep& s) {
            if (found < 0 && (EventCode_U16(s.operandsAt - 4) & kEventWaitFlag)) found = s.operandsAt - 4;
        });
        if (found >= 0) {
            *offset = found;
            *trigger = t;
            return true;
        }
    }
    return false;
}

class SegmentState : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::CopyTestDataTree(".");
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
        DebugLog_Clear();
        InitSpells();
        gNumItems = MakeITEMS();
        // The warden is an NPC here, so that the building holds one.
        auto monsters = kit::DemoMonsters();
        monsters[kit::kDemoWarden].npcNumber = kit::kDemoNpcNumber;
        const std::vector<uint8_t> bytes = kit::MonsterFileBytes(monsters);
        ASSERT_TRUE(plat::WriteFileReplacing("Z4MONS.DAT", bytes.data(), bytes.size(), nullptr));
        NPC_InitLevel();
        vxtest::NewGameParty();
        gNetState.location = 0;
        InitLevel();
        InitPCMonsterSlot(0);
        Party_PlaceMembers(1);
        gControlPC = 0;
        Go(kit::kDemoBuildingSpoke);
    }
    void TearDown() override {
        if (gInLevel) {
            gGameState = GS_HOSTQUIT;
            Level_Leave();
        }
    }
    void Go(int spoke) {
        gSpokeChange = SpokeChangeRequest{spoke, 0, 0, {0, 0, 0}, -1, -1, 0};
        Level_ChangeSpoke();
        ASSERT_EQ(gSpokeNumber, spoke);
    }
    // The building loaded again from its state file `bytes` (through the first spoke).
    void ReenterWith(const std::string& bytes) {
        Go(0);
        ASSERT_TRUE(plat::WriteFileReplacing(kBuildingFile, bytes.data(), bytes.size(), nullptr));
        Go(kit::kDemoBuildingSpoke);
    }
    // The building holds at least one object, one plain monster and one NPC.
    void ExpectPopulated() {
        ASSERT_GT(gTerrObjCount, 0);
        ASSERT_GE(PlainMonsterRow(), 0);
        ASSERT_GE(NpcRow(), 0);
    }

    // Every section of the file made to hold something beyond the initial state.
    void FillEverySection() {
        ExpectPopulated();
        int prop = -1, item = -1;
        for (int i = 0; i < gTerrObjCount; ++i) {
            if (!gTerrObj[i]) continue;
            if ((gTerrObj[i]->tag & OBJTAG_PROP) && prop < 0) prop = i;
            if ((gTerrObj[i]->tag & OBJTAG_ITEM) && item < 0) item = i;
        }
        ASSERT_GE(prop, 0);
        gTerrObj[prop]->timer = 4321;
        gTerrObj[prop]->flags |= 0x20000 | 0x100000;
        ObjectExt* ext = NewObjectExt(prop, OBJEXT_ITEM);
        ext->item.itemId = 26;
        ext->item.count = 3;
        gTerrObjExt[prop] = ext;
        const float target[3] = {gTerrObj[prop]->base[0] + 500, gTerrObj[prop]->base[1], gTerrObj[prop]->base[2]};
        PropWalk_Start(prop, 120, target);
        if (item >= 0) {
            AddWorldItemList(item);
            WorldItemList_SetRemaining(item, 9000);
        }

        const int monster = PlainMonsterRow();
        Monster[monster].hitPoints = static_cast<int16_t>(Monster[monster].hitPoints - 3);
        Monster[monster].targetRow = 0;
        Monster[monster].velocity[0] = 12.5f;
        Monster[monster].items[12].itemId = 26;
        Monster[monster].items[12].count = 1;
        AddMonsterAlert(monster, 2048.0f);

        const int npcRow = NpcRow();
        NPCDialogRec& npc = *Monster[npcRow].npc;
        npc.gold = 777;
        npc.flags[3] = 5;
        npc.cflag[0][2] = 9;
        npc.partner[0] = 1;
        npc.talkTimer = 1500;
        npc.lexiOpCount = 1;
        npc.lexiOpKey[0] = 4;
        npc.lexiOpMask[0] = 1;
        npc.npcActQ.count = 2;
        npc.npcActQ.entries[0] = NPCAction{0, 9, 40, 1, 2, static_cast<char*>(Z4Malloc(6))};
        std::memcpy(npc.npcActQ.entries[0].text, "hello", 6);
        npc.npcActQ.entries[1] = NPCAction{0, 3, 44, 0, 0, nullptr};
        npc.localActQ.count = 1;
        npc.localActQ.entries[0] = NPCLocalAction{0, 1, 60, 2500, 0, {}};
        NPCMsgQ_Add("A word with you", npcRow, 0, 12, 0, -1, NPCMsgQ_TakeKey(npcRow, 0, 12), 0, NPCMSG_LINE);

        ASSERT_GE(gNumTriggers, 3);
        gTrigRec[1].params[5] = 1234;
        gTrigRec[1].lastSeen = 1;
        // Trigger 3 of the building holds the values its correction puts back.
        gTrigRec[3].params[6] = 329216;
        gTrigRec[3].params[8] = 1402112;
        if (gNumBoundAreas >= 1) gBoundArea[1].insideBits = 1;
        if (gNumSpecials >= 1) gSpecialRec[1].once = 1;
        if (gNumSwitches >= 1) gSwitchRec[1].keyInPlace = 1;
        if (gSceneTraps.count >= 1) gSceneTraps.trap[0]->disarms = 2;

        gEncounterClock = EncounterClock{100, 200, 300};
        gEncounterHoldOff = 400;
        gSceneAreaLocks[2] = 1;
        gChessTracks[1] = ChessTrack{-1, 2};
        const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
        LightBeam_Add(a, b, 1, 17);
        gOccupiedSlot[kit::kDemoBuildingSpoke][2] = prop;
        gMoonbridgeEvents[3].timer = 77;
        gMoonbridgeEvents[3].spawnedRows[0] = -1;
        int32_t offset = 0;
        int trigger = 0;
        ASSERT_TRUE(FindWaitingCommand(&offset, &trigger));
        ASSERT_TRUE(AddQEvent(offset, 0, gTrigRec[trigger].params));
        ASSERT_TRUE(AddQEvent(offset, 0, gTrigRec[trigger].params));
        gQEvent[qEventTAIL].timer = 250;
        gTrigRec[trigger].params[29] = -1;  // no move sound playing
        gTrigRec[trigger].params[30] = 0;
    }
};

// A building left and entered again comes back as it was left: its objects and creatures
// from the state file (not its object list), a wound kept.
TEST_F(SegmentState, BuildingEnteredAgainKeepsItsObjectsAndCreatures) {
    ExpectPopulated();
    const int monster = PlainMonsterRow();
    Monster[monster].hitPoints = static_cast<int16_t>(Monster[monster].hitPoints - 2);
    const std::vector<ObjectSnap> objects = Objects();
    const std::vector<CreatureSnap> creatures = Creatures();
    const int npcs = gActiveNPCCount;

    Go(0);
    Go(kit::kDemoBuildingSpoke);
    const auto log = LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "BSP: DOJO02 OBJECT FILE OPENED"), 1);
    EXPECT_GT(LastIndexOf("SEGREAD: SEGMENT Z4SEG04.GAM DONE OK!"), LastIndexOf("BSP: DOJO02 OBJECT FILE OPENED"));
    const std::vector<ObjectSnap> after = Objects();
    ASSERT_EQ(after.size(), objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(after[i].index, objects[i].index);
        EXPECT_EQ(after[i].record, objects[i].record);
        EXPECT_EQ(after[i].tag, objects[i].tag);
        EXPECT_EQ(after[i].x, objects[i].x);
    }
    const std::vector<CreatureSnap> back = Creatures();
    ASSERT_EQ(back.size(), creatures.size());
    for (size_t i = 0; i < creatures.size(); ++i) {
        EXPECT_EQ(back[i].row, creatures[i].row);
        EXPECT_EQ(back[i].number, creatures[i].number);
        EXPECT_EQ(back[i].hitPoints, creatures[i].hitPoints);
    }
    EXPECT_EQ(gActiveNPCCount, npcs);
    EXPECT_GE(NpcRow(), 0);
}

// A file read back writes the same bytes, section by section.
TEST_F(SegmentState, FileReadBackWritesTheSameBytes) {
    FillEverySection();
    const int lines = gNPCMsgQ.count;
    const std::string written = SegState_Build(0);
    ReenterWith(written);
    EXPECT_GT(LastIndexOf("SEGREAD: SEGMENT Z4SEG04.GAM DONE OK!"), 0);
    const std::string again = SegState_Build(0);
    const auto a = Sections(written), b = Sections(again);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].first, b[i].first);
        const std::string& x = a[i].second;
        const std::string& y = b[i].second;
        size_t at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
        EXPECT_TRUE(x == y) << "section " << a[i].first << " differs at byte " << at << " of " << x.size() << "/" << y.size();
    }
    // What was filled in came back.
    EXPECT_EQ(gLightBeamCount, 1);
    EXPECT_EQ(gPropWalkCount, 1);
    EXPECT_EQ(gNPCMsgQ.count, lines);
    EXPECT_STREQ(gNPCMsgQ.lines[lines - 1].text, "A word with you");
    ASSERT_NE(qEventHEAD, -1);
    EXPECT_EQ(gQEvent[qEventTAIL].timer, 250);
    const NPCDialogRec& npc = *Monster[NpcRow()].npc;
    EXPECT_EQ(npc.gold, 777);
    ASSERT_EQ(npc.npcActQ.count, 2);
    EXPECT_STREQ(npc.npcActQ.entries[0].text, "hello");
}

// Leaving the spoke keeps neither the NPC message queue nor the NPCs' talk; a save in place
// keeps both.
TEST_F(SegmentState, LeavingDropsTheMessageQueueAndTheTalk) {
    FillEverySection();
    const std::string kept = SegState_Build(0);
    EXPECT_EQ(Word(kept, static_cast<size_t>(Word(kept, 4 * SEGH_NPC_MSGQ))), 1);
    const std::string left = SegState_Build(1);
    EXPECT_EQ(Word(left, static_cast<size_t>(Word(left, 4 * SEGH_NPC_MSGQ))), 0);
    const NPCDialogRec& npc = *Monster[NpcRow()].npc;
    EXPECT_EQ(npc.partner[0], 0);
    EXPECT_EQ(npc.talkTimer, 0);
    EXPECT_EQ(npc.gold, 777);
}

// A dead spawned monster without loot is gone for good; with loot it comes back lying dead.
TEST_F(SegmentState, DeadMonsterComesBackOnlyWithLoot) {
    ExpectPopulated();
    const int row = PlainMonsterRow();
    for (int loot : {0, 1}) {
        SCOPED_TRACE(loot);
        if (!Monster[row].inUse) GTEST_SKIP();
        Monster[row].lifeState = LIFE_DEAD;
        Monster[row].hitPoints = 0;
        Monster[row].flags |= MONF_SPAWNED;
        Monster[row].lootLeft = loot;
        Go(0);
        Go(kit::kDemoBuildingSpoke);
        if (loot == 0) {
            EXPECT_EQ(Monster[row].inUse, 0);
            // Put it back for the second case.
            Go(0);
            std::filesystem::remove(kBuildingFile);
            Go(kit::kDemoBuildingSpoke);
            ASSERT_EQ(Monster[row].inUse, 1);
        } else {
            ASSERT_EQ(Monster[row].inUse, 1);
            EXPECT_EQ(Monster[row].lifeState, LIFE_DEAD);
            EXPECT_EQ(Monster[row].bodyState, BODY_DEAD);
            EXPECT_EQ(Monster[row].hitPoints, 0);
        }
    }
}

// A terrain spoke's file keeps no objects, creatures, NPCs or message queue of its own.
TEST_F(SegmentState, TerrainSpokeFileHoldsNoObjectOrNpcSections) {
    Go(0);
    const std::string bytes = SegState_Build(1);
    EXPECT_EQ(Word(bytes, 4 * (SEGH_OBJECTS + 1)), 0);
    EXPECT_EQ(Word(bytes, 4 * (SEGH_MONSTERS + 1)), 0);
    EXPECT_EQ(Word(bytes, 4 * (SEGH_NPCS + 1)), 0);
    // The monster section is the alert list alone.
    EXPECT_EQ(Word(bytes, 4 * SEGH_NPCS) - Word(bytes, 4 * SEGH_MONSTERS), 4 + 2 * 32 * 4);
    std::string why;
    EXPECT_TRUE(SegState_Check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why)) << why;
}

// The trigger corrections of the building overwrite what the file stored.
TEST_F(SegmentState, TriggerCorrectionOverwritesTheStoredParameters) {
    gTrigRec[3].params[6] = 11;
    gTrigRec[3].params[8] = 12;
    gTrigRec[3].params[7] = 13;
    ReenterWith(SegState_Build(0));
    EXPECT_EQ(gTrigRec[3].params[6], 329216);
    EXPECT_EQ(gTrigRec[3].params[8], 1402112);
    EXPECT_EQ(gTrigRec[3].params[7], 13);
}

// A waiting command whose parameter block is no trigger's is left out of the file with the
// status line; the file stays sound.
TEST_F(SegmentState, WaitingCommandOfNoTriggerIsLeftOut) {
    int32_t offset = 0;
    int trigger = 0;
    ASSERT_TRUE(FindWaitingCommand(&offset, &trigger));
    ASSERT_TRUE(AddQEvent(offset, 0, gTrigRec[trigger].params));
    ASSERT_TRUE(AddQEvent(offset, 0, gTrigRec[trigger].params));
    gQEvent[qEventHEAD].trigger = gNumTriggers + 1;
    const std::string bytes = SegState_Build(0);
    EXPECT_GE(LastIndexOf("ZORN4: QEVENT.EDATA Invalid TRIGGER.DATA Pointer"), 0);
    std::string why;
    EXPECT_TRUE(SegState_Check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why)) << why;
    ReenterWith(bytes);
    ASSERT_NE(qEventHEAD, -1);
    EXPECT_EQ(qEventHEAD, qEventTAIL);
}

// Damaged files are refused whole: nothing of them is applied, the damage is reported, and
// the building loads its initial state from its object list.
TEST_F(SegmentState, DamagedFilesAreRefusedWhole) {
    FillEverySection();
    const std::string good = SegState_Build(0);
    const size_t monsters = static_cast<size_t>(Word(good, 4 * SEGH_MONSTERS));
    const size_t firstMonster = monsters + 4 + 2 * 32 * 4 + 4;
    const size_t objects = static_cast<size_t>(Word(good, 4 * SEGH_OBJECTS));
    const size_t firstObject = objects + 12 + 16 * 4 + 4336 * 4;
    const size_t globals = static_cast<size_t>(Word(good, 4 * SEGH_GLOBALS));
    const size_t queue = globals + 5504;  // the scene globals before the queue
    const size_t firstQueued = queue + 8 + 512;
    ASSERT_EQ(Word(good, firstQueued + 32), Word(good, firstQueued + 8));  // the stored trigger index
    struct Case {
        const char* name;
        std::string bytes;
    };
    auto with = [&](size_t at, int32_t v) {
        std::string b = good;
        PutWord(b, at, v);
        return b;
    };
    const std::string minusOne = with(firstQueued + 32, -1);
    const Case cases[] = {
        {"empty", ""},
        {"header cut", good.substr(0, 50)},
        {"header only", good.substr(0, kSegHeaderBytes)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"section past the end", with(4 * SEGH_MONSTERS, static_cast<int32_t>(good.size()) + 4)},
        {"object count too large", with(4 * (SEGH_OBJECTS + 1), 100000)},
        {"world object count", with(objects, 5000)},
        {"object index past the count", with(firstObject, 4090)},
        {"monster number", with(firstMonster + 4, 0x7FFF7FFF)},
        {"creature row of the party", with(firstMonster, 3)},
        {"alert count", with(monsters, 40)},
        {"active NPC count", with(static_cast<size_t>(Word(good, 4 * SEGH_NPCS)), 500)},
        {"NPC list index", with(static_cast<size_t>(Word(good, 4 * SEGH_NPCS)) + 4 + 512, 60)},
        {"NPC of a creature no NPC", with(static_cast<size_t>(Word(good, 4 * SEGH_NPCS)) + 4 + 512 + 4, PlainMonsterRow())},
        {"trigger index", with(static_cast<size_t>(Word(good, 4 * SEGH_TRIGGERS)) + 4, 9999)},
        {"light beam count", with(globals + 88, 40)},
        {"queue head", with(queue, 200)},
        {"queue slot", with(firstQueued, Word(good, firstQueued) + 1)},
        {"waiting command of no trigger (-1)", minusOne},
        {"waiting command offset", with(firstQueued + 4, -5)},
        {"message queue flag", with(static_cast<size_t>(Word(good, 4 * SEGH_NPC_MSGQ)), 7)},
    };
    const int32_t objectCount = gTerrObjCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(SegState_Apply(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(gTerrObjCount, objectCount);  // nothing applied
    }
    std::string why;
    SegState_Check(reinterpret_cast<const uint8_t*>(minusOne.data()), minusOne.size(), &why);
    EXPECT_EQ(why, "ZORN4: QEVENT EDATA.EVENTNUM == -1");

    // On disk: the -1 case is no fatal stop; the building comes back in its initial state.
    const std::vector<CreatureSnap> initial = Creatures();
    ReenterWith(minusOne);
    EXPECT_GE(LastIndexOf("SEGREAD: SEGMENT Z4SEG04.GAM DAMAGED (ZORN4: QEVENT EDATA.EVENTNUM == -1)"), 0);
    EXPECT_GT(LastIndexOf("BSP: DOJO02 OBJECT FILE OPENED"), LastIndexOf("SEGREAD: SEGMENT Z4SEG04.GAM DAMAGED"));
    EXPECT_EQ(gTerrObjCount, objectCount);
    EXPECT_EQ(qEventHEAD, -1);
    EXPECT_EQ(gLightBeamCount, 0);
    EXPECT_EQ(Creatures().size(), initial.size());
}

// Stunned and resting creatures get up when their spoke is entered again, unless a savegame
// is being loaded; the stored first world object never replaces the live one.
TEST_F(SegmentState, ReentryWakesStunnedCreaturesUnlessASaveLoads) {
    const int row = PlainMonsterRow();
    ASSERT_GE(row, 0);
    for (int loading : {0, 1}) {
        SCOPED_TRACE(loading);
        Monster[row].bodyState = BODY_STUNNED;
        Monster[row].bodyTimer = 900;
        std::string bytes = SegState_Build(0);
        const size_t objects = static_cast<size_t>(Word(bytes, 4 * SEGH_OBJECTS));
        PutWord(bytes, objects + 4, gFirstTerrObject + 7);
        const int32_t first = gFirstTerrObject;
        gSaveGameLoading = loading;
        ReenterWith(bytes);
        gSaveGameLoading = 0;
        EXPECT_EQ(Monster[row].bodyState, loading ? BODY_STUNNED : 0);
        EXPECT_EQ(Monster[row].bodyTimer, loading ? 900 : 0);
        EXPECT_EQ(gFirstTerrObject, first);
        EXPECT_GE(LastIndexOf("SEGREAD_OBJECTDATA::firstObject != gFirstTerrObject"), 0);
    }
}

// A file that cannot be written is reported and the previous file stays whole.
TEST_F(SegmentState, FailedWriteKeepsThePreviousFile) {
    const std::string before = SegState_Build(0);
    ASSERT_TRUE(plat::WriteFileReplacing(kBuildingFile, before.data(), before.size(), nullptr));
    std::filesystem::create_directory(std::string(kBuildingFile) + ".new");  // the new file cannot be made
    Monster[PlainMonsterRow()].hitPoints = 1;
    SegWrite_Segment(kBuildingFile, 0);
    EXPECT_GE(LastIndexOf("ZEM: Create Error On Z4SEG04.GAM"), 0);
    std::vector<unsigned char> kept;
    ASSERT_TRUE(plat::ReadWholeFile(kBuildingFile, &kept));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), before);
    std::filesystem::remove(std::string(kBuildingFile) + ".new");
}

// A waiting move read back starts its sound afresh: the sound instance it kept belonged to
// the session that wrote the file.
TEST_F(SegmentState, ResumedMoveForgetsItsOldSoundInstance) {
    int32_t offset = 0;
    int trigger = 0;
    ASSERT_TRUE(FindWaitingCommand(&offset, &trigger));
    ASSERT_TRUE(AddQEvent(offset, 0, gTrigRec[trigger].params));
    gTrigRec[trigger].params[28] = 402;
    gTrigRec[trigger].params[29] = 5;
    gTrigRec[trigger].params[30] = 1;
    ReenterWith(SegState_Build(0));
    ASSERT_NE(qEventHEAD, -1);
    EXPECT_EQ(gTrigRec[trigger].params[29], -1);
    EXPECT_EQ(gTrigRec[trigger].params[30], 0);
}

// A missing file is a first visit: the object list is read.
TEST_F(SegmentState, MissingFileIsAFirstVisit) {
    Go(0);
    std::filesystem::remove(kBuildingFile);
    EXPECT_EQ(SegRead_Segment(kBuildingFile), -1);
    EXPECT_GE(LastIndexOf("SEGREAD: SEGMENT Z4SEG04.GAM *NOT FOUND*"), 0);
}

}  // namespace
