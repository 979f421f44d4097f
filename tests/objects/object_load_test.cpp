// Prop records, object lists, the builders of items and props, creation at run time and the
// segment's free.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "objects/object_create.h"
#include "objects/object_defs.h"
#include "objects/object_emitters.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_load.h"
#include "objects/particles.h"
#include "objects/script_object_services.h"
#include "render/model_manager.h"
#include "script/prop_sounds.h"
#include "shell/audio.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "tests/objects/prop_records_fixture.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/object_files.h"
#include "tools/kit/sound_files.h"
#include "world/bsp.h"
#include "tests/support/test_paths.h"

namespace {

// Builds items, props and monsters from small files written into the working folder and checks the
// global tables they fill: objects, prop records, world tags, monster rows, extensions and loaded
// models. The ObjectLoad fixture opens a recording model manager, prepares files and tables, and
// clears the log, so that each test sees its own messages. Warnings are read back from debug.log,
// which is also how the death tests learn what a child process reported. The tables are global, so
// the fixture tests that patch an item record restore it. The last two suites check attachment
// models and model file names without a fixture.
std::string LogText() {
    std::ifstream in("debug.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The added newline makes the text match up to the end of a log line, so record 4 is not confused
// with record 40. The start of the line is left open.
bool Logged(const std::string& line) { return LogText().find(line + "\n") != std::string::npos; }

// Returns an empty string when the log is missing or empty. A final newline does not count as a
// further line.
std::string LastLogLine() {
    std::string text = LogText(), last;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) last = line;
    return last;
}

// A failed ASSERT leaves only this helper; the calling test goes on and reports its own failures
// after it.
void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

// x is an offset from 40000, so Rec('P', 600, -20) stands at 39980, 100, 40000.
kit::KitBolRecord Rec(char kind, int number, float x, uint8_t b35 = 0x2) {
    kit::KitBolRecord r;
    r.kind = kind;
    r.number = number;
    r.position[0] = 40000 + x;
    r.position[1] = 100;
    r.position[2] = 40000;
    r.bytes[3] = b35;  // stays where it stands
    return r;
}

// The object files, the item table and empty object tables.
void PrepareObjects() {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoObjectFiles(".", &error)) << error;
    kit::MonsterRecord guard;  // the monster the lists and the creation below name
    guard.name = "GUARD";
    guard.level = 2;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes({{401, guard}}), &error)) << error;
    InitSpells();
    gNumItems = MakeITEMS();
    OLISTCLEAR();
    gWorldGrid = nullptr;
    ResetTerrObjects();
}

class ObjectLoad : public ::testing::Test {
protected:
    void SetUp() override {
        cardtest::OpenModelManager(cardtest::Backend::Recording);
        PrepareObjects();
        // Clearing after the preparation keeps messages from the set-up out of what Logged finds.
        DebugLog_Clear();
    }
    void TearDown() override {
        // The objects go before the models they use. Some tests have already called one or both of
        // these, so both must cope with having nothing left to free.
        FreeTerrObjects();
        UnloadItemAndPropModels();
    }
};

TEST_F(ObjectLoad, PropRecordsLoadOnceAndOnlyFromWhatTheFileHolds) {
    // The count says 40 records; the file holds 3.
    std::vector<kit::KitPropRecord> records(3);
    // Records are numbered from 1, so this entry is record 2.
    records[1] = {"BARREL", 3, 0, 1, 0x2, 100, 200, 0};
    Write("Z4PROP.DAT", kit::PropFileBytes(records, 40));
    struct Case {
        int record, result;
        const char* warning;
    } cases[] = {{2, 0, nullptr},
                 {0, -1, "ZORN4: Error - INVALID PROP RECNO = 0"},
                 {4, -1, "ZORN4: Error - INVALID PROP RECNO = 4"},
                 {40, -1, "ZORN4: Error - INVALID PROP RECNO = 40"},
                 {41, -1, "ZORN4: Error - INVALID PROP RECNO = 41"},
                 {-3, -1, "ZORN4: Error - INVALID PROP RECNO = -3"},
                 {640, -1, "ZORN4: Error - MAX_PROPS EXCEEDED! RECNO = 640"}};
    // The number is tested against what the file really holds, not just its count: 4 and 40 lie
    // within the claimed 40 and are still refused. 0 and negative numbers get the same warning,
    // while 640 meets the table limit first.
    for (const Case& c : cases) {
        EXPECT_EQ(LOADPROP(c.record), c.result) << c.record;
        if (c.warning) {
            EXPECT_TRUE(Logged(c.warning)) << c.warning;
        }
    }
    ASSERT_NE(gPropRec[2], nullptr);
    EXPECT_EQ(gPropRec[2]->model, 3);
    EXPECT_EQ(gPropRec[2]->kind, 1);
    EXPECT_FLOAT_EQ(gPropRec[2]->halfHeight, 200);
    EXPECT_STREQ(gPropRec[2]->name, "BARREL");
    // A refused number leaves its table entry empty.
    EXPECT_EQ(gPropRec[4], nullptr);
    // Loaded once: the file is not read again.
    std::remove("Z4PROP.DAT");
    // With the file gone, success can only come from the record already in memory.
    EXPECT_EQ(LOADPROP(2), 0);
    FreePropRecords();
    EXPECT_EQ(gPropRec[2], nullptr);
}

