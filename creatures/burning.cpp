// Burning and freezing of creature rows: the fire's life, its flames and damage ticks, the
// frozen status and its ice crust.
#include "creatures/burning.h"

#include <algorithm>
#include <cmath>

#include "creatures/attack_defence.h"
#include "creatures/conditions.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/status_local.h"
#include "creatures/statuses.h"
#include "net/combat_messages.h"
#include "net/creature_messages.h"
#include "net/script_messages.h"
#include "objects/effects_frame.h"
#include "objects/particles.h"
#include "render/model_manager.h"
#include "shell/frame_clock.h"

using namespace status_local;

QueuedSprite gQueuedSprites[kQueuedSpritesMax];

namespace {

constexpr int kNpcEverBurning = 50;  // an NPC whose fire neither resists nor thaws
constexpr int kTickBaseFlames = 1000, kTickBasePlain = 500;
constexpr int kFireEmitterPreset = 48;
constexpr int kFireBoneGroups = 8;
constexpr int kFireSound = 478;  // and the next id
constexpr int kFireDamageType = 1, kPlainFireDamageType = 2;
constexpr float kIceStartSize = 64.0f, kIceFullSize = 512.0f, kIceMinSize = 32.0f, kIceGrowth = 512.0f;
constexpr int kFreezeStunAnim = 9;
// A base above 100 keeps the freeze certain until resistance takes about a third of it. At half
// resistance 75 is left, and rolls of 76 to 99 fail.
constexpr int kFreezeChanceBase = 150;

// Either condition makes a row proof against fire damage: a fire with a damage type is refused,
// one without it shows but does not hurt, and its flames do not shrink. FreezeMonster refuses such
// rows as well when given a damage type.
bool FlameCondition(const MonsterData& m) {
    return Monster_HasCondition(m, COND_FLAME_AURA) || Monster_HasCondition(m, COND_REFLECT);
}

ZEMModel* RowModel(int row) {
    const GOBJ* o = Monster[row].obj;
    return o ? o->model : nullptr;
}

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Ends the fire early and sends the change. A fire that runs out by itself needs no message, since
// UpdateBurning counts its time down on each machine.
void Extinguish(int row) {
    Monster[row].burn.timeLeft = 0;
    NetMsg_MONONFIRE(row);
}

// A frozen row thaws when a fire with flames takes hold of it.
void Thaw(int row) {
    MonsterData& m = Monster[row];
    if (m.statuses[STATUS_FROZEN].value == 0 && m.statuses[STATUS_SHOCK].value == 0) return;
    // Cuts the remaining stun to at most a second, then lifts the action timer to the body timer
    // so that the action does not end first. A body timer of 4000 and an action timer of 300 both
    // become 1000.
    m.bodyTimer = std::min(m.bodyTimer, 1000);
    m.actionTimer = std::min(m.actionTimer, 1000);
    m.actionTimer = std::max(m.actionTimer, m.bodyTimer);
    SetMonsterStatus(row, STATUS_FROZEN, 0);
    SetMonsterStatus(row, STATUS_SHOCK, 0);
    if (Net_IsNetworkHost()) NetMsg_AFFLI(row);
}

// Kinds 131 and 119 draw three textures at random, repeats allowed, and shrink the flame to 20 to
// 39 percent. Any other kind is itself the id of the one texture used.
void FireTextures(int kind, float* scale, int32_t* textures) {
    static constexpr int32_t kMixed[6] = {107, 120, 132, 108, 119, 131};
    static constexpr int32_t kReflect[3] = {119, 108, 119};
    if (kind != 131 && kind != 119) {
        textures[0] = kind;
        textures[1] = textures[2] = -1;
        return;
    }
    *scale *= static_cast<float>(20 + Random(20)) / 100.0f;
    for (int i = 0; i < 3; ++i) textures[i] = kind == 131 ? kMixed[Random(6)] : kReflect[Random(3)];
}

}  // namespace

