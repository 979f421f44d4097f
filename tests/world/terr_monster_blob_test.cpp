// Creature blobs: a creature row (and an NPC's dialogue record) packed and rebuilt, the
// states a stored creature comes back in, and blobs that do not fit their layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "script/active_npcs.h"
#include "shell/status_message.h"
#include "tests/script/npc_fixture.h"
#include "tests/world/bsp_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"
#include "world/terr_objects.h"

using vxtest::DebugLogText;
using vxtest::FailedExit;

namespace {

constexpr int kBeast = 3;
constexpr int kFerrywoman = 4;  // a monster record whose creatures are the demo NPC
// The number of store slots sets the length of the NPC section, since each slot takes 52 bytes
// there. The offsets in the layout test are worked out from it.
constexpr int kStoreSlots = 3;
// The fractions are halves and quarters, which a float holds exactly, so the tests can compare
// positions and angles byte by byte.
const float kAt[3] = {40960.5f, 128.0f, 81920.25f};
const float kTurn[3] = {0.0f, 300.75f, 0.0f};

ItemInstance Item(int id, int count) {
    // Empty braces zero the fields not set below, so whole item arrays can be compared with
    // memcmp.
    ItemInstance it{};
    it.itemId = static_cast<int16_t>(id);
    it.condition = 5;
    it.count = count;
    return it;
}

void WriteCreatureFiles() {
    kit::MonsterRecord beast, npc;
    beast.name = "Test beast";
    beast.modelKind = 12;
    npc.name = "Ferrywoman";
    npc.modelKind = 12;
    npc.npcNumber = kit::kDemoNpcNumber;
    std::string error;
    ASSERT_TRUE(
        kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes({{kBeast, beast}, {kFerrywoman, npc}}), &error))
        << error;
    npctest::WriteNpcFiles(kit::DemoLexicon(), kit::DemoNpcScripts(),
                           {{kit::kDemoNpcNumber, kit::NpcRecord{"MARET", 120, 0, kStoreSlots, 0}}});
    // The level's NPC state is set up only after the files it draws on have been written.
    NPC_InitLevel();
}

// A creature of monster `number` in row `row`, as the creature code leaves it.
MonsterData& MakeCreature(int row, int number) {
    // The model comes first, then the row is filled from the monster record as variant 2. The NPC
    // number must be copied from the record before the dialogue record is loaded, and a creature
    // whose number is 0 gets none. The returned reference points into the Monster table, so a test
    // that needs the values after RemoveMonster must copy them first.
    CreateMonsterModel(row, 12);
    InitMonsterFromMonRec(row, kAt, kTurn, number, 2);
    MonsterData& m = Monster[row];
    m.rec = LoadMonRec(number);
    m.npcNumber = m.rec->data.npcNumber;
    if (m.npcNumber) NPC_LoadRecord(row);
    return m;
}

std::vector<uint8_t> Store(int row, int final) {
    // The blob is packed into a buffer of the full size and then cut to the length the packer
    // returns, so the blob's size is itself something to test. A `final` of 1 means the creature
    // leaves for good and its talk is cleared, while 0 leaves the talk alone.
    std::vector<uint8_t> blob(kTerrObjBlobBuffer);
    blob.resize(static_cast<size_t>(TerrQuad_StoreMonsterData(blob.data(), row, final)));
    return blob;
}

char* OwnedText(const char* text) {
    // The copy is made with malloc because ReleaseNpc gives action texts back with free.
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// Releases an NPC's record with the texts of its queued actions.
void ReleaseNpc(int row) {
    // The texts go first because the queue is part of the record that DoneNPC releases. Each
    // pointer is set to null so that no freed text stays reachable from the record.
    NPCActQueue& q = Monster[row].npc->npcActQ;
    for (int i = 0; i < q.count; ++i) {
        std::free(q.entries[i].text);
        q.entries[i].text = nullptr;
    }
    DoneNPC(row);
}

// The NPC section of `blob` read back into creature row `row` as a block load reads it: the
// creature made as creation makes it, its record fresh from the NPC files (as activation
// loads it), then the section read over the record. A record activation loads itself
// replaces the one made here.
const NPCDialogRec& FetchSection(const std::vector<uint8_t>& blob, int row) {
    MonsterData& m = MakeCreature(row, kFerrywoman);
    NPCDialogRec* made = m.npc;
    // The count starts at the size of the fixed creature part, as if that had already been read,
    // and the call adds the bytes of the NPC section. It must therefore end at the blob's full
    // size, just as the returned pointer must stand at the blob's end.
    int32_t count = kTerrMonsterBlobBytes;
    const uint8_t* end = TerrQuad_FetchNPCData(-1, blob.data() + kTerrMonsterBlobBytes, row, &count);
    EXPECT_EQ(end, blob.data() + blob.size());
    EXPECT_EQ(count, static_cast<int32_t>(blob.size()));
    // DoneNPC works on the record the row points to. The replaced record is therefore put back for
    // a moment to be released, and then the activated one is restored. Without the exchange the
    // wrong record would be released.
    if (m.npc != made) {
        NPCDialogRec* activated = m.npc;
        m.npc = made;
        DoneNPC(row);
        m.npc = activated;
    }
    return *m.npc;
}

class CreatureBlob : public ::testing::Test {
protected:
    // The monster and NPC files are written anew for each test, before any creature is made from
    // them.
    void SetUp() override { WriteCreatureFiles(); }
};

}  // namespace

