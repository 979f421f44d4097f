#include "screens/pc_rest.h"

#include "creatures/creature_anims.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "shell/control_pc.h"

int32_t gPCRestState = PCREST_NONE;

namespace {

constexpr int32_t kSitDownMs = 2000;  // the rest state's hold, kept up while the PC heals
constexpr int32_t kGetUpMs = 1000;    // the get-up plays once the hold is down to this

bool Healed(const MonsterData& m) { return m.hitPoints >= m.maxHitPoints && m.mana >= m.maxMana; }

void GetUp(int row) {
    if (Monster[row].stateAnimCode == kRestSeatedAnim) SetMonsterStateAnim(row, kRestGetUpAnim, 1, 1.0f);
}

}  // namespace

void PCRest_Request(int row) {
    if (row < 0 || row >= kPartyRows) return;
    const int16_t body = Monster[row].bodyState;
    if ((body == BODY_NORMAL || body == BODY_MOVING) && gPCRestState == PCREST_NONE) gPCRestState = PCREST_REQUESTED;
}

void PCRest_AnimStarted(int row) {
    if (row == gControlPC) gPCRestState = PCREST_NONE;
}

void PCRest_Update(int row) {
    if (row < 0 || row >= kPartyRows || !Monster[row].inUse) return;
    MonsterData& m = Monster[row];
    switch (gPCRestState) {
        case PCREST_REQUESTED:
            // Sitting down starts an animation, which ends any rest: the state is set after it.
            if (m.stateAnimCode != kRestSeatedAnim) SetMonsterRestState(row, kSitDownMs, kRestSitDownAnim);
            m.stateAnimCode = kRestSeatedAnim;
            gPCRestState = PCREST_RESTING;
            break;
        case PCREST_RESTING:
            if (m.stateAnimCode == kRestSeatedAnim && !Healed(m)) {
                if (m.actionTimer < kSitDownMs) m.actionTimer = kSitDownMs;
            } else {
                gPCRestState = PCREST_GETTING_UP;
            }
            break;
        case PCREST_GETTING_UP:
            if (m.actionTimer <= kGetUpMs) {
                GetUp(row);
                gPCRestState = PCREST_NONE;
            }
            break;
        default:
            // A rest ended by anything else leaves the body seated: stand it up.
            if (m.bodyState == BODY_RESTING) {
                m.bodyState = BODY_NORMAL;
                m.moveState = 0;
                m.actionTimer = 0;
                GetUp(row);
            }
            break;
    }
}