TEST_F(ObjectLoad, ObjectListPlacesItsRecordsAndNamesThemByWorldTag) {
    // Crate, an unknown letter, a candle, a creature; then a count that runs past the end.
    std::vector<kit::KitBolRecord> list = {Rec('P', 1, 0), Rec('X', 5, 0), Rec('I', 26, 2000), Rec('M', 401, 0)};
    // The written count is 90, but four records follow record 0, so the loader must stop at the
    // end of the file.
    Write("PIECE.BOL", kit::BolFileBytes(list, 90));
    gNumWorldTags = 7;
    LoadBspObjects("PIECE", 3);
    EXPECT_TRUE(Logged("BSP: PIECE OBJECT FILE OPENED"));
    EXPECT_TRUE(Logged("BSP: PIECE READ OBJECTS DONE"));
    EXPECT_EQ(gWorldTagBase[3], 7);
    // Record 0 takes a tag of its own, so four records use five: 7 + 5 = 12.
    EXPECT_EQ(gNumWorldTags, 7 + 5) << "only the records the file holds are named";
    EXPECT_EQ(gTerrObjCount, 2);
    // A world tag is the piece number times 100000 plus the record number, so record 1 of piece 3
    // is 300001.
    EXPECT_EQ(WorldTag_Lookup(300001), OBJTAG_PROP + 0);
    // The unknown letter keeps its place in the numbering but names no object, so the lookup gives
    // 0.
    EXPECT_EQ(WorldTag_Lookup(300002), 0);
    // The object index counts created objects, not records: the candle is record 3 but the second
    // object, hence index 1.
    EXPECT_EQ(WorldTag_Lookup(300003), OBJTAG_ITEM + 1);
    // Creatures take monster rows from kPartyRows on and do not count in gTerrObjCount.
    EXPECT_EQ(WorldTag_Lookup(300004), OBJTAG_MONSTER + kPartyRows);
    EXPECT_EQ(gMonsterCount, kPartyRows + 1);
    EXPECT_EQ(Monster[kPartyRows].inUse, 1);
    EXPECT_EQ(Monster[kPartyRows].monsterNumber, 401);
    RemoveMonster(kPartyRows);

    const GOBJ* crate = gTerrObj[0];
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->kindCode, 2);
    EXPECT_EQ(gTerrObjRecNo[0], 1);
    EXPECT_FLOAT_EQ(crate->radius, 512);
    EXPECT_NE(crate->model, nullptr);
    EXPECT_EQ(crate->flags & GOBJF_CREATED, GOBJF_CREATED) << "record flag 0x4 keeps it";
    EXPECT_EQ(crate->flags & GOBJF_PLACED, GOBJF_PLACED);
    EXPECT_EQ(crate->gridCell, static_cast<int>(40000 / 8192) * 256 + static_cast<int>(40000 / 8192));
    EXPECT_EQ(ModelInfoTable[kModelInfoPropFirst + 2].scale, 1.0f);
    EXPECT_EQ(gModelInfoLoaded[kModelInfoPropFirst + 2], kModelLoaded);

    const GOBJ* candle = gTerrObj[1];
    ASSERT_NE(candle, nullptr);
    EXPECT_EQ(candle->kindCode, 4);
    EXPECT_FLOAT_EQ(candle->radius, 128);
    EXPECT_FLOAT_EQ(candle->base[1], 100);
    EXPECT_EQ(candle->flags & GOBJF_RESTING, GOBJF_RESTING);
    EXPECT_NE(candle->model, nullptr);
    EXPECT_EQ(gModelInfoLoaded[kModelInfoItemFirst + 1126], kModelLoaded);

    // A list whose record 0 says 1 creates nothing but reserves its tag; a missing list is
    // no error and reserves nothing.
    Write("EMPTY.BOL", kit::BolFileBytes({}, 1));
    LoadBspObjects("EMPTY", 4);
    // The count includes record 0, so 1 means an empty list, and the total goes from 12 to 13.
    EXPECT_EQ(gNumWorldTags, 13);
    LoadBspObjects("NOSUCH", 5);
    // The base is recorded for the missing list too, though the total does not move.
    EXPECT_EQ(gWorldTagBase[5], 13);
    EXPECT_EQ(gNumWorldTags, 13);

    FreeTerrObjects();
    EXPECT_EQ(gTerrObjCount, 0);
    EXPECT_EQ(gNumWorldTags, 0);
    EXPECT_EQ(gTerrObj[0], nullptr);
    EXPECT_EQ(gPropRec[1], nullptr);
    UnloadItemAndPropModels();
    // Both the loaded mark and the file pointer must be cleared, or a later load would take the
    // model as still present.
    EXPECT_EQ(gModelInfoLoaded[kModelInfoPropFirst + 2], 0);
    EXPECT_EQ(ModelInfoTable[kModelInfoPropFirst + 2].file, nullptr);
}