TEST_F(CreatureBlob, ALivingCreatureComesBackAsItWas) {
    MonsterData& m = MakeCreature(9, kBeast);
    m.appearance = 5;
    m.flags = MONF_SPAWNED | MONF_PEACEFUL;
    // Each slot gets its own id and count, so items that came back in the wrong order would show.
    for (int i = 0; i < kCarriedItems; ++i) m.items[i] = Item(100 + i, i + 1);
    m.hitPoints = 17;
    m.maxHitPoints = 30;
    m.attributes[2] = 14;
    m.conditions[3] = {6, 2500};
    // The mask has one bit for each condition type, so the condition of type 6 above needs bit 6.
    m.conditionMask = 1u << 6;
    m.statuses[12].value = 900;
    m.targetRow = 4;
    m.experienceValue = 321;
    m.tintLevel = 40;
    m.lootLeft = 2;
    m.loot[0] = 27, m.loot[1] = 29;
    // This flag belongs to the creature's object and not to its row, so the blob has to carry it
    // separately.
    m.obj->flags |= GOBJF_NOPICK;
    const std::vector<uint8_t> blob = Store(9, 1);
    // A creature that is no NPC has the fixed part only, with no section after it.
    ASSERT_EQ(blob.size(), static_cast<size_t>(kTerrMonsterBlobBytes));
    // The row is copied because RemoveMonster gives it up, and the checks below need the old
    // values.
    const MonsterData before = m;
    RemoveMonster(9);

    // The creature is rebuilt in row 11, not 9, so values left in the old row cannot make the
    // checks pass. The blob stored from row 11 must also equal the first one, so the row number is
    // no part of it.
    ASSERT_EQ(TerrQuad_FetchMonsterData(blob.data(), 11, static_cast<int>(blob.size()), -1), 11);
    const MonsterData& b = Monster[11];
    ASSERT_TRUE(b.inUse);
    ASSERT_NE(b.obj, nullptr);
    EXPECT_EQ(b.rec, before.rec);
    EXPECT_EQ(b.monsterNumber, kBeast);
    EXPECT_EQ(b.variant, 2);
    EXPECT_EQ(b.appearance, 5);
    EXPECT_EQ(0, std::memcmp(b.position, kAt, sizeof kAt));
    EXPECT_EQ(0, std::memcmp(b.angles, kTurn, sizeof kTurn));
    EXPECT_EQ(0, std::memcmp(b.items, before.items, sizeof b.items));
    EXPECT_EQ(b.flags, before.flags);
    EXPECT_EQ(b.hitPoints, 17);
    EXPECT_EQ(b.maxHitPoints, 30);
    EXPECT_EQ(b.attributes[2], 14);
    EXPECT_EQ(b.conditions[3].type, 6);
    EXPECT_EQ(b.conditions[3].value, 2500);
    EXPECT_EQ(b.conditionMask, before.conditionMask);
    EXPECT_EQ(b.statuses[12].value, 900);
    EXPECT_EQ(b.targetRow, 4);
    EXPECT_EQ(b.experienceValue, 321);
    EXPECT_EQ(b.lootLeft, 2);
    EXPECT_EQ(b.loot[1], 29);
    EXPECT_TRUE(b.obj->flags & GOBJF_NOPICK);
    EXPECT_GE(b.obj->gridCell, 0) << "an active creature stands on the object grid";
    EXPECT_EQ(0, std::memcmp(b.obj->base, kAt, sizeof kAt));
    // Storing it again gives the same bytes.
    EXPECT_EQ(Store(11, 1), blob);
}

