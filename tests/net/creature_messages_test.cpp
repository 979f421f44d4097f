// The creature messages: a creation message built on a host and applied on a joiner, the
// single changes, and refusals of what no table holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "characters/mounts.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/creature_messages.h"
#include "net/creature_state.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "script/active_npcs.h"
#include "script/npc_data.h"
#include "tests/script/npc_fixture.h"
#include "script/npc_dialog_rec.h"
#include "shell/control_pc.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"

namespace {

using namespace nettest;

// The tests use row 9 as a monster row and row 3 as a party row. The two kinds differ when a
// placement arrives, so this must stay outside the party rows.
constexpr int kRow = 9;
constexpr int kMonster = 3;
// All these values are exact in a float, so the tests can compare them with EXPECT_EQ after the
// trip through a message. The heading's .75 also shows that a whole-number heading is cut, not
// rounded.
const float kPosition[3] = {40960.5f, 128.0f, 81920.25f};
const float kAngles[3] = {10.0f, 300.75f, 20.0f};

// Writes a monster file whose record kMonster holds the test creature. It must run before
// MakeMonster, which loads that record. A failed ASSERT leaves only this function, so the calling
// test would still go on.
void WriteMonsters() {
    kit::MonsterRecord rec;
    rec.name = "Test beast";
    rec.modelKind = 12;
    rec.groupDice[1] = 0x1234;  // its low byte is the creatures' appearance byte
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes({{kMonster, rec}}), &error)) << error;
}

// A monster row as a host holds it.
void MakeMonster(int row, uint32_t flags) {
    // Fills the row with values that differ from field to field, so a field that is lost or
    // swapped in a message shows up in the checks.
    MonsterData& m = Monster[row];
    m.rec = LoadMonRec(kMonster);
    // The model has to exist before the writes through m.obj further down, as nothing else here
    // gives the row an object.
    CreateMonsterModel(row, 12);
    std::memcpy(m.position, kPosition, sizeof kPosition);
    std::memcpy(m.angles, kAngles, sizeof kAngles);
    m.monsterNumber = kMonster;
    m.variant = 2;
    m.flags = flags;
    for (int i = 0; i < kCarriedItems; ++i) {
        // Each slot gets its own id and count: slot 0 holds one of item 100, slot 4 holds five of
        // item 104. A shifted or repeated slot is then visible.
        m.items[i].itemId = static_cast<int16_t>(100 + i);
        m.items[i].count = i + 1;
    }
    m.riddenMount = 30;
    m.mountIndex = 4;
    m.liquidFlags = 0x2040;
    m.drownDamage = 17;
    m.modelOffset[0] = 1.5f;
    m.modelOffset[1] = -64.0f;
    m.modelOffset[2] = 2.5f;
    m.hitPoints = 33;
    m.maxHitPoints = 40;
    m.bodyState = BODY_STUNNED;
    m.conditions[2] = ConditionSlot{7, 1500};
    m.obj->fallTimer = 0.75f;
    m.obj->motionState = 0x102;
    m.obj->visible = 1;
    // Takes the byte from the loaded record, 0x34 out of the 0x1234 that WriteMonsters stored.
    m.appearance = MonRec_AppearanceByte(m.rec);
}

// Empties a row between roles or passes. The object is unlinked before it is freed, so that no
// list keeps a pointer to freed memory. The npc pointer is simply dropped, so its owner has to
// deal with the record.
void ForgetRow(int row) {
    if (Monster[row].obj) {
        OLIST_Unlink(Monster[row].obj);
        GOBJ_Free(Monster[row].obj);
    }
    Monster[row] = MonsterData{};
}

// Runs one send function in the host role and returns a copy of the first captured message of the
// wanted type, or an empty vector if none was sent. The process stays in the host role afterwards,
// so callers switch with Joiner() before they dispatch. The capture list also stays, and can be
// searched for further messages.
std::vector<uint8_t> SentBy(void (*send)(int), int row, int32_t type) {
    Host();
    NetSend_ClearCaptured();
    send(row);
    for (const NetSentMessage& m : NetSend_Captured())
        if (m.type == type) return m.bytes;
    return {};
}

