/*
 * Carries out the visible results of using objects and casting spells: props open, treasure spills
 * out, and sounds, effects and emitters start. The two container functions share one path: they
 * change the prop, then RollTable rolls the treasure entries and hands each item to a callback
 * that places it and gives it an emitter. World objects are looked up by index in gTerrObj, and an
 * index without an object is quietly ignored. GOBJF_OPENED marks a prop as used, and an emitter
 * handle of -1 means there is none. Sounds and effects go out through NetMsg calls, while model
 * changes are made directly on the object.
 */
#include "objects/object_use.h"

#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/creature_anims.h"
#include "creatures/monster_data.h"
#include "creatures/damage.h"
#include "creatures/script_creature_services.h"
#include "net/effect_messages.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_effects.h"
#include "objects/object_emitters.h"
#include "objects/object_grid.h"
#include "objects/script_object_services.h"
#include "objects/treasure.h"
#include "objects/world_items.h"
#include "shell/game_math.h"
#include "shell/random.h"

// Pairs of effect and sound, chosen by a prop record's openEffect. Entry 0 stands for nothing, and
// the last entry has a sound without an effect.
const PropOpenEffect gPropOpenEffects[kPropOpenEffects] = {{0, 0}, {113, 585}, {0, 585}};

namespace {
// Object tweak kinds sent here.
constexpr int kTweakEmitter = 4;
constexpr int kTweakOpen = 5;
constexpr int kTweakCreatureEmitter = 10;
constexpr int kTweakOpenedContainer = 11;
constexpr int kAnimOpening = 19;
constexpr int kAnimOpened = 20;
constexpr int kLuckTrait = 4;
constexpr int kSpillEmitterPreset = 40;
constexpr int kSpillEmitterTexture = 107;
constexpr int kSpillSound = 64;
constexpr int kSideOrder[5] = {2, 0, 3, 1, 4};

GOBJ* ObjectAt(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

void MatrixWords(const float* from, const float* to, int32_t* words) {
    float m[9];
    Mat3_LookAt(from, to, m);
    // Copies the nine floats bit for bit, without conversion, because the effect message takes
    // integer words. The target must have room for nine.
    std::memcpy(words, m, sizeof m);
}

GOBJ* CreatureBody(int row) { return Monster_RowInTable(row) && Monster[row].inUse ? Monster[row].obj : nullptr; }

// One entry's item (0 for none); kind 4 awards experience.
int32_t RollEntry(int row, TreasureEntry& e, bool luck) {
    auto roll = [&e]() -> int32_t {
        if (e.kind == TREASURE_DICE || e.kind == TREASURE_DICE2) return RollDice(e.a, e.b, e.c);
        // The list roll may change the array. Its second and third values go back into the entry,
        // so a second roll carries on from them.
        int32_t lists[3] = {e.a, e.b, e.c};
        const int32_t item = RollTreasureList(lists, e.listA, e.listB);
        e.b = lists[1];
        e.c = lists[2];
        return item;
    };
    if (e.kind == TREASURE_XP) {
        AwardPartyExperience(RollDice(e.a, e.b, e.c), row, 1);
        return 0;
    }
    if (e.kind != TREASURE_DICE && e.kind != TREASURE_DICE2 && e.kind != TREASURE_LISTS) return 0;
    int32_t item = roll();
    // With luck there is a one in three chance of a second roll, which replaces the first only if
    // its item is worth more.
    if (luck && Rand_Below(3) == 0) {
        const int32_t second = roll();
        if (second != item && Item_Def(second).value > Item_Def(item).value) item = second;
    }
    return item;
}

// The entries of table `t` that pass their chance, each rolled in turn; `spill` gets the items.
template <typename Spill>
void RollTable(int row, int t, Spill spill) {
    const TreasureTable* table = TreasureTable_Get(t);
    if (!table) return;
    // RollEntry writes to the entries, so it gets a copy and the shared table stays as it was.
    TreasureTable copy = *table;
    const bool luck = PC_TestTraitAlive(row, kLuckTrait) != 0;
    for (TreasureEntry& e : copy.entry) {
        if (e.kind == TREASURE_NONE) continue;
        // The roll is 0 to 99: a chance of 30 passes on 0 to 29, 100 always passes and 0 never
        // does.
        if (static_cast<int>(Rand_Below(100)) >= e.chance) continue;
        const int32_t item = RollEntry(row, e, luck);
        if (item != 0) spill(item);
    }
}
}  // namespace

void LaunchEffectAndSound(int effect, int sound, int spell, const float* from, int32_t targetTag, const float* to) {
    // The sound is sent even when there is no effect.
    if (sound) NetMsg_SFX(sound, 4, -1, to);
    if (!effect) return;
    int32_t words[9];
    MatrixWords(from, to, words);
    NetMsg_EFX(effect, from, words, to, 0, targetTag, Spell_GetIndex(spell), 0, -1);
}

void PlayObjectSound(int index, int sound) {
    GOBJ* o = ObjectAt(index);
    if (!o) return;
    const float offset[3] = {0.0f, o->halfHeight, 24576.0f};
    NetMsg_SFX(sound, 10, index, offset);
}

void StartObjectEmitter(int index, int preset, int texture, int announce) {
    GOBJ* o = ObjectAt(index);
    if (!o || o->emitter != -1) return;
    // Announcing only sends the message; no emitter is created by this call.
    if (announce == 1) {
        NetMsg_OBJTWID(index, kTweakEmitter, preset, texture);
        return;
    }
    const float at[3] = {o->base[0], o->base[1] + 64.0f, o->base[2]}, up[3] = {0.0f, 1.0f, 0.0f};
    o->emitter = CreateObjectEmitter(preset, at, up, texture, -1, -1, 1.0f, 1);
}

void MoveCreatureEmitter(int row) {
    GOBJ* body = CreatureBody(row);
    if (!body || body->emitter == -1) return;
    const float at[3] = {body->base[0], body->base[1] + 64.0f, body->base[2]};
    MoveObjectEmitter(body->emitter, at);
}

void StartCreatureEmitter(int row, int preset, int texture, int announce) {
    GOBJ* body = CreatureBody(row);
    if (!body) return;
    // A creature keeps its one emitter: a second start just moves it to the body, with no message
    // and no change of preset.
    if (body->emitter != -1) {
        MoveCreatureEmitter(row);
        return;
    }
    if (announce == 1) {
        NetMsg_OBJTWID(row, kTweakCreatureEmitter, preset, texture);
        return;
    }
    const float at[3] = {body->base[0], body->base[1] + 64.0f, body->base[2]}, up[3] = {0.0f, 1.0f, 0.0f};
    body->emitter = CreateObjectEmitter(preset, at, up, texture, -1, -1, 1.5f, 1);
}

void StopCreatureEmitter(int row) {
    GOBJ* body = CreatureBody(row);
    if (!body) return;
    ReleaseObjectEmitter(&body->emitter);
}

void OpenPropModel(int index, int announce) {
    GOBJ* o = ObjectAt(index);
    if (!o || !o->openModel) return;
    if (gNetState.running && announce == 1) NetMsg_OBJTWID(index, kTweakOpen, 0, 0);
    o->model = o->openModel;
    // These two records get fixed sizes, which must be in place before the bounding radius is
    // calculated. The radius is cleared only after that.
    if (gTerrObjRecNo[index] == 33) o->radius = 2560.0f, o->halfHeight = 640.0f;
    if (gTerrObjRecNo[index] == 34) o->radius = 1744.0f, o->halfHeight = 435.0f;
    GOBJ_CalcBoundRadius(o);
    o->radius = 0.0f;
    PlaceObjectModel(o);
}

void RestoreOpenedProp(int index) {
    GOBJ* o = ObjectAt(index);
    if (!o) return;
    // The flag is set even for a prop without a model. The model change is not announced, and the
    // animation goes straight to the opened state.
    o->flags |= GOBJF_OPENED;
    if (!o->model) return;
    OpenPropModel(index, 0);
    SetPropAnim(index, kAnimOpened, 0, 1.0f);
}

void PlayPropOpenAnim(int index) {
    GOBJ* o = ObjectAt(index);
    if (o && o->model) SetPropAnim(index, kAnimOpened, 0, 1.0f);
}

void PlayObjectAnimByTag(int worldTag, int code, float speed) {
    const int n = WorldTagToIndex(worldTag);
    if (n < 0 || n >= MAX_WORLDTAGS) return;  // tags below 100000 pass unchanged
    const int index = gOBJTag[n] & 0xFFFF;
    // An empty slot holds 0, whose low bits would otherwise pick object 0.
    GOBJ* o = gOBJTag[n] ? ObjectAt(index) : nullptr;
    if (o && o->model) SetPropAnim(index, code, 1, speed);
}

void UseContainerObject(int row, int32_t tag, int table) {
    const int index = tag & 0xFFFF;
    GOBJ* o = ObjectAt(index);
    if (!o || (o->flags & GOBJF_OPENED)) return;
    // Marked before anything is spilled, so a second use returns above and yields no more
    // treasure.
    o->flags |= GOBJF_OPENED;
    if (o->model) {
        OpenPropModel(index, 1);
        SetPropAnim(index, kAnimOpening, 1, 1.0f);
    }
    const PropRecord* rec = PropRec_Get(gTerrObjRecNo[index]);
    const int e = rec ? rec->openEffect : 0;
    if (e > 0 && e < kPropOpenEffects) {
        const float to[3] = {o->base[0], o->base[1] + 512.0f, o->base[2]};
        LaunchEffectAndSound(gPropOpenEffects[e].effect, gPropOpenEffects[e].sound, -1, o->base, -1, to);
    }
    bool first = true;
    RollTable(row, table, [&](int32_t item) {
        const int n = ScatterItemObject(item, o->base, 16.0f, 256, 0, nullptr, o->tag);
        // An item that could not be placed gets no emitter and does not use up the single spill
        // sound.
        if (n < 0) return;
        StartObjectEmitter(n, kSpillEmitterPreset, kSpillEmitterTexture, 1);
        if (first) PlayObjectSound(index, kSpillSound);
        first = false;
    });
}

// Unlike UseContainerObject this neither tests nor sets GOBJF_OPENED, so each call rolls the table
// again.
void OpenContainerObject(int row, int32_t tag, int table, int magicLevel) {
    const int index = tag & 0xFFFF;
    GOBJ* o = ObjectAt(index);
    if (!o) return;
    if (o->model) {
        NetMsg_OBJTWID(index, kTweakOpenedContainer, 1, 0);
        SetPropAnim(index, kAnimOpening, 1, 1.0f);
    }
    const int record = gTerrObjRecNo[index];
    const PropRecord* rec = PropRec_Get(record);
    PlayObjectSound(index, rec ? rec->sound : 0);
    PlayObjectSound(index, kSpillSound);
    if (table < 1) return;
    const float lift = record == 454 ? 160.0f : record == 145 ? 1024.0f : 512.0f;
    const float spill[3] = {o->base[0], o->base[1] + lift, o->base[2]};
    uint32_t k = Rand_Below(5);
    RollTable(row, table, [&](int32_t item) {
        // Starts at a random side and steps through kSideOrder, so five items in a row get five
        // different sides. A start of k = 3 gives sides 4, 2, 0, 3, 1.
        k = (k + 1) % 5;
        ItemInstance instance;
        Item_MakeInstance(&instance, item, 0);
        // Magic is rolled on the finished instance, before BOXITEM receives it.
        Item_RollMagic(&instance, magicLevel);
        const int n = BOXITEM(item, spill, o->angles, 96, kSideOrder[k], o->tag, &instance);
        if (n >= 0) StartObjectEmitter(n, kSpillEmitterPreset, kSpillEmitterTexture, 1);
    });
}

void LaunchSpellMissile(int effect, int sound, const float* from, const float* to) {
    int32_t words[9];
    MatrixWords(from, to, words);
    if (sound > 0) NetMsg_SFX(sound, 4, -1, from);
    NetMsg_EFX(effect, from, words, to, 0, 0, -1, 0, -1);
}

void LaunchSpellAtCreature(int effect, int sound, int spell, const float* from, int32_t ownerTag, int row) {
    if (row < 0 || !Monster_RowInTable(row)) return;
    const MonsterData& m = Monster[row];
    const float height = m.obj ? 2.0f * m.obj->halfHeight : 0.0f;
    // Aims at three quarters of the full height: halfHeight 400 gives 600 above the position.
    // Without a body the position itself is the target.
    const float to[3] = {m.position[0], m.position[1] + height * 0.75f, m.position[2]};
    int32_t words[9];
    MatrixWords(from, to, words);
    if (sound > 0) NetMsg_SFX(sound, 4, -1, from);
    NetMsg_EFX(effect, from, words, to, ownerTag, row + OBJTAG_MONSTER, Spell_GetIndex(spell), 0, -1);
}