TEST_F(CreatureBlob, StoredStatesComeBackSettled) {
    struct Case {
        const char* what;
        // These are the states put into the row before it is stored; the fields that begin with
        // `want` are those expected after the rebuild.
        int16_t body, life;
        uint32_t flags;
        int16_t wantBody, wantLife, wantHitPoints;
        bool linked;
    };
    // A walking creature comes back standing. Life state 4 comes back as LIFE_DEAD, with the body
    // dead and the 12 hit points gone, yet still on the grid. An inactive creature keeps its stun
    // but stays off the grid.
    const Case cases[] = {
        {"walking", BODY_MOVING, LIFE_ACTIVE, 0, BODY_NORMAL, LIFE_ACTIVE, 12, true},
        {"dead", BODY_STUNNED, 4, 0, BODY_DEAD, LIFE_DEAD, 0, true},
        {"inactive", BODY_STUNNED, LIFE_ACTIVE, MONF_INACTIVE, BODY_STUNNED, LIFE_ACTIVE, 12, false},
    };
    for (const Case& c : cases) {
        MonsterData& m = MakeCreature(9, kBeast);
        m.bodyState = c.body;
        m.actionState = ACTION_ATTACKING;
        m.bodyTimer = m.actionTimer = 700;
        m.lifeState = c.life;
        m.flags = c.flags;
        m.hitPoints = 12;
        const std::vector<uint8_t> blob = Store(9, 1);
        RemoveMonster(9);
        ASSERT_EQ(TerrQuad_FetchMonsterData(blob.data(), 10, static_cast<int>(blob.size()), -1), 10) << c.what;
        const MonsterData& b = Monster[10];
        EXPECT_EQ(b.bodyState, c.wantBody) << c.what;
        EXPECT_EQ(b.lifeState, c.wantLife) << c.what;
        EXPECT_EQ(b.hitPoints, c.wantHitPoints) << c.what;
        // Of the three cases only the living, stunned one keeps its 700; the timer of a state that
        // was settled into another starts at 0.
        EXPECT_EQ(b.bodyTimer, c.body == BODY_STUNNED && c.life == LIFE_ACTIVE ? 700 : 0) << c.what;
        if (c.life >= LIFE_DEAD) {
            EXPECT_EQ(b.actionState, ACTION_DEAD) << c.what;
        }
        EXPECT_EQ(b.obj->gridCell >= 0, c.linked) << c.what;
        // Row 10 is used again by the next case, so its creature has to go first.
        RemoveMonster(10);
    }
}

