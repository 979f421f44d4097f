// Per-frame creature upkeep: animation notices, face blinking, timed statuses, breath.
#include "creatures/creature_upkeep.h"

#include <algorithm>

#include "characters/pc_breath.h"
#include "characters/pc_record.h"
#include "creatures/attack_defence.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_appearance.h"
#include "creatures/damage.h"
#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/monster_records.h"
#include "net/combat_messages.h"
#include "net/effect_messages.h"
#include "net/net_state.h"
#include "net/script_messages.h"
#include "objects/bone_emitters.h"
#include "objects/effects.h"
#include "objects/fire_swords.h"
#include "objects/missiles.h"
#include "objects/gobj.h"
#include "render/model_manager.h"
#include "shell/frame_clock.h"
#include "shell/move_controller.h"
#include "shell/random.h"

namespace {

enum Notice : int16_t { NOTICE_ACTION_END = 1, NOTICE_WOKEN = 2, NOTICE_ROLL_END = 3 };

constexpr int kStatusChoking = 7;
constexpr int kStatusCharm = 15;
constexpr int kStatusMaster = 11;
constexpr int kCountedStatuses[] = {7, 1, 8, 2, 15, 4};
constexpr int kChokeSounds[2][4] = {{662, 667, 667, 667}, {665, 668, 668, 668}};
constexpr int kChokeAction = 69;
constexpr int kChokePart = 81;
constexpr int kDrownSoundFemale = 679;
constexpr int kDrownSoundMale = 681;
constexpr int kBubbleEffect = 43;
constexpr uint16_t kHoldingBreath = 0x100;
constexpr uint32_t kWaterBreathing = 0x4000;
constexpr int32_t kDrownTickMs = 4000;
constexpr float kMouthOffset = 192.0f;
constexpr float kPitchShare = 0.004032258f;  // 1 / 248
constexpr int kDrowning = -2;
constexpr int32_t kEmitterCreature = 1;
const float kZero[3] = {0, 0, 0};

int32_t s_chokeSoundTimer = 0;  // shared by every hero

bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// Stops at 0 and never goes negative: 50 left in a 60 ms frame gives 0. The result lets callers
// test for expiry in the same step.
int CountDown(int32_t& t) {
    t = t > gFrameMs ? t - gFrameMs : 0;
    return t;
}

// The result indexes kChokeSounds, so it must stay 0 or 1; rows past the party size give 0 without
// reading gPCData.
int HeroSex(int row) { return row < kPartySize && gPCData[row].sex == 1 ? 1 : 0; }

void RefillAir(int row) {
    Creature_RefillAir(row);
    if (row < kPartyRows) NetMsg_PMAN(row);
}

}  // namespace

// Moves the model's animation on by a frame, then acts on the follow-up code the model carries.
// The code is cleared at the end, whichever case ran, so a notice is handled once.
void UpdateMonsterAnimation(int row) {
    if (!InUse(row) || !Monster[row].obj || !Monster[row].obj->model) return;
    MonsterData& m = Monster[row];
    ZEMModel* model = m.obj->model;
    UpdateZEMModelControls(model);
    AnimateMonsterAttachments(row, 0, 7, 0, 0.0f, 0.0f);
    switch (model->lastFollowUp) {
        case NOTICE_ACTION_END: {
            // Only these three action states are released; any other stays as it is when an
            // animation ends.
            if (m.actionState == ACTION_ATTACKING || m.actionState == ACTION_CASTING || m.actionState == ACTION_BASHING)
                m.actionState = ACTION_FREE;
            // An idle or combat idle that is no longer the one to show restarts.
            const int group = GetBaseAnimGroup(model);
            if ((group == 1 || group == 2) && GetBaseAnimSlot(model) != ChooseIdleAnimSlot(row))
                SetMonsterStateAnim(row, 0, 0, 1.0f);
            break;
        }
        case NOTICE_WOKEN:
            // Without world authority the row is left alone here, yet the notice is still cleared
            // below.
            if (Net_HasWorldAuthority() && m.lifeState == LIFE_ACTIVE && m.bodyState == BODY_DORMANT) {
                m.bodyState = BODY_STUNNED;
                m.actionState = ACTION_FREE;
                m.moveState = 0;
                m.actionSubState = 0;
                m.actionTimer = m.bodyTimer = 100;
                // Two NPC numbers replace the 100 ms stun just set: one is free to move at once,
                // the other gets -1 as body and action state.
                if (m.npcNumber == 139) {
                    m.bodyState = BODY_NORMAL;
                    m.actionTimer = m.bodyTimer = 0;
                    m.flags &= ~MONF_IDLE_MINUS1;
                } else if (m.npcNumber == 93) {
                    m.flags |= MONF_IDLE_MINUS1;
                    m.bodyState = m.actionState = -1;
                    m.actionTimer = m.bodyTimer = 0;
                }
            }
            break;
        case NOTICE_ROLL_END:
            m.obj->motionState &= static_cast<uint16_t>(~BODYM_DASH);
            for (int32_t& t : gMoveCtl.dashMs) t = 0;
            break;
        default:
            break;
    }
    model->lastFollowUp = 0;
}

