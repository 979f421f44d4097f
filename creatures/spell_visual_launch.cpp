// The launch of a travelling spell visual when its queued launch event falls due: where it
// leaves the caster, where it aims (a target's chest, or straight ahead), the spread of a far
// monster shot, and the visual message that starts it here and on the peers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "creatures/combat_events.h"
#include "creatures/combat_visuals.h"
#include "creatures/monster_data.h"
#include "creatures/spell_cast.h"
#include "net/effect_messages.h"
#include "net/pc_action_request.h"
#include "objects/effects.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "shell/game_math.h"
#include "shell/random.h"

namespace {

constexpr float kChestShare = 0.75f;
constexpr float kMonsterMuzzle = 128.0f;   // a monster's visual leaves this far in front of its chest
constexpr float kMonsterReach = 16384.0f;  // a monster's untargeted aim, ahead of it
constexpr float kHeroReach = 65536.0f;     // a hero's untargeted aim, along its aim angles
constexpr float kSpreadFrom = 2048.0f;     // monster shots scatter beyond this distance
constexpr float kPullBack = 512.0f;        // a hero's aim stops this short of the point
constexpr int kRisingVisual = 79;          // rises at random by up to its aim offset

bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// `aim` turned by `offset` heading units about `start`, at the same distance.
void TurnAim(const float* start, float* aim, float offset) {
    if (offset == 0.0f) return;
    float angles[3], delta[3];
    AnglesTo(start, aim, angles);
    const float distance = Vec3_Length(Vec3_SubOut(aim, start, delta));
    const int turned[3] = {static_cast<int>(angles[0]), static_cast<int>(AngleNormalize(angles[1] + offset)), 0};
    AimPointFromAngles(start, turned, aim, distance);
}

}  // namespace

void LaunchCastVisual(int type, int source, int target, int parameter, float aim, int launchWord) {
    if (!RowInUse(source)) return;
    const MonsterData& s = Monster[source];
    const bool pcLaunch = type == ZEMEV_PCLAUNCH;
    const int visual = parameter >> 16;
    const int spellRow = parameter & 0xFFFF;
    float start[3];
    if (pcLaunch) {
        start[0] = s.position[0];
        start[1] = s.position[1] + kChestShare * s.height;
        start[2] = s.position[2];
    } else {
        const float muzzle[3] = {0.0f, kChestShare * s.height, kMonsterMuzzle};
        Vec3_AddOut(s.position, Vec3_TransformOut(muzzle, s.matrix, start), start);
    }
    if (pcLaunch && target == -1) target = s.targetRow;
    if (!RowInUse(target)) target = -1;

    float to[3];
    float angles[3] = {0.0f, 0.0f, 0.0f};
    if (target >= 0) {
        const MonsterData& t = Monster[target];
        to[0] = t.position[0];
        to[1] = t.position[1] + GetChestHeight(target);
        to[2] = t.position[2];
        TurnAim(start, to, aim);
        float delta[3];
        const float distance = Vec3_Length(Vec3_SubOut(to, start, delta));
        if (distance > kSpreadFrom && (!pcLaunch || source >= kPartyRows)) {
            const float spread = (distance - kSpreadFrom) / 256.0f * 32.0f;
            const uint32_t range = static_cast<uint32_t>(std::min(spread, 65536.0f));
            to[0] += static_cast<float>(Rand_Below(range)) - spread / 2.0f;
            to[2] += static_cast<float>(Rand_Below(range)) - spread / 2.0f;
        }
    } else if (!pcLaunch) {
        const float ahead[3] = {0.0f, kChestShare * s.height, kMonsterReach};
        Vec3_AddOut(s.position, Vec3_TransformOut(ahead, s.matrix, to), to);
        TurnAim(start, to, aim);
    } else {
        angles[1] = s.angles[1] + aim;
        if (source < kPCRequestRows) {  // a monster aims level
            angles[0] = gPCAimAngles[source][0] + gPCAimOffset[source][0];
            angles[1] += gPCAimOffset[source][1];
            angles[2] = gPCAimAngles[source][2] + gPCAimOffset[source][2];
        }
        const int whole[3] = {static_cast<int>(angles[0]), static_cast<int>(angles[1]), static_cast<int>(angles[2])};
        AimPointFromAngles(start, whole, to, kHeroReach);
    }
    if (pcLaunch) {
        PointTowards(start, to, to, kPullBack);
        if (visual == kRisingVisual) to[1] += static_cast<float>(Rand_Below(static_cast<uint32_t>(std::fabs(aim))));
    }

    float orientation[9];
    if (pcLaunch && target < 0)
        Mat3_FromAngles(orientation, angles);
    else
        Mat3_LookAt(start, to, orientation);
    int32_t words[kEffectParams];
    std::memcpy(words, orientation, sizeof orientation);
    const int32_t targetTag = target >= 0 ? OBJTAG_MONSTER + target : 0;
    NetMsg_EFX(visual, start, words, to, OBJTAG_MONSTER + source, targetTag, spellRow == kNoSpellRow ? -1 : spellRow, 0,
               launchWord);
}