TEST_F(ObjectLoad, BadModelNumbersWarnAndSkip) {
    std::vector<kit::KitPropRecord> records(3);
    // The three records fail in different ways: a main model beyond the table, a linked model
    // beyond the table, and a flag that asks for no model instance.
    records[0] = {"BIG", 575, 0, 2};
    records[1] = {"LINKED", 2, 575, 2};
    records[2] = {"NOINSTANCE", 3, 0, 2, 0x100000};
    Write("Z4PROP.DAT", kit::PropFileBytes(records));
    const float at[3] = {40000, 100, 40000}, angles[3] = {0, 0, 0};
    EXPECT_EQ(LoadPropObject(0, 1, at, angles, 0), -1);
    EXPECT_TRUE(Logged("ZEM: LoadPropObject granpropmodelnum>PROPMDL_NUMOF"));
    EXPECT_EQ(gTerrObj[0], nullptr);
    EXPECT_EQ(LoadPropObject(0, 9, at, angles, 0), -1);
    EXPECT_TRUE(Logged("ZORN4: Error Loading PROP RECNO# 9"));
    // A bad linked model costs the prop only its openModel; the object is still built with its
    // main model.
    ASSERT_EQ(LoadPropObject(1, 2, at, angles, 0), 0);
    EXPECT_TRUE(Logged("ZEM: LoadPropObject linkmodelnum>PROPMDL_NUMOF"));
    EXPECT_NE(gTerrObj[1]->model, nullptr);
    EXPECT_EQ(gTerrObj[1]->openModel, nullptr);
    ASSERT_EQ(LoadPropObject(2, 3, at, angles, 0), 0);
    // The object exists without a model and carries a flag saying so, so code that uses gTerrObj
    // has to expect a null model.
    EXPECT_EQ(gTerrObj[2]->model, nullptr);
    EXPECT_EQ(gTerrObj[2]->flags & GOBJF_NOMODEL, GOBJF_NOMODEL);
    // The objects were put at chosen indices, so the test itself sets the count that covers 0 to
    // 2.
    gTerrObjCount = 3;

    // An item whose model lies beyond the table.
    const int16_t saved = gItemData[26].modelId;
    // Valid ids end one below this number, so the first id past the table is already refused.
    gItemData[26].modelId = ITEMMDL_NUMOF;
    EXPECT_EQ(LoadItemObject(3, 26, at, angles, 0), -1);
    EXPECT_TRUE(Logged("ZEM: LoadItemObject granitemmodelnum>ITEMMDL_NUMOF"));
    EXPECT_EQ(gTerrObj[3], nullptr);
    gItemData[26].modelId = saved;
}