TEST_F(CreatureBlob, AnNpcKeepsItsRecordAndQueuesAndLosesItsTalkOnlyWhenItLeaves) {
    MonsterData& m = MakeCreature(9, kFerrywoman);
    ASSERT_NE(m.npc, nullptr);
    NPCDialogRec& r = *m.npc;
    // The top bit is set along with low ones, so a narrower or signed copy would show.
    r.bflags = 0x80000005u;
    r.gold = 777;
    r.flags[5] = 3;
    r.cflag[2][7] = 11;
    r.hostileTo = 2;
    r.storeItems[1] = Item(26, 1);
    r.storePrices[1] = 90;
    r.wantedItems[3] = 41;
    r.lexiOpCount = 1;
    r.lexiOpKey[0] = 12;
    r.lexiOpMask[0] = 0x0005;
    r.trainOpCount = 2;
    r.trainOpValue[1] = 9001;
    r.trainOpReserved[1] = 4;
    r.trainOpA[1] = 33;
    // Slot 24 lies far past the two operations counted in trainOpCount. The comparison of the
    // whole array below still expects the -7, so the arrays are stored in full and not just up to
    // the count.
    r.trainOpB[24] = -7;
    // Entry 16 is the last of the table, and 0 is a value distinct from the -1 of the unused
    // entries, so the end of the table is tested too.
    for (int i = 0; i < kNpcActTypes; ++i) r.onAct[i] = static_cast<int16_t>(i == 16 ? 0 : -1);
    r.onAct[8] = 120;
    r.onAct[15] = 64;
    r.pendingCount = 2;
    r.pendingActQ[0] = {3, 8, 44, 1, 5, nullptr};
    // A reserved action may hold a text while the creature lives, but the blob leaves it out, so
    // it comes back null.
    r.pendingActQ[1] = {1, 9, 0, 0, 12, OwnedText("kept out")};
    r.npcActQ.count = 3;
    // The three entries cover a keyword action with a text, an action without one, and a type 4
    // action with a text. The last is stored like the first but adds a warning to the log.
    r.npcActQ.entries[0] = {0, 9, 0, 0, 12, OwnedText("iron gate")};
    r.npcActQ.entries[1] = {2, 8, 96, 1, 3, nullptr};
    r.npcActQ.entries[2] = {4, 4, 0, 26, 0, OwnedText("odd")};
    r.localActQ.count = 2;
    r.localActQ.entries[0] = {1, 1, 0, 0, 0, {}};
    // The four reserved bytes have no other check than the memcmp below, so they get values of
    // their own.
    r.localActQ.entries[1] = {3, 0, 210, 1500, 0, {1, 2, 3, 4}};
    r.talkTimer = 4000;
    r.partner[0] = 1;
    r.pcTimer[3] = 250;
    r.timer[1] = 60;

    // A savegame taken while staying keeps the talk in the record and in the blob.
    const std::vector<uint8_t> staying = Store(9, 0);
    // The staying blob has to be taken before the leaving one, because the final store wipes the
    // talk fields in the live record.
    EXPECT_EQ(r.talkTimer, 4000);
    EXPECT_EQ(r.partner[0], 1);
    EXPECT_NE(DebugLogText().find("TerrQuad_StoreNPCData:: NON-ACT_TALK npcActQ.str pointer"), std::string::npos)
        << "a text on an action that is not a keyword is stored with a warning";
    // Leaving for good (the block unloads) clears it in the record itself.
    const std::vector<uint8_t> leaving = Store(9, 1);
    EXPECT_EQ(r.talkTimer, 0);
    EXPECT_EQ(r.partner[0], 0);
    EXPECT_EQ(r.pcTimer[3], 0);
    EXPECT_EQ(r.timer[1], 0);
    // The cleared talk fields are written as zeros and not left out, so both blobs have the same
    // length.
    ASSERT_EQ(staying.size(), leaving.size());
    // This copy is shallow. Its text pointers go stale once the record is released, so only the
    // plain fields and arrays are compared with it.
    const NPCDialogRec before = r;
    std::free(r.pendingActQ[1].text);  // the record's release leaves a reserved action's text alone
    r.pendingActQ[1].text = nullptr;
    ReleaseNpc(9);
    RemoveMonster(9);

    // Read after the old NPC has gone, so that the rise by one is due to the fetch alone.
    const int activeBefore = gActiveNPCCount;
    const NPCDialogRec& b = FetchSection(leaving, 12);
    EXPECT_EQ(gActiveNPCCount, activeBefore + 1) << "a new active NPC index";
    EXPECT_EQ(b.bflags, 0x80000005u);
    EXPECT_EQ(b.gold, 777);
    EXPECT_EQ(b.flags[5], 3);
    EXPECT_EQ(b.cflag[2][7], 11);
    EXPECT_EQ(b.hostileTo, 2);
    EXPECT_EQ(b.storeItems[1].itemId, 26);
    EXPECT_EQ(b.storePrices[1], 90);
    EXPECT_EQ(b.wantedItems[3], 41);
    EXPECT_EQ(b.talkTimer, 0);
    EXPECT_EQ(b.lexiOpCount, 1);
    EXPECT_EQ(b.lexiOpKey[0], 12);
    EXPECT_EQ(b.lexiOpMask[0], 0x0005);
    EXPECT_EQ(b.trainOpCount, 2);
    EXPECT_EQ(0, std::memcmp(b.trainOpValue, before.trainOpValue, sizeof b.trainOpValue));
    EXPECT_EQ(0, std::memcmp(b.trainOpReserved, before.trainOpReserved, sizeof b.trainOpReserved));
    EXPECT_EQ(0, std::memcmp(b.trainOpA, before.trainOpA, sizeof b.trainOpA));
    EXPECT_EQ(0, std::memcmp(b.trainOpB, before.trainOpB, sizeof b.trainOpB));
    EXPECT_EQ(0, std::memcmp(b.onAct, before.onAct, sizeof b.onAct));
    ASSERT_EQ(b.pendingCount, 2);
    const NPCAction& p1 = b.pendingActQ[1];
    // Putting the fields into vectors compares an entry in one check and prints all of its values
    // on a failure.
    EXPECT_EQ(std::vector<int>({p1.from, p1.type, p1.resume, p1.arg, p1.arg2}), std::vector<int>({1, 9, 0, 0, 12}));
    EXPECT_EQ(b.pendingActQ[0].resume, 44);
    EXPECT_EQ(p1.text, nullptr) << "a reserved action keeps no text";
    ASSERT_EQ(b.npcActQ.count, 3);
    const NPCAction* q = b.npcActQ.entries;
    EXPECT_EQ(std::vector<int>({q[1].from, q[1].type, q[1].resume, q[1].arg, q[1].arg2}),
              std::vector<int>({2, 8, 96, 1, 3}));
    ASSERT_NE(q[0].text, nullptr);
    EXPECT_STREQ(q[0].text, "iron gate");
    EXPECT_EQ(q[1].text, nullptr);
    ASSERT_NE(q[2].text, nullptr);
    EXPECT_STREQ(q[2].text, "odd");
    ASSERT_EQ(b.localActQ.count, 2);
    const NPCLocalAction& l = b.localActQ.entries[1];
    EXPECT_EQ(std::vector<int>({l.pc, l.kind, l.resume, l.delay, l.second}), std::vector<int>({3, 0, 210, 1500, 0}));
    EXPECT_EQ(0, std::memcmp(l.reserved, before.localActQ.entries[1].reserved, sizeof l.reserved));
    EXPECT_EQ(b.localActQ.entries[0].kind, 1);
    // Stored again, it gives the same bytes.
    EXPECT_EQ(Store(12, 1), leaving);
    // Row 12 gives up its NPC before the second blob is read into row 13, so the two records never
    // exist together.
    ReleaseNpc(12);
    // The staying blob carries the talk.
    EXPECT_EQ(FetchSection(staying, 13).partner[0], 1);
    ReleaseNpc(13);
    EXPECT_EQ(DebugLogText().find("SIZE MISMATCH"), std::string::npos);
}

