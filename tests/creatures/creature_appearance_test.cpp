// Creature bodies and what they show: model creation, the equipment visuals of monsters and
// heroes, equipping and unequipping.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "creatures/combat_services.h"
#include "creatures/combat_visuals.h"
#include "creatures/creature_appearance.h"
#include "creatures/monster_records.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "render/image_load.h"
#include "shell/spoke.h"
#include "tests/render/model_fixture.h"
#include "tools/kit/model_files.h"

using namespace cardtest;

namespace {

constexpr int kRow = 9;
constexpr int kSword = 29;          // longsword, visible
constexpr int kHelm = 193;          // footman's helm: armour 3, grip style 1
constexpr int kShoulders = 194;     // plate shoulders: armour 6
constexpr int kLeftShoulder = 93;   // armour 2
constexpr int kRightShoulder = 94;  // armour 2
constexpr int kShieldA = 101;       // armour 3
constexpr int kShieldB = 108;       // armour 5
constexpr int kArrows = 86;         // not drawn
constexpr int kChainMail = 27;      // torso, armour set 1, not drawn

// Each test starts with a recording model backend, the item table and spoke 1. Tests make their
// own bodies, and TearDown frees the rows they may have used.
class CreatureAppearance : public ::testing::Test {
protected:
    void SetUp() override {
        OpenModelManager(Backend::Recording);
        gNumItems = MakeITEMS();
        gSpokeNumber = 1;
    }
    void TearDown() override {
        // Rows are freed whether or not the test made a body there, so both calls in Free also run
        // on rows that have none.
        for (int row : {0, 2, 3, kRow, 12, 13}) Free(row);
    }
    // Frees the row's body with what hangs on it, as a removal does.
    static void Free(int row) {
        // Attachments go first because they are reached through the body: UnloadMonsterModel
        // leaves the row's obj null, and after that nothing leads to them.
        DetachCreatureAttachments(row);
        UnloadMonsterModel(row);
    }

    // A monster of the generic kind in kRow whose record gives the sword hand `handType`.
    void Monster9(int handType) {
        // The record lives in the fixture, not in this function, because the row keeps a pointer
        // to it after the helper returns.
        record_ = MonRec{};
        record_.data.baseArmour = 4;
        // The entry's type decides where a worn sword goes: 1 the main hand, 2 the off hand, 6 a
        // place with no attachment. The entries before it stay empty, so looking at the first
        // entry alone would not find the sword.
        record_.data.equipment[3] = {static_cast<uint8_t>(handType), 100, kSword};
        // This also overwrites the row's obj pointer. A caller whose row still has a body must
        // call Free first, or that body can no longer be reached.
        Monster[kRow] = MonsterData{};
        Monster[kRow].rec = &record_;
        CreateMonsterModel(kRow, 0);
        ASSERT_NE(Monster[kRow].obj->model, nullptr);
    }
    void Carry(int slot, int item, bool equipped = true) {
        Item_InitInstance(item, &Monster[kRow].items[slot]);
        if (equipped) Monster[kRow].items[slot].flags |= INST_EQUIPPED;
    }
    // The attach codes of the row's attachments of `item`.
    static std::set<int> Codes(int row, int item) {
        std::set<int> codes;
        // An attachment's tag carries its item number in the low 16 bits, so the mask drops the
        // object class. A set hides two attachments with the same code; the tests pair this with
        // Attachments, which counts them one by one.
        for (const GOBJAttachSlot* s : Monster[row].obj->attach)
            if ((s->flags & ATTACHSLOT_INUSE) && s->object && (s->object->tag & 0xFFFF) == item) codes.insert(s->code);
        return codes;
    }
    static int Attachments(int row) {
        int n = 0;
        for (const GOBJAttachSlot* s : Monster[row].obj->attach) n += (s->flags & ATTACHSLOT_INUSE) != 0;
        return n;
    }

    MonRec record_{};
};

}  // namespace

