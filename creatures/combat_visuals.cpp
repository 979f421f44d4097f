// Visuals between creatures and the places on a body where they sit.
#include "creatures/combat_visuals.h"

#include <algorithm>
#include <cstring>

#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/attack_defence.h"
#include "creatures/conditions.h"
#include "creatures/status_local.h"
#include "net/effect_messages.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/missiles.h"
#include "objects/object_use.h"
#include "render/model_manager.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/world_trace.h"

using namespace status_local;

namespace {

// Works out where on a body an effect starts and where it aims, then sends the effect, and
// sometimes a sound, as network messages. Most launchers take a chest point as start, build an end
// point, turn the pair into an orientation and pass it along as raw words. Block flashes instead
// hand two points to the missile code. Rows that are not in use produce nothing, though some
// launchers accept a missing attacker or source and fall back to the target's own body.
constexpr int kNpcCrouching = 50;  // an NPC whose crouching poses lower its chest
constexpr float kChestShare = 0.75f;
constexpr int kSoundAtPoint = 4;
constexpr float kFlashFromShield = 128.0f;
constexpr int kDeathPuffSound = 61, kDeathPuffEffect = 120;

bool Among(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Indexes the creature table directly, so callers check the row first.
void ChestPoint(int row, float* out) {
    const float* p = Monster[row].position;
    out[0] = p[0];
    out[1] = p[1] + GetChestHeight(row);
    out[2] = p[2];
}

// Copies the nine floats bit for bit, without converting them to integers; the word array must
// have room for nine.
void OrientationWords(const float* m, int32_t* words) { std::memcpy(words, m, 9 * sizeof(float)); }

void LookAtWords(const float* from, const float* to, int32_t* words) {
    float m[9];
    Mat3_LookAt(from, to, m);
    OrientationWords(m, words);
}

// Block kinds outside 2 to 5 share effect 109 with an unguarded flash.
int BlockFlashEffect(int defender) {
    switch (GetBlockKind(defender, nullptr, nullptr)) {
        case 2:
            return 114;
        case 3:
            return 95;
        case 4:
            return 96;
        case 5:
            return 118;
        default:
            return 109;
    }
}

float FlashDistance(int kind) {
    if (Among(kind, {43, 61})) return 640.0f;
    if (Among(kind, {25, 40, 63, 87, 88, 89, 90, 149, 150})) return 1024.0f;
    return kind == 152 ? 1280.0f : 380.0f;
}

}  // namespace

// The chest sits at three quarters of the height, so 75 on a body of 100. The one crouching NPC,
// in animation 143 or 144, gets a third of that, 24.75.
float GetChestHeight(int row) {
    if (!Monster_RowInTable(row)) return 0.0f;
    const MonsterData& m = Monster[row];
    if (row >= kPartyRows && m.npcNumber == kNpcCrouching && (m.stateAnimCode == 143 || m.stateAnimCode == 144))
        return kChestShare * 0.33f * m.height;
    return kChestShare * m.height;
}

// The result indexes the attachment point names, and -1 means no shield point, so test it before
// use. The checks run in order and what is left falls through to 15: kind 26 is in neither list
// and gets 15, while kinds below 7 or above 161 get 3.
int GetShieldAttachPoint(int row) {
    if (!Monster_RowInTable(row)) return -1;
    if (PartyRow(row)) return gPCData[row].modelKind == 1 ? 3 : 15;
    const int k = Monster[row].modelKind;
    if (k < 7 || k > 161) return 3;
    if (k == 7) return 2;
    if (Among(k, {8,  10, 11, 12, 13, 14, 15, 19, 20, 22, 24, 28, 30, 31,
                  32, 33, 49, 54, 55, 56, 64, 65, 66, 75, 76, 86, 155}))
        return 3;
    if (Among(k, {9,  16, 17,  18,  21,  23,  25,  29,  34,  36,  39,  40,  41,  42,  43, 44, 45,
                  46, 50, 51,  52,  58,  59,  60,  61,  63,  67,  70,  73,  79,  83,  85, 87, 88,
                  89, 90, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 156, 157, 159}))
        return -1;
    return 15;
}

// With an attacker the effect runs from its chest to a point set off from the target by the
// distance, on the line joining the two bodies, at the target's chest height. Without one it
// starts at the target's chest and goes the same distance straight ahead of it. The two unnamed
// arguments are ignored.
void LaunchMonsterToMonsterEffect(int attacker, int target, int effect, int, int, float distance) {
    if (target < 0 || !RowInUse(target)) return;
    const MonsterData& t = Monster[target];
    float from[3], to[3];
    int32_t words[kEffectParams];
    if (attacker < 0 || !RowInUse(attacker)) {
        ChestPoint(target, from);
        const float ahead[3] = {0.0f, 0.0f, distance};
        Vec3_TransformOut(ahead, t.matrix, to);
        Vec3_Add(to, from);
        OrientationWords(t.matrix, words);
    } else {
        ChestPoint(attacker, from);
        float towards[3];
        Vec3_SubOut(Monster[attacker].position, t.position, towards);
        Vec3_NormalizeSafe(towards);
        Vec3_Scale(towards, distance);
        Vec3_AddOut(t.position, towards, to);
        to[1] += GetChestHeight(target);
        LookAtWords(from, to, words);
    }
    NetMsg_EFX(effect, from, words, to, 0, target | OBJTAG_MONSTER, -1, 0, -1);
}

void LaunchWeaponHitEffect(int attacker, int target, int hitKind) {
    static constexpr int kEffects[11] = {0, 114, 118, 122, 125, 122, 68, 114, 125, 95, 96};
    // Kinds 1 to 10 index the table, so kind 2 gives 118 and kind 9 gives 95. Others launch
    // nothing, and entry 0 is only a filler.
    if (hitKind < 1 || hitKind > 10) return;
    LaunchMonsterToMonsterEffect(attacker, target, kEffects[hitKind], 0, 0, 512.0f);
}

// Places the flash 128 units from the shield point when the defender guards and its model has that
// bone. Otherwise it goes beside the body at a distance set by model kind.
void LaunchBlockFlash(int attacker, int defender, int guard) {
    if (!RowInUse(defender)) return;
    const MonsterData& d = Monster[defender];
    // Without an attacker the flash faces the defender's own chest.
    const int source = RowInUse(attacker) ? attacker : defender;
    float sourceChest[3];
    ChestPoint(source, sourceChest);
    const int effect = guard ? BlockFlashEffect(defender) : 109;
    const bool raised = guard && GetBlockKind(defender, nullptr, nullptr) == 5;
    float flash[3];
    const int point = GetShieldAttachPoint(defender);
    float shieldAt[3], m[9];
    const ZEMModel* model = d.obj ? d.obj->model : nullptr;
    // The order of these tests matters: the point must be known not to be -1 before it indexes the
    // names, and the model must exist before its bones are searched.
    if (guard && point != -1 && model && GetZEMModelBonePositionByName(model, AttachPointNames[point], shieldAt, m)) {
        float towards[3];
        Vec3_SubOut(sourceChest, shieldAt, towards);
        Vec3_NormalizeSafe(towards);
        Vec3_Scale(towards, kFlashFromShield);
        Vec3_AddOut(shieldAt, towards, flash);
    } else {
        const float distance = FlashDistance(d.modelKind);
        float offset[3];
        if (source == defender) {
            const float ahead[3] = {0.0f, 0.0f, distance};
            Vec3_TransformOut(ahead, d.matrix, offset);
        } else {
            // The attacker's row can be indexed here because a source other than the defender is
            // the attacker, already found in use.
            Vec3_SubOut(Monster[attacker].position, d.position, offset);
            Vec3_NormalizeSafe(offset);
            Vec3_Scale(offset, distance);
        }
        offset[1] += GetChestHeight(source);
        if (Among(d.modelKind, {63, 149, 150})) offset[1] -= 768.0f;
        Vec3_AddOut(d.position, offset, flash);
    }
    // For block kind 5 while guarding, the second point lies 1024 above the flash; otherwise both
    // points coincide.
    const float second[3] = {flash[0], flash[1] + (raised ? 1024.0f : 0.0f), flash[2]};
    LaunchSpellMissile(effect, 0, flash, second);
}

// Needs both rows in use. A sound of 0 or less is silent; otherwise it plays at the caster's
// chest.
void LaunchCasterEffect(int caster, int target, int effect, int sound, int spellId) {
    if (caster < 0 || target < 0 || !RowInUse(caster) || !RowInUse(target)) return;
    float from[3], to[3];
    ChestPoint(caster, from);
    ChestPoint(target, to);
    if (sound > 0) NetMsg_SFX(sound, kSoundAtPoint, -1, from);
    int32_t words[kEffectParams];
    LookAtWords(from, to, words);
    NetMsg_EFX(effect, from, words, to, CreatureTag(caster), CreatureTag(target), Spell_GetIndex(spellId), 1, -1);
}

void LaunchGroundEffect(int row, int effect, int sound, int spellId, float distance) {
    if (!RowInUse(row)) return;
    const MonsterData& m = Monster[row];
    float from[3], to[3];
    ChestPoint(row, from);
    PointAtHeading(m.position, to, m.angles[1], distance, 0.0f);
    if (gWorldGrid) {
        TraceWorld(gWorldGrid, from, to, 0, 0, 0);
        DropPointToFloor(gWorldGrid, to, 0.0f);
    }
    // Chest height is added after the drop to the floor, so the aim ends up above the ground found
    // there. Without a world grid it is measured from the row's own height.
    to[1] += GetChestHeight(row);
    if (sound > 0) NetMsg_SFX(sound, kSoundAtPoint, -1, from);
    int32_t words[kEffectParams];
    LookAtWords(from, to, words);
    NetMsg_EFX(effect, from, words, to, CreatureTag(row), 0, Spell_GetIndex(spellId), 1, -1);
}

void LaunchEffectAtCreature(int source, int target, int effect) {
    if (!RowInUse(target)) return;
    const MonsterData& t = Monster[target];
    // Without a usable source object the effect starts at the target's own position, so it points
    // straight up to the chest.
    const bool fromSource = RowInUse(source) && Monster[source].obj;
    const float* from = fromSource ? Monster[source].obj->base : t.position;
    const float to[3] = {t.position[0], t.position[1] + kChestShare * ObjectHeight(target), t.position[2]};
    int32_t words[kEffectParams];
    LookAtWords(from, to, words);
    // A source of -1 has all its bits set, so the tag leaves it at -1.
    NetMsg_EFX(effect, from, words, to, source | OBJTAG_MONSTER, target | OBJTAG_MONSTER, -1, 0, -1);
}

void PlayDeathPuff(int row) {
    if (!RowInUse(row) || !Monster[row].obj) return;
    const GOBJ* o = Monster[row].obj;
    // Twice the half height above the base is the top of the body: base 10 with half height 40
    // gives 90. Start and aim are this same point.
    const float at[3] = {o->base[0], o->base[1] + 2.0f * o->halfHeight, o->base[2]};
    NetMsg_SFX(kDeathPuffSound, kSoundAtPoint, -1, at);
    int32_t words[kEffectParams];
    LookAtWords(at, at, words);
    NetMsg_EFX(kDeathPuffEffect, at, words, at, 0, CreatureTag(row), -1, 0, -1);
}