TEST(CreatureMessages, ACreationMessageRebuildsTheRowOnAJoiner) {
    WriteMonsters();
    for (bool inactive : {false, true}) {
        SCOPED_TRACE(inactive ? "created inactive" : "active");
        // The top bit is set so that the flags are checked over their full 32 bits.
        MakeMonster(kRow, 0x80000042u | (inactive ? uint32_t{MONF_INACTIVE} : 0u));
        gMonsterCount = 12;
        const std::vector<uint8_t> msg = SentBy(NetMsg_NEWMONS, kRow, Z4sys_newmons);
        // An ASSERT, because the reads below index into the bytes and SentBy returns an empty
        // vector when nothing was sent.
        ASSERT_EQ(msg.size(), static_cast<size_t>(kMsgNewMonsSize));
        int stores = 0;
        for (const NetSentMessage& m : NetSend_Captured()) stores += m.type == Z4sys_loadnpcinv;
        EXPECT_EQ(stores, 0) << "no NPC store: no store message follows";
        int16_t activeIndex;
        // Copied out with memcpy because a two-byte field inside a byte buffer need not be aligned
        // for a direct read.
        std::memcpy(&activeIndex, msg.data() + kNewMonsBody + 826, 2);
        EXPECT_EQ(activeIndex, -1) << "no NPC record: no active index";

        // Host and joiner share one Monster table in this process. Without clearing the row, the
        // checks below could pass on what the host left there.
        ForgetRow(kRow);
        // Lower than the host's 12, so the 12 expected below can only come from the message.
        gMonsterCount = 8;
        Joiner();
        ProcMsg_Dispatch(kHostId, Z4sys_newmons, msg.data());

        const MonsterData& m = Monster[kRow];
        EXPECT_EQ(m.modelKind, 12) << "the body is made for the record's kind";
        EXPECT_EQ(m.shield, -1) << "the equipment visuals were rebuilt";
        EXPECT_EQ(gMonsterCount, 12);
        EXPECT_EQ(m.inUse, 1);
        EXPECT_EQ(m.flags, 0x80000042u | (inactive ? uint32_t{MONF_INACTIVE} : 0u));
        EXPECT_EQ(m.appearance, 0x34);
        for (int i = 0; i < kCarriedItems; ++i) EXPECT_EQ(m.items[i].itemId, 100 + i);
        EXPECT_EQ(m.hitPoints, 33);
        EXPECT_EQ(m.maxHitPoints, 40);
        EXPECT_EQ(m.bodyState, BODY_STUNNED);
        EXPECT_EQ(m.conditions[2].type, 7);
        EXPECT_EQ(m.conditions[2].value, 1500);
        EXPECT_EQ(m.riddenMount, 30);
        EXPECT_EQ(m.mountIndex, 4);
        EXPECT_EQ(m.liquidFlags, 0x2040);
        EXPECT_EQ(m.drownDamage, 17);
        EXPECT_EQ(m.modelOffset[1], -64.0f);
        ASSERT_NE(m.obj, nullptr);
        EXPECT_EQ(m.obj->tag, OBJTAG_MONSTER + kRow);
        EXPECT_EQ(m.obj->fallTimer, 0.75f);
        EXPECT_EQ(m.obj->motionState, 0x102);
        EXPECT_EQ(m.obj->visible, 1);
        // Both sides are bools: the active pass needs a cell of 0 or more, the inactive pass a
        // negative one.
        EXPECT_EQ(m.obj->gridCell >= 0, !inactive) << "an inactive creature stays out of the grid";
        // The move target starts at the creature's own position.
        EXPECT_EQ(m.steerGoal[2], kPosition[2]);
        // 300.75 loses its fraction; rounding would have given 301.
        EXPECT_EQ(m.netHeading, 300);
        ForgetRow(kRow);
    }
}

