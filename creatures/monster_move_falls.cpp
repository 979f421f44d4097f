// The water sound and the falls of the hero's movement step, and the damage of a fall.
#include <cmath>

#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/attack_defence.h"
#include "creatures/monster_move.h"
#include "creatures/monster_move_local.h"
#include "net/combat_messages.h"
#include "net/effect_messages.h"
#include "objects/gobj.h"
#include "objects/object_motion.h"
#include "shell/audio.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/sound_table.h"
#include "world/bsp.h"
#include "world/world_collision.h"
#include "world/world_trace.h"

namespace monster_move {

namespace {

// Keeps the looping water sound in step with the hero's place in liquid, and follows falls from
// their start to the landing. WaterSound drops the mover's position into s.floor and Falls
// measures its drop from there, so WaterSound has to run first. Falls keeps a fall in fallStart
// and MONF_FALLING across frames and reports it in s.landing. At touch-down it calls
// ApplyFallDamage, whose result decides whether the landing counts as hurt.
constexpr int kSoundLava = 685;
constexpr int kSoundUnderwater = 684;
constexpr int kSoundSurfaceOutdoors = 683;
constexpr int kSoundSurfaceIndoors = 49;
constexpr int kSoundGaspFemale = 665;
constexpr int kSoundGaspMale = 662;
constexpr int kSoundSplash = 50;
constexpr int kLiquidLava = 2;
constexpr float kSoundAboveSurface = 1512.0f;
constexpr uint16_t kNoFallBits = 0x40 | 0x1000 | 0x2000;
constexpr int kConditionHover = 30;
constexpr int kFallCounts = 512;
constexpr int kFarFall = 1536;
constexpr int kHardLanding = 2048;
constexpr int kHurtingFall = 4096;
constexpr int32_t kEmitterCreature = 1;
constexpr int32_t kEmitterPoint = 4;
const float kZero[3] = {0, 0, 0};

int SoundEntry(int sound) { return sound >= 0 && sound < MAXIMUM_MSOUNDS ? gMonSound.handle[sound] : -1; }

void EndFall(MonsterData& M) {
    M.fallStart = 0;
    M.flags &= ~MONF_FALLING;
}

}  // namespace

// Chooses the wanted sound first and touches the audio only where it differs from the looping one,
// so an unchanged sound is not restarted each frame.
void WaterSound(StepState& s) {
    MonsterData& R = *s.R;
    float* P = s.floor;
    for (int i = 0; i < 3; ++i) P[i] = s.M->position[i];
    DropPointToFloor(gWorldGrid, P, 0);
    float surface = 0;
    const int liquid = GetLiquidAtPoint(P, &surface);
    const int piece = FindBSPAtPoint(s.M->position);
    int32_t& looping = gWaterSound[0];
    int32_t& wanted = gWaterSound[1];
    int32_t& instance = gWaterSound[2];
    if (liquid && !(R.position[1] > surface + kSoundAboveSurface)) {
        if (liquid == kLiquidLava) {
            wanted = kSoundLava;
        } else if (static_cast<int>(R.height + R.position[1] - s.M->liquidSurface) < 0) {
            wanted = kSoundUnderwater;
        } else {
            // The gasp depends on the previous wanted sound, so this test must come before wanted
            // is overwritten.
            if (wanted == kSoundUnderwater) {
                const int gasp = s.row < kPartySize && gPCData[s.row].sex == 1 ? kSoundGaspFemale : kSoundGaspMale;
                NetMsg_SFX(gasp, kEmitterCreature, s.row, kZero);
            }
            wanted = piece < 0 ? kSoundSurfaceOutdoors : kSoundSurfaceIndoors;
        }
    } else if (!(s.running && s.groundDistance >= 300.0f * gFrameSec)) {
        wanted = -1;
    }
    if (wanted == looping) return;
    if (instance != -1 && looping != -1) Sound_Stop(SoundEntry(looping), instance);
    instance = -1;
    // Recorded even if the sound fails to start, so a failed start is not tried again every frame;
    // the instance then stays -1 and nothing is stopped later.
    looping = wanted;
    if (wanted == -1) return;
    const int started = Sound_PlayAt(SoundEntry(wanted), 1, kEmitterCreature, s.row, kZero);
    instance = started >= 0 ? started : -1;
}

void Falls(StepState& s) {
    MonsterData& M = *s.M;
    GOBJ* body = s.body;
    float& F = M.fallStart;
    const float y = M.position[1];
    s.landing = 0;
    // 1. Liquid and climbs end a fall.
    if (s.swim != 0 || (M.liquidFlags & LIQF_FEET)) {
        // The splash needs the falling flag, so it is sent before EndFall clears it.
        if ((M.flags & MONF_FALLING) && (M.liquidFlags & LIQF_FEET)) NetMsg_SFX(kSoundSplash, kEmitterPoint, -1, M.position);
        EndFall(M);
    }
    if (s.mode & (kModeLadder | kModeScene)) EndFall(M);
    // 2. A fall under way.
    if (M.flags & MONF_FALLING) {
        // Under these bits the start height follows the body, so the fall counts as 0 high.
        if (M.liquidFlags & kNoFallBits) F = y;
        int h = static_cast<int>(F - y);
        if (h < 0) h = 0;
        if (h > kFarFall) s.landing = 1;
        // A fall of 5000 units passes 1536 and 2048, giving 1 and then 2; being at least 4096 it
        // also asks for damage, and becomes 3 only if some was dealt.
        if (body->motionState & (MOTION_GROUND | MOTION_LANDED)) {
            M.flags &= ~MONF_FALLING;
            if (h > kHardLanding) s.landing = 2;
            if (h >= kHurtingFall && ApplyFallDamage(s.row, h, FindBSPAtPoint(M.position)) > 0) s.landing = 3;
            F = 0;
        }
        return;
    }
    // 3. Does one start?
    // The body's time in the air counts from a jump's take-off.
    if (s.swim != 0 || s.mode != 0 || s.D[1] > 0 || (body->motionState & MOTION_AIRBORNE) ||
        Monster_HasCondition(M, kConditionHover) || (body->motionState & MOTION_GROUND))
        return;
    const int h = static_cast<int>(y - s.floor[1]);
    if (h <= kFallCounts) {
        F = 0;
        return;
    }
    float surface = 0;
    // Over liquid the drop is measured to the surface: with the floor 2000 units down but the
    // surface 300 down, no fall starts.
    if (GetLiquidAtPoint(s.floor, &surface)) {
        if (static_cast<int>(y - surface) >= kFallCounts) {
            M.flags |= MONF_FALLING;
            F = y;
        } else {
            F = 0;
        }
        return;
    }
    M.flags |= MONF_FALLING;
    F = y;
}

}  // namespace monster_move

int ApplyFallDamage(int row, int fallHeight, int) {
    if (!Monster_RowInTable(row)) return 0;
    const MonsterData& m = Monster[row];
    if (!m.inUse || m.lifeState != LIFE_ACTIVE || (m.liquidFlags & (0x40 | 0x1000 | 0x2000))) return 0;
    // A fall of 5000 units without trait or skill leaves 1928, so n is 1 and b is 1. The trait
    // takes off 1024 and each skill level 512; what remains below 512 does no damage.
    int d = fallHeight - 3072;
    if (row < kPartySize) {
        if (PC_TestTraitAlive(row, 3)) d -= 1024;
        d -= 512 * gPCData[row].skills[32].level;
    }
    if (d < 512) return 0;
    const int n = d / 1024, b = (d % 1024) / 512;
    const int damage = RollCombatDice(n, n + 1, b);
    if (damage > 0) {
        const float zero[3] = {0, 0, 0};
        NetMsg_FALLDAM(row, damage, 3, 1500, zero);
    }
    return damage;
}