void SetMonsterOnFire(int row, int kind, const float* point, float size, float growth, int32_t time, int32_t damage,
                      int damageType) {
    if (!RowInUse(row)) return;
    MonsterData& m = Monster[row];
    int base = kTickBaseFlames;
    if (row >= kPartyRows && m.npcNumber == kNpcEverBurning) {
        base = kTickBaseFlames;
    } else {
        if (damageType != -1) {
            // Resistance shortens the fire instead of weakening its ticks; with less than 1 ms
            // left there is no fire.
            time = ApplyDamageResistance(row, damageType, time, -1, -1);
            if (FlameCondition(m)) return;
            if (time < 1) return;
        }
        // Kind 0 is a fire without flames: it ticks at twice the pace and does not thaw the row.
        if (kind == 0)
            base = kTickBasePlain;
        else
            Thaw(row);
    }
    BurnState& b = m.burn;
    const bool shows = FlameCondition(m);
    // A second fire merges with the burning one by taking the larger of each value. Offset and
    // tick timer stay as they are, so repeated hits neither move the flames nor put off the next
    // tick.
    if (b.timeLeft != 0) {
        b.timeLeft = std::max(b.timeLeft, time);
        b.timeTotal = std::max(b.timeTotal, time);
        b.size = std::max(b.size, size);
        b.growth = std::max(b.growth, growth);
        b.damagePerTick = std::max(b.damagePerTick, damage);
        if (shows) {
            b.timeLeft = time;
            b.damagePerTick = 0;
        }
        b.visualKind = kind;
        NetMsg_MONONFIRE(row);
        return;
    }
    b.timeLeft = b.timeTotal = time;
    b.size = size;
    b.growth = growth;
    // A new fire's tick bound is at least 2, unless the row's condition makes it harmless.
    b.damagePerTick = shows ? 0 : std::max(damage, 2);
    // The first tick comes sooner than later ones: after 500 to 749 ms with flames, 250 to 374
    // without.
    b.tickTimer = base / 2 + Random(base / 4);
    b.visualKind = kind;
    // Kept relative to the creature so that the flames follow it as it moves.
    for (int i = 0; i < 3; ++i) b.offset[i] = point[i] - m.position[i];
    NetMsg_MONONFIRE(row);
}

void UpdateBurning(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    BurnState& b = m.burn;
    if (!m.inUse) {
        b.timeLeft = 0;
        return;
    }
    if (b.timeLeft == 0) return;
    b.timeLeft = std::max(0, b.timeLeft - gFrameMs);
    if (b.timeLeft == 0) return;
    // Water puts a fire out once the creature is under the surface.
    if (m.liquidFlags & LIQF_HEAD) {
        Extinguish(row);
        return;
    }
    // The life is split in thirds: grow, hold, shrink. A fire of 3000 ms grows until 2000 are left
    // and shrinks below 1000. The shrink rate is a share of the current size and rises with `d`,
    // so a longer fire dwindles faster.
    const int d = b.timeTotal / 3;
    if (d < 1) return;
    if (b.timeLeft > 2 * d)
        b.size += b.growth * gFrameSec;
    else if (b.timeLeft < d && !FlameCondition(m))
        b.size -= b.size * (d * 0.001f) * gFrameSec;
    if (b.size <= 0.0f) {
        b.timeLeft = 0;
        return;
    }
    int base = kTickBasePlain;
    if (b.visualKind != 0) {
        base = kTickBaseFlames;
        const float point[3] = {m.position[0] + b.offset[0], m.position[1] + b.offset[1], m.position[2] + b.offset[2]};
        // When no bone lies near enough to carry a flame, the fire ends. This comes before the
        // joiner test, so the flames are drawn on joining machines too.
        if (EmitFireParticles(row, b.visualKind, point, b.size) < 1) {
            b.timeLeft = 0;
            return;
        }
    }
    if (Net_IsJoiner() || b.damagePerTick < 1) return;
    b.tickTimer -= gFrameMs;
    if (b.tickTimer > 0) return;
    // Ticks follow at 1000 to 1499 ms with flames and 500 to 749 without.
    b.tickTimer = base + Random(base / 2);
    m.hurtCooldown = 0;
    int amount = 1 + Random(b.damagePerTick);
    // Lowers the bound for the next tick, after this one has rolled 1 to the old bound. A bound of
    // 10 goes 9, 8, 7 and on down to 1, where it stays.
    b.damagePerTick = std::max(1, static_cast<int32_t>(b.damagePerTick * 0.9));
    int sound = -1;
    if (b.visualKind != 0) {
        amount = ApplyDamageResistance(row, kFireDamageType, amount, -1, -1);
        sound = kFireSound + Random(2);
    } else {
        amount = ApplyDamageResistance(row, kPlainFireDamageType, amount, -1, -1);
    }
    char scratch[64];
    if (amount >= 1) DamageMonster(row, amount, -1, scratch, sound, -1, 0);
}