TEST_F(ObjectLoad, CreationReusesFreedIndicesAndRows) {
    const float at[3] = {30000, 0, 30000}, angles[3] = {0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(CreateItemObject(27, at, angles, 0), i);
    // Destroying an object leaves a hole and does not lower the count, which is why the count is
    // still 10 once the hole is filled again.
    DestroyTerrObject(4);
    EXPECT_EQ(FindFreeTerrObjIndex(), 4);
    EXPECT_EQ(CreateItemObject(27, at, angles, 0), 4);
    EXPECT_EQ(gTerrObjCount, 10);
    // The hole at 4 now lies below the first reusable index, so the next index is the count
    // itself, 10.
    gFirstTerrObject = 5;
    DestroyTerrObject(4);
    EXPECT_EQ(Scenload_GetNewTerrObjIndex(), 10) << "below the first reusable index nothing is reused";
    gFirstTerrObject = 0;
    // A prop that cannot be built (the demo file holds no record 600) leaves its index empty
    // and is still returned.
    EXPECT_EQ(CreatePROPObject(600, at, angles, 0), 4);
    EXPECT_EQ(gTerrObj[4], nullptr);
    EXPECT_TRUE(Logged("ZEM: LoadPropObject() FAILURE INDEX=4 BASE=30000.00  0.00 30000.00"));

    for (int row = kPartyRows; row <= 30; ++row) Monster[row].inUse = 1;
    gMonsterCount = 31;
    // Every row below the count is taken, so the count itself is the next row.
    EXPECT_EQ(Scenload_GetNewMonsterIndex(), 31);
    Monster[12].inUse = 0;
    // Row 12 is the one hole below the count, and it is filled before a new row is opened.
    EXPECT_EQ(CreateMonsterObject(401, at, angles, -1, 0, 0), 12);
    EXPECT_EQ(Monster[12].monsterNumber, 401);
    RemoveMonster(12);
    for (MonsterData& m : Monster) m.inUse = 0;
}

TEST_F(ObjectLoad, GlowingItemsStartTheirEmitterExceptRecord262) {
    const float at[3] = {30000, 0, 30000}, angles[3] = {0, 0, 0};
    // The presets must exist before an item is loaded, since loading is what starts the emitter.
    InitEmitterPresets();
    InitSPELL_PROPEFX();
    // Record and model decide together. Model 12 glows for record 261 but not for 262, and model
    // 187 glows for 546 but not for 261. Preset 40 appears with texture 107 or 120, so the texture
    // depends on the model too.
    struct Case {
        int record, model;
        int preset;   // the emitter started, -1 for none
        int texture;  // its one texture
    } cases[] = {{262, 12, -1, -1},   {261, 12, 40, 107},  {261, 146, 67, 128},
                 {261, 348, 40, 120}, {546, 187, 40, 107}, {261, 187, -1, -1}};
    for (const Case& c : cases) {
        const int16_t saved = gItemData[c.record].modelId;
        gItemData[c.record].modelId = static_cast<int16_t>(c.model);
        ASSERT_EQ(LoadItemObject(0, c.record, at, angles, 0), 0);
        // The handle is copied now because the object that holds it is destroyed before the handle
        // is tested again.
        const int16_t handle = gTerrObj[0]->emitter;
        EXPECT_EQ(handle != -1, c.preset != -1) << c.record << " " << c.model;
        if (c.preset != -1 && handle != -1) {
            const Emitter* e = gObjectEmitters[handle].emitter;
            EXPECT_EQ(e->preset, c.preset) << c.record << " " << c.model;
            EXPECT_EQ(e->textures[0], c.texture) << c.record << " " << c.model;
            EXPECT_EQ(e->textureCount, 1) << c.record << " " << c.model;
        }
        DestroyTerrObject(0);
        EXPECT_EQ(IsObjectEmitterVisible(handle), 0) << "the emitter goes with its object";
        // The real model id goes back before the next case, which may patch the same record.
        gItemData[c.record].modelId = saved;
    }
}

TEST_F(ObjectLoad, LeavingTheSegmentFreesWhatTheStandInsMade) {
    const float at[3] = {30000, 0, 30000}, angles[3] = {0, 0, 0};
    const int a = PUTITEM(27, at, 0, 0, 0, nullptr);
    const int b = CreateWorldItem(26, at, angles, 1);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The extension is hung into the table by hand, to show that the free below clears extensions
    // along with the objects.
    gTerrObjExt[b] = NewObjectExt(b, OBJEXT_ITEM);
    gTerrObjExt[b]->item.itemId = 26;
    ObjectExt_SetItemId(b, 29);
    EXPECT_EQ(gTerrObjExt[b]->item.itemId, 29);
    gOBJTag[3] = OBJTAG_ITEM + a;
    FreeTerrObjects();
    EXPECT_EQ(gTerrObjCount, 0);
    EXPECT_EQ(gTerrObj[a], nullptr);
    EXPECT_EQ(gTerrObj[b], nullptr);
    EXPECT_EQ(gTerrObjExt[b], nullptr);
    // Objects made after the free go with the next segment's reset.
    const int c = CreateItemObject(27, at, angles, 0);
    gTerrObjExt[c] = NewObjectExt(c, OBJEXT_ITEM);
    OLISTCLEAR();
    ResetTerrObjects();
    EXPECT_EQ(gTerrObj[c], nullptr);
    EXPECT_EQ(gTerrObjExt[c], nullptr);
    EXPECT_EQ(gOBJTag[3], 0);
    // An empty table still counts the party's rows, so creatures start behind them.
    EXPECT_EQ(gMonsterCount, kPartyRows);
}

TEST_F(ObjectLoad, AttachmentsHangInTheSlotsOfTheBody) {
    const int row = 9;
    MonsterData& m = Monster[row];
    m.inUse = 1;
    m.obj = GOBJ_New();
    m.obj->tag = OBJTAG_MONSTER + row;
    // The body needs a model of its own: a row without a graphic object is refused further down.
    m.obj->model = LoadItemModel(187, m.obj->tag, 1.0f, 0);  // any model stands for the body
    ASSERT_NE(m.obj->model, nullptr);

    GOBJAttachSlot* slot = ZEMAttachItem(row, 26, 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->object->tag, OBJTAG_ATTACH + 26);
    EXPECT_EQ(slot->object->flags & GOBJF_RESTING, GOBJF_RESTING);
    EXPECT_EQ(FindAttachSlot(row, 0), 0);
    // The answer has three values: 1 for this item in the slot, -1 for another item there, and 0
    // for an empty slot.
    EXPECT_EQ(IsItemAttached(row, 26, 0), 1);
    EXPECT_EQ(IsItemAttached(row, 27, 0), -1) << "another item in that slot";
    EXPECT_EQ(IsItemAttached(row, 26, 5), 0);
    // An item without a model attaches nothing and says nothing.
    EXPECT_EQ(ZEMAttachItem(row, 1, 3), nullptr);
    EXPECT_EQ(FindAttachSlot(row, 3), -1);
    EXPECT_EQ(ZEMAttachItem(row, 9999, 3), nullptr);
    EXPECT_TRUE(Logged("ZEM: INVALID ATTACHITEM RECORD FOR OBJECT: 9999"));
    // The last row has no body here, which gives the 239 in the message.
    EXPECT_EQ(ZEMAttachItem(MAX_MONSTER - 1, 26, 3), nullptr);
    EXPECT_TRUE(Logged("ZEM: INVALID MONSTER GRAPHOBJ FOR ATTACH OBJECT: 239"));

    // A dropped attachment becomes a world item and takes its extension along.
    GOBJ* sword = slot->object;
    // The owner is -1 because an attachment has no world object index yet.
    sword->ext = NewObjectExt(-1, OBJEXT_ITEM);
    // The slot gives up the object without freeing it. This comes before the conversion, so that
    // the body and the world table do not both hold it.
    ClearAttachSlot(m.obj, 0);
    const int n = AttachToItemObject(sword);
    EXPECT_EQ(gTerrObj[n], sword);
    // The tag changes from OBJTAG_ATTACH + 26 to an object index, so the item number has to move
    // into gTerrObjRecNo.
    EXPECT_EQ(sword->tag, OBJTAG_ITEM + n);
    EXPECT_EQ(gTerrObjRecNo[n], 26);
    ASSERT_NE(gTerrObjExt[n], nullptr);
    EXPECT_EQ(gTerrObjExt[n]->owner, n);
    // The extension now belongs to the table entry; a pointer left here would give it two holders.
    EXPECT_EQ(sword->ext, nullptr);

    // A player body whose four animated slots are taken cannot take a fifth.
    MonsterData& pc = Monster[2];
    pc.inUse = 1;
    pc.obj = GOBJ_New();
    pc.obj->model = m.obj->model;
    // Each player row has four model entries of its own, so row 2 starts at 2 * 4 = 8 and uses 8
    // to 11. Marking them loaded is enough to make the row look full.
    for (int k = 0; k < kPCAttachSlots; ++k) gModelInfoLoaded[kModelInfoAttachFirst + 8 + k] = kModelLoaded;
    EXPECT_EQ(ZEMAttachItem(2, 26, ATTACH_ANIMATED), nullptr);
    EXPECT_TRUE(Logged("KORVEX: MAX PCATTSLOTS ANIM ATTACHMENTS EXCEEDED!"));
    // The refused attachment must leave the body's own slots untouched.
    EXPECT_EQ(FindFreeAttachSlot(pc.obj), 0);
    for (int k = 0; k < kPCAttachSlots; ++k) gModelInfoLoaded[kModelInfoAttachFirst + 8 + k] = 0;
    // The model is borrowed from the other body. Without this line both frees would release it.
    pc.obj->model = nullptr;
    GOBJ_Free(pc.obj);
    pc = MonsterData{};

    ASSERT_NE(ZEMAttachItem(row, 27, 4), nullptr);
    ASSERT_NE(ZEMAttachItem(row, 26, 6), nullptr);
    EXPECT_EQ(DetachItem(row, 4, 1), 0);
    // The second call finds the slot empty and returns -1, so detaching twice does no harm.
    EXPECT_EQ(DetachItem(row, 4, 1), -1);
    DetachAllItems(row);
    EXPECT_EQ(FindAttachSlot(row, 6), -1);
    GOBJ_Free(m.obj);
    m = MonsterData{};
}

TEST_F(ObjectLoad, AModelOfWhichNoInstanceCanBeMadeKeepsNothingLoaded) {
    // A hair piece is made for a head's skeleton: standing alone (a weapon message naming an
    // item with its model, say) no instance of it can be made. Its file read for the try is let
    // go at once, every time, instead of staying in a slot not marked loaded, whose next set-up
    // would lose it.
    constexpr int kHair = 1004;
    // This refers to the live table entry, so each attempt reads its present state.
    const ModelInfo& info = ModelInfoTable[kModelInfoItemFirst + kHair];
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(LoadItemModel(kHair, OBJTAG_ATTACH + 1, 1.0f, 0), nullptr);
        EXPECT_EQ(info.file, nullptr) << "attempt " << attempt;
        EXPECT_EQ(info.parts, nullptr);
        EXPECT_EQ(gModelInfoLoaded[kModelInfoItemFirst + kHair], 0);
    }
}