TEST_F(CreatureBlob, AnNpcActionTextIsStoredWithItsZero) {
    MonsterData& m = MakeCreature(9, kFerrywoman);
    m.npc->npcActQ.count = 2;
    m.npc->npcActQ.entries[0] = {0, 9, 0, 0, -1, OwnedText("toll")};
    m.npc->npcActQ.entries[1] = {0, 13, 0, 0, 0, nullptr};
    const std::vector<uint8_t> blob = Store(9, 1);
    ReleaseNpc(9);
    // The queue follows the reserved list's empty count: count 2, then entry one with
    // length 5 ("toll" and its zero), then entry two with length 0, then the local count.
    const size_t queue = blob.size() - 4 - (12 + 5) - 12 - 4;
    ASSERT_EQ(blob[queue], 2);
    // An entry begins with five two-byte fields, so its text length stands at offset 10. The 4
    // skips the queue's count.
    EXPECT_EQ(blob[queue + 4 + 10], 5) << "the length counts the zero";
    // The text begins after the count and the 12 fixed bytes, at 4 + 12 = 16. The explicit length
    // of 5 keeps the closing zero, which a string built from the literal alone would drop.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&blob[queue + 16]), 5), std::string("toll\0", 5));
    EXPECT_EQ(blob[queue + 4 + 12 + 5 + 10], 0) << "no text, no bytes";
}