TEST(CreatureMessages, ARebuildKeepsTheLastSixItemSlots) {
    WriteMonsters();
    MakeMonster(kRow, 0);
    const std::vector<uint8_t> msg = SentBy(NetMsg_MONREMAKE, kRow, Z4sys_monremake);
    ASSERT_EQ(msg.size(), static_cast<size_t>(kMsgMonRemakeSize));
    Joiner();
    // The row is kept here, since a rebuild works on an existing creature. The marker 7 lies
    // outside the host's ids, which start at 100, so it tells untouched slots from received ones:
    // slots 0 to 9 must become 100 to 109, and the later ones must still hold 7.
    for (ItemInstance& item : Monster[kRow].items) item.itemId = 7;
    ProcMsg_Dispatch(kHostId, Z4sys_monremake, msg.data());
    for (int i = 0; i < kCarriedItems; ++i) EXPECT_EQ(Monster[kRow].items[i].itemId, i < 10 ? 100 + i : 7) << i;
    EXPECT_GE(Monster[kRow].obj->gridCell, 0);
    ForgetRow(kRow);
}

TEST(CreatureMessages, AnNpcTakesItsListPlaceAndKeepsItsRecordAcrossARebuild) {
    kit::MonsterRecord rec;
    rec.modelKind = 12;
    std::string error;
    // Record 3 is an NPC (its NPC number sits at byte 24 of the record).
    std::vector<uint8_t> file = kit::MonsterFileBytes({{kMonster, rec}});
    // Records lie back to back from number 0, so record 3 starts at three times the record size.
    // The 5 matches the NPC number given to WriteNpcFiles below.
    file[kMonster * kMonRecSize + 24] = 5;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", file, &error)) << error;
    MakeMonster(kRow, 0);
    // This record lives on the test's stack. The row only borrows it and must let go of it before
    // the joiner's part begins.
    NPCDialogRec hostNpc{};
    hostNpc.gold = 77;
    hostNpc.exitMode = 2;
    hostNpc.hostileTo = -1;
    hostNpc.canTrade = 1;
    Monster[kRow].npc = &hostNpc;
    Monster[kRow].npcNumber = 5;
    gActiveNPCCount = 3;
    // Place 2 is the last of the three active places. The joiner must put the row in this same
    // place, not in the first free one.
    gActiveNPCs[2] = kRow;
    // Both messages are taken while the host's row is still whole, because the row is cleared
    // before either one is applied.
    const std::vector<uint8_t> created = SentBy(NetMsg_NEWMONS, kRow, Z4sys_newmons);
    const std::vector<uint8_t> rebuilt = SentBy(NetMsg_MONREMAKE, kRow, Z4sys_monremake);
    Monster[kRow].npc = nullptr;
    ForgetRow(kRow);

    Joiner();
    // The NPC's script files must be in place before the creation message arrives, as applying it
    // activates the NPC and builds its record.
    npctest::WriteNpcFiles({"$BLANK$"}, {{5, kit::NpcScript{{1}, {"Hail."}, {}}}}, {{5, {"FIVE"}}});
    NPC_InitLevel();
    ProcMsg_Dispatch(kHostId, Z4sys_newmons, created.data());
    EXPECT_EQ(gActiveNPCs[2], kRow);
    ASSERT_NE(Monster[kRow].npc, nullptr) << "the activation builds the NPC's record";
    // Finishes with the record that the activation built before the pointer to it is overwritten;
    // nothing here could reach it afterwards.
    DoneNPC(kRow);
    NPCDialogRec joinerNpc{};
    // Set to something other than the host's -1, and the other fields start at zero, so each match
    // below proves that the value came from the message.
    joinerNpc.hostileTo = 3;
    Monster[kRow].npc = &joinerNpc;
    ProcMsg_Dispatch(kHostId, Z4sys_monremake, rebuilt.data());
    // The rebuild fills in the record the row already has and must not swap the pointer.
    EXPECT_EQ(Monster[kRow].npc, &joinerNpc);
    EXPECT_EQ(joinerNpc.gold, 77);
    EXPECT_EQ(joinerNpc.exitMode, 2);
    EXPECT_EQ(joinerNpc.hostileTo, -1);
    EXPECT_EQ(joinerNpc.canTrade, 1);
    Monster[kRow].npc = nullptr;
    ForgetRow(kRow);
}