// Runs a small random state machine on the face frame. The timer restarts whenever its wait is
// over, even if the roll then leaves the frame unchanged, so each failed roll costs a whole
// further wait.
void UpdateMonsterFaceBlink(int row) {
    if (!InUse(row)) return;
    MonsterData& m = Monster[row];
    FaceState& f = m.face;
    if (f.textureSlot == -1) return;
    f.blinkTimer += gFrameMs;
    auto show = [&](int frame) {
        SetMonsterFaceFrame(row, frame);
        f.frame = static_cast<int16_t>(frame);
    };
    // A creature that is not active is held on frame 1, and no rolls are made for it.
    if (m.lifeState != LIFE_ACTIVE) {
        show(1);
        return;
    }
    if (f.frame == 0) {
        if (f.blinkTimer <= 500) return;
        f.blinkTimer = 0;
        // One roll in three leaves frame 0, for frame 1, 2 or 3 with equal chance. With a try
        // about every 500 ms, that is a change roughly every 1.5 s.
        if (Rand_Below(3) == 0) show(1 + static_cast<int>(Rand_Below(3)));
    } else if (f.frame == 1) {
        if (f.blinkTimer <= 100) return;
        f.blinkTimer = 0;
        // Frame 1 is retried after 100 ms and the others after 250 ms, each with an even chance of
        // returning to frame 0.
        if (Rand_Below(2) == 0) show(0);
    } else {
        if (f.blinkTimer <= 250) return;
        f.blinkTimer = 0;
        if (Rand_Below(2) == 0) show(0);
    }
}

// Only the side with world authority counts statuses down; the others return before touching the
// row.
void UpdateMonsterStatusTimers(int row) {
    if (!InUse(row) || !Net_HasWorldAuthority()) return;
    MonsterData& m = Monster[row];
    const bool pc = row < kPartyRows;
    // 1. The end of the resting poses.
    if (pc && m.stateAnimCode == 143 && m.bodyState != BODY_RESTING && m.bodyTimer < 1000)
        SetMonsterStateAnim(row, 145, 1, 1.0f);
    else if (pc && m.stateAnimCode == 149 && m.bodyTimer < 1400)
        SetMonsterStateAnim(row, 152, 1, 1.0f);
    // 2. The counted statuses.
    bool changed = false, chokeStarts = false, chokeEnds = false;
    for (int s : kCountedStatuses) {
        int32_t& value = m.statuses[s].value;
        // A status at 0 is skipped, so the code below sees a value of 0 only in the frame in which
        // it runs out. The end-of-status steps rely on that.
        if (value == 0) continue;
        CountDown(value);
        // A hero's statuses are held in gPCData as well, and both copies must be written together.
        if (pc) gPCData[row].statuses[s] = value;
        changed = true;
        if (s == kStatusChoking && pc) {
            if (value > 0) {
                // Set in every frame in which the count is still running, not just the first; the
                // animation check further down keeps the action from restarting each time.
                chokeStarts = true;
                if (CountDown(s_chokeSoundTimer) == 0) {
                    NetMsg_SFX(kChokeSounds[HeroSex(row)][Rand_Below(4)], kEmitterCreature, row, kZero);
                    // The next choking sound follows after 1000 to 2999 ms.
                    s_chokeSoundTimer = 1000 + static_cast<int32_t>(Rand_Below(2000));
                }
            } else {
                chokeEnds = true;
                s_chokeSoundTimer = 0;
            }
        }
        // When this status runs out, the one naming the side goes with it, in both copies;
        // otherwise the creature would keep its side after the cause had ended.
        if (s == kStatusCharm && value == 0) {
            m.statuses[kStatusMaster].value = 0;
            if (pc) gPCData[row].statuses[kStatusMaster] = 0;
        }
    }
    // 3. The choking animation.
    ZEMModel* model = m.obj ? m.obj->model : nullptr;
    // Read once before either animation call, so both decisions rest on the state at the start of
    // the step.
    const bool choking = model && IsPartAnim2Slot(model, kChokePart);
    if (chokeEnds && choking) EndMonsterPartAnimB(row, 1, 0.35f);
    if (chokeStarts && !choking) SetMonsterActionAnim(row, kChokeAction, 0, 1, 1.0f);
    // 4.
    if (changed) NetMsg_AFFLI(row);
}

