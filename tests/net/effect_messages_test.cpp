// The effect, missile and object messages: what each handler changes here, and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "characters/spell_table.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/effect_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "objects/missiles.h"
#include "objects/object_grid.h"
#include "objects/weapon_trails.h"
#include "render/model_manager.h"
#include "script/entity_moves.h"
#include "script/party_teleport.h"
#include "script/prop_fades.h"
#include "shell/audio.h"
#include "shell/config.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/game_loop.h"
#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "shell/stay.h"
#include "tests/creatures/spell_calls.h"
#include "tests/objects/particle_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/sound_files.h"
#include "world/bsp.h"
#include "world/nav_points.h"

namespace {

using namespace nettest;

// Drives the effect, missile, object and status handlers by two routes and reads the outcome from
// global tables. A NetMsg_ call is the sender's own path, while Dispatch hands built bytes to
// ProcMsg_Dispatch as if the host had sent them. Each test first picks a role with SinglePlayer or
// Joiner, because the same message may act, be sent on or be dropped depending on it. Bad input is
// measured as growth of NetMsg_RefusalCount from a saved value, which tells a refusal apart from a
// quiet skip. Object 40 and creature row 12 are the usual subjects.
constexpr int kObject = 40;
constexpr int kRow = 12;
const float kBase[3] = {16384.0f, 100.0f, 24576.0f};

// Builds the least an object needs to be found by the handlers: a prop tag that carries its index,
// a place in the object grid and an entry in gTerrObj. The emitter is set to -1 because 0 is a
// valid emitter slot. The caller owns the result and must clear gTerrObj[index] itself after
// GOBJ_Free.
GOBJ* MakeObject(int index) {
    GOBJ* obj = GOBJ_New();
    obj->tag = OBJTAG_PROP + index;
    std::memcpy(obj->base, kBase, sizeof kBase);
    obj->emitter = -1;
    obj->radius = 50.0f;
    ADDOLIST(obj, obj->base);
    gTerrObj[index] = obj;
    return obj;
}

// Takes the type from the first four bytes of the message, so the type passed to the dispatcher
// can't differ from the one in the bytes. The sender is the host in each call, which suits tests
// that play a joiner.
void Dispatch(const MsgBuilder& msg) {
    int32_t type;
    std::memcpy(&type, msg.data(), 4);
    ProcMsg_Dispatch(kHostId, type, msg.data());
}

TEST(EffectMessages, ASoundPlaysHereOnceWhateverItsSlotHolds) {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    SFXCache_Init();
    // A handle of -1 means no cache entry. Slot 12 gets a real one below, and slot 13 keeps its -1
    // for the quiet case.
    for (int32_t& h : gMonSound.handle) h = -1;
    const int entry = SFXCache_Register("sounds/slowmo_hum.wav", 22050);
    ASSERT_GE(entry, 0);
    static char name[] = "slowmo_hum.wav";
    gMonSound.handle[12] = entry;
    gMonSound.name[12] = name;
    SinglePlayer();
    NetMsg_PLAYSFX2D(12);
    EXPECT_NE(SFXCache_HasVoice(entry, 0), nullptr) << "played at once on the sender";
    // The second argument picks one of the entry's voices. Voice 0 present and voice 1 absent
    // means exactly one playback; a sound played both locally and through a message back to the
    // sender would fill voice 1.
    EXPECT_EQ(SFXCache_HasVoice(entry, 1), nullptr) << "once";
    // A slot without a cache entry plays nothing; a slot past the table is refused.
    const int refusals = NetMsg_RefusalCount();
    // Slot 13 is inside the table but empty, so the count stays put. 1024 and -1 fall outside it
    // at either end and add one refusal each.
    NetMsg_PLAYSFX2D(13);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals);
    NetMsg_PLAYSFX2D(1024);
    NetMsg_PLAYSFX2D(-1);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 2);
    EXPECT_EQ(SFXCache_HasVoice(entry, 1), nullptr);
    // A joiner out of the world hears nothing.
    Joiner();
    // Slot 12 is the one that played above, so the message is valid and only the player's location
    // can keep it silent.
    gNetPlayerTable.location[1] = PLOC_TOWN;
    Dispatch(MsgBuilder(Z4sys_sfx, 12).i32(0).i32(-1).zeros(12));
    EXPECT_EQ(SFXCache_HasVoice(entry, 1), nullptr);
    Audio_Close();
}