TEST(CreatureMessages, ACreationMessageNamingWhatNoTableHoldsIsRefused) {
    WriteMonsters();
    MakeMonster(kRow, 0);
    gActiveNPCCount = 1;  // one active NPC row, so that a bad one can be named
    gActiveNPCs[0] = 20;
    const std::vector<uint8_t> good = SentBy(NetMsg_NEWMONS, kRow, Z4sys_newmons);
    ForgetRow(kRow);
    // One way to spoil a good message: the first width bytes of value are written at offset,
    // counted from the start of the message. With width 2 this takes the low half of value, which
    // relies on a little-endian machine.
    struct BadCase {
        const char* name;
        int offset;
        int width;
        int32_t value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int32_t nanBits, farBits;
    // The float's bits are carried in an int32_t, so the one value column serves integer and float
    // fields alike.
    std::memcpy(&nanBits, &nan, 4);
    const float far = 3.0e6f;
    std::memcpy(&farBits, &far, 4);
    const int body = kNewMonsBody;
    // Offsets 4, 8 and 12 lie ahead of the creature's body, the rest inside it. Item slots are 48
    // bytes apart, so the id at 58 + 48 * 3 belongs to slot 3. The position starts at 831, thus +
    // 8 is its third float, and + 16 is the second of the angles that follow it.
    const BadCase cases[] = {
        {"row 240", body, 2, 240},
        {"a party row", body, 2, 3},
        {"monster number past the file", body + 2, 2, 500},
        {"negative monster number", body + 2, 2, -2},
        {"creature count 241", 4, 4, 241},
        {"active count 200", 8, 4, 200},
        {"active NPC row 240", 12, 4, 240},
        {"item id 956", body + 58 + 48 * 3, 2, 956},
        {"active index 128", body + 826, 2, 128},
        {"mount index 16", body + 857, 2, 16},
        {"position not a number", body + 831, 4, nanBits},
        {"position outside the grid", body + 831 + 8, 4, farBits},
        {"heading past any turn", body + 831 + 16, 4, farBits},
        {"vertical offset not a number", body + 1219 + 8, 4, nanBits},
        {"condition type in the record", body + 867 + CSR_CONDITIONS, 2, 99},
        {"loot count in the record", body + 867 + CSR_LOOT_LEFT, 4, -1},
    };
    Joiner();
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so exactly one field is wrong and the refusal can be
        // put down to it.
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, c.width);
        const int refusals = NetMsg_RefusalCount();
        ProcMsg_Dispatch(kHostId, Z4sys_newmons, bad.data());
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        // The row was emptied before the loop, so this also shows that the check comes before any
        // change to the row.
        EXPECT_EQ(Monster[kRow].inUse, 0) << "nothing was created";
    }
    EXPECT_GE(LogLinesWith("ProcMsg_NEWMONS:"), 1);
}