TEST_F(CreatureBlob, BlobsThatDoNotFitTheirLayoutBuildNothing) {
    MakeCreature(9, kBeast);
    const std::vector<uint8_t> beast = Store(9, 1);
    RemoveMonster(9);
    MakeCreature(9, kFerrywoman);
    const std::vector<uint8_t> npc = Store(9, 1);
    // Nothing was queued for this NPC, so there are no texts to free and DoneNPC is enough.
    DoneNPC(9);
    RemoveMonster(9);
    const size_t section = static_cast<size_t>(kTerrMonsterBlobBytes);
    // The store count takes two bytes at 351, so the slots begin at 353.
    const size_t storeCount = section + 351;  // the NPC section's store slot count
    // The offsets counted from the end hold only because all three lists are empty: the blob then
    // ends in three four-byte counts, for the reserved list, the action queue and the local queue.
    const size_t actions = npc.size() - 8;    // the action queue's count

    // The helpers take the blob by value, so each case damages its own copy and the two good blobs
    // stay as they are.
    auto cut = [](std::vector<uint8_t> b, size_t n) { return b.resize(n), b; };
    auto grow = [](std::vector<uint8_t> b, size_t n) { return b.resize(b.size() + n), b; };
    auto poke = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    const size_t pending = npc.size() - 12;                 // the reserved list's count
    const size_t locals = npc.size() - 4;                   // the local queue's count
    const size_t after = section + 353 + kStoreSlots * 52;  // the fields after the store
    // One entry of `bytes` put into the list whose count is at `at`.
    auto withEntry = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        // Counts are stored low byte first, so setting this byte turns an empty list into a list
        // of one. The entry goes in right after the four count bytes and pushes the rest back, so
        // the blob stays whole apart from the entry itself.
        b[at] = 1;
        b.insert(b.begin() + static_cast<long>(at + 4), bytes.begin(), bytes.end());
        return b;
    };
    // An action whose text lacks its terminating zero.
    const std::vector<uint8_t> badText = withEntry(npc, actions, {0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 3, 0, 'a', 'b', 'c'});
    // Most numbers are the first value past a limit, low byte first: 0x96, 0x01 is 406 against 405
    // store slots, and party row 8 follows the last row, 7. The 353 + 480 + 12 zero bytes have the
    // exact length of a section with an empty store, so that blob must be refused for its monster
    // number and not for its size.
    const struct {
        const char* what;
        std::vector<uint8_t> blob;
    } cases[] = {
        {"short", cut(beast, section - 1)},
        {"a byte over", grow(beast, 1)},
        {"NPC section of a creature that is no NPC", grow(beast, 353 + 480 + 12)},
        {"NPC without its section", cut(npc, section)},
        {"unknown monster number", poke(beast, 0, {0xE7, 0x03})},
        {"store over 405 slots", poke(npc, storeCount, {0x96, 0x01})},
        {"action text without its zero", badText},
        {"an action of a type past the entry table", withEntry(npc, actions, {0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"an action from a row past the table", withEntry(npc, actions, {240, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"a reserved action of a negative type",
         withEntry(npc, pending, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"a local entry of no party row",
         withEntry(npc, locals, std::vector<uint8_t>{8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"seventeen local entries", poke(npc, locals, {17, 0, 0, 0})},
        {"seventeen reserved actions", poke(npc, pending, {17, 0, 0, 0})},
        {"seventeen keyword operations", poke(npc, after + 94, {17, 0, 0, 0})},
        {"twenty-six training operations", poke(npc, after + 194, {26, 0, 0, 0})},
        {"hostile to no party row", poke(npc, section + 349, {8})},
        {"cut inside the NPC section", cut(npc, npc.size() - 2)},
        {"a target row past the table", poke(beast, 921, {240, 0, 0, 0})},
        {"a weapon hand past the carried slots", poke(beast, 797, {16, 0})},
        {"a condition past the mask", poke(beast, 953, {32, 0})},
        {"eleven things in a ten-item bag", poke(beast, 1393, {11, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerrQuad_FetchMonsterData(c.blob.data(), 20, static_cast<int>(c.blob.size()), -1), -1) << c.what;
        // All cases use row 20, so a refusal must also leave the row unused and without an object;
        // otherwise one case would spoil the next.
        EXPECT_FALSE(Monster[20].inUse) << c.what;
        EXPECT_EQ(Monster[20].obj, nullptr) << c.what;
    }
    EXPECT_NE(DebugLogText().find("TerrQuad_FetchMonsterData:: FILEINFO RECORD SIZE MISMATCH!"), std::string::npos);
}

TEST_F(CreatureBlob, AnNpcBlobOfAnotherNpcIsFatal) {
    MakeCreature(9, kFerrywoman);
    std::vector<uint8_t> npc = Store(9, 1);
    // The section begins with the NPC number. The monster record says 1, and 2 makes the two
    // disagree while the length still fits.
    npc[kTerrMonsterBlobBytes] = 2;  // the stored NPC number
    // The fatal exit happens in a child process, so the message is read from the debug log. It
    // names the row, then the number from the monster record, then the stored one.
    EXPECT_EXIT(TerrQuad_FetchMonsterData(npc.data(), 20, static_cast<int>(npc.size()), -1), FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: TerrQuad_FetchNPCData:: MONSTER20 -> NPC:1 != NPC:2"),
              std::string::npos);
}