TEST(EffectMessages, ObjectTweaksByKind) {
    // One tweak and its expected result. prepare may be null when a fresh object will do; changed
    // inspects the object after the message and must hold before it is freed.
    struct TwidCase {
        int kind, a, b;
        void (*prepare)(GOBJ*);
        bool (*changed)(const GOBJ*);
        int slots;  // object emitters in use after the tweak
    };
    // The same kind appears twice where the object's state decides the result. Kind 1 hides a
    // plain object, but on one with an emitter it stops the emission and leaves visible at 1. Kind
    // 4 adds an emitter 64 above the base (100 + 64 = 164), yet keeps an emitter number that is
    // already set, so no slot is taken. Kind 9 joins whole and thousandth parts: 256 + 500 / 1000
    // = 256.5. Kind 12 must change none of the listed state.
    const TwidCase cases[] = {
        {1, 0, 0, [](GOBJ* o) { o->visible = 1; }, [](const GOBJ* o) { return o->visible == 0; }, 0},
        {1, 0, 0,
         [](GOBJ* o) {
             o->emitter = CreateObjectEmitter(48, o->base, o->base, 110, -1, -1, 1.0f, 1);
             o->visible = 1;
         },
         [](const GOBJ* o) {
             // Both start at 1, so a zero in emitting can only have been written by the call.
             uint8_t emitting = 1, hidden = 1;
             GetObjectEmitterState(o->emitter, &emitting, &hidden);
             return o->visible == 1 && emitting == 0;
         },
         1},
        {2, 0, 0, nullptr, [](const GOBJ* o) { return o->radius == 0.0f; }, 0},
        {3, 1, 0, nullptr, [](const GOBJ* o) { return (o->flags & GOBJF_MARKED) != 0; }, 0},
        {3, 0, 0, [](GOBJ* o) { o->flags |= GOBJF_MARKED; },
         [](const GOBJ* o) { return (o->flags & GOBJF_MARKED) == 0; }, 0},
        {4, 48, 110, nullptr,
         [](const GOBJ* o) {
             // The index is tested before the lookup, since an object without an emitter holds -1,
             // which would read ahead of the array.
             const Emitter* e = o->emitter >= 0 ? gObjectEmitters[o->emitter].emitter : nullptr;
             return e && e->preset == 48 && e->textures[0] == 110 && e->textureCount == 1 &&
                    e->position[0] == 16384.0f && e->position[1] == 164.0f && e->position[2] == 24576.0f &&
                    e->sizeBase == gEmitterPresets[48].sizeBase && e->emitTime == 1.0f;
         },
         1},
        {4, 48, 110, [](GOBJ* o) { o->emitter = 3; }, [](const GOBJ* o) { return o->emitter == 3; }, 0},
        {5, 0, 0, nullptr, [](const GOBJ* o) { return (o->flags & GOBJF_OPENED) != 0; }, 0},
        {8, 0, 0, nullptr, [](const GOBJ* o) { return (o->flags & GOBJF_NOPICK) != 0; }, 0},
        {8, 1, 0, [](GOBJ* o) { o->flags |= GOBJF_NOPICK; },
         [](const GOBJ* o) { return (o->flags & GOBJF_NOPICK) == 0; }, 0},
        {9, 256, 500, nullptr, [](const GOBJ* o) { return o->angles[1] == 256.5f; }, 0},
        {11, 1, 0, nullptr,
         [](const GOBJ* o) { return (o->flags & (GOBJF_MARKED | GOBJF_NOPICK)) == (GOBJF_MARKED | GOBJF_NOPICK); }, 0},
        {12, 1, 1, nullptr,
         [](const GOBJ* o) {
             return o->radius == 50.0f && (o->flags & (GOBJF_MARKED | GOBJF_NOPICK | GOBJF_OPENED)) == 0;
         },
         0},
    };
    // Must run before the loop: the kind 4 case creates an emitter from preset 48 and compares its
    // size with that preset's entry.
    InitEmitterPresets();
    InitSPELL_PROPEFX();
    SinglePlayer();
    for (const TwidCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.a));
        GOBJ* obj = MakeObject(kObject);
        if (c.prepare) c.prepare(obj);
        NetMsg_OBJTWID(kObject, c.kind, c.a, c.b);
        EXPECT_TRUE(c.changed(obj));
        // Counting slots over the whole pool catches an emitter that was created but not stored in
        // the object, which the changed check alone would miss.
        EXPECT_EQ(particletest::ObjectEmittersInUse(), c.slots);
        GOBJ_Free(obj);
        EXPECT_EQ(particletest::ObjectEmittersInUse(), 0) << "freed with its object";
        // GOBJ_Free leaves this entry to the caller. The pointer would otherwise dangle, and the
        // check after the loop relies on slot 40 being empty.
        gTerrObj[kObject] = nullptr;
    }
    // No object there: nothing; an index past the table: refused.
    const int refusals = NetMsg_RefusalCount();
    NetMsg_OBJTWID(kObject, 2, 0, 0);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals);
    NetMsg_OBJTWID(4096, 2, 0, 0);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
}