int EmitFireParticles(int row, int kind, const float* point, float size) {
    const float h = size / 2.0f;
    // The zero test also protects the division by `h` in the scale below.
    if (h == 0.0f || !RowInUse(row)) return 0;
    const int n = GETGRANNYBONELIST(RowModel(row));
    if (n <= 0) return 0;
    // With 40 bones there are eight groups of 5; a model of 5 bones gets five groups of 1.
    // GETGRANNYBONELIST fills gBoneList, which the loop reads.
    const int step = std::max(1, n / kFireBoneGroups);
    const int groups = std::min(n, kFireBoneGroups);
    int started = 0;
    for (int g = 0; g < groups; ++g) {
        const int first = g * step;
        // A random bone is tried first so that the flames flicker over the group; if it is too far
        // away, the group is searched in order for the first one within `size`.
        int bone = first + Random(step);
        float dist = Distance(gBoneList[bone], point);
        for (int k = 0; dist >= size && k < step; ++k) {
            bone = first + k;
            if (bone >= n) break;
            dist = Distance(gBoneList[bone], point);
        }
        if (dist >= size) continue;
        // Runs from 2.75 at the point itself down to 0.75 at the edge of the range.
        float scale = (size - dist) / h + 0.75f;
        int32_t textures[3];
        FireTextures(kind, &scale, textures);
        static const float kNoDirection[3] = {0, 0, 0};
        if (CreateEmitter(kFireEmitterPreset, gBoneList[bone], kNoDirection, textures[0], textures[1], textures[2],
                          scale, 0) != 0)
            ++started;
    }
    return started;
}

void FreezeMonster(int row, int32_t time, int damageType) {
    if (!RowInUse(row)) return;
    MonsterData& m = Monster[row];
    if (damageType != -1) {
        time = ApplyDamageResistance(row, damageType, time, -1, -1);
        const int chance = ApplyDamageResistance(row, damageType, kFreezeChanceBase, -1, -1);
        if (Random(100) > chance) return;
        if (FlameCondition(m)) return;
    }
    if (time < 1) return;
    // Fire and ice share size and visualKind in BurnState, so the fire must stop before the crust
    // takes them over.
    m.burn.timeLeft = 0;
    // A row that is already frozen keeps its grown crust instead of starting again from the small
    // size.
    if (m.statuses[STATUS_FROZEN].value == 0) {
        m.burn.size = kIceStartSize;
        m.burn.visualKind = kIceSpriteKind;
    }
    RaiseMonsterStatus(row, STATUS_FROZEN, time);
    StunMonster(row, time, kFreezeStunAnim);
    NetMsg_MONONICE(row);
    NetMsg_PMAN(row);
}

void UpdateIceVisual(int row) {
    if (!RowInUse(row)) return;
    const MonsterData& m = Monster[row];
    if (m.statuses[STATUS_FROZEN].value != 0 || m.burn.iceActive) QueueIceSprites(row, m.burn.visualKind);
}

int QueueIceSprites(int row, int kind) {
    if (!RowInUse(row)) return 0;
    MonsterData& m = Monster[row];
    const int n = GETGRANNYBONELIST(RowModel(row));
    if (n <= 0) return 0;
    BurnState& b = m.burn;
    b.iceActive = 1;
    static constexpr int kBigBodies[] = {36, 51, 63, 72, 79, 83, 146, 149, 150};
    const int c =
        std::find(std::begin(kBigBodies), std::end(kBigBodies), m.modelKind) != std::end(kBigBodies) ? 24 : 16;
    // The crust grows from 64 to 512 in about 0.9 seconds. Once the status ends it shrinks at the
    // same rate, and below 32 iceActive is cleared, which stops UpdateIceVisual from calling here.
    if (m.statuses[STATUS_FROZEN].value != 0) {
        b.size = std::min(kIceFullSize, b.size + kIceGrowth * gFrameSec);
    } else if (b.size - kIceGrowth * gFrameSec < kIceMinSize) {
        b.size = 0.0f;
        b.iceActive = 0;
        return 0;
    } else {
        b.size -= kIceGrowth * gFrameSec;
    }
    const int step = std::max(1, n / c);
    const int count = std::min(c, n);
    for (int k = 0; k < count && gQueuedSpriteCount < kQueuedSpritesMax; ++k) {
        QueuedSprite& s = gQueuedSprites[gQueuedSpriteCount++];
        // Spreads the sprites over the skeleton by row and index, not at random, so each stays on
        // its bone from frame to frame. With 50 bones and 16 sprites the step is 3; row 2, k = 5
        // gives 15 + 1 = 16.
        const int bone = std::min(n - 1, k * step + (row + k) % step);
        for (int i = 0; i < 3; ++i) s.position[i] = gBoneList[bone][i];
        s.kind = kind;
        s.variant = (row + k + 1) % 5;
        s.size = b.size;
    }
    return count;
}