TEST(CreatureMessages, APlacementOfAPartyRowTurnsItsView) {
    Joiner();
    Monster[3].inUse = 1;
    // Old values that must survive: for a party row the message's pitch and roll go to the view
    // angles, and only the heading reaches the row itself.
    Monster[3].angles[0] = 5.0f;
    Monster[3].angles[2] = 6.0f;
    Monster[3].obj = GOBJ_New();
    // Set beforehand to show that a placement ends a fall.
    Monster[3].flags = MONF_FALLING;
    Monster[3].mountIndex = -1;
    MsgBuilder msg(Z4sys_monxlate, 3);
    // After the two vectors come two integers, which land in the row's placement words.
    msg.f32x3(kPosition).f32x3(kAngles).i32(-7).i32(9);
    ProcMsg_Dispatch(kHostId, Z4sys_monxlate, msg.data());
    const MonsterData& m = Monster[3];
    EXPECT_EQ(PCViewAngles[3].pitch, 10.0f);
    EXPECT_EQ(PCViewAngles[3].roll, 20);
    EXPECT_EQ(m.angles[0], 5.0f);
    EXPECT_EQ(m.angles[1], 300.75f);
    EXPECT_EQ(m.angles[2], 6.0f);
    EXPECT_EQ(m.position[0], kPosition[0]);
    EXPECT_EQ(m.flags & MONF_FALLING, 0u);
    EXPECT_EQ(m.placement.words[0], -7);
    EXPECT_EQ(m.placement.words[1], 9);
    EXPECT_GE(m.obj->gridCell, 0);
    // Monster rows take all three angles and a new move target.
    Monster[kRow].inUse = 1;
    Monster[kRow].mountIndex = 2;
    Mount_ResetAll();
    // Row and mount must name each other: the row's mountIndex is 2 and mount 2 names the row. Its
    // single place holds row 4, which gets no message of its own.
    gMounts[2].mountRow = kRow;
    gMounts[2].places = 1;
    gMounts[2].riders[0] = 4;
    Monster[4].inUse = 1;
    Monster[4].obj = GOBJ_New();
    MsgBuilder monster(Z4sys_monxlate, kRow);
    monster.f32x3(kPosition).f32x3(kAngles).i32(0).i32(0);
    ProcMsg_Dispatch(kHostId, Z4sys_monxlate, monster.data());
    EXPECT_EQ(Monster[kRow].angles[0], 10.0f);
    EXPECT_EQ(Monster[kRow].netHeading, 300);
    EXPECT_EQ(Monster[kRow].steerGoal[1], kPosition[1]);
    // The mount carries its rider along.
    EXPECT_EQ(Monster[4].position[2], kPosition[2]);
    EXPECT_EQ(Monster[4].angles[0], 10.0f);
    EXPECT_GE(Monster[4].obj->gridCell, 0);
}