// Kind 6 fades up towards 255 and kind 7 down towards 1, both from the alpha the model has when
// the message arrives, here 100.
TEST(EffectMessages, FadeTweaksStartFromTheModelsAlpha) {
    const struct {
        int kind;
        int direction, limit;
    } cases[] = {{6, 1, 255}, {7, -1, 1}};
    SinglePlayer();
    // The loop index doubles as the expected fade slot, so the table has to start empty: the first
    // message takes entry 0, and the second takes entry 1 while entry 0 is still held.
    PropFades_Reset();
    ZEMModel model{};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].kind);
        GOBJ* obj = MakeObject(kObject);
        obj->model = &model;
        model.fadeA = 100;
        NetMsg_OBJTWID(kObject, cases[i].kind, 0, 0);
        const PropFadeEntry& e = gPropFade[i];
        EXPECT_EQ(e.kind, PROPFADE_ALPHA);
        EXPECT_EQ(e.alpha, 100);
        EXPECT_EQ(e.direction, cases[i].direction);
        EXPECT_EQ(e.limit, cases[i].limit);
        // The message only records the fade. No fade update runs here, so the model must still
        // have its 100.
        EXPECT_EQ(model.fadeA, 100);
        // The model is a local variable shared by both passes, so the object lets go of it before
        // being freed.
        obj->model = nullptr;
        GOBJ_Free(obj);
        gTerrObj[kObject] = nullptr;
    }
}

// For kind 10 the index is a creature row, not a world object number, so it is bounded by the
// creature table: 12 is accepted and 240 refused. The emitter sits 64 above the body's base and
// takes one and a half times the preset's size, cut to a whole number.
TEST(EffectMessages, AnObjectTweakOfKindTenNamesACreature) {
    SinglePlayer();
    Monster[kRow].inUse = 1;
    Monster[kRow].obj = GOBJ_New();
    Monster[kRow].obj->emitter = -1;
    InitEmitterPresets();
    InitSPELL_PROPEFX();
    NetMsg_OBJTWID(kRow, 10, 48, 7);  // no world object has the number: the creature still gets it
    ASSERT_GE(Monster[kRow].obj->emitter, 0);
    const Emitter* e = gObjectEmitters[Monster[kRow].obj->emitter].emitter;
    EXPECT_EQ(e->preset, 48);
    EXPECT_EQ(e->textures[0], 7);
    EXPECT_EQ(e->position[1], 64.0f);
    EXPECT_EQ(e->sizeBase, static_cast<int32_t>(static_cast<float>(gEmitterPresets[48].sizeBase) * 1.5f));
    // The identical message again: a body that already has an emitter keeps it, so the pool still
    // shows one.
    NetMsg_OBJTWID(kRow, 10, 48, 7);
    EXPECT_EQ(particletest::ObjectEmittersInUse(), 1) << "one emitter only";
    const int refusals = NetMsg_RefusalCount();
    NetMsg_OBJTWID(240, 10, 48, 7);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
}

