/*
 * Runs the props that hurt creatures touching them. HitProp_Add builds an entry from its type's
 * table row and the spoke's strength, so gSpokeNumber must be set before it is called.
 * HitProps_Update finds the striking bones of each prop's model and passes their positions to
 * HitProp_Frame, which counts the timers down and tests the creatures this machine answers for. A
 * hit goes out as a damage message and sets the timer of the base that struck, which blocks that
 * base until it runs out.
 */
#include "script/hit_props.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "creatures/monster_data.h"
#include "net/combat_messages.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "script/prop_fades.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke.h"

HitProp gHitProps[kMaxHitProps];
int32_t gHitPropCount;

namespace {

constexpr int kHitDamageFlags = 12;  // a hurt sound and the push of the blow
constexpr float kRadialReach = 704.0f;
constexpr float kRadialHeight = 192.0f;

struct HitPropType {
    int32_t damagePerStrength;
    int32_t rearm;
    float boxMin[3], boxMax[3];  // standing; a prop turned a quarter swaps x and z
};
// Types 1..4; type 2 tests a radius round each of its two bones instead of a box.
constexpr HitPropType kHitPropTypes[5] = {
    {},
    {3, 600, {-480.0f, -480.0f, -128.0f}, {480.0f, 480.0f, 128.0f}},
    {3, 400, {}, {}},
    {3, 300, {-800.0f, -2048.0f, -800.0f}, {800.0f, 0.0f, 800.0f}},
    {5, 600, {-1024.0f, -128.0f, -512.0f}, {1024.0f, 128.0f, 512.0f}},
};

// Strength of the hit props by spoke; 2 elsewhere.
constexpr struct {
    int spoke, strength;
} kSpokeStrengths[] = {{45, 10}, {46, 20}, {47, 15}, {48, 18}, {49, 5}, {50, 18}};

int SpokeStrength(int spoke) {
    for (const auto& s : kSpokeStrengths)
        if (s.spoke == spoke) return s.strength;
    return 2;
}

// Compares exactly: any other heading, however close, keeps the standing box.
bool Turned(float heading) { return heading == 256.0f || heading == 768.0f; }

// Strict on both sides, so ranges that only share an edge do not overlap.
bool Overlaps(float lo, float hi, float boxLo, float boxHi) { return lo < boxHi && hi > boxLo; }

// Uses three quarters of the body's radius, so a graze at the rim does not count. For type 2, a
// body of radius 40 is hit within 30 + 704 = 734 units on the ground plane, if the heights overlap
// too.
bool Touches(const HitProp& h, const GOBJ& body, const float* base) {
    const float r = 0.75f * body.radius;
    const float low = body.centre[1] - body.halfHeight, high = body.centre[1] + body.halfHeight;
    if (h.type == 2) {
        const float dx = body.centre[0] - base[0], dz = body.centre[2] - base[2];
        return std::sqrt(dx * dx + dz * dz) < r + kRadialReach &&
               Overlaps(low, high, base[1] - kRadialHeight, base[1] + kRadialHeight);
    }
    return Overlaps(body.centre[0] - r, body.centre[0] + r, base[0] + h.boxMin[0], base[0] + h.boxMax[0]) &&
           Overlaps(low, high, base[1] + h.boxMin[1], base[1] + h.boxMax[1]) &&
           Overlaps(body.centre[2] - r, body.centre[2] + r, base[2] + h.boxMin[2], base[2] + h.boxMax[2]);
}

// With damage 30 and armour 25, the cut is 0 to 2, leaving b at 28 to 30. Two rolls below b are
// added, so the result is 0 to 58 and tends to the middle.
void Strike(HitProp& h, int row, const float* base, int32_t* timer) {
    const MonsterData& m = Monster[row];
    int armour = m.combatValues[2] + m.combatValues[3];
    // Negative armour would make the unsigned argument of Rand_Below huge.
    if (armour < 0) armour = 0;
    const int cut = static_cast<int>(Rand_Below(static_cast<uint32_t>(armour / 10 + 1)));
    int b = h.damage - cut;
    // Armour can take away at most half of the damage.
    if (b < h.damage / 2) b = h.damage / 2;
    int amount = 0;
    // Stays 0 when b is 0, as Rand_Below needs a positive limit. The message is sent and the timer
    // set even for an amount of 0.
    if (b > 0) amount = static_cast<int>(Rand_Below(static_cast<uint32_t>(b)) + Rand_Below(static_cast<uint32_t>(b)));
    NetMsg_FALLDAM(row, amount, kHitDamageFlags, 0, base);
    *timer = h.rearm;
}

// The object pointer is checked here because TestRow dereferences it straight afterwards.
bool Testable(int row) {
    if (!Monster_RowInTable(row)) return false;
    const MonsterData& m = Monster[row];
    return m.inUse && m.obj && m.lifeState < LIFE_DOWNED && !(m.flags & MONF_INACTIVE);
}

// Strike sets the timer at once, so a base hits one creature and the rows tested after it in the
// same frame are passed over. The two bases have separate timers, so one creature can be struck by
// both.
void TestRow(HitProp& h, int row, const float* baseA, const float* baseB) {
    if (!Testable(row)) return;
    const GOBJ& body = *Monster[row].obj;
    if (baseA && h.timerA == 0 && Touches(h, body, baseA)) Strike(h, row, baseA, &h.timerA);
    if (baseB && h.timerB == 0 && Touches(h, body, baseB)) Strike(h, row, baseB, &h.timerB);
}

// Stops at exactly 0, the value TestRow waits for. With 300 left and frames of 16, the base is
// ready on the 19th frame.
void CountDown(int32_t* timer) { *timer = *timer > gFrameMs ? *timer - gFrameMs : 0; }

}  // namespace