// The holding-breath bit is cleared first and set again only when the mouth is under the surface,
// so each early return leaves it off. Air, damage and bubbles are then handled once per drown
// tick, not every frame.
void UpdateMonsterBreath(int row, int) {
    if (!InUse(row) || !Net_HasWorldAuthority()) return;
    MonsterData& m = Monster[row];
    if (m.lifeState != LIFE_ACTIVE) return;
    const bool pc = row < kPartyRows;
    // 1, 2.
    m.liquidFlags &= static_cast<uint16_t>(~kHoldingBreath);
    auto refill = [&] {
        if (m.air < m.maxAir) RefillAir(row);
    };
    if (!(m.liquidFlags & LIQF_FEET)) {
        refill();
        return;
    }
    // 3, 4. The mouth.
    float mouth = kMouthOffset;
    // A hero's mouth moves with the swimming pitch. With height 600 and pitch 124, 300 * 124 / 248
    // adds 150, so the mouth lies 342 below the top instead of 192.
    if (pc) mouth += static_cast<float>(static_cast<int>(m.height) / 2) * gPCSwimPitch[row] * kPitchShare;
    const float mouthY = static_cast<float>(static_cast<int>(m.height)) + m.position[1] - mouth;
    // A mouth exactly level with the surface still counts as out of the liquid.
    if (!(mouthY < m.liquidSurface)) {
        refill();
        return;
    }
    // 5, 6.
    m.liquidFlags |= kHoldingBreath;
    // The timer is reloaded as soon as it expires, so the steps below run about every 4000 ms
    // under the surface.
    if (CountDown(m.drownTimer) > 0) return;
    m.drownTimer = kDrownTickMs;
    if (m.conditionMask & kWaterBreathing) {
        refill();
    } else {
        Creature_DrainAir(row, 4);
        m.drownDamage = 0;
    }
    const bool aquatic = m.rec && (m.rec->data.recordFlags & MONREC_AQUATIC);
    // Restored after the drain and before the check for empty air, so the drain does not lead an
    // aquatic creature into drowning.
    if (aquatic) m.air = m.maxAir;
    // 7. Out of air: drowning.
    if (m.air <= 0) {
        m.air = 0;
        // The dice scale with maximum hit points: 95 passes 9 and 9, while 8 gives a tenth of 0
        // and the floors pass 2 and 1.
        const int tenth = m.maxHitPoints / 10;
        const int damage = RollCombatDice(1, std::max(tenth, 2), std::max(tenth, 1));
        char text[64];
        // The drowning sound needs both a positive result from DamageMonster and a party row.
        if (DamageMonster(row, damage, -1, text, -1, kDrowning, 0) > 0 && pc)
            NetMsg_SFX(HeroSex(row) ? kDrownSoundFemale : kDrownSoundMale, kEmitterCreature, row, kZero);
        return;
    }
    // 8. Air left: a hero breathes out bubbles.
    if (!pc) return;
    // An aquatic hero makes no bubbles, but the message after this block is sent either way.
    if (!aquatic) {
        const float at[3] = {m.position[0], mouthY, m.position[2]};
        const int32_t words[kEffectParams] = {};
        NetMsg_EFX(kBubbleEffect, at, words, at, OBJTAG_MONSTER | row, 0, -1, 0, -1);
    }
    NetMsg_PMAN(row);
}