TEST(EffectMessages, MissilesAndAttachments) {
    Joiner();
    GOBJ* missile = MakeObject(kObject);
    // The value switches the resting state. 1 sets the resting flag and the missile bit in the
    // tag, and the 0 sent next takes both away again.
    Dispatch(MsgBuilder(Z4sys_newmissile, kObject).i32(1));
    EXPECT_TRUE(missile->flags & GOBJF_MARKED);
    EXPECT_TRUE(missile->flags & GOBJF_RESTING);
    EXPECT_TRUE(missile->tag & OBJTAG_MISSILE);
    Dispatch(MsgBuilder(Z4sys_newmissile, kObject).i32(0));
    EXPECT_FALSE(missile->flags & GOBJF_RESTING);
    EXPECT_FALSE(missile->tag & OBJTAG_MISSILE);

    const float to[3] = {32768.0f, 50.0f, 8192.0f};
    const float angles[3] = {1.0f, 2.0f, 3.0f};
    Dispatch(MsgBuilder(Z4sys_mslmove, kObject).f32x3(to).f32x3(angles));
    EXPECT_EQ(missile->base[0], 32768.0f);
    EXPECT_EQ(missile->angles[2], 3.0f);
    // The cell must follow the move, or searches through the grid would still find the missile at
    // its old place. The expected number fits cells 8192 units wide: 32768 / 8192 = 4 and 8192 /
    // 8192 = 1.
    EXPECT_EQ(missile->gridCell, 4 * OLIST_CELLS + 1);

    Monster[kRow].inUse = 1;
    Dispatch(MsgBuilder(Z4sys_newattach, kRow).i32(10).i32(2));
    EXPECT_EQ(LogLinesWith("ZORN4: NEWATTACH MONSTER GOBJ == NULL"), 1) << "the creature has no body";
    Monster[kRow].obj = GOBJ_New();
    Dispatch(MsgBuilder(Z4sys_newattach, kRow).i32(10).i32(2));
    // The item table is not built here: the attachment code is reached and refuses the item.
    EXPECT_EQ(LogLinesWith("ZEM: INVALID ATTACHITEM RECORD FOR OBJECT: 10"), 1) << "the body is asked to attach";

    // Missing objects warn (once per peer and type); indices past the table are refused.
    Dispatch(MsgBuilder(Z4sys_newmissile, kObject + 1).i32(1));
    // A different missing object, but the same peer and type, so the log must still hold a single
    // line.
    Dispatch(MsgBuilder(Z4sys_newmissile, kObject + 2).i32(1));
    EXPECT_EQ(LogLinesWith("ZORN4: NEWMISSILE MISSILE TERROBJ == NULL"), 1);
    // Five messages follow, each with one bad value: object 4096, object 70000, creature row 240,
    // a NaN coordinate and attach row 240. The NaN needs its own check because it fails every
    // ordered comparison, so a test such as x < min || x > max lets it through.
    const int refusals = NetMsg_RefusalCount();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float nanPoint[3] = {nan, 0, 0};
    Dispatch(MsgBuilder(Z4sys_newmissile, 4096).i32(1));
    Dispatch(MsgBuilder(Z4sys_mslattach, 70000).i32(kRow).i32(5));
    Dispatch(MsgBuilder(Z4sys_mslattach, kObject).i32(240).i32(5));
    Dispatch(MsgBuilder(Z4sys_mslmove, kObject).f32x3(nanPoint).f32x3(angles));
    Dispatch(MsgBuilder(Z4sys_newattach, 240).i32(10).i32(2));
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 5);
    EXPECT_EQ(missile->base[0], 32768.0f);

    // A missile stuck in a creature leaves the world's objects for the creature's body.
    Dispatch(MsgBuilder(Z4sys_mslattach, kObject).i32(kRow).i32(5));
    // This step comes last because it empties slot 40, which the refused messages above need
    // filled so that their other bad values are what gets them refused.
    EXPECT_EQ(gTerrObj[kObject], nullptr);
}