TEST_F(CreatureAppearance, BodiesTakeTheirModelMirrorShadowAndRecordSize) {
    gPCData[3] = PCRecord{};
    gPCData[3].modelKind = 1;
    // Row 3 stands for a hero here, so the models land in gPCModels as well as on the row's
    // object.
    CreateMonsterModel(3, 1);
    ASSERT_NE(gPCModels[3][0], nullptr);
    ASSERT_NE(gPCModels[3][1], nullptr) << "model kind 1 has the alternative (helmet) model";
    // A hero row has two model entries, 2 * row + 1 and the one after it. Row 3 therefore gives 7
    // for the normal model and 8 for the alternative.
    EXPECT_EQ(gPCModels[3][0]->modelIndex, 7);
    EXPECT_EQ(gPCModels[3][1]->modelIndex, 8);
    EXPECT_EQ(Monster[3].obj->model, gPCModels[3][0]);
    EXPECT_EQ(Monster[3].obj->tag, OBJTAG_MONSTER + 3);
    EXPECT_EQ(gPCModelKind[3], 1);

    // Both rows use kind 25 and share model entry 42, which is 25 + 17. What differs is the
    // mirroring: row 13 has it, row 12 does not.
    for (int row : {12, 13}) {
        CreateMonsterModel(row, 25);
        ASSERT_NE(Monster[row].obj->model, nullptr);
        EXPECT_EQ(Monster[row].obj->model->modelIndex, 42);
        EXPECT_EQ((Monster[row].obj->model->flags & ZEMF_MIRRORED) != 0, row == 13) << row;
        EXPECT_EQ(Monster[row].inUse, 1);
        EXPECT_EQ(Monster[row].animSpeed[1], 1.0f);
    }

    struct Case {
        int kind, spoke;
        bool noShadow;
    };
    // The shadow depends on kind and spoke together: kind 79 loses it in spoke 2 but keeps it in
    // spoke 5, while kind 0 keeps it in spoke 2.
    for (const Case& c : {Case{79, 2, true}, Case{79, 5, false}, Case{29, 9, true}, Case{0, 2, false}}) {
        gSpokeNumber = c.spoke;
        Free(kRow);
        Monster[kRow] = MonsterData{};
        CreateMonsterModel(kRow, c.kind);
        EXPECT_EQ((Monster[kRow].obj->flags & GOBJF_NOSHADOW) != 0, c.noShadow) << c.kind << " in " << c.spoke;
    }

    // Sizes that need correcting: the negative radius must come out as 0, and half of height 7 as
    // 3, not 3.5, because the halving drops the fraction.
    record_.data.collisionRadius = -5;
    record_.data.height = 7;
    record_.data.recordFlags = MONREC_HIDDEN | MONREC_OBJ_FLAG20;
    // The last shadow case left a body in this row, so it is freed before the row is cleared and
    // given the record.
    Free(kRow);
    Monster[kRow] = MonsterData{};
    Monster[kRow].rec = &record_;
    CreateMonsterModel(kRow, 0);
    const GOBJ* obj = Monster[kRow].obj;
    EXPECT_EQ(obj->radius, 0.0f);
    EXPECT_EQ(obj->halfHeight, 3.0f);
    EXPECT_EQ(obj->visible, 0);
    EXPECT_NE(obj->flags & GOBJF_NOPICK, 0u);

    // Unloading a hero row must release the alternative model too, although the row's object
    // points at the normal one.
    UnloadMonsterModel(3);
    EXPECT_EQ(Monster[3].obj, nullptr);
    EXPECT_EQ(gPCModels[3][1], nullptr);
    EXPECT_TRUE(LogHas("UnloadMonsterModel() UNLOAD GRANNY MODEL <MAN> PCALT[1]"));
}