TEST_F(ObjectLoad, APropsRecordSoundPlaysWhileTheHeroIsNear) {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    SFXCache_Init();
    LoadSOUNDS();
    constexpr int kRow = 402;  // a sound table row registered only when something needs it
    // The row must be unregistered at the start, otherwise the entry found later would not show
    // that loading the prop registered it.
    ASSERT_EQ(SFX_CacheEntry(kRow), -1);
    kit::KitPropRecord hum = vxtest::PropRecordWith(0);
    hum.model = 2;
    hum.sound = kRow;
    hum.soundRadius = 600;
    vxtest::LoadPropRecords({{1, hum}});
    PropSounds_Reset();
    const float at[3] = {40000, 100, 40000}, angles[3] = {0, 0, 0};
    ASSERT_EQ(LoadPropObject(0, 1, at, angles, 0), 0);
    gTerrObjCount = 1;
    const int entry = SFX_CacheEntry(kRow);
    ASSERT_GE(entry, 0) << "the loader registers the record's row";
    gControlPC = 0;
    Monster[0].position[0] = 40000;
    Monster[0].position[1] = 100;
    // The hero shares x and y with the prop, so the distance is z - 40000. With a radius of 600,
    // 1000 is silent, 500 is heard, and 700 must stop a sound already playing.
    const struct {
        float z;
        bool heard;
    } steps[] = {{41000, false}, {40500, true}, {40700, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.z);
        Monster[0].position[2] = s.z;
        PropSounds_Update(gControlPC);
        // The prop keeps its place in the list even while it is silent.
        ASSERT_EQ(gPropSoundCount, 1);
        // Sound_IsPlaying answers 0 for a playing sound and -1 for a silent one, so the result
        // must not be read as true or false.
        EXPECT_EQ(Sound_IsPlaying(entry, gPropSound[0].handle), s.heard ? 0 : -1);
    }
    Monster[0].position[2] = 40000;
    PropSounds_Update(gControlPC);
    // The handle is kept aside so that the same sound can still be asked about after the stop.
    const int handle = gPropSound[0].handle;
    ASSERT_EQ(Sound_IsPlaying(entry, handle), 0);
    PropSounds_StopAll();
    EXPECT_EQ(Sound_IsPlaying(entry, handle), -1) << "leaving the spoke stops it";
    Monster[0] = MonsterData{};
    Audio_Close();
}