TEST(EffectMessages, AMovedEntityCarriesItsObjectsAndCreatures) {
    Joiner();
    BSPMap* map = static_cast<BSPMap*>(std::calloc(1, sizeof(BSPMap)));
    // 0 is a valid entity index, so unused ids must read -1. Id 1 is then mapped to entity 0
    // below.
    for (int16_t& e : map->entityLookup) e = -1;
    map->numEntities = 1;
    map->entities[0].entId = 1;
    map->entities[0].maxMove = 112.0f;
    map->entities[0].model = 0;
    map->entityLookup[1] = 0;
    BSPModel doorModel{};
    map->models = &doorModel;
    map->numModels = 1;
    std::vector<NavPoint> nav(3);
    map->navPoints = nav.data();
    map->numNavPoints = 3;
    // The message names its map by this table index, 2. The map only borrows the door model and
    // the nav points, which belong to this test.
    BSPMapTable[2].map = map;

    GOBJ* crate = MakeObject(kObject);
    Monster[kRow].inUse = 1;
    Monster[kRow].obj = GOBJ_New();
    const float crateTo[3] = {20000.0f, 300.0f, 20000.0f};
    const float rowTo[3] = {21000.0f, 310.0f, 21000.0f};
    const float far[3] = {-1.0e7f, 0.0f, 0.0f};
    MsgBuilder msg(Z4sys_movent, 2);
    // Entity id 1 moves to 56, half of its maxMove of 112; nav point 2 gets its low flag bit set
    // to 1; and 4 records follow. Each record is a tag, a point and 12 more bytes, and the tag
    // decides whether an object or a creature is moved.
    msg.i32(1).f32(56.0f).i32(2).i32(1).i32(4);
    msg.i32(OBJTAG_PROP + kObject).f32x3(crateTo).zeros(12);
    msg.i32(OBJTAG_MONSTER + kRow).f32x3(rowTo).zeros(12);
    msg.i32(OBJTAG_PROP + 99).f32x3(crateTo).zeros(12);   // no object there
    msg.i32(OBJTAG_MONSTER + kRow).f32x3(far).zeros(12);  // refused, the rest stays
    Dispatch(msg);
    EXPECT_EQ(doorModel.origin[0], 56.0f);  // the slider's pose is its model's offset
    EXPECT_EQ(nav[2].flags & 1, 1);
    EXPECT_EQ(crate->base[1], 300.0f);
    // The last record names this row again with a point far outside the world. Finding 310 here
    // shows that it was dropped without undoing the earlier good record.
    EXPECT_EQ(Monster[kRow].position[1], 310.0f);
    // The steering goal moves along with the creature; left behind, it would still name a point at
    // the old place.
    EXPECT_EQ(Monster[kRow].steerGoal[0], 21000.0f);
    EXPECT_GE(Monster[kRow].obj->gridCell, 0);

    const int refusals = NetMsg_RefusalCount();
    // Map index 16 is out of range. The next message has a valid map but claims 585 records and
    // carries none: the dispatcher receives a pointer without a length, so the count must be
    // bounded before any record is read.
    Dispatch(MsgBuilder(Z4sys_movent, 16).i32(1).f32(0).i32(0).i32(0).i32(0));
    Dispatch(MsgBuilder(Z4sys_movent, 2).i32(1).f32(0).i32(0).i32(0).i32(585));
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 2);
    // The table entry is cleared before the memory goes, so that later code can't reach a freed
    // map.
    BSPMapTable[2].map = nullptr;
    std::free(map);
}

TEST(EffectMessages, ARiddenObjectThatIsMissingWarns) {
    Joiner();
    // The first word is a full object tag, not a bare index as in the missile messages. Nothing
    // was placed in slot 40, so the lookup comes back empty.
    Dispatch(MsgBuilder(Z4sys_rideobj, OBJTAG_PROP + kObject).zeros(24));
    EXPECT_EQ(LogLinesWith("ZORN4: RIDEOBJ TERROBJ == NULL"), 1);
}