TEST_F(CreatureAppearance, EquippedItemsHangAndFillTheSlotTablesBySlot) {
    // One row of the table: what is carried and worn, and what the rebuild must leave in the row.
    // The hands, armourSlot, shield and ammunition results hold indexes into the carried items,
    // not item numbers, with -1 for none.
    struct Case {
        const char* what;
        int handType;                                     // the record's entry type for the sword
        std::vector<std::pair<int, bool>> items;          // carried item, equipped
        std::vector<std::pair<int, std::set<int>>> hung;  // item and its attach codes
        int16_t armourBonus;
        int16_t hands[3];
        int16_t armourSlot[2];  // subtype and its carried index (-1: none checked)
        int32_t shield;
        int16_t ammunition;
    };
    // In "single shoulders" the left piece is carried item 0 and the right one item 1, so the
    // armour is 2 + 2 = 4 and slot 8 holds 1. In "two shields" both armours count, 3 + 5 = 8, but
    // the shield field keeps the later index, 1. Chain mail fills armour slot 0 without adding to
    // the bonus or hanging anything.
    const Case cases[] = {
        {"main-hand sword", 1, {{kSword, true}}, {{kSword, {0}}}, 0, {0, -1, -1}, {-1, -1}, -1, -1},
        {"off-hand sword", 2, {{kSword, true}}, {{kSword, {1}}}, 0, {-1, 0, -1}, {-1, -1}, -1, -1},
        {"sword kept unattached", 6, {{kSword, true}}, {}, 0, {-1, -1, 0}, {-1, -1}, -1, -1},
        {"sword carried, not worn", 1, {{kSword, false}}, {}, 0, {-1, -1, -1}, {-1, -1}, -1, -1},
        {"helmet", 1, {{kHelm, true}}, {{kHelm, {10}}}, 3, {-1, -1, -1}, {5, 0}, -1, -1},
        {"shoulder pair", 1, {{kShoulders, true}}, {{kShoulders, {11, 12}}}, 6, {-1, -1, -1}, {7, 0}, -1, -1},
        {"single shoulders",
         1,
         {{kLeftShoulder, true}, {kRightShoulder, true}},
         {{kLeftShoulder, {12}}, {kRightShoulder, {11}}},
         4,
         {-1, -1, -1},
         {8, 1},
         -1,
         -1},
        {"two shields",
         1,
         {{kShieldA, true}, {kShieldB, true}},
         {{kShieldA, {}}, {kShieldB, {}}},
         8,
         {-1, -1, -1},
         {-1, -1},
         1,
         -1},
        {"arrows", 1, {{kArrows, true}}, {}, 0, {-1, -1, -1}, {-1, -1}, -1, 0},
        {"chain mail", 1, {{kSword, true}, {kChainMail, true}}, {{kSword, {0}}}, 0, {0, -1, -1}, {0, 1}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Monster9(c.handType);
        for (size_t i = 0; i < c.items.size(); ++i) Carry(static_cast<int>(i), c.items[i].first, c.items[i].second);
        // A stale total that the rebuild has to clear. It is set after Monster9, which would wipe
        // it.
        Monster[kRow].bonusTotals[2] = 9;
        SetMonsterEquipmentVisuals(kRow);
        const MonsterData& m = Monster[kRow];
        size_t hung = 0;
        // The pair is taken by copy, so filling in the shield's code below leaves the table as it
        // is.
        for (auto [item, codes] : c.hung) {
            const int shieldPoint = GetShieldAttachPoint(kRow);  // shields hang at the kind's shield point
            // The shield point depends on the model kind, so the table leaves it empty and it is
            // looked up here. With a negative point the expected set stays empty and the shield
            // must not hang.
            if ((item == kShieldA || item == kShieldB) && shieldPoint >= 0) codes = {shieldPoint};
            EXPECT_EQ(Codes(kRow, item), codes) << item;
            hung += codes.size();
        }
        // The total catches anything hung beyond the listed items. The shoulder pair is one item
        // but counts as two attachments.
        EXPECT_EQ(Attachments(kRow), static_cast<int>(hung));
        EXPECT_EQ(m.combatValues[2], 4) << "the record's base armour";
        EXPECT_EQ(m.combatValues[3], c.armourBonus);
        EXPECT_EQ(m.bonusTotals[2], 0);
        for (int h = 0; h < 3; ++h) EXPECT_EQ(m.weaponHands[h], c.hands[h]) << "hand " << h;
        if (c.armourSlot[0] >= 0) {
            EXPECT_EQ(m.armourSlots[c.armourSlot[0]], c.armourSlot[1]);
        }
        EXPECT_EQ(m.shield, c.shield);
        EXPECT_EQ(m.ammunition[0], c.ammunition);
        EXPECT_EQ(m.face.textureSlot, -1);
        Free(kRow);
    }
}

// Hand 3 serves as a marker: a rebuild resets it to -1, so a 5 that survives a call proves that no
// rebuild took place.
TEST_F(CreatureAppearance, EquipAndUnequipRebuildOnlyOnAChange) {
    Monster9(1);
    Carry(0, kSword, false);
    Monster[kRow].weaponHands[3] = 5;  // a rebuild sets it to -1
    UnequipMonsterItem(kRow, kSword);
    EXPECT_EQ(Monster[kRow].weaponHands[3], 5) << "nothing worn: no rebuild";
    // The sword already lies in slot 0 and is marked as worn there. The helmet landing in slot 1
    // further down shows that no second sword was added.
    EquipMonsterItem(kRow, kSword);
    EXPECT_EQ(Codes(kRow, kSword), std::set<int>{0});
    EXPECT_EQ(Monster[kRow].weaponHands[3], -1);
    Monster[kRow].weaponHands[3] = 5;
    EquipMonsterItem(kRow, kSword);
    EXPECT_EQ(Monster[kRow].weaponHands[3], 5) << "already worn: no rebuild";

    EquipMonsterItem(kRow, kHelm);
    EXPECT_EQ(Monster[kRow].items[1].itemId, kHelm) << "a new item in the first empty carried slot";
    EXPECT_EQ(Codes(kRow, kHelm), std::set<int>{10});
    // Arrows fill slots 1 to 9, overwriting the helmet, while the sword stays in slot 0. All ten
    // slots are then taken and none holds the shield.
    for (int i = 1; i < 10; ++i) Carry(i, kArrows, false);
    Monster[kRow].weaponHands[3] = 5;
    EquipMonsterItem(kRow, kShieldA);
    EXPECT_EQ(Monster[kRow].weaponHands[3], 5) << "no matching and no empty carried item";

    UnequipMonsterItem(kRow, kSword);
    EXPECT_EQ(Codes(kRow, kSword), std::set<int>{});
    EXPECT_EQ(Monster[kRow].weaponHands[0], -1);
}

TEST_F(CreatureAppearance, AHeroShowsWeaponsArmourTexturesAndItsStyle) {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoModelTextures(".", &error)) << error;
    PCRecord& pc = gPCData[0];
    PC_InitNewHero(&pc, "LOOK", 0, 0, 1);
    ASSERT_EQ(pc.modelKind, 30);
    Monster[0] = MonsterData{};
    CreateMonsterModel(0, pc.modelKind);
    ZEMModel* body = Monster[0].obj->model;
    ASSERT_NE(body, nullptr);
    // These globals outlive a test. They start at values other than the 1 and 1 expected below, so
    // the recalculation has to see a change and paint.
    for (int& set : gPCArmourTextureSet[0]) set = 0;
    gPCWeaponStyle[0] = -1;
    // The inventory index decides the hand: 131 is the main hand, and 132, used further down, the
    // off hand.
    Item_InitInstance(kSword, &pc.inventory[131]);
    pc.inventory[131].flags |= INST_EQUIPPED;
    Item_InitInstance(kChainMail, &pc.inventory[123]);
    pc.inventory[123].flags |= INST_EQUIPPED;
    PC_RecalcEquipment(0, 0);

    EXPECT_EQ(Codes(0, kSword), std::set<int>{0});
    EXPECT_EQ(gPCWeaponStyle[0], 1) << "the sword's grip style";
    EXPECT_GE(pc.armourTotal, gItemData[kChainMail].armourValue);
    EXPECT_EQ(Monster[0].combatValues[2], pc.armourTotal) << "the row follows the recalculated record";
    EXPECT_EQ(gPCArmourTextureSet[0][0], 1);
    const ModelTexture* torso = RecordTexture(kModelInfoPCFirst, "PCHM_DEFAULT_TORSO.png");
    ASSERT_NE(torso, nullptr);
    // The model's texture keeps its default name while its contents are replaced, so it is
    // compared with the chain picture itself, at column 5 of row 5.
    Bmp16* chain = Bmp16_Load("grn_texture/pchm/PCHM_CHAINA_TORSO.bmp");
    EXPECT_EQ(Texel(torso, 5, 5), chain->pixels[5 * chain->width + 5]) << "the torso wears the chain";
    Bitmap_Free(chain);

    // Unchanged equipment repaints nothing: the pictures are not even read.
    std::filesystem::remove("grn_texture/pchm/PCHM_CHAINA_TORSO.bmp");
    std::filesystem::remove("grn_texture/pchm/PCHM_DEFAULT_TORSO.bmp");
    PC_RecalcEquipment(0, 0);
    EXPECT_EQ(gPCWeaponStyle[0], 1);
    EXPECT_EQ(Codes(0, kSword), std::set<int>{0});

    // A weapon in the second weapon slot gives style 3 and hangs in the off hand.
    Item_InitInstance(kSword, &pc.inventory[132]);
    pc.inventory[132].flags |= INST_EQUIPPED;
    PC_RecalcEquipment(0, 0);
    EXPECT_EQ(gPCWeaponStyle[0], 3);
    EXPECT_EQ(Codes(0, kSword), (std::set<int>{0, 1}));
}