// The fatal texts of the limits and of bad numbers (without a display, which would wait).
class ObjectLoadDeathTest : public ::testing::Test {
protected:
    // The fatal bodies run in child processes, so their changes to the tables end with them and no
    // TearDown is needed. Files they write or remove do stay.
    void SetUp() override { PrepareObjects(); }
};

void ExpectFatal(const std::function<void()>& body, const std::string& line) {
    // Without this, a line left by an earlier case could pass for the message of this one.
    std::remove("debug.log");
    // The child must end through a normal exit with a non-zero code; death by a signal, such as a
    // bad memory access, does not pass.
    EXPECT_EXIT(
        body(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
    EXPECT_EQ(LastLogLine(), "KORVEX ERROR: " + line);
}

TEST_F(ObjectLoadDeathTest, LimitsAndBadNumbersAreFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps this scratch folder
    const float at[3] = {30000, 0, 30000}, angles[3] = {0, 0, 0};
    // No free index or row is left below the counts.
    auto full = [] { gTerrObjCount = gFirstTerrObject = MAX_WORLDOBJECTS - 1; };
    // Rows up to MAX_MONSTER - 2 are taken. The very last row is still free, yet creation must
    // fail, because that row is not given out.
    auto crowded = [] {
        for (int row = kPartyRows; row < MAX_MONSTER - 1; ++row) Monster[row].inUse = 1;
        gMonsterCount = MAX_MONSTER - 1;
    };
    // In the bodies the comma operator runs full() or crowded() before the call under test, so the
    // limit is set up inside the child. The 956 in one expected text is gNumItems + 1, the first
    // item number past the table.
    struct Case {
        std::function<void()> body;
        const char* line;
    } cases[] = {
        {[] { LoadItemModel(ZEMGRANNY_MAX_ITEMMODELS, 0, 1, 0); }, "ZEMGRANNY_MAX_ITEMMODELS EXCEEDED"},
        {[] { LoadPropModel(ZEMGRANNY_MAX_PROPMODELS, 0, 1, 0, 0); }, "ZEMGRANNY_MAX_PROPMODELS EXCEEDED"},
        {[&] { LoadItemObject(0, 0, at, angles, 0); }, "ZEM: Invalid ITEM RECORD FOR OBJECT: 0"},
        {[&] { LoadItemObject(0, gNumItems + 1, at, angles, 0); }, "ZEM: Invalid ITEM RECORD FOR OBJECT: 956"},
        {[&] { full(), CreateItemObject(27, at, angles, 0); }, "ZORN4: CreateItemObject - MAX_WORLDOBJECTS EXCEEDED!"},
        {[&] { full(), CreatePROPObject(1, at, angles, 0); }, "ZORN4: CreatePROPObject - MAX_WORLDOBJECTS EXCEEDED!"},
        {[&] { full(), CreateTreeObject(1, at, angles); }, "ZORN4: CreateTreeObject - MAX WORLDOBJECTS EXCEEDED!"},
        {[&] { full(), Scenload_GetNewTerrObjIndex(); }, "Scenload_GetNewTerrObjIndex: MAX_WORLDOBJECTS EXCEEDED!"},
        {[] { AttachToItemObject(GOBJ_New()); }, "ZORN4: ATTACHTOITEMOBJECT Object Not Attachment!"},
        {[&] { crowded(), CreateMonsterObject(401, at, angles, -1, 0, 0); },
         "ZORN4: CreateMonsterObject - MAX_MONSTER EXCEEDED!"},
        {[&] { crowded(), Scenload_GetNewMonsterIndex(); }, "Scenload_GetNewMonsterIndex: MAX_MONSTER EXCEEDED!"},
        {[] {
             Write("L.BOL", kit::BolFileBytes({Rec('P', 1, 0)}));
             // This list needs two tags, one for record 0 and one for the prop, while only one
             // number below MAX_WORLDTAGS is left.
             gNumWorldTags = MAX_WORLDTAGS - 1;
             LoadBspObjects("L", 0);
         },
         "ZORN4: ERROR - MAX_WORLDTAGS EXCEEDED!"},
        {[] {
             Write("L.BOL", kit::BolFileBytes({Rec('I', 27, 0)}));
             gTerrObjCount = MAX_WORLDOBJECTS - 1;
             LoadBspObjects("L", 0);
         },
         "ZORN4: LoadTerrObjects - MAX WORLDOBJECTS EXCEEDED!"},
        {[] {
             Write("L.BOL", kit::BolFileBytes({Rec('M', 401, 0)}));
             // The list loader already gives up at 199 creatures, well below the 239 that
             // crowded() sets for creation at run time.
             gMonsterCount = 199;
             LoadBspObjects("L", 0);
         },
         "ZORN4: LoadBspObjects - MAX_MONSTER EXCEEDED!"},
        {[] {
             // ID=2 in the message is the record's number in the list, so the unknown letter
             // before it counts. A prop that cannot be built is fatal here, while CreatePROPObject
             // only logs it.
             Write("L.BOL", kit::BolFileBytes({Rec('X', 1, 0), Rec('P', 600, -20)}));
             LoadBspObjects("L", 0);
         },
         "ZORN4: LoadPropObject() ERR ID=2 BASE=39980.00 100.00 40000.00"},
        {[] { std::remove("Z4PROP.DAT"), LOADPROP(1); }, "ZORN4: ERROR! Can't Open Z4PROP.DAT"},  // the last
    };
    // The children share the parent's folder, so a case placed after the one that removes
    // Z4PROP.DAT would no longer find the file.
    for (const Case& c : cases) ExpectFatal(c.body, c.line);
    // The last usable world object index is 4094.
    gTerrObjCount = gFirstTerrObject = MAX_WORLDOBJECTS - 2;
    EXPECT_EQ(Scenload_GetNewTerrObjIndex(), MAX_WORLDOBJECTS - 2);
    // This part ran in the parent, so the counts have to be put back by hand.
    gTerrObjCount = gFirstTerrObject = 0;
}

}  // namespace

namespace {

TEST(AttachModels, RemapTablesChooseTheModelARowShows) {
    InitSpells();
    gNumItems = MakeITEMS();
    gPCData[0].race = 0;
    gPCData[0].sex = 1;
    gPCData[1].race = 1;
    gPCData[1].sex = 0;
    // Rows 20 and 21 are monsters of different kinds, so a remap tied to kind 70 must show for the
    // first and not for the second.
    Monster[20].modelKind = 70;
    Monster[21].modelKind = 20;
    // Every case rewrites this one record, so each depends only on its own class, subtype and
    // model.
    ItemDef& item = gItemData[3];
    struct Case {
        // The code is the attach point, and it picks the half of a pair. For a character 16 gives
        // model 96 and 19 gives 97, with the bits above ignored. For monster kind 70, 11 gives 297
        // and 17 gives 298.
        int itemClass, subtype, model, row, code, expect;
    } cases[] = {
        {4, 5, 89, 0, 0, 108},            // race 0, sex 1
        {4, 5, 89, 1, 0, 89},             // another race keeps the model
        {4, 5, 88, 0, 0, 88},             // no key
        {4, 7, 95, 1, 16, 96},            // first half
        {4, 7, 95, 1, 0x20000 + 19, 97},  // second half, whatever the high bits
        {4, 7, 95, 1, 11, 95},            // shoulder points pick halves for monsters only
        {4, 7, 296, 20, 11, 297},         // a monster's first half
        {4, 7, 296, 20, 17, 298},
        {4, 7, 296, 21, 11, 296},  // another kind
        {1, 0, 93, 21, 0, 72},     // a monster kind's own model of an item
        {1, 0, 93, 0, 0, 93},      // not for a player character
        {4, 5, 89, -1, 0, 89},     // no row keeps the model
    };
    for (const Case& c : cases) {
        item.itemClass = static_cast<int16_t>(c.itemClass);
        item.subtype = static_cast<int16_t>(c.subtype);
        item.modelId = static_cast<int16_t>(c.model);
        EXPECT_EQ(AttachModelForRow(c.row, 3, c.code), c.expect) << c.model << " row " << c.row << " code " << c.code;
    }
    item.itemClass = 4;
    item.subtype = 7;
    item.modelId = 296;
    // This call takes the kind itself, so no monster row is needed. Point 12 picks the same half
    // as 17 did for row 20.
    EXPECT_EQ(AttachModelForMonsterKind(70, 3, 12), 298);
}

}  // namespace

namespace {

TEST(ObjectModelTables, EveryRowNamesAModelOfTheDemoTree) {
    int named = 0;
    auto check = [&](const char* file) {
        // A row without a file name is allowed and is not counted.
        if (!file[0]) return;
        ++named;
        EXPECT_TRUE(std::filesystem::exists(std::string(vxtest::kTestDataDir) + "/grn_model/" + file)) << file;
    };
    for (const ItemModelDef& row : gItemModelDefs) check(row.file);
    for (const PropModelDef& row : gPropModelDefs) check(row.file);
    for (const PropAnimDef& row : gPropAnimDefs) check(row.file);
    // If every name were empty, no file would be looked for and the test would pass without
    // checking anything.
    EXPECT_GT(named, 0);
    EXPECT_EQ(gItemModelDefs[0].file[0], 0) << "row 0 stays empty";
}

}  // namespace