TEST(EffectMessages, TheMoonBridgeRequestIsStoredOnlyWhereTheWorldIsDecided) {
    const float point[3] = {1.0f, 2.0f, 3.0f};
    SinglePlayer();
    NetMsg_MBTELEPORT(6, 2, point);
    EXPECT_EQ(gPendingPartyTeleport.pending, 1);
    EXPECT_EQ(gPendingPartyTeleport.spoke, 6);
    EXPECT_EQ(gPendingPartyTeleport.entry, 2);
    EXPECT_EQ(gPendingPartyTeleport.point[2], 3.0f);
    // A joiner asks the host and stores nothing; one that receives the request drops it.
    gPendingPartyTeleport = PendingPartyTeleport{};
    Joiner();
    NetMsg_MBTELEPORT(6, 2, point);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].dest, kHostId);
    EXPECT_EQ(NetSend_Captured()[0].bytes.size(), static_cast<size_t>(kMsgMbTeleportSize));
    const int refusals = NetMsg_RefusalCount();
    // The joiner's own captured bytes are handed back to it. They are well formed, so the refusal
    // is due to its role.
    ProcMsg_Dispatch(kHostId, Z4sys_mbteleport, NetSend_Captured()[0].bytes.data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(gPendingPartyTeleport.pending, 0);
    EXPECT_EQ(LogLinesWith("Non-Controller Received MBTELEPORT!"), 1);
}

// Kind 1 stores whether its value is nonzero, so 5 becomes 1. Kind 4 is sent before kinds 2 and 3,
// while the movie request and game state still have their starting values, to show that it touches
// neither.
TEST(EffectMessages, GameStatusKinds) {
    Joiner();
    gReviveItemRule = 0;
    Dispatch(MsgBuilder(Z4sys_gamestatus, 1).i32(5));
    EXPECT_EQ(gReviveItemRule, 1);
    Dispatch(MsgBuilder(Z4sys_gamestatus, 1).i32(0));
    EXPECT_EQ(gReviveItemRule, 0);
    gEndMovieRequest = 0;
    gGameState = GS_PLAY;
    Dispatch(MsgBuilder(Z4sys_gamestatus, 4).i32(1));
    EXPECT_EQ(gEndMovieRequest, 0);
    EXPECT_EQ(gGameState, GS_PLAY);
    Dispatch(MsgBuilder(Z4sys_gamestatus, 2).i32(0));
    EXPECT_EQ(gEndMovieRequest, 1);
    Dispatch(MsgBuilder(Z4sys_gamestatus, 3).i32(0));
    EXPECT_EQ(gGameState, GS_HOSTQUIT);
}