TEST(CreatureMessages, SingleChangesChangeTheRow) {
    Joiner();
    MonsterData& m = Monster[kRow];
    m.inUse = 1;
    m.obj = GOBJ_New();
    // The equip message names an item id, not a slot, so the handler has to find slot 4 by
    // searching for 55.
    m.items[4].itemId = 55;

    ProcMsg_Dispatch(kHostId, Z4sys_monequip, MsgBuilder(Z4sys_monequip, kRow).i16(55).i16(1).data());
    EXPECT_TRUE(m.items[4].flags & INST_EQUIPPED);
    ProcMsg_Dispatch(kHostId, Z4sys_monequip, MsgBuilder(Z4sys_monequip, kRow).i16(55).i16(0).data());
    EXPECT_FALSE(m.items[4].flags & INST_EQUIPPED);

    // The first number is the kind and the second the value. For kind 0, a value of 0 sets
    // GOBJF_NOPICK and 1 clears it.
    ProcMsg_Dispatch(kHostId, Z4sys_mongobjflags, MsgBuilder(Z4sys_mongobjflags, kRow).i32(0).i32(0).data());
    EXPECT_TRUE(m.obj->flags & GOBJF_NOPICK);
    // The value 1 would clear the flag if the kind were ignored, so the flag staying set proves
    // that the kind is looked at.
    ProcMsg_Dispatch(kHostId, Z4sys_mongobjflags, MsgBuilder(Z4sys_mongobjflags, kRow).i32(1).i32(1).data());
    EXPECT_TRUE(m.obj->flags & GOBJF_NOPICK) << "kind 1 changes nothing";
    ProcMsg_Dispatch(kHostId, Z4sys_mongobjflags, MsgBuilder(Z4sys_mongobjflags, kRow).i32(0).i32(1).data());
    EXPECT_FALSE(m.obj->flags & GOBJF_NOPICK);

    ProcMsg_Dispatch(kHostId, Z4sys_monfade, MsgBuilder(Z4sys_monfade, kRow).i32(-1).i32(200).i32(40).i32(0).data());
    EXPECT_EQ(m.tintDirection, -1);
    EXPECT_EQ(m.tintLevel, 200);
    EXPECT_EQ(m.tintLimit, 40);

    MsgBuilder fire(Z4sys_mononfire, kRow);
    fire.i32(3000).i32(4000).f32(512.0f).f32(256.0f).f32(1.0f).f32(2.0f).f32(3.0f).i32(110);
    // This field is not part of the message. The 9 must still be there afterwards.
    m.burn.damagePerTick = 9;
    ProcMsg_Dispatch(kHostId, Z4sys_mononfire, fire.data());
    EXPECT_EQ(m.burn.timeLeft, 3000);
    EXPECT_EQ(m.burn.timeTotal, 4000);
    EXPECT_EQ(m.burn.size, 512.0f);
    EXPECT_EQ(m.burn.growth, 256.0f);
    EXPECT_EQ(m.burn.offset[2], 3.0f);
    EXPECT_EQ(m.burn.visualKind, 110);
    EXPECT_EQ(m.burn.damagePerTick, 9) << "the host keeps the damage";

    // Ice writes into the same burn record as fire, replacing the size and the visual kind set
    // above.
    ProcMsg_Dispatch(kHostId, Z4sys_mononice, MsgBuilder(Z4sys_mononice, kRow).f32(64.0f).i32(8).data());
    EXPECT_EQ(m.burn.size, 64.0f);
    EXPECT_EQ(m.burn.visualKind, 8);

    // Despite the message's name, 1 makes the creature invulnerable and 0 takes that away again.
    ProcMsg_Dispatch(kHostId, Z4sys_vulnerable, MsgBuilder(Z4sys_vulnerable, kRow).i32(1).data());
    EXPECT_TRUE(m.flags & MONF_INVULNERABLE);
    ProcMsg_Dispatch(kHostId, Z4sys_vulnerable, MsgBuilder(Z4sys_vulnerable, kRow).i32(0).data());
    EXPECT_FALSE(m.flags & MONF_INVULNERABLE);

    ProcMsg_Dispatch(kHostId, Z4sys_monvanrem, MsgBuilder(Z4sys_monvanrem, kRow).data());
    EXPECT_TRUE(m.flags & MONF_INACTIVE);
    // Comes last because it frees the row and drops its object. The reference m stays valid, since
    // it names a place in the table.
    ProcMsg_Dispatch(kHostId, Z4sys_monclear, MsgBuilder(Z4sys_monclear, kRow).data());
    EXPECT_EQ(m.inUse, 0);
    EXPECT_EQ(m.obj, nullptr);
}