void HitProp_Add(int objectIndex, int type) {
    // Tested before the arguments, so a full table is fatal even for a prop that would be refused.
    if (gHitPropCount >= kMaxHitProps) FatalError("KORVEX: MAX_HITPROPS EXCEEDED!");
    if (type < 1 || type > 4 || objectIndex < 0 || objectIndex >= MAX_WORLDOBJECTS || !gTerrObj[objectIndex]) {
        DebugLog("HitProp_Add: object %d of type %d refused", objectIndex, type);
        return;
    }
    const HitPropType& t = kHitPropTypes[type];
    HitProp& h = gHitProps[gHitPropCount++];
    h = HitProp{};
    h.active = 1;
    h.object = static_cast<int16_t>(objectIndex);
    h.type = static_cast<int16_t>(type);
    // Type 4 in spoke 46 gets 5 * 20 = 100; in a spoke without an entry it gets 5 * 2 = 10.
    h.damage = t.damagePerStrength * SpokeStrength(gSpokeNumber);
    h.rearm = t.rearm;
    std::memcpy(h.boxMin, t.boxMin, sizeof h.boxMin);
    std::memcpy(h.boxMax, t.boxMax, sizeof h.boxMax);
    // A type 4 box reaches 1024 in x and 512 in z; after the swap it is 512 and 1024. Swapping is
    // enough for a turn either way because the boxes are symmetric in x and z. The heading is read
    // only here, so a later turn does not change the box.
    if (Turned(gTerrObj[objectIndex]->angles[1])) {
        std::swap(h.boxMin[0], h.boxMin[2]);
        std::swap(h.boxMax[0], h.boxMax[2]);
    }
    PropAnim_SetValue(objectIndex, 0);
}

void HitProp_Frame(int index, const float* baseA, const float* baseB) {
    if (index < 0 || index >= gHitPropCount) return;
    HitProp& h = gHitProps[index];
    CountDown(&h.timerA);
    CountDown(&h.timerB);
    // Clearing the second base keeps timerB at 0 for the other types, and the early return below
    // then depends on timerA alone.
    if (h.type != 2) baseB = nullptr;
    if (h.timerA != 0 && (h.type != 2 || h.timerB != 0)) return;
    // A client tests only its own character. The host or single player tests its own and every row
    // from kPartyRows up, skipping the other party rows, so no character is struck twice for one
    // touch.
    if (gNetState.running && !gNetState.isHost) {
        TestRow(h, gControlPC, baseA, baseB);
        return;
    }
    for (int row = 0; row < gMonsterCount && row < MAX_MONSTER; ++row)
        if (row >= kPartyRows || row == gControlPC) TestRow(h, row, baseA, baseB);
}

void HitProps_Update() {
    for (int i = 0; i < gHitPropCount; ++i) {
        HitProp& h = gHitProps[i];
        if (!h.active) continue;
        // An entry whose object has gone is switched off for good but keeps its place, so the
        // indices of the others stay valid.
        const GOBJ* obj = gTerrObj[h.object];
        if (!obj) {
            h.active = 0;
            continue;
        }
        // A model without the bone strikes with the other base only.
        float a[3], b[3], m[9];
        const bool hasA = obj->model && GetZEMModelBonePositionByName(obj->model, "HitBaseA", a, m) != 0;
        // The second bone is looked up only for type 2. A missing bone becomes a null base, which
        // TestRow skips, while the timers still count down.
        const bool hasB = h.type == 2 && obj->model && GetZEMModelBonePositionByName(obj->model, "HitBaseB", b, m) != 0;
        HitProp_Frame(i, hasA ? a : nullptr, hasB ? b : nullptr);
    }
}

// Clears the whole table, not just the used entries, so no timer or object index outlives the
// reset.
void HitProps_Reset() {
    for (HitProp& h : gHitProps) h = HitProp{};
    gHitPropCount = 0;
}