TEST(EffectMessages, CreatureEffectsStartOnRowsInUse) {
    SinglePlayer();
    Monster[kRow].inUse = 1;
    Monster[kRow].obj = GOBJ_New();
    GOBJ* sword = GOBJ_New();
    sword->tag = OBJTAG_ATTACH;
    // Key 15 is what the trail message looks for; the position in the attach array, 3, plays no
    // part in the match.
    GOBJAttachSlot slot{ATTACHSLOT_INUSE, sword, 15};
    Monster[kRow].obj->attach[3] = &slot;
    ZEMModel body{};  // attachments are sought only on a body with a model
    Monster[kRow].obj->model = &body;
    // The values are all different so that a swapped or shifted word shows up. Words 0 and 1
    // become kind and time left, words 2 to 5 the combat values, word 6 the sound and word 8 the
    // item.
    const int32_t params[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int32_t textures[3] = {107, 120, 132};
    const float from[3] = {1, 2, 3}, to[3] = {4, 5, 6};
    NetMsg_FIRESWORD(kRow, params);
    NetMsg_SWTRAILSTART(kRow, 15, 0xFF, 4);
    NetMsg_SWTRAILSTART(kRow, 16, 0xFF, 4);  // no attachment with that key
    NetMsg_BONEEMITSTART(kRow, 48, 2, textures, 478, 9);
    // The emitter was started with key 2, and an end message with key -1 still stops it.
    NetMsg_BONEEMITEND(kRow, -1);
    NetMsg_EFX(21, from, params, to, OBJTAG_MONSTER + kRow, OBJTAG_MONSTER + 1, 5, 6, 7);
    NetMsg_FIRESWORD(kRow + 1, params);  // a free row: nothing
    // The burning weapon of the row in use, with its words in their places.
    const int fire = FindFireSword(kRow);
    ASSERT_GE(fire, 0);
    EXPECT_EQ(FindFireSword(kRow + 1), -1) << "a free row gets none";
    const FireSwordEffect& f = gFireSwords[fire];
    EXPECT_EQ(f.kind, 1);
    EXPECT_EQ(f.timeLeftMs, 2);
    EXPECT_EQ(f.combat[0], 3);
    EXPECT_EQ(f.combat[3], 6);
    EXPECT_EQ(f.soundIndex, 7);
    EXPECT_EQ(f.itemId, 9);
    // The trail on the attachment with the key, with its texture and alpha.
    ASSERT_NE(sword->trail, nullptr);
    EXPECT_EQ(sword->trail->texture, 0xFF);
    EXPECT_EQ(sword->trail->alpha, 4);
    // The bone emitter started and then stopped.
    const BoneEmitter* be = nullptr;
    for (const BoneEmitter& b : gBoneEmitters)
        if ((b.flags & BONEEMIT_INUSE) && b.row == kRow) be = &b;
    ASSERT_NE(be, nullptr);
    EXPECT_EQ(be->preset, 48);
    EXPECT_EQ(be->key, 2);
    EXPECT_EQ(be->soundIndex, 478);
    EXPECT_EQ(be->itemId, 9);
    EXPECT_TRUE(be->flags & BONEEMIT_STOPPING);
    // A stopping emitter keeps its record in use, yet no longer counts as active. Code that scans
    // the table has to look at both flags.
    EXPECT_EQ(IsBoneEmitterActive(kRow, 2), 0);
    // The visual started here with every argument: value is the spell row, extra the flags
    // word, flags the launch word.
    const EffectRecord* e = gEffectSlots[0];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, 21);
    EXPECT_EQ(e->position[0], 4.0f) << "a burst starts at the target";
    EXPECT_EQ(e->ownerTag, OBJTAG_MONSTER + kRow);
    EXPECT_EQ(e->targetTag, OBJTAG_MONSTER + 1);
    EXPECT_EQ(e->spellId, 5);
    EXPECT_EQ(e->flags, 6);
    EXPECT_EQ(e->ownerAttach, 7);
    // Effects go first, then the body drops its pointers to the local slot and model before it is
    // freed. The sword is no longer attached by then and is freed on its own.
    FreeEffects();
    Monster[kRow].obj->attach[3] = nullptr;
    Monster[kRow].obj->model = nullptr;
    GOBJ_Free(Monster[kRow].obj);
    Monster[kRow].obj = nullptr;
    GOBJ_Free(sword);
}

TEST(EffectMessages, ASpellVisualFromAPeerStartsHereWithACheckedSpell) {
    Joiner();
    const float at[3] = {10, 20, 30};
    // Builds one visual message in wire order: type, start, target point, nine parameter words as
    // 36 zero bytes, owner tag, target tag, spell, flags and launch word. Only type and spell
    // vary, so they alone explain a different outcome.
    auto efx = [&](int32_t type, int32_t spell) {
        MsgBuilder m(Z4sys_efx, type);
        m.f32x3(at).f32x3(at).zeros(36).i32(0).i32(OBJTAG_MONSTER + 1).i32(spell).i32(0).i32(-1);
        return m;
    };
    const int refusals = NetMsg_RefusalCount();
    const int spell = creaturetest::SlowMotionSpellRow();
    FrameClock_ResetTimeScale();
    Dispatch(efx(102, spell));
    ASSERT_NE(gEffectSlots[0], nullptr) << "the host's visual plays here too";
    EXPECT_EQ(gEffectSlots[0]->spellId, spell);
    Dispatch(efx(102, kNumSpells));
    // -2 rather than -1 is the low bad value, because -1 stands for no spell, as in the next
    // message.
    Dispatch(efx(102, -2));
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 2) << "a spell row past the table is refused";
    Dispatch(efx(19, -1));  // a retired type: SPELLEFF_Start refuses it
    EXPECT_EQ(Effect_CountActive(), 1);
    gFrameMs = 2500;
    // Four updates of 2500 ms give the visual up to 10 seconds to end. The loop leaves as soon as
    // slot 0 empties, and the bound keeps a visual that never ends from hanging the test.
    for (int i = 0; i < 4 && gEffectSlots[0]; ++i) UpdateEffects();
    EXPECT_EQ(gEffectSlots[0], nullptr);
    EXPECT_EQ(creaturetest::SlowMotionsApplied(), 0) << "a joiner never applies the spell";
    FreeEffects();
}

}  // namespace