TEST(CreatureMessages, BadRowsAndPlacesAreRefusedWithALogLine) {
    Joiner();
    Monster[kRow].inUse = 1;
    Monster[kRow].obj = GOBJ_New();
    Monster[kRow].mountIndex = -1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float nanPoint[3] = {nan, 0, 0};
    const float farPoint[3] = {100.0f, 0.0f, 2200000.0f};
    const float behind[3] = {-9000.0f, 0.0f, 100.0f};
    const float infAngles[3] = {0, inf, 0};
    const float farAngles[3] = {0, 0, 1.5e13f};
    // Each case keeps its whole message, so the loop needs nothing but the bytes and a name for
    // the failure text.
    struct RefusedCase {
        const char* name;
        MsgBuilder msg;
    };
    const RefusedCase cases[] = {
        {"vulnerable row 240", MsgBuilder(Z4sys_vulnerable, 240).i32(1)},
        {"vulnerable row -1", MsgBuilder(Z4sys_vulnerable, -1).i32(1)},
        {"monclear row 4096", MsgBuilder(Z4sys_monclear, 4096)},
        {"monfade row 240", MsgBuilder(Z4sys_monfade, 240).i32(1).i32(1).i32(1).i32(1)},
        {"monxlate row 240", MsgBuilder(Z4sys_monxlate, 240).f32x3(kPosition).f32x3(kAngles).i32(0).i32(0)},
        {"monxlate position not a number",
         MsgBuilder(Z4sys_monxlate, kRow).f32x3(nanPoint).f32x3(kAngles).i32(0).i32(0)},
        {"monxlate position past the grid",
         MsgBuilder(Z4sys_monxlate, kRow).f32x3(farPoint).f32x3(kAngles).i32(0).i32(0)},
        {"monxlate position before the grid",
         MsgBuilder(Z4sys_monxlate, kRow).f32x3(behind).f32x3(kAngles).i32(0).i32(0)},
        {"monxlate heading infinite", MsgBuilder(Z4sys_monxlate, kRow).f32x3(kPosition).f32x3(infAngles).i32(0).i32(0)},
        {"monxlate roll past any turn",
         MsgBuilder(Z4sys_monxlate, kRow).f32x3(kPosition).f32x3(farAngles).i32(0).i32(0)},
        {"monequip item 956", MsgBuilder(Z4sys_monequip, kRow).i16(956).i16(1)},
        {"mononfire size not a number",
         MsgBuilder(Z4sys_mononfire, kRow).i32(1).i32(1).f32(nan).f32(0).f32(0).f32(0).f32(0).i32(0)},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t type;
        // A message begins with its four-byte type. Reading it back from there keeps the
        // dispatched type and the bytes in step.
        std::memcpy(&type, c.msg.data(), 4);
        const int refusals = NetMsg_RefusalCount();
        ProcMsg_Dispatch(kHostId, type, c.msg.data());
        // Exactly one more: a refusal that went uncounted, or was counted twice, would fail here.
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    }
    EXPECT_EQ(Monster[kRow].position[0], 0.0f) << "no refused placement moved the creature";
    // The fire case carried a size that is not a number, which must not have reached the row.
    EXPECT_TRUE(std::isfinite(Monster[kRow].burn.size));
    EXPECT_GE(LogLinesWith("refused (from 0x1101)"), 1);

    // A free row: a change for it is refused, a placement warns as well.
    Monster[kRow + 1].inUse = 0;
    const int refusals = NetMsg_RefusalCount();
    ProcMsg_Dispatch(kHostId, Z4sys_vulnerable, MsgBuilder(Z4sys_vulnerable, kRow + 1).i32(1).data());
    EXPECT_EQ(Monster[kRow + 1].flags, 0u);
    // Checked before the placement is sent, so the count covers the first message alone.
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    ProcMsg_Dispatch(kHostId, Z4sys_monxlate,
                     MsgBuilder(Z4sys_monxlate, kRow + 1).f32x3(kPosition).f32x3(kAngles).i32(0).i32(0).data());
    EXPECT_EQ(LogLinesWith("ZORN4: MONXLATE NOT VALID!"), 1);
}

TEST(CreatureMessages, OutOfTheWorldNothingIsApplied) {
    Joiner();
    // The same message sets MONF_INVULNERABLE in SingleChangesChangeTheRow. Here the row is in use
    // as well, so the player's location is what keeps the change out.
    gNetPlayerTable.location[1] = PLOC_TOWN;
    Monster[kRow].inUse = 1;
    ProcMsg_Dispatch(kHostId, Z4sys_vulnerable, MsgBuilder(Z4sys_vulnerable, kRow).i32(1).data());
    EXPECT_EQ(Monster[kRow].flags, 0u);
}

}  // namespace