TEST_F(CreatureAppearance, OnlyAnOwnHerosChangeIsSentToTheHostAndOnlyWhenAsked) {
    PCRecord& pc = gPCData[2];
    PC_InitNewHero(&pc, "SENT", 0, 0, 1);
    pc.owner = 77;
    struct Case {
        int running, localId, sendFlag, sent;
    };
    // Each condition is broken in turn around the second case, the one that sends: no running
    // game, then no request to send, then a local player, 78, who is not the owner, 77.
    const Case cases[] = {{0, 77, 1, 0}, {1, 77, 1, 1}, {1, 77, 0, 0}, {1, 78, 1, 0}};
    constexpr int32_t kHost = 76;
    NetSend_StartCapture();
    for (const Case& c : cases) {
        gNetState.running = c.running;
        gNetState.localPlayerId = c.localId;
        gNetPlayerTable.playerId[0] = kHost;
        gNetPlayerTable.playerId[1] = c.localId;
        // Captured messages pile up across calls, so they are cleared to make the count belong to
        // this case alone.
        NetSend_ClearCaptured();
        PC_RecalcEquipment(2, c.sendFlag);
        int sent = 0;
        for (const NetSentMessage& m : NetSend_Captured()) sent += m.type == Z4sys_pcupdate && m.dest == kHost;
        EXPECT_EQ(sent, c.sent) << "running " << c.running << " local " << c.localId << " send " << c.sendFlag;
    }
    NetSend_StopCapture();
    // The network state is global. Left running, it would let recalculations in later tests send
    // messages.
    gNetState.running = 0;
    gNetPlayerTable = {};
}

TEST_F(CreatureAppearance, AReadiedWeaponReplacesTheOneInTheHand) {
    Monster9(1);
    Carry(0, kSword);
    SetMonsterEquipmentVisuals(kRow);
    ASSERT_EQ(Codes(kRow, kSword), std::set<int>{0});
    AttachMonsterWeapon(kRow, 0);
    EXPECT_EQ(Attachments(kRow), 0) << "an empty hand shows nothing";
    // Readying twice must still leave one attachment. Codes alone could not show a doubled one,
    // hence the count below.
    for (int n = 0; n < 2; ++n) AttachMonsterWeapon(kRow, kSword);
    EXPECT_EQ(Codes(kRow, kSword), std::set<int>{0});
    EXPECT_EQ(Attachments(kRow), 1) << "readying again replaces, never adds";
    AttachMonsterWeapon(kRow, kArrows);
    EXPECT_EQ(Attachments(kRow), 0) << "an item that is not drawn leaves the hand empty";
}
